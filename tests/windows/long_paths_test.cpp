// Paths longer than the system's usual limit (MAX_PATH): the tool's names,
// relative or not, with '/' or '\' and with "." and ".." parts, reach the
// file calls in the form that has no such limit, and every file service
// works on a tree that deep.
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>
#include <windows.h>

#include <gtest/gtest.h>

#include "files.h"
#include "platform/descriptor_io.h"
#include "platform/dir_search.h"
#include "platform/file_ops.h"
#include "platform/file_status.h"
#include "platform/file_sync.h"
#include "platform/text_file.h"
#include "platform/win/wide_names.h"

namespace {

// Three folder names of 100 characters: a path through them is past the
// usual limit wherever it starts.
const std::string first(100, 'a');
const std::string second(100, 'b');
const std::string third(100, 'c');

std::wstring wide(const std::string& text)
{
    return std::filesystem::u8path(text).wstring();
}

std::wstring current_folder()
{
    wchar_t folder[32768];
    DWORD length = GetCurrentDirectoryW(32768, folder);
    return std::wstring(folder, length);
}

TEST(WindowsLongPaths, LongPathForm)
{
    struct Case {
        std::wstring full;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"C:\\src\\main.prg", L"\\\\?\\C:\\src\\main.prg"},
        {L"c:\\", L"\\\\?\\c:\\"},
        {L"\\\\server\\share\\src", L"\\\\?\\UNC\\server\\share\\src"},
        {L"\\\\?\\C:\\src", L"\\\\?\\C:\\src"},
        {L"\\\\?\\UNC\\server\\share", L"\\\\?\\UNC\\server\\share"},
        {L"\\\\.\\pipe\\name", L"\\\\.\\pipe\\name"},
    };
    for (const Case& c : cases) EXPECT_EQ(long_path_form(c.full), c.expected) << std::filesystem::path(c.full).string();
}

class WindowsLongPathNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir.path.empty());
        saved = std::filesystem::current_path();
        std::filesystem::current_path(dir.path);
        here = current_folder();
    }
    void TearDown() override { std::filesystem::current_path(saved); }

    TempDir dir;
    std::filesystem::path saved;
    std::wstring here;  // the current folder as the system names it
};

// A name the usual form holds goes to the system as written; a longer one
// is made whole first, as the long form takes every character as a name's.
TEST_F(WindowsLongPathNames, SystemNames)
{
    std::string deep = first + "\\" + second + "\\" + third;
    std::wstring wide_deep = wide(deep);
    std::string share = "\\\\server\\share\\" + deep;
    std::string greek;
    for (int i = 0; i < 120; ++i) greek += "\xce\xb1";  // "α"
    struct Case {
        std::string name;
        std::wstring expected;
    };
    const Case cases[] = {
        {"sub/main.prg", L"sub/main.prg"},
        {".\\sub\\..\\main.prg", L".\\sub\\..\\main.prg"},
        {"C:/src/main.prg", L"C:/src/main.prg"},
        {"\\\\server\\share\\main.prg", L"\\\\server\\share\\main.prg"},
        {deep + "\\main.prg", L"\\\\?\\" + here + L"\\" + wide_deep + L"\\main.prg"},
        {first + "/" + second + "/" + third + "/main.prg", L"\\\\?\\" + here + L"\\" + wide_deep + L"\\main.prg"},
        {"./" + first + "/./" + second + "/x/../" + third + "/", L"\\\\?\\" + here + L"\\" + wide_deep + L"\\"},
        {deep + "\\*", L"\\\\?\\" + here + L"\\" + wide_deep + L"\\*"},
        {std::filesystem::path(here).string() + "/" + deep, L"\\\\?\\" + here + L"\\" + wide_deep},
        {share, L"\\\\?\\UNC\\server\\share\\" + wide_deep},
        {"//server/share/" + first + "/" + second + "/" + third, L"\\\\?\\UNC\\server\\share\\" + wide_deep},
        {"\\\\?\\C:\\" + deep, L"\\\\?\\C:\\" + wide_deep},
        // Names in any language count by their UTF-16 length: 120 Greek
        // letters are 240 bytes of UTF-8 but 120 characters.
        {greek, wide(greek)},
        {std::string(240, 'x') + "\\" + greek,
         L"\\\\?\\" + here + L"\\" + std::wstring(240, L'x') + L"\\" + wide(greek)},
    };
    for (const Case& c : cases) EXPECT_EQ(system_name(c.name.c_str()), c.expected) << c.name;
    // The name of the current folder itself: short enough as it is.
    EXPECT_EQ(system_name("."), L".");
}

// A file made by the system's own long-form call, so that the fixture does
// not stand on the conversion under test.
void make_long(const std::wstring& full, const std::string& bytes)
{
    HANDLE file = CreateFileW((L"\\\\?\\" + full).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

std::string read_long(const std::wstring& full)
{
    HANDLE file = CreateFileW((L"\\\\?\\" + full).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(missing)";
    char bytes[256];
    DWORD read = 0;
    ReadFile(file, bytes, sizeof bytes, &read, nullptr);
    CloseHandle(file);
    return std::string(bytes, read);
}

bool exists_long(const std::wstring& full)
{
    return GetFileAttributesW((L"\\\\?\\" + full).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Every file service on names past the usual limit, written as the tool
// gets them from a file spec: relative, with '/' and "." parts.
TEST_F(WindowsLongPathNames, FileServicesInADeepTree)
{
    std::wstring folder = here;
    for (const std::string* name : {&first, &second, &third}) {
        folder += L"\\" + wide(*name);
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr));
    }
    make_long(folder + L"\\main.prg", "PROCEDURE Main\n");
    const std::string deep = "./" + first + "/" + second + "/./" + third + "/";

    // The directory search lists the deep folder.
    std::vector<std::string> found;
    DirSearch search;
    for (bool more = dir_search_first(search, (deep + "*.prg").c_str()); more; more = dir_search_next(search))
        found.push_back(search.path);
    EXPECT_EQ(search.open_error, 0);
    EXPECT_EQ(found, std::vector<std::string>{deep + "main.prg"});

    // Read, looked at, and a new file written beside it.
    std::string source = deep + "main.prg";
    TextFile text;
    ASSERT_TRUE(text_open(text, source.c_str(), OpenMode::read));
    std::string line;
    EXPECT_TRUE(text_read_whole_line(text, line));
    EXPECT_EQ(line, "PROCEDURE Main\n");
    EXPECT_TRUE(text_close(text));
    FileStatus status;
    ASSERT_TRUE(file_status(source.c_str(), status));
    EXPECT_TRUE(status.regular);
    EXPECT_EQ(status.size, 15);
    EXPECT_EQ(regular_file_size(source.c_str()), 15);
    EXPECT_TRUE(file_exists(source.c_str()));
    EXPECT_EQ(name_count(source.c_str()), 1u);

    std::string tags = deep + "tags";
    std::string temp = deep + "tags.$$$";
    EXPECT_EQ(try_creating_file(temp.c_str()), 0);
    EXPECT_FALSE(exists_long(folder + L"\\tags.$$$"));
    int fd = descriptor_open(temp.c_str(), DescriptorAccess::create_new);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(descriptor_write(fd, "Main\r\n", 6), 6);
    EXPECT_TRUE(descriptor_close(fd));
    EXPECT_EQ(sync_file_to_disk(temp.c_str()), 0);
    make_long(folder + L"\\tags", "Old\r\n");
    give_mode_and_owner_of(tags.c_str(), temp.c_str());
    ASSERT_TRUE(rename_file(temp.c_str(), tags.c_str()));
    EXPECT_FALSE(exists_long(folder + L"\\tags.$$$"));
    EXPECT_EQ(read_long(folder + L"\\tags"), "Main\r\n");

    EXPECT_EQ(give_name_a_file_of_its_own(tags.c_str(), temp.c_str(), true), 0);
    EXPECT_EQ(read_long(folder + L"\\tags"), "Main\r\n");
    make_long(folder + L"\\tags.$$$", "left over");
    EXPECT_EQ(remove_leftover(temp.c_str()), 0);
    EXPECT_FALSE(exists_long(folder + L"\\tags.$$$"));
    EXPECT_TRUE(remove_file(tags.c_str()));
    EXPECT_FALSE(exists_long(folder + L"\\tags"));
}

// A name past even the long form's limit fails as a name that cannot be
// opened, and nothing is made.
TEST_F(WindowsLongPathNames, NamePastEveryLimitFails)
{
    std::string endless;
    for (int i = 0; i < 200; ++i) endless += std::string(200, 'd') + "/";
    endless += "tags";
    errno = 0;
    EXPECT_LT(descriptor_open(endless.c_str(), DescriptorAccess::create_new), 0);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_FALSE(file_exists(endless.c_str()));
    DirSearch search;
    EXPECT_FALSE(dir_search_first(search, (endless + "*.prg").c_str()));
    EXPECT_EQ(search.open_error, ENAMETOOLONG);
}

}  // namespace
