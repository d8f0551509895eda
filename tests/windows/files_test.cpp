// Files on Windows: streams carry the tool's own text rules over binary
// descriptors, sizes past 4 GiB, the replace of a file that a reader holds
// open, and the lock by which runs in one folder take turns.
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <windows.h>

#include <gtest/gtest.h>

#include "files.h"
#include "platform/descriptor_io.h"
#include "platform/dir_lock.h"
#include "platform/file_ops.h"
#include "platform/interrupt.h"
#include "platform/text_file.h"

namespace {

std::wstring wide(const std::string& path)
{
    return std::filesystem::path(path).wstring();
}

TEST(WindowsFiles, StreamsKeepTheToolsTextRules)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    // The system's own text mode would read "\r\n" as "\n" and stop at
    // Ctrl-Z by itself; the bytes must reach the stream as they are.
    write_file(dir.file("in"), "one\r\ntwo\nthree\x1a" "after\n");
    TextFile file;
    ASSERT_TRUE(text_open(file, dir.file("in").c_str(), OpenMode::read));
    std::string line;
    std::vector<std::string> lines;
    while (text_read_whole_line(file, line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"one\n", "two\n", "three"}));
    EXPECT_TRUE(file.ended_at_ctrl_z());
    EXPECT_TRUE(text_close(file));

    // Written: LF becomes CR LF once, and nothing else is added.
    ASSERT_TRUE(text_open(file, dir.file("out").c_str(), OpenMode::create_write));
    ASSERT_TRUE(text_write(file, "a\nb\n", 4));
    ASSERT_TRUE(text_close(file));
    EXPECT_EQ(read_file(dir.file("out")), "a\r\nb\r\n");
}

TEST(WindowsFiles, SizesPastFourGigabytes)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    constexpr int64_t five_gib = int64_t{5} << 30;
    int fd = descriptor_open(dir.file("big").c_str(), DescriptorAccess::create_read_write_not_waiting);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(descriptor_truncate(fd, five_gib + 3));
    EXPECT_EQ(descriptor_size(fd), five_gib + 3);
    ASSERT_TRUE(descriptor_seek(fd, five_gib));
    EXPECT_EQ(descriptor_write(fd, "end", 3), 3);
    EXPECT_TRUE(descriptor_close(fd));
    EXPECT_EQ(regular_file_size(dir.file("big").c_str()), five_gib + 3);
}

TEST(WindowsFiles, OpenFailuresGiveTheCLibrarysErrors)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    errno = 0;
    EXPECT_LT(descriptor_open(dir.file("missing").c_str(), DescriptorAccess::read), 0);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_LT(descriptor_open(dir.file("no-folder/file").c_str(), DescriptorAccess::create_write), 0);
    EXPECT_EQ(errno, ENOENT);
}

// A reader that holds the old file: the replace goes through once the
// reader lets go, and fails as an access denied, both files as they were,
// when the reader never does.  (Where the system renames with POSIX
// semantics, from Windows 10 on, a reader that allows the old file's
// deletion does not stand in the way at all; Wine has no such rename.)
TEST(WindowsFiles, ReplaceWhileAReaderHoldsTheOldFile)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    std::string tags = dir.file("tags");
    std::string temp = dir.file("tags.$$$");
    auto hold = [&](DWORD share) {
        return CreateFileW(wide(tags).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    };

    write_file(tags, "old");
    write_file(temp, "newer");
    HANDLE brief = hold(FILE_SHARE_READ);
    ASSERT_NE(brief, INVALID_HANDLE_VALUE);
    std::thread letting_go([brief] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        CloseHandle(brief);
    });
    EXPECT_TRUE(rename_file(temp.c_str(), tags.c_str()));
    letting_go.join();
    EXPECT_EQ(read_file(tags), "newer");

    write_file(temp, "newest");
    HANDLE stubborn = hold(FILE_SHARE_READ);
    ASSERT_NE(stubborn, INVALID_HANDLE_VALUE);
    errno = 0;
    EXPECT_FALSE(rename_file(temp.c_str(), tags.c_str()));
    EXPECT_EQ(errno, EACCES);
    CloseHandle(stubborn);
    EXPECT_EQ(read_file(tags), "newer");
    EXPECT_EQ(read_file(temp), "newest");
}

// The lock is held by a thread of the process; one that ends without
// letting go (as a killed run does) leaves it to the next.
TEST(WindowsFiles, RunLockTakesTurnsAndOutlivesNoHolder)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    std::string windows_name = std::filesystem::absolute(dir.path).string();
    std::string other_spelling = dir.path + "/";
    for (char& c : other_spelling) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));

    DirLockResult first = DirLockResult::unavailable;
    std::thread holder([&] {
        DirLock lock;
        first = dir_lock_try(lock, windows_name.c_str());
    });
    holder.join();
    ASSERT_EQ(first, DirLockResult::held);

    // The holder is gone: the lock comes back as abandoned, which is free.
    DirLock lock;
    EXPECT_EQ(dir_lock_try(lock, other_spelling.c_str()), DirLockResult::held);

    DirLockResult while_held = DirLockResult::unavailable;
    bool waited = true;
    std::thread other([&] {
        DirLock second;
        while_held = dir_lock_try(second, dir.path.c_str());
        // An interrupt ends the wait for the lock.
        raise_interrupt();
        waited = dir_lock_wait(second);
    });
    other.join();
    EXPECT_EQ(while_held, DirLockResult::busy);
    EXPECT_FALSE(waited);
    EXPECT_EQ(dir_lock_try(lock, dir.file("missing").c_str()), DirLockResult::unavailable);
    interrupt_signal = 0;  // the recorded interrupt is this test's alone
}

}  // namespace
