// Who may read and write the sorted file that replaces "tags": the old
// file's access list as a user set it, on Windows itself.  Wine makes up a
// file's security from its Unix mode and keeps no list that is set, so
// these tests are left out of the Wine run (label "windows_only").
#include <filesystem>
#include <string>
#include <vector>
#include <windows.h>
// After windows.h, whose declarations they need.
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include "files.h"
#include "platform/descriptor_io.h"
#include "platform/file_ops.h"
#include "platform/file_sync.h"

namespace {

std::wstring wide(const std::string& path)
{
    return std::filesystem::path(path).wstring();
}

// An access list as SDDL text, for comparing whole lists.
struct AccessList {
    bool inherits = false;
    std::wstring own;        // the entries not handed down, as SDDL
    bool has_handed_down = false;
};

AccessList access_list_of(const std::string& path)
{
    AccessList list;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(wide(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return list;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    list.inherits = !(control & SE_DACL_PROTECTED);
    // Each entry by itself: a descriptor of it alone, as SDDL.
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        ACE_HEADER* ace = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&ace))) continue;
        if (ace->AceFlags & INHERITED_ACE) {
            list.has_handed_down = true;
            continue;
        }
        std::vector<char> one(sizeof(ACL) + ace->AceSize);
        auto* acl = reinterpret_cast<PACL>(one.data());
        InitializeAcl(acl, static_cast<DWORD>(one.size()), ACL_REVISION_DS);
        AddAce(acl, ACL_REVISION_DS, MAXDWORD, ace, ace->AceSize);
        SECURITY_DESCRIPTOR alone;
        InitializeSecurityDescriptor(&alone, SECURITY_DESCRIPTOR_REVISION);
        SetSecurityDescriptorDacl(&alone, TRUE, acl, FALSE);
        LPWSTR text = nullptr;
        if (ConvertSecurityDescriptorToStringSecurityDescriptorW(&alone, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                                 &text, nullptr)) {
            std::wstring entry = text;
            list.own += entry.substr(entry.find(L'('));
            LocalFree(text);
        }
    }
    LocalFree(descriptor);
    return list;
}

void set_access_list(const std::string& path, const wchar_t* sddl, bool inherits)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr));
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    std::wstring name = wide(path);
    SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION |
                                (inherits ? UNPROTECTED_DACL_SECURITY_INFORMATION : PROTECTED_DACL_SECURITY_INFORMATION);
    EXPECT_EQ(SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, what, nullptr, nullptr, dacl, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
    LocalFree(descriptor);
}

TEST(WindowsSecurity, TheReplacedFileKeepsItsAccessList)
{
    struct Case {
        const char* what;
        const wchar_t* sddl;  // the old file's own entries, or none
        bool inherits;
    };
    const Case cases[] = {
        {"only what the folder hands down", nullptr, true},
        {"an entry of its own besides the folder's", L"D:(A;;FR;;;WD)", true},
        {"a list of its own, not inheriting", L"D:(A;;FA;;;OW)(A;;FA;;;SY)(A;;FR;;;WD)", false},
        {"private, not inheriting", L"D:(A;;FA;;;OW)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_FALSE(dir.path.empty());
        std::string tags = dir.file("tags");
        write_file(tags, "old\r\n");
        if (c.sddl) set_access_list(tags, c.sddl, c.inherits);
        AccessList before = access_list_of(tags);

        std::string temp = dir.file("tags.$$$");
        int fd = descriptor_open(temp.c_str(), DescriptorAccess::create_new);
        ASSERT_GE(fd, 0);
        give_mode_and_owner_of(tags.c_str(), temp.c_str());
        ASSERT_EQ(descriptor_write(fd, "new\r\n", 5), 5);
        ASSERT_TRUE(descriptor_close(fd));
        EXPECT_EQ(sync_file_to_disk(temp.c_str()), 0);
        ASSERT_TRUE(rename_file(temp.c_str(), tags.c_str()));

        AccessList after = access_list_of(tags);
        EXPECT_EQ(after.inherits, before.inherits);
        EXPECT_EQ(std::filesystem::path(after.own).string(), std::filesystem::path(before.own).string());
        EXPECT_EQ(after.has_handed_down, before.has_handed_down);
    }
}

}  // namespace
