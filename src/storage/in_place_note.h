#pragma once

#include <wx/string.h>

class SafeFileWriter;

/// The line a failed save adds when the file had to be written in place:
/// that it is as it was, or, when its old content could not be put back,
/// where that content is kept. Empty for a file that was never touched.
wxString InPlaceFailureNote(const SafeFileWriter& file);

/// Why the file could not be written, in the words that follow its name:
/// what it is when it is no regular file, else the system's reason.
wxString WriteFailureReason(const SafeFileWriter& file);
