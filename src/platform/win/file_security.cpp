// The owner, group and access list of one file given to another, through
// the security calls by name.
#include "platform/win/file_security.h"

#include <aclapi.h>
#include <vector>

namespace {

constexpr SECURITY_INFORMATION all_parts =
    OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;

// A file's security as GetNamedSecurityInfoW reads it: the parts point
// into the one descriptor, freed with it.
struct FileSecurity {
    PSID owner = nullptr;
    PSID group = nullptr;
    PACL dacl = nullptr;  // null: everyone may do everything
    PSECURITY_DESCRIPTOR descriptor = nullptr;

    FileSecurity() = default;
    FileSecurity(const FileSecurity&) = delete;
    FileSecurity& operator=(const FileSecurity&) = delete;
    ~FileSecurity()
    {
        if (descriptor) LocalFree(descriptor);
    }

    bool read(const std::wstring& name)
    {
        return GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, all_parts, &owner, &group, &dacl, nullptr,
                                     &descriptor) == ERROR_SUCCESS &&
               owner && group;
    }
};

// The entries of a list that it holds of its own, not from its folder.
std::vector<char> own_entries(PACL dacl)
{
    std::vector<char> list(dacl->AclSize);
    auto* own = reinterpret_cast<PACL>(list.data());
    if (!InitializeAcl(own, dacl->AclSize, ACL_REVISION_DS)) return {};
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACE_HEADER* ace = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&ace))) return {};
        if ((ace->AceFlags & INHERITED_ACE) == 0 && !AddAce(own, ACL_REVISION_DS, MAXDWORD, ace, ace->AceSize)) return {};
    }
    return list;
}

DWORD set_security(const std::wstring& name, SECURITY_INFORMATION parts, PSID owner, PSID group, PACL dacl)
{
    // The call takes the name as writable but does not write it.
    auto* writable = const_cast<wchar_t*>(name.c_str());
    return SetNamedSecurityInfoW(writable, SE_FILE_OBJECT, parts, owner, group, dacl, nullptr);
}

void give_access_list(const FileSecurity& from, const std::wstring& name)
{
    switch (access_list_to_give(from.descriptor)) {
    case AccessListToGive::none: return;
    case AccessListToGive::whole:
        set_security(name, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr, from.dacl);
        return;
    case AccessListToGive::own_entries: {
        // The folder's part is handed down to the new file again.
        std::vector<char> own = own_entries(from.dacl);
        if (!own.empty())
            set_security(name, DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                         reinterpret_cast<PACL>(own.data()));
        return;
    }
    }
}

}  // namespace

AccessListToGive access_list_to_give(PSECURITY_DESCRIPTOR model)
{
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorControl(model, &control, &revision) ||
        !GetSecurityDescriptorDacl(model, &present, &dacl, &defaulted) || !present)
        return AccessListToGive::none;
    if (control & SE_DACL_PROTECTED) return AccessListToGive::whole;
    if (!(control & SE_DACL_AUTO_INHERITED) || !dacl) return AccessListToGive::none;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACE_HEADER* ace = nullptr;
        if (GetAce(dacl, i, reinterpret_cast<void**>(&ace)) && (ace->AceFlags & INHERITED_ACE) == 0)
            return AccessListToGive::own_entries;
    }
    return AccessListToGive::none;
}

void give_security_of(const std::wstring& model, const std::wstring& name)
{
    FileSecurity from;
    FileSecurity to;
    if (!from.read(model) || !to.read(name)) return;
    if (!EqualSid(from.owner, to.owner) || !EqualSid(from.group, to.group)) {
        // Another user as the owner takes a privilege (the restore
        // privilege of backup programs); without it, the group alone.
        if (set_security(name, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION, from.owner, from.group,
                         nullptr) != ERROR_SUCCESS &&
            set_security(name, GROUP_SECURITY_INFORMATION, nullptr, from.group, nullptr) != ERROR_SUCCESS) {
            // Neither may be set by this process: the run's own stay.
        }
    }
    // A list that cannot be set leaves the one the new file was made with.
    give_access_list(from, name);
}
