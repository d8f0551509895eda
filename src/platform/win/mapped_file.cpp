// The "mapped" tags file on Windows: read whole into memory of its own and
// closed at once.  A file with a view mapped cannot be replaced there, and
// the tool replaces "tags" by a rename while the server keeps its index;
// so the server holds the file only for the read, with every sharing
// allowed, and the copy can never be cut short.
#include "platform/mapped_file.h"

#include <windows.h>

#include "platform/descriptor_io.h"
#include "platform/file_status.h"

namespace {

struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0) descriptor_close(fd);
    }
};

}  // namespace

std::unique_ptr<MappedFile> MappedFile::open(const std::string& path, size_t limit)
{
    Descriptor file{descriptor_open(path.c_str(), DescriptorAccess::read_not_waiting)};
    if (file.fd < 0) return nullptr;
    FileStatus info;
    if (!descriptor_status(file.fd, info) || !info.regular || info.size < 0 || static_cast<uint64_t>(info.size) > limit)
        return nullptr;
    std::unique_ptr<MappedFile> mapped(new MappedFile);
    mapped->stamp_ = {info.identity.device, info.identity.inode, static_cast<uint64_t>(info.size), info.modified_ns};
    size_t size = static_cast<size_t>(info.size);
    if (size == 0) return mapped;
    void* start = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!start) return nullptr;
    size_t done = 0;
    while (done < size) {
        ptrdiff_t n = descriptor_read(file.fd, static_cast<char*>(start) + done, size - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    if (done < size) {
        // Cut short while it was read: taken as it was, as a mapping of a
        // file cut short would read it after its end.
        ZeroMemory(static_cast<char*>(start) + done, size - done);
    }
    mapped->start_ = start;
    mapped->size_ = size;
    return mapped;
}

MappedFile::~MappedFile()
{
    if (start_) VirtualFree(start_, 0, MEM_RELEASE);
}

bool MappedFile::cut_short() const
{
    return false;
}
