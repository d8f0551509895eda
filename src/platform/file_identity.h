// What tells one file from another, however it is named.
#pragma once

#include <cstdint>

struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
