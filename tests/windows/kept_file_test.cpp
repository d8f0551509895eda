// The sorted file that replaces "tags" keeps what a user set on the old
// one: its hidden and archive attributes (a hidden "tags" made anew
// included), and the part of its access list that the folder does not
// hand down.
#include <cerrno>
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

// A run of the tool over an existing "tags": it is made anew and written,
// then the sorted file, given the old one's mode, synced and renamed into
// its place.
void run_over_tags(const std::string& tags, const std::string& temp)
{
    int fd = descriptor_open(tags.c_str(), DescriptorAccess::create_read_write_not_waiting);
    ASSERT_GE(fd, 0) << errno;
    ASSERT_EQ(descriptor_write(fd, "Unsorted\r\n", 10), 10);
    ASSERT_TRUE(descriptor_close(fd));
    fd = descriptor_open(temp.c_str(), DescriptorAccess::create_new);
    ASSERT_GE(fd, 0) << errno;
    give_mode_and_owner_of(tags.c_str(), temp.c_str());
    ASSERT_EQ(descriptor_write(fd, "Sorted\r\n", 8), 8);
    ASSERT_TRUE(descriptor_close(fd));
    EXPECT_EQ(sync_file_to_disk(temp.c_str()), 0);
    ASSERT_TRUE(rename_file(temp.c_str(), tags.c_str())) << errno;
}

// A hidden "tags" (which the system refuses to make anew unless asked for
// a hidden file) is made anew and replaced, and stays hidden; the archive
// attribute goes with it, and a plain one stays plain.
TEST(WindowsKeptFile, HiddenAndArchiveAttributes)
{
    constexpr DWORD user_set = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    const DWORD cases[] = {FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE};
    for (DWORD attributes : cases) {
        SCOPED_TRACE(attributes);
        TempDir dir;
        ASSERT_FALSE(dir.path.empty());
        std::string tags = dir.file("tags");
        write_file(tags, "old\r\n");
        ASSERT_TRUE(SetFileAttributesW(wide(tags).c_str(), attributes));
        run_over_tags(tags, dir.file("tags.$$$"));
        EXPECT_EQ(read_file(tags), "Sorted\r\n");
        DWORD expected = attributes & FILE_ATTRIBUTE_HIDDEN ? FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE
                                                            : FILE_ATTRIBUTE_ARCHIVE;
        // Every file made or written gets the archive attribute.
        EXPECT_EQ(attributes_of(tags) & user_set, expected);
        EXPECT_FALSE(path_exists(dir.file("tags.$$$")));
    }
}

// A read-only model gives the new file its attribute.
TEST(WindowsKeptFile, ReadOnlyModel)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    write_file(dir.file("model"), "x");
    write_file(dir.file("new"), "y");
    ASSERT_TRUE(SetFileAttributesW(wide(dir.file("model")).c_str(), FILE_ATTRIBUTE_READONLY));
    give_mode_and_owner_of(dir.file("model").c_str(), dir.file("new").c_str());
    EXPECT_TRUE(attributes_of(dir.file("new")) & FILE_ATTRIBUTE_READONLY);
    for (const char* name : {"model", "new"}) SetFileAttributesW(wide(dir.file(name)).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A "tags" with more than one name is copied to a file of its own before
// the run writes it: the copy takes the hidden name's place, and the old
// file under its other name is left as it was.
TEST(WindowsKeptFile, HiddenFileOfTwoNamesGetsOneOfItsOwn)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    std::string tags = dir.file("tags");
    write_file(tags, "old\r\n");
    ASSERT_TRUE(CreateHardLinkW(wide(dir.file("other")).c_str(), wide(tags).c_str(), nullptr));
    ASSERT_TRUE(SetFileAttributesW(wide(tags).c_str(), FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(give_name_a_file_of_its_own(tags.c_str(), dir.file("tags.$$$").c_str(), true), 0);
    EXPECT_EQ(name_count(tags.c_str()), 1u);
    EXPECT_EQ(read_file(tags), "old\r\n");
    EXPECT_TRUE(attributes_of(tags) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(name_count(dir.file("other").c_str()), 1u);
    EXPECT_EQ(read_file(dir.file("other")), "old\r\n");
    EXPECT_FALSE(path_exists(dir.file("tags.$$$")));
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
