#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

class NotesDocument;

/// A document as a folder: one Markdown file per node holding its note as
/// it is, and a folder beside it, of the same name, for its children. The
/// file names are the labels made safe for any file system; a file
/// "arvelo-index.txt" in each folder keeps the order and the labels as they
/// were, one line per node:
///
///     NAME <TAB> note|- <TAB> LABEL
///
/// "-" for a node without a note (its file is empty), the label with "\\"
/// "\t" "\n" "\r" escaped, after a first line that says what the file is.
///
/// A folder without an index, from elsewhere, reads too: its .md and .txt
/// files and its folders in the order of their names, a file's name without
/// its extension as the label and its text as the note, a folder as a
/// branch. Links are never followed, and hidden files are passed over.
class FolderFormat
{
public:
    static const char IndexName[];

    /// Writes the document into folder, which must be empty or not yet there:
    /// files 0600, folders 0700. Throws a Warning naming the path and the
    /// system's reason when it fails; what was written stays.
    static void Write(const NotesDocument& document, const wxString& folder);
    /// Throws a Warning naming the file and line when a file cannot be read
    /// or an index is broken.
    static NotesDocument Read(const wxString& folder);

    /// Names for siblings with these labels (UTF-8), safe on every file
    /// system and apart from each other however case is compared, each
    /// free for both NAME and NAME.md.
    static std::vector<std::string> FileNames(const std::vector<std::string>& labels);
};
