#pragma once

#include <wx/string.h>

/// True when text is strictly longer than suffix and ends with it (case counts).
bool EndsWith(const wxString& text, const wxString& suffix);
