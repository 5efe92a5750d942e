#pragma once

#include <cstdint>

#include "storage/unpack_limit.h"

/// While it lives, the reader takes the system to have this much memory
/// available: a test shows a small machine's limit without filling memory.
class AssumedMemory
{
public:
    explicit AssumedMemory(std::uint64_t bytes) { UnpackLimit::AssumeAvailable(bytes); }
    ~AssumedMemory() { UnpackLimit::AssumeAvailable(0); }
    AssumedMemory(const AssumedMemory&) = delete;
    AssumedMemory& operator=(const AssumedMemory&) = delete;
};
