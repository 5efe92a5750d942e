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
/// branch. In a folder with an index, the nodes it names come first, in its
/// order, and every other such file and folder after them, by name. Links
/// are never followed, and hidden files are passed over.
class FolderFormat
{
public:
    static const char IndexName[];

    /// Writes the document as folder, which must be empty or not yet there:
    /// files of mode (less the umask), folders 0700, written under a hidden
    /// name beside it and renamed into place once whole. Throws a Warning of
    /// one line naming the path and the system's reason when it fails, and
    /// leaves nothing.
    static void Write(const NotesDocument& document, const wxString& folder, int mode = 0600);
    /// Throws a Warning naming the file and line when a file cannot be read
    /// or an index is broken. notices gets a line for each file or folder
    /// the index does not name and each entry of it that is not there, the
    /// paths from within folder.
    static NotesDocument Read(const wxString& folder, std::vector<wxString>* notices = nullptr);

    /// Names for siblings with these labels (UTF-8), safe on every file
    /// system and apart from each other however case is compared, each
    /// free for both NAME and NAME.md.
    static std::vector<std::string> FileNames(const std::vector<std::string>& labels);
};
