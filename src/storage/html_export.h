#pragma once

#include <string>

#include <wx/string.h>

class NotesDocument;
class TextSink;

/// A document as one self-contained HTML5 page: a table of contents linking
/// to nested sections, each a heading (h1 to h6, deeper levels as h6 with
/// their aria-level) and its note kept line for line in a <pre>.
class HtmlExport
{
public:
    static std::string Write(const NotesDocument& document, const wxString& title);
    /// Writes to out as it goes; out's Finish tells whether all of it was written.
    static void Write(const NotesDocument& document, const wxString& title, TextSink& out);
};
