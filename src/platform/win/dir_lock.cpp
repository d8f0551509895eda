// Directory locks on Windows: a named mutex for the directory's full path.
// The system releases a mutex whose holder ends, killed or not (the next
// run then gets it as abandoned, which is as good as free), and nothing
// appears in the directory.  A lock on a file would need a file there, and
// a directory's own handle cannot be locked.
#include "platform/dir_lock.h"

#include <cstdint>
#include <string>
#include <windows.h>

#include "platform/interrupt.h"
#include "platform/win/interrupt_event.h"
#include "platform/win/wide_names.h"

namespace {

// The directory's full path with one separator and one letter case, so
// that "C:\Work", "c:/work/" and "." there name one lock.
std::wstring lock_key(const char* directory)
{
    std::wstring full = full_path(wide_text(directory));
    while (full.size() > 3 && full.back() == L'\\') full.pop_back();
    CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
    return full;
}

// A mutex's name holds no '\' and is limited in length: the key is hashed
// (FNV-1a over its UTF-16 units).  Two folders of one hash only take turns
// when they need not.
std::wstring mutex_name(const std::wstring& key)
{
    uint64_t hash = 0xcbf29ce484222325u;
    for (wchar_t c : key) {
        hash ^= static_cast<uint16_t>(c);
        hash *= 0x100000001b3u;
    }
    wchar_t digits[17];
    for (int i = 15; i >= 0; --i, hash >>= 4) digits[i] = L"0123456789abcdef"[hash & 15];
    digits[16] = L'\0';
    return std::wstring(L"Local\\bramblex-run-") + digits;
}

HANDLE mutex_of(const DirLock& lock)
{
    return LongToHandle(lock.fd);
}

bool taken(DWORD woken)
{
    return woken == WAIT_OBJECT_0 || woken == WAIT_ABANDONED;
}

}  // namespace

DirLockResult dir_lock_try(DirLock& lock, const char* directory)
{
    DWORD attributes = GetFileAttributesW(system_name(directory).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return DirLockResult::unavailable;
    std::wstring key = lock_key(directory);
    if (key.empty()) return DirLockResult::unavailable;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, mutex_name(key).c_str());
    if (!mutex) return DirLockResult::unavailable;
    lock.fd = HandleToLong(mutex);
    lock.held = taken(WaitForSingleObject(mutex, 0));
    return lock.held ? DirLockResult::held : DirLockResult::busy;
}

bool dir_lock_wait(DirLock& lock)
{
    HANDLE waits[2] = {mutex_of(lock), interrupt_event()};
    if (interrupt_signal == 0) lock.held = taken(WaitForMultipleObjects(2, waits, FALSE, INFINITE));
    return lock.held;
}

bool dir_lock_try_again(DirLock& lock)
{
    return lock.fd >= 0 && (lock.held || (lock.held = taken(WaitForSingleObject(mutex_of(lock), 0))));
}
