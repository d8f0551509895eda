// Directory search over opendir/readdir.
#include "platform/dir_search.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <new>
#include <sys/stat.h>

struct DirListing {
    DIR* dir = nullptr;
};

namespace {

void close_listing(DirSearch& search)
{
    if (!search.listing) return;
    closedir(search.listing->dir);
    delete search.listing;
    search.listing = nullptr;
}

// Whether the entry names a regular file, or a link to one.
bool names_regular_file(const DirSearch& search, const dirent* entry)
{
    if (entry->d_type == DT_REG) return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) return false;
    struct stat info;
    std::string full = search.dir_part + entry->d_name;
    return stat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

DirSearch::~DirSearch()
{
    close_listing(*this);
}

bool dir_search_first(DirSearch& search, const char* spec)
{
    const char* slash = strrchr(spec, '/');
    size_t dir_len = slash ? static_cast<size_t>(slash - spec) + 1 : 0;
    search.dir_part.assign(spec, dir_len);
    search.pattern.assign(spec + dir_len);
    close_listing(search);
    search.open_error = 0;
    DIR* dir = opendir(dir_len ? search.dir_part.c_str() : ".");
    if (dir) {
        search.listing = new (std::nothrow) DirListing{dir};
        if (!search.listing) {
            closedir(dir);
            search.open_error = ENOMEM;
            return false;
        }
    }
    if (!search.listing) {
        // A directory that does not exist holds no match; one that exists
        // but cannot be read is a failure.
        if (errno != ENOENT && errno != ENOTDIR) search.open_error = errno;
        return false;
    }
    return dir_search_next(search);
}

bool dir_search_next(DirSearch& search)
{
    if (!search.listing) return false;
    while (const dirent* entry = readdir(search.listing->dir)) {
        if (!listed_name_matches(search.pattern.c_str(), entry->d_name)) continue;
        if (!names_regular_file(search, entry)) continue;
        search.path = search.dir_part + entry->d_name;
        search.bare_name = search.path.c_str() + search.dir_part.size();
        return true;
    }
    // The directory stays open until the search is destroyed, so that the
    // files of a spec are scanned with the same descriptors free whether
    // they were listed ahead or one at a time.
    return false;
}
