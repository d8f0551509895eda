// The names of the files a run writes in the current directory.
#pragma once

constexpr const char* tags_file_name = "tags";
// The sorted file is written under this name first, beside the file it
// then replaces (tagsfile/tags_place.h names the run's one).
constexpr const char* temp_base_name = "tags.$$$";
