// A file's bytes mapped into memory read-only, so that a large file is
// searched in place through the page cache rather than copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// What tells one state of a file from another: a file written again
// through a rename differs in its identity, one changed in place in its
// size or time of change.
struct MappedFileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modified_ns = 0;
    bool operator==(const MappedFileStamp&) const = default;
};

class MappedFile {
public:
    // Maps the regular file at path, of at most limit bytes; nothing when
    // it cannot be opened, is no regular file or is larger.  An empty file
    // maps to no bytes.  The stamp is that of the file as it was opened.
    static std::unique_ptr<MappedFile> open(const std::string& path, size_t limit);
    // The bytes leave the process at once; what the system does to let go
    // of the file may end later, on another thread.
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view bytes() const { return {static_cast<const char*>(start_), size_}; }
    const MappedFileStamp& stamp() const { return stamp_; }
    // True once a read of the mapping went past the end of the file, which
    // another program cut short while it was mapped: the bytes read since
    // are zeros, and the file is to be mapped again.
    bool cut_short() const;

private:
    MappedFile() = default;
    void* start_ = nullptr;
    size_t size_ = 0;
    int slot_ = -1;        // in the table the bus-error handler reads
    int descriptor_ = -1;  // of the file, open while it is mapped (POSIX)
    MappedFileStamp stamp_;
};
