// A child program on Windows, by CreateProcessW: its command line quoted
// so that the program's own parsing gives back each argument, standard
// input from NUL, output and error into one pipe, only those two handles
// inherited, no console window of its own, and a process group of its own
// so that a Ctrl-C meant for the server does not reach it.
#include "platform/child_process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/win/command_line.h"
#include "platform/win/system_errors.h"
#include "platform/win/wide_names.h"

namespace {

std::string system_failure(const char* what)
{
    return std::string(what) + strerror(errno_for_system_error(GetLastError()));
}

// The handles a child inherits, and nothing else of the server's.
struct InheritedHandles {
    HANDLE list[2];
    std::vector<char> storage;
    LPPROC_THREAD_ATTRIBUTE_LIST attributes = nullptr;

    bool set(HANDLE input, HANDLE output)
    {
        list[0] = input;
        list[1] = output;
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage.resize(size);
        attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
        if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) {
            attributes = nullptr;
            return false;
        }
        return UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, list, sizeof list, nullptr,
                                         nullptr);
    }
    ~InheritedHandles()
    {
        if (attributes) DeleteProcThreadAttributeList(attributes);
    }
};

// Closes a handle when it goes out of scope.
struct HandleOwner {
    HANDLE handle = nullptr;
    ~HandleOwner()
    {
        if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};

}  // namespace

bool child_start(ChildProcess& child, const std::string& program, const std::vector<std::string>& args,
                 const std::string& folder, std::string& failure)
{
    std::wstring wide_folder = wide_text(folder.c_str());
    DWORD attributes = GetFileAttributesW(wide_folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        failure = "cannot enter the folder";
        return false;
    }
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HandleOwner read_end, write_end, null_input;
    if (!CreatePipe(&read_end.handle, &write_end.handle, &inheritable, 0)) {
        failure = system_failure("no pipe: ");
        return false;
    }
    SetHandleInformation(read_end.handle, HANDLE_FLAG_INHERIT, 0);
    null_input.handle = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                    OPEN_EXISTING, 0, nullptr);
    InheritedHandles inherited;
    if (null_input.handle == INVALID_HANDLE_VALUE || !inherited.set(null_input.handle, write_end.handle)) {
        failure = system_failure("cannot start: ");
        return false;
    }
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = null_input.handle;
    startup.StartupInfo.hStdOutput = write_end.handle;
    startup.StartupInfo.hStdError = write_end.handle;
    startup.lpAttributeList = inherited.attributes;
    std::wstring line = windows_command_line(program, args);
    PROCESS_INFORMATION process{};
    DWORD flags = CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP | EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags, nullptr, wide_folder.c_str(),
                        &startup.StartupInfo, &process)) {
        failure = system_failure("cannot start: ");
        return false;
    }
    CloseHandle(process.hThread);
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(read_end.handle), _O_RDONLY | _O_BINARY);
    if (fd >= 0) read_end.handle = nullptr;  // the descriptor owns it now
    child.output_fd = fd;
    child.id = reinterpret_cast<intptr_t>(process.hProcess);
    return true;
}

int child_wait(ChildProcess& child)
{
    HANDLE process = reinterpret_cast<HANDLE>(child.id);
    child.id = -1;
    DWORD status = 0;
    bool known = WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &status);
    CloseHandle(process);
    return known ? static_cast<int>(status) : -1;
}

void child_leave(ChildProcess& child)
{
    // The child goes on alone; closing the handle only lets go of it.
    if (child.id != -1) CloseHandle(reinterpret_cast<HANDLE>(child.id));
    child.id = -1;
}
