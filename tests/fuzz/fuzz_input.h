#pragma once

// How one of the notes-file fuzzer's inputs turns into a file: shared by the
// fuzzer and the tests that replay its inputs, with a window or without.

#include <cstdint>
#include <string>

#include "support/gzip.h"

namespace round_trip
{
/// An input's first byte steers, the rest is the file: bit 0 gzips the file,
/// the byte divided by two, modulo three, is the file type of the save.
struct Input
{
    std::string file;
    int fileType;
};

inline Input Decode(const std::uint8_t* data, std::size_t size)
{
    const unsigned steer = size > 0 ? data[0] : 0;
    Input input;
    if (size > 0)
        input.file.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (steer & 1)
        input.file = Gzip(input.file);
    input.fileType = static_cast<int>((steer >> 1) % 3);
    return input;
}

} // namespace round_trip
