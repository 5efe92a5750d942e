#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <wx/string.h>

#include "storage/notes_document.h"

class TextSink;

/// Export and import in every format, for the window and the command line alike.
class TreeExchange
{
public:
    enum Format
    {
        Markdown,
        Text,
        Html,
        Opml,
        Folder
    };

    /// The format a name ("markdown", "text", "html", "opml", "folder") stands for;
    /// false when none.
    static bool FormatNamed(const wxString& name, Format& format);

    /// The node at index and its descendants, the node at depth 0.
    static NotesDocument Branch(const NotesDocument& document, std::size_t index);

    /// Writes a format's text to out as it is made; not for Folder. title
    /// names an HTML page or an OPML outline. out's Finish tells whether all of it was written.
    static void ExportTo(const NotesDocument& document, Format format, const wxString& title,
                         TextSink& out);
    /// Writes the export to target: a file put in place only once whole, or
    /// a folder that is empty or not there yet. A new file gets mode (a
    /// folder's files too), a replaced one keeps its own less what mode
    /// leaves out. Throws a Warning
    /// naming target and the system's reason.
    static void Export(const NotesDocument& document, Format format, const wxString& target,
                       const wxString& title, int mode = 0600);

    struct Imported
    {
        NotesDocument document;
        /// What the reader took or left out that the user should hear of: the
        /// files and folders a folder's index does not name, the entries it
        /// names that are not there, a notebook's files that are no page, a
        /// CherryTree node's images and attachments; the first line of a
        /// Markdown file that is not UTF-8. One line each, a path in it from
        /// within the folder or the document.
        std::vector<wxString> notices;
    };

    /// Reads a Zim notebook (a folder holding notebook.zim), any other
    /// folder, an indented text outline (.txt), a TaskPaper file
    /// (.taskpaper), an OPML outline (.opml), a CherryTree document (.ctd)
    /// or else Markdown (.md, .markdown, .mdown, .mkd or any other name).
    /// Throws a Warning with the file and line when it cannot; nothing is
    /// changed by a failed import.
    static Imported Import(const wxString& path);
};
