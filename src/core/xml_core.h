#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <wx/string.h>
#include <wx/treebase.h>

#include "storage/notes_document.h"

class ArveloTreeCtrl;
struct ParsedNotes;

/// Reads a notes file into the note tree and writes the tree, or the part
/// below one node, back out.
class ArveloXMLCore
{
public:
    ArveloXMLCore();
    ~ArveloXMLCore();

    int SetTree(ArveloTreeCtrl* tree);
    /// Replaces the whole tree (and empties the editor) with the file's
    /// content. Throws a Warning ArveloException before anything is touched
    /// when the file cannot be read or holds no root element. Returns 0.
    int LoadXML(const wxString& fileName);
    /// Writes parent itself with everything below it (the hidden root: the
    /// whole document) as a new file of the given file type, by the safe file
    /// writer. Stores the editor's text into its node first. Throws a Warning ArveloException,
    /// naming the file and the reason, when it fails; the file on disk is then as it was.
    /// The file keeps no permission outside modeLimit.
    int SaveXML(const wxString& fileName, const wxTreeItemId& parent, int fileType,
                int modeLimit = 07777);
    /// Node item with everything below it as a notes file in memory, as
    /// SaveXML would write it; the editor's text is stored into its node
    /// first. The tree and GetDroppedCount stay as they were. Throws a
    /// Warning ArveloException when it fails. When written is given, it
    /// receives the nodes written, notes shared, unless the writer had to
    /// leave characters out of them: only then are they what the file reads as.
    std::string WriteBranch(const wxTreeItemId& item,
                            std::optional<NotesDocument>* written = nullptr);
    /// Builds the document's nodes into the tree below parent, its top-level
    /// nodes from child number index on, as a load builds a file's. The
    /// notes move into the tree, uncopied, leaving the document empty.
    /// Returns the nodes placed directly below parent.
    std::vector<wxTreeItemId> InsertNodes(NotesDocument& document, const wxTreeItemId& parent,
                                          size_t index);

    /// Characters the last save had to leave out (XML cannot hold them), and
    /// the labels of the nodes they were in; the tree now holds what was written.
    std::size_t GetDroppedCount() const { return m_droppedCount; }
    const std::vector<wxString>& GetDroppedNodes() const { return m_droppedNodes; }

    /// True when the last load had to rebuild what it could of a damaged file.
    bool WasDamaged() const { return m_damaged; }
    /// What the parser found wrong with the last file loaded, with line and column.
    const wxString& GetLoadProblem() const { return m_loadProblem; }
    /// ForeignContent flags of what the last file loaded held that a save would not keep.
    unsigned GetForeignContent() const { return m_foreign; }

protected:
    ArveloTreeCtrl* m_tree;
    wxTreeItemId m_rootItem;
    bool m_damaged;
    wxString m_loadProblem;
    unsigned m_foreign;
    std::size_t m_droppedCount;
    std::vector<wxString> m_droppedNodes;

private:
    std::vector<wxTreeItemId> BuildNodes(NotesDocument& document, const wxTreeItemId& parent,
                                         std::optional<size_t> index);
    void NoteDropped(const wxTreeItemId& item, std::size_t count);
    void KeepWhatWasWritten();

    /// What the file will hold where the tree held characters XML cannot.
    struct Cleaned
    {
        wxTreeItemId item;
        bool label;
        std::string text;
    };
    std::vector<Cleaned> m_cleaned;
};
