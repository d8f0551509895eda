// Searches files for a name, each file read once, on worker threads.
#include "lsp/reference_search.h"

#include <chrono>
#include <memory>

#include "lsp/source_text.h"
#include "lsp/text_positions.h"
#include "platform/whole_file.h"
#include "platform/worker_thread.h"

namespace {

// What one thread keeps from file to file: a new block for each file's
// text would cost more than the search (the workers' allocator maps every
// large block afresh, and each fresh page is a fault).
struct ThreadBuffers {
    std::string text;
    std::string folded;
};

void search_file(ReferenceSearch& search, size_t index, ThreadBuffers& buffers)
{
    const SearchedFile& file = search.files[index];
    if (file.open_text) {
        search.found[index] = places_of_name(*file.open_text, search.name, file.language, buffers.folded);
        return;
    }
    // A file that cannot be read, or is larger than a source file may be,
    // has no occurrences.
    if (read_whole_file(file.path, buffers.text, largest_source_file))
        search.found[index] = places_of_name(buffers.text, search.name, file.language, buffers.folded);
}

// Takes the next file until none is left, or until go_on (when given,
// asked before each file) or another thread stops the search.
bool search_files(ReferenceSearch& search, const std::function<bool()>* go_on)
{
    ThreadBuffers buffers;
    while (!search.stop.load(std::memory_order_relaxed)) {
        if (go_on && !(*go_on)()) {
            search.stop = true;
            return false;
        }
        size_t index = search.next_file.fetch_add(1);
        if (index >= search.files.size()) return true;
        search_file(search, index, buffers);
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
    auto began = std::chrono::steady_clock::now();
    bool helped = helpers == 0;
    std::function<bool()> between_files = [&] {
        if (!helped && std::chrono::steady_clock::now() - began >= helpers_after) {
            helped = true;
            for (size_t i = 0; i < helpers; ++i) {
                auto worker = std::make_unique<WorkerThread>();
                // A thread the system refuses leaves its share to the others.
                if (!worker->start(worker_main, &search)) break;
                workers.push_back(std::move(worker));
            }
        }
        return go_on();
    };
    bool finished = search_files(search, &between_files);
    for (auto& worker : workers) worker->join();
    return finished;
}
