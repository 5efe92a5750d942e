#pragma once

#include <string>
#include <string_view>

#include <wx/string.h>

class NotesDocument;
class TextSink;

/// A document as an OPML 2.0 outline, the form outliners exchange trees in:
/// each node an <outline> element inside <body>, nested as the tree is, its
/// label the text attribute and its note the _note attribute, as outliners
/// write them. The head's title names the document.
///
/// Read as warily as a notes file: from bytes we opened ourselves, with no
/// document type (and so no entity but XML's own), nothing fetched, and any
/// fault refused with the file and line. Attributes other outliners add are
/// left aside; an outline without text is a blank label.
class OpmlFormat
{
public:
    /// Writes to out as it goes; out's Finish tells whether all of it was
    /// written. Characters XML 1.0 cannot carry are left out.
    static void Write(const NotesDocument& document, const wxString& title, TextSink& out);
    static std::string Write(const NotesDocument& document, const wxString& title);
    /// Throws a Warning "fileName:line: reason" when bytes are no OPML
    /// outline, are damaged, or declare a document type.
    static NotesDocument Read(std::string_view bytes, const wxString& fileName);
    /// The same for the local file fileName, read as it is parsed, refused
    /// as any import is (no regular file, beyond the bound) before any read.
    static NotesDocument ReadFile(const wxString& fileName);
};
