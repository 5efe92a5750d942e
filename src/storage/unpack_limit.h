#pragma once

#include <cstdint>

#include <wx/string.h>

/// How much a compressed file may become as it is read. A file packs a
/// thousand to one and more when its notes repeat, so how well it packs
/// tells nothing; what unpacks must fit in memory, a bomb's gigabytes never do.
class UnpackLimit
{
public:
    /// Never less, even with little memory free: any ordinary file fits.
    static constexpr std::uint64_t Floor = 16 * 1024 * 1024;

    /// The limit for a read that begins now: an eighth of the memory the
    /// system has available, or the floor.
    static std::uint64_t Bytes();

    /// The memory the system has available now, in bytes.
    static std::uint64_t Available();

    /// Stands in for the system's figure until called again with 0, so that
    /// a test can have little memory without using it up.
    static void AssumeAvailable(std::uint64_t bytes);

    /// Why a file that went past the limit is refused, naming the size.
    static wxString Refusal(std::uint64_t limit);
};
