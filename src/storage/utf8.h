#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <wx/string.h>

/// True when one of the eight bytes from bytes on lies beyond ASCII: runs of
/// ASCII, most of most notes, are then passed over a word at a time.
inline bool AnyBeyondAscii(const void* bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return (word & 0x8080808080808080ULL) != 0;
}

/// True when one of the eight bytes from bytes on is a NUL.
inline bool AnyNul(const void* bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return ((word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL) != 0;
}

/// Appends the UTF-8 form of a code point that UTF-8 can carry.
void AppendUtf8(std::string& out, std::uint32_t c);

/// Decodes one well-formed UTF-8 sequence at text[0..size) into c; returns
/// its length, or 0 when the bytes there are not one.
std::size_t DecodeUtf8(const unsigned char* text, std::size_t size, std::uint32_t& c);

/// Where the first byte lies that is no part of a well-formed UTF-8
/// sequence, or size when there is none.
std::size_t FirstStrayByte(const unsigned char* bytes, std::size_t size);

/// The text as UTF-8, leaving out only the code points UTF-8 cannot carry
/// (the toolkit's own conversion would give up on the whole text for one).
std::string ToUtf8(const wxString& text);
/// The same into out, in place of what it held: its memory is used again.
void ToUtf8(const wxString& text, std::string& out);
