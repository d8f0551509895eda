// An exclusive lock on a directory that ends with the process: flock on the
// directory itself, so that nothing appears in its listing and a process
// that is killed leaves nothing held.
#pragma once

enum class DirLockResult {
    held,         // this process holds the lock
    busy,         // another process holds it
    unavailable,  // no lock can be had here; the caller goes on without
};

struct DirLock {
    int fd = -1;  // the directory, open for as long as the lock is held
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
