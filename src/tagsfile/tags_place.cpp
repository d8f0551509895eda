// The place of the tags file and its replacement by the sorted file.
#include "tagsfile/tags_place.h"

#include <cerrno>

#include "control/abort.h"
#include "platform/file_ops.h"
#include "platform/file_sync.h"
#include "platform/link_target.h"
#include "tagsfile/file_names.h"

namespace {

// Global with temp_file_name, which points into it.
TagsPlace place_of_run;

}  // namespace

const char* temp_file_name = temp_base_name;

TagsPlace find_tags_place()
{
    TagsPlace place;
    std::string target = follow_links(tags_file_name);
    if (target == tags_file_name || !regular_file_or_missing(target)) return place;
    place.target = target;
    place.directory = directory_of(target);
    place.temp = temp_base_name;
    if (place.directory != ".") {
        std::string beside = place.directory;
        if (beside.back() != '/') beside += '/';
        place.temp = beside.append(temp_base_name);
    }
    return place;
}

void use_tags_place(const TagsPlace& place)
{
    place_of_run = place;
    temp_file_name = place_of_run.temp.c_str();
}

const TagsPlace& run_tags_place()
{
    return place_of_run;
}

int temp_file_trial()
{
    int error = remove_leftover(temp_file_name);
    return error ? error : try_creating_file(temp_file_name);
}

void give_tags_a_file_of_its_own(bool keep_bytes)
{
    const char* target = place_of_run.target.c_str();
    if (name_count(target) <= 1) return;
    if (int error = remove_leftover(temp_file_name)) fatal_open(temp_file_name, error);
    if (int error = give_name_a_file_of_its_own(target, temp_file_name, keep_bytes)) fatal_write(temp_file_name, error);
}

void open_temp_file(TextFile& temp)
{
    if (int error = remove_leftover(temp_file_name)) fatal_open(temp_file_name, error);
    if (!text_open(temp, temp_file_name, OpenMode::create_new)) fatal_open(temp_file_name, errno);
    // The sorted file takes the place of the old one as the same file to
    // its users: who may read and write it does not change.
    give_mode_and_owner_of(place_of_run.target.c_str(), temp_file_name);
}

void replace_tags_file()
{
    // Without the sync, a crash soon after the rename can leave a tags file
    // that is empty or short on file systems that write the data of a new
    // file after its name (see docs/performance.md).
    if (int error = sync_file_to_disk(temp_file_name)) fatal_write(temp_file_name, error);
    checkpoint("sort_synced");
    if (!rename_file(temp_file_name, place_of_run.target.c_str())) fatal_write(tags_file_name, errno);
}
