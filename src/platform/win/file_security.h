// What a file that takes another's place keeps of it on Windows: its
// owner, group and access list.
#pragma once

#include <string>
#include <windows.h>

// Gives the file name the owner, group and access list (DACL) of the file
// model, both as system_name gives them.  Where this process may not set
// an owner that is not its user's, the group alone is given; what cannot
// be set at all stays as the file was made, as on POSIX.
void give_security_of(const std::wstring& model, const std::wstring& name);

// How much of a file's access list a new file in the same folder needs to
// be given: none when the list is only what the folder hands down (the new
// file inherits the same), the file's own entries when it inherits and has
// some, the whole list when it does not inherit.  A list that says nothing
// of inheritance (Wine makes one up from a file's Unix mode, which the new
// file already has) is not given.
enum class AccessListToGive { none, own_entries, whole };
AccessListToGive access_list_to_give(PSECURITY_DESCRIPTOR model);
