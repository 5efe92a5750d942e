#pragma once

#include <string_view>
#include <vector>

#include <wx/string.h>

class NotesDocument;

/// A CherryTree document (.ctd, its XML form): each <node> a node, nested as
/// they are, its name the label and its note the text of its <rich_text>
/// runs one after the other, formatting left aside. A code box's text and a
/// table's (a row a line, cells apart by tabs) stand where they are anchored
/// in the text; images, attached files and anchors are left out, each told
/// in the notices. Read as warily as a notes file.
class CherryTreeFormat
{
public:
    /// Throws a Warning "fileName:line: reason" when bytes are no CherryTree
    /// document, are damaged, or declare a document type. notices gets a line
    /// for each object left out, naming its node's path.
    static NotesDocument Read(std::string_view bytes, const wxString& fileName,
                              std::vector<wxString>* notices = nullptr);
    /// The same for the local file fileName, read as it is parsed, refused
    /// as any import is (no regular file, beyond the bound) before any read.
    static NotesDocument ReadFile(const wxString& fileName,
                                  std::vector<wxString>* notices = nullptr);
};
