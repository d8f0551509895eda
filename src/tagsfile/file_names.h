// The names of the files a run writes in the current directory.
#pragma once

constexpr const char* tags_file_name = "tags";
// The sorted file is written here first and then takes the tags file's name.
constexpr const char* temp_file_name = "tags.$$$";
