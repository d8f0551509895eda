// An exclusive lock on a directory that ends with the process, so that a
// process that is killed leaves nothing held, and that puts nothing in the
// directory's listing: flock on the directory itself on POSIX, a named
// mutex for the directory's full path on Windows.
#pragma once

enum class DirLockResult {
    held,         // this process holds the lock
    busy,         // another process holds it
    unavailable,  // no lock can be had here; the caller goes on without
};

struct DirLock {
    // What holds the lock, open for as long as it is held: the directory's
    // descriptor, or the mutex's handle (whose value fits an int on Windows).
    int fd = -1;
    bool held = false;
};

// Opens directory and tries to take its lock without waiting.  Unavailable
// when the directory cannot be opened, the file system has no such locks
// (NFS refuses them on a directory), or the descriptor limit leaves the
// run too few descriptors for its own files once the lock has one.
DirLockResult dir_lock_try(DirLock& lock, const char* directory);

// Waits for a lock found busy.  Returns true once it is held, false when an
// interrupt has been recorded first (or the lock fails in another way).
bool dir_lock_wait(DirLock& lock);

// One more attempt without waiting, on a lock found busy; true when held.
bool dir_lock_try_again(DirLock& lock);
