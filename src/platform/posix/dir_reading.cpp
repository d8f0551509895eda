// Reading a directory by opendir/readdir; a spec's directory part ends at
// its last '/'.
#include "platform/dir_reading.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <new>
#include <sys/stat.h>

struct DirHandle {
    DIR* dir;
    std::string dir_part;  // for the entries whose type must be looked up
};

namespace {

EntryKind kind_of(unsigned char type)
{
    if (type == DT_REG) return EntryKind::regular;
    if (type == DT_LNK || type == DT_UNKNOWN) return EntryKind::unsure;
    return EntryKind::other;
}

// Whether the entry is a directory itself; a link to one is not, so that
// the walk never leaves the tree nor runs in a loop.
bool names_subdirectory(const std::string& dir_part, const dirent* entry)
{
    if (entry->d_type == DT_DIR) return true;
    if (entry->d_type != DT_UNKNOWN) return false;
    struct stat info;
    std::string full = dir_part + entry->d_name;
    return lstat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

size_t directory_part_length(const char* spec)
{
    const char* slash = strrchr(spec, '/');
    return slash ? static_cast<size_t>(slash - spec) + 1 : 0;
}

char subdirectory_separator(const std::string&)
{
    return '/';
}

DirHandle* open_directory(const std::string& dir_part, int& open_error)
{
    DIR* dir = opendir(dir_part.empty() ? "." : dir_part.c_str());
    // A directory that does not exist holds no match; one that exists but
    // cannot be read is a failure.
    if (!dir) {
        if (errno != ENOENT && errno != ENOTDIR) open_error = errno;
        return nullptr;
    }
    auto* handle = new (std::nothrow) DirHandle{dir, dir_part};
    if (!handle) {
        closedir(dir);
        open_error = ENOMEM;
    }
    return handle;
}

bool read_directory_entry(DirHandle* dir, DirEntry& entry)
{
    while (const dirent* listed = readdir(dir->dir)) {
        if (strcmp(listed->d_name, ".") == 0 || strcmp(listed->d_name, "..") == 0) continue;
        entry.name = listed->d_name;
        entry.kind = kind_of(listed->d_type);
        entry.subdirectory = names_subdirectory(dir->dir_part, listed);
        return true;
    }
    return false;
}

void close_directory(DirHandle* dir)
{
    closedir(dir->dir);
    delete dir;
}

bool names_regular_file(const std::string& dir_part, const char* name, EntryKind kind)
{
    if (kind != EntryKind::unsure) return kind == EntryKind::regular;
    struct stat info;
    std::string full = dir_part + name;
    return stat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
