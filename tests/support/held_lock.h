// The lock a run of the tool takes on its directory, held by a test as
// another run holds it.
#pragma once

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

struct HeldLock {
    int fd = -1;
    explicit HeldLock(const std::string& directory)
    {
        fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0 && flock(fd, LOCK_EX) != 0) release();
    }
    ~HeldLock() { release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    void release()
    {
        if (fd >= 0) close(fd);
        fd = -1;
    }
};
