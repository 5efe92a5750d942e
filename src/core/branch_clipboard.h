#pragma once

#include <string_view>
#include <vector>

#include <wx/dataobj.h>
#include <wx/treebase.h>

#include "storage/notes_file_reader.h"
#include "storage/outline_text.h"

class ArveloTreeCtrl;
class ArveloXMLCore;

/// A branch of the note tree on the system clipboard, twice over: as a notes
/// file under a format of Arvelo's own, for Paste in any Arvelo window, and as
/// an indented outline (OutlineText) for every other program. What comes back
/// is read by the notes file's reader with a file's bounds, or as an outline.
class ArveloBranchClipboard
{
public:
    /// Deeper than this, a paste is refused: nobody nests notes so, and the
    /// tree would have to take it apart level by level.
    static constexpr std::size_t MaxDepth = 10000;

    static wxDataFormat NotesFormat();
    /// The outline of item's branch, item at depth 0, notes as the tree holds them.
    static std::vector<OutlineEntry> OutlineOf(const ArveloTreeCtrl& tree,
                                               const wxTreeItemId& item);
    /// Puts item's branch on the clipboard in both forms, the editor's text
    /// stored into its node first. Throws a Warning ArveloException when the
    /// branch cannot be written or the clipboard cannot be opened.
    static void Put(ArveloXMLCore& core, const ArveloTreeCtrl& tree, const wxTreeItemId& item);
    /// The clipboard's nodes: Arvelo's own form if it holds one, else its text.
    /// Throws a Warning ArveloException, saying why, when it holds nothing to
    /// paste or what it holds is refused; nothing is changed then.
    static ParsedNotes Take();
    /// Nodes from a notes file in memory; refused as Take says.
    static ParsedNotes FromNotes(std::string_view xml, const wxString& name);
    /// Nodes from text: read as a notes file when it begins as one (an XML
    /// declaration, a document type or our root element), else as an outline.
    static ParsedNotes FromText(std::string_view utf8);
    /// The nodes of an outline, as the reader would give them for our own file.
    static ParsedNotes FromOutline(const std::vector<OutlineEntry>& entries);
};
