#pragma once

#include <ostream>

#include <wx/string.h>

// Lets test failures show toolkit strings as text instead of code points.
inline void PrintTo(const wxString& text, std::ostream* out)
{
    *out << '"' << text.utf8_str().data() << '"';
}
