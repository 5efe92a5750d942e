#pragma once

#include <wx/string.h>

/// Whether an output would be written onto what is being read.
class OutputCheck
{
public:
    /// Why output may not be written while input is read, naming input: it
    /// is input under any name (a link, a hard link, ".."), it lies inside
    /// the folder input or is a file there under another name (a hard link),
    /// or it is a folder that holds input. Empty when it is
    /// apart from input, or when either cannot be found (reading or writing
    /// then tells why). An output not there yet is placed by its folder.
    static wxString Clash(const wxString& output, const wxString& input);
};
