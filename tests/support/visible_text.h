#pragma once

#include <string>

#include <wx/string.h>

inline std::string Utf8(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

/// Text for a test message, with line ends and tabs spelled out.
inline std::string Visible(const wxString& text)
{
    std::string out;
    for (char c : Utf8(text))
    {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}
