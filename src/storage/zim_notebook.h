#pragma once

#include <vector>

#include <wx/string.h>

class NotesDocument;

/// A Zim notebook: a folder holding a notebook.zim file, each page a .txt
/// file in Zim's wiki text, its sub-pages in a folder of the same name
/// beside it. Each page is a node, its name the label (an underscore shown
/// as a space) and its text the note as written, less the header block Zim
/// begins a page with ("\r\n" and "\r" line ends read as "\n"); its sub-pages are its children, in
/// the order of their names. A folder without a page of its own is a node without a note. Links are
/// never followed and hidden files are passed over.
class ZimNotebook
{
public:
    static const char MarkerName[];

    /// Whether folder is a Zim notebook: it holds a notebook.zim file.
    static bool IsNotebook(const wxString& folder);
    /// Throws a Warning naming the file when a page cannot be read. notices
    /// gets a line for each file and link left out, its path from within folder.
    static NotesDocument Read(const wxString& folder, std::vector<wxString>* notices = nullptr);
};
