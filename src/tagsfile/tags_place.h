// Where the sorted tags file is written and which file it replaces: "tags"
// itself, or the regular file that a symbolic link named "tags" leads to,
// with the temporary file beside it.
#pragma once

#include <string>

#include "platform/text_file.h"

struct TagsPlace {
    std::string target = "tags";     // the file the sorted lines replace
    std::string temp = "tags.$$$";   // the temporary file, in the target's directory
    std::string directory = ".";     // the directory of both
};

// The place of "tags": when it is a symbolic link that leads to a regular
// file, or to a name in an existing directory where one may be created,
// the file it leads to, so that the link stays a link; otherwise (no link,
// or a link to a directory, a device, a FIFO) "tags" itself, in the current
// directory.
TagsPlace find_tags_place();

// Makes place the run's; called once, before "tags" is opened.
void use_tags_place(const TagsPlace& place);
const TagsPlace& run_tags_place();

// The run's temporary file, "tags.$$$" unless "tags" is a link.  A global
// because the abort path deletes it by this name.
extern const char* temp_file_name;

// Whether the run's temporary file can be made, found out before "tags" is
// truncated or written, so that a run that could not sort never loses the
// tags file that was there: a leftover is removed and the file created
// afresh and removed again.  Returns 0 when it can, else the error.
int temp_file_trial();

// When the file "tags" leads to has other names too (hard links), gives it
// a file of its own, with the same bytes when keep_bytes (for appending),
// so that what the run writes never shows under those names.  A failure
// takes the abort path with the write message of the temporary file.
void give_tags_a_file_of_its_own(bool keep_bytes);

// Opens the run's temporary file for writing, made afresh: whatever a
// leftover of that name is (a link, a FIFO, a device, an empty directory,
// a file), it is removed first, so that nothing is written through it.
// It gets the mode, owner and group of the file it is to replace (as far
// as the run may set them).  A failure takes the abort path with the open
// message.
void open_temp_file(TextFile& temp);

// Puts the written and closed temporary file in the place of the tags file:
// its data is synced to the disk, then it is renamed over the target in
// one step, so that at every moment the tags file holds either its lines
// before the sort or all the sorted ones.  A failure of either is a failed
// write and takes the abort path.
void replace_tags_file();
