// The registry of open streams: a list linked through the streams
// themselves, so that entering one never allocates.
#include "platform/open_files.h"

#include <mutex>

namespace {

// A global because streams open on every thread and the abort path, which
// closes them all, has no other way to reach them.
OpenFileLinks* first_open = nullptr;
std::mutex open_files_lock;

}  // namespace

void add_open_file(OpenFileLinks& links, TextFile& file)
{
    std::lock_guard<std::mutex> hold(open_files_lock);
    links.file = &file;
    links.prev = nullptr;
    links.next = first_open;
    if (first_open) first_open->prev = &links;
    first_open = &links;
}

void remove_open_file(OpenFileLinks& links)
{
    std::lock_guard<std::mutex> hold(open_files_lock);
    if (links.prev) links.prev->next = links.next;
    else if (first_open == &links) first_open = links.next;
    if (links.next) links.next->prev = links.prev;
    links = OpenFileLinks{};
}

TextFile* any_open_file()
{
    std::lock_guard<std::mutex> hold(open_files_lock);
    return first_open ? first_open->file : nullptr;
}
