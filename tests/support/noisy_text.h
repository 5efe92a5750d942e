#pragma once

#include <cstddef>
#include <random>

#include <wx/string.h>

/// Lower-case letters drawn from random, which no compression squeezes much;
/// with lineLength, a line end after every lineLength letters.
inline wxString NoisyText(std::mt19937& random, std::size_t length, std::size_t lineLength = 0)
{
    std::uniform_int_distribution<int> letter('a', 'z');
    wxString text;
    text.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        text += wxUniChar(lineLength && i % (lineLength + 1) == lineLength ? '\n' : letter(random));
    return text;
}
