// Searches files for a name, each file read once, on worker threads.
#include "lsp/reference_search.h"

#include <memory>

#include "lsp/source_text.h"
#include "lsp/text_positions.h"
#include "platform/worker_thread.h"

namespace {

void search_file(ReferenceSearch& search, size_t index, std::string& fold_buffer)
{
    const SearchedFile& file = search.files[index];
    if (file.open_text) {
        search.found[index] = places_of_name(*file.open_text, search.name, file.language, fold_buffer);
        return;
    }
    // A file that cannot be read, or is larger than a source file may be,
    // has no occurrences.
    std::optional<std::string> text = read_small_file(file.path);
    if (text) search.found[index] = places_of_name(*text, search.name, file.language, fold_buffer);
}

// Takes the next file until none is left, or until go_on (when given,
// asked before each file) or another thread stops the search.
bool search_files(ReferenceSearch& search, const std::function<bool()>* go_on)
{
    std::string fold_buffer;
    while (!search.stop.load(std::memory_order_relaxed)) {
        if (go_on && !(*go_on)()) {
            search.stop = true;
            return false;
        }
        size_t index = search.next_file.fetch_add(1);
        if (index >= search.files.size()) return true;
        search_file(search, index, fold_buffer);
        search.files_done.fetch_add(1);
    }
    return true;
}

void worker_main(void* argument)
{
    search_files(*static_cast<ReferenceSearch*>(argument), nullptr);
}

}  // namespace

std::vector<Place> places_of_name(std::string_view text, std::string_view name, Language language,
                                  std::string& fold_buffer)
{
    return places_of_offsets(text, find_word(text, name, language, fold_buffer), name.size());
}

bool run_search(ReferenceSearch& search, int threads, const std::function<bool()>& go_on)
{
    search.found.assign(search.files.size(), {});
    size_t helpers = std::min(static_cast<size_t>(std::max(threads, 1)) - 1, search.files.size() / 2);
    std::vector<std::unique_ptr<WorkerThread>> workers;
    for (size_t i = 0; i < helpers; ++i) {
        auto worker = std::make_unique<WorkerThread>();
        // A thread the system refuses leaves its share to the others.
        if (!worker->start(worker_main, &search)) break;
        workers.push_back(std::move(worker));
    }
    bool finished = search_files(search, &go_on);
    for (auto& worker : workers) worker->join();
    return finished;
}
