#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

#include "storage/file_type.h"

class NoteText;
class NotesDocument;

/// Writes a document as a notes file: the root element ARVr and an element
/// per node, named after its label where the label reads back the same, else
/// ARVn with a name attribute; the note as the element's first text.
class NotesFileWriter
{
public:
    /// What the file holds where a label or a note held characters XML cannot.
    struct Cleaned
    {
        /// Index of the node in the document.
        std::size_t node;
        bool label;
        /// As written, UTF-8.
        std::string text;
        /// How many characters were left out.
        std::size_t dropped;
    };

    /// Called with each node in pre-order; note is null for a node without one.
    using NodeVisitor =
        std::function<void(std::size_t depth, const wxString& label, const NoteText* note)>;
    /// Calls its visitor with every node of what is written, such as a
    /// window's tree walked in place, so that nothing is copied first.
    using NodeSource = std::function<void(const NodeVisitor& visit)>;

    /// Writes the document as a new file by the safe file writer, plain or
    /// gzip as fileType says, and commits it only when all of it was written.
    /// A file that was not there gets newFileMode, less the umask; neither it
    /// nor a file replaced keeps a permission outside modeLimit.
    /// Throws a Warning ArveloException naming the file and the system's
    /// reason when it fails; the file on disk is then as it was. Returns what
    /// had to be left out, labels before notes, in node order.
    static std::vector<Cleaned> Write(const NotesDocument& document, const wxString& fileName,
                                      int fileType, int newFileMode = 0666, int modeLimit = 07777);
    /// The document as Write would write it plainly, in memory, such as for
    /// the clipboard. What had to be left out is left out, counted into
    /// dropped when given. Throws a Warning ArveloException when it fails.
    static std::string WriteToMemory(const NotesDocument& document, std::size_t* dropped = nullptr);

    /// As the two above, the nodes taken from a source.
    static std::vector<Cleaned> Write(const NodeSource& nodes, const wxString& fileName,
                                      int fileType, int newFileMode = 0666, int modeLimit = 07777);
    static std::string WriteToMemory(const NodeSource& nodes, std::size_t* dropped = nullptr);
};
