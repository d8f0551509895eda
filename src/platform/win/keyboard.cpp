// One keystroke on Windows: from the console, read as a key event without
// echo and without waiting for Enter (Ctrl-C still reaches the interrupt
// handler); from a pipe or a file, one byte.
#include "platform/keyboard.h"

#include <cstdio>
#include <io.h>
#include <new>
#include <windows.h>

#include "platform/interrupt.h"
#include "platform/win/interrupt_event.h"
#include "platform/win/wide_names.h"

namespace {

// How often a wait for a byte from a pipe looks for an interrupt.
constexpr DWORD pipe_poll_ms = 10;

// Restores the console's mode when the wait ends, however it ends.
struct ConsoleModeGuard {
    HANDLE input;
    DWORD saved;
    ~ConsoleModeGuard() { SetConsoleMode(input, saved); }
};

// The keys that a terminal sends nothing for: pressed alone (a Shift held
// for a capital), they are no answer, and the wait goes on.
bool sends_nothing(WORD virtual_key)
{
    switch (virtual_key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
        return true;
    }
    return false;
}

// The first byte of a typed character's UTF-8 form; Enter gives a line
// feed, as a POSIX terminal gives it.  A key without a character (an
// arrow, a function key) is a key all the same, as on a terminal, where it
// sends an escape sequence: it gives 0, which answers no question.
int first_byte_of(wchar_t typed)
{
    if (typed == L'\r') return '\n';
    if (typed == 0) return 0;
    wchar_t text[2] = {typed, L'\0'};
    std::string utf8 = utf8_text(text);
    return utf8.empty() ? key_none : static_cast<unsigned char>(utf8[0]);
}

int read_console_key(HANDLE input, DWORD mode)
{
    ConsoleModeGuard guard{input, mode};
    SetConsoleMode(input, (mode | ENABLE_PROCESSED_INPUT) & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
    HANDLE waits[2] = {input, interrupt_event()};
    for (;;) {
        if (interrupt_signal) return key_interrupted;
        DWORD woken = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
        if (woken != WAIT_OBJECT_0) return interrupt_signal ? key_interrupted : key_none;
        INPUT_RECORD record;
        DWORD count = 0;
        if (!ReadConsoleInputW(input, &record, 1, &count)) return key_none;
        if (count != 1 || record.EventType != KEY_EVENT) continue;
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        if (!key.bKeyDown || sends_nothing(key.wVirtualKeyCode)) continue;
        // The rest of what the key sent (a pasted text, a surrogate's
        // second half) must not reach the shell after the run.
        FlushConsoleInputBuffer(input);
        return first_byte_of(key.uChar.UnicodeChar);
    }
}

int read_one_byte(HANDLE input)
{
    unsigned char byte;
    DWORD n = 0;
    if (ReadFile(input, &byte, 1, &n, nullptr) && n == 1) return byte;
    return interrupt_signal ? key_interrupted : key_none;
}

// One byte read on a thread of its own, for a pipe that cannot be looked
// at: the wait for it ends at an interrupt too.
struct BackgroundRead {
    HANDLE input;
    int key = key_none;
};

DWORD WINAPI read_in_background(void* request)
{
    auto* read = static_cast<BackgroundRead*>(request);
    read->key = read_one_byte(read->input);
    return 0;
}

int read_byte_until_interrupt(HANDLE input)
{
    auto* read = new (std::nothrow) BackgroundRead{input};
    HANDLE thread = read ? CreateThread(nullptr, 64 * 1024, read_in_background, read, 0, nullptr) : nullptr;
    if (!thread) {
        delete read;
        return read_one_byte(input);
    }
    HANDLE waits[2] = {thread, interrupt_event()};
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
        // The read may still end and store its byte: its request is left
        // to it, and the abort that follows ends the process.
        CancelSynchronousIo(thread);
        CloseHandle(thread);
        return key_interrupted;
    }
    CloseHandle(thread);
    int key = read->key;
    delete read;
    return key;
}

// A read of an empty pipe would hold the wait beyond an interrupt: the
// pipe is looked at in short steps until a byte is there or it is closed.
// A pipe that cannot be looked at (Wine's over a POSIX pipe) is read on a
// thread of its own.
int read_pipe_byte(HANDLE input)
{
    for (;;) {
        if (interrupt_signal) return key_interrupted;
        DWORD waiting = 0;
        if (!PeekNamedPipe(input, nullptr, 0, nullptr, &waiting, nullptr)) {
            if (GetLastError() == ERROR_BROKEN_PIPE) return key_none;
            return read_byte_until_interrupt(input);
        }
        if (waiting > 0) return read_one_byte(input);
        WaitForSingleObject(interrupt_event(), pipe_poll_ms);
    }
}

}  // namespace

int read_key_no_echo()
{
    fflush(stdout);
    if (interrupt_signal) return key_interrupted;
    HANDLE input = reinterpret_cast<HANDLE>(_get_osfhandle(0));
    if (input == INVALID_HANDLE_VALUE || input == nullptr) return key_none;
    DWORD mode;
    if (GetConsoleMode(input, &mode)) return read_console_key(input, mode);
    if (GetFileType(input) == FILE_TYPE_PIPE) return read_pipe_byte(input);
    return read_one_byte(input);
}
