// The sorted file that replaces "tags" keeps what a user set on the old
// one: its read-only and hidden attributes (a read-only "tags" is
// replaced all the same, as on POSIX), and the part of its access list
// that the folder does not hand down.
#include <filesystem>
#include <string>
#include <windows.h>
// After windows.h, whose declarations it needs.
#include <sddl.h>

#include <gtest/gtest.h>

#include "files.h"
#include "platform/descriptor_io.h"
#include "platform/file_ops.h"
#include "platform/file_sync.h"
#include "platform/win/file_security.h"

namespace {

std::wstring wide(const std::string& path)
{
    return std::filesystem::path(path).wstring();
}

DWORD attributes_of(const std::string& path)
{
    return GetFileAttributesW(wide(path).c_str());
}

// The new file as the tool writes it, given the old one's mode, synced and
// renamed into its place.
void replace_as_the_tool_does(const std::string& tags, const std::string& temp, const std::string& bytes)
{
    int fd = descriptor_open(temp.c_str(), DescriptorAccess::create_new);
    ASSERT_GE(fd, 0);
    give_mode_and_owner_of(tags.c_str(), temp.c_str());
    ASSERT_EQ(descriptor_write(fd, bytes.data(), bytes.size()), static_cast<ptrdiff_t>(bytes.size()));
    ASSERT_TRUE(descriptor_close(fd));
    EXPECT_EQ(sync_file_to_disk(temp.c_str()), 0);
    ASSERT_TRUE(rename_file(temp.c_str(), tags.c_str())) << errno;
}

TEST(WindowsKeptFile, ReadOnlyAndHiddenAttributes)
{
    constexpr DWORD user_set = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
    const DWORD cases[] = {0, FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_HIDDEN, user_set};
    for (DWORD attributes : cases) {
        SCOPED_TRACE(attributes);
        TempDir dir;
        ASSERT_FALSE(dir.path.empty());
        std::string tags = dir.file("tags");
        write_file(tags, "old\r\n");
        ASSERT_TRUE(SetFileAttributesW(wide(tags).c_str(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL));
        replace_as_the_tool_does(tags, dir.file("tags.$$$"), "new\r\n");
        EXPECT_EQ(read_file(tags), "new\r\n");
        EXPECT_EQ(attributes_of(tags) & user_set, attributes);
        EXPECT_FALSE(path_exists(dir.file("tags.$$$")));
        SetFileAttributesW(wide(tags).c_str(), FILE_ATTRIBUTE_NORMAL);  // for the folder's removal
    }
}

// A "tags" with more than one name is copied to a file of its own before
// the run writes it: the copy takes the read-only name's place.
TEST(WindowsKeptFile, ReadOnlyFileOfTwoNamesGetsOneOfItsOwn)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    std::string tags = dir.file("tags");
    write_file(tags, "old\r\n");
    ASSERT_TRUE(CreateHardLinkW(wide(dir.file("other")).c_str(), wide(tags).c_str(), nullptr));
    ASSERT_TRUE(SetFileAttributesW(wide(tags).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(give_name_a_file_of_its_own(tags.c_str(), dir.file("tags.$$$").c_str(), true), 0);
    EXPECT_EQ(name_count(tags.c_str()), 1u);
    EXPECT_EQ(read_file(tags), "old\r\n");
    EXPECT_TRUE(attributes_of(tags) & FILE_ATTRIBUTE_READONLY);
    // The old file under its other name is left as it was.
    EXPECT_EQ(read_file(dir.file("other")), "old\r\n");
    EXPECT_TRUE(attributes_of(dir.file("other")) & FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(path_exists(dir.file("tags.$$$")));
    SetFileAttributesW(wide(tags).c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesW(wide(dir.file("other")).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Which part of an old file's access list the new file is given, for the
// lists Windows and Wine give files (written as SDDL: "P" a list that does
// not inherit, "AI" one that does, "ID" an entry from the folder).
TEST(WindowsKeptFile, AccessListToGive)
{
    struct Case {
        const wchar_t* sddl;
        AccessListToGive expected;
    };
    const Case cases[] = {
        {L"D:AI(A;ID;FA;;;SY)(A;ID;FA;;;BA)(A;ID;0x1200a9;;;BU)", AccessListToGive::none},
        {L"D:AI(A;;FR;;;WD)(A;ID;FA;;;SY)(A;ID;FA;;;BA)", AccessListToGive::own_entries},
        {L"D:AI(D;;FW;;;BU)(A;ID;FA;;;SY)", AccessListToGive::own_entries},
        {L"D:PAI(A;;FA;;;OW)(A;;FA;;;SY)", AccessListToGive::whole},
        {L"D:P(A;;FA;;;OW)", AccessListToGive::whole},
        {L"D:P", AccessListToGive::whole},
        // Wine's, made up from the Unix mode.
        {L"D:(A;;FA;;;SY)(A;;FA;;;S-1-5-21-0-0-0-1000)(A;;0x1200a9;;;WD)", AccessListToGive::none},
        {L"O:BAG:BA", AccessListToGive::none},
    };
    for (const Case& c : cases) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(c.sddl, SDDL_REVISION_1, &descriptor, nullptr))
            << std::filesystem::path(c.sddl).string();
        EXPECT_EQ(access_list_to_give(descriptor), c.expected) << std::filesystem::path(c.sddl).string();
        LocalFree(descriptor);
    }
}

}  // namespace
