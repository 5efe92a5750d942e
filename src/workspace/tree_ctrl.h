#pragma once

#include <wx/timer.h>
#include <wx/treectrl.h>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "storage/note_text.h"

class ArveloTextCtrl;

/// Sent by the note tree (a tree event naming the parent) when it has put a
/// node's children in a new order, ids kept: unlike a delete, the toolkit's
/// tree tells nobody of that.
wxDECLARE_EVENT(ARVELO_EVT_TREE_REORDERED, wxTreeEvent);

/// The data of one node: its note. The note is kept as UTF-8, the form it is
/// read and written in, and turned into the toolkit's text only when shown:
/// large documents then load fast and take a quarter of the memory.
class ArveloTreeItemData : public wxTreeItemData
{
public:
    explicit ArveloTreeItemData(const wxString& note);
    /// Takes a note that is already valid UTF-8.
    static std::unique_ptr<ArveloTreeItemData> FromUtf8(std::string_view note);
    /// Shares a note, which is never changed.
    static std::unique_ptr<ArveloTreeItemData> FromNote(NoteText note);
    ~ArveloTreeItemData() override;

    wxString GetNote() const;
    std::string GetNoteUtf8() const { return m_note.Utf8(); }
    /// The note itself, for a copy of the document that must not copy it.
    const NoteText& GetNoteText() const { return m_note; }
    /// Length in characters, as the editor counts them.
    size_t GetNoteLength() const;

private:
    explicit ArveloTreeItemData(NoteText note) : m_note(std::move(note)) {}

    // Never changed once set; a new note is a new text.
    NoteText m_note;
};

/// The note tree: named nodes under a hidden root, each holding a note that
/// moves to and from the editor as the selection changes.
class ArveloTreeCtrl : public wxTreeCtrl
{
public:
    static constexpr wxWindowID Id = 1501;
    static constexpr int ImageSize = 15;

    ArveloTreeCtrl(wxWindow* parent, ArveloTextCtrl* editor);
    ~ArveloTreeCtrl() override;

    /// Every node has its four state images; the open-book ones are attached
    /// when a node first opens, since setting an image costs a measurement.
    int GetItemImage(const wxTreeItemId& item,
                     wxTreeItemIcon which = wxTreeItemIcon_Normal) const override;

    /// Where a node sits: its parent, and its place among the parent's children.
    struct Place
    {
        wxTreeItemId parent;
        size_t index;
    };

    wxTreeItemId AddNode(const wxTreeItemId& parent, const wxString& name, bool asRoot);
    /// A new node without a note as child number index of parent; DeleteNode
    /// takes it back.
    wxTreeItemId InsertNode(const wxTreeItemId& parent, size_t index, const wxString& name);
    Place PlaceOf(const wxTreeItemId& item) const;
    /// Moves item with everything below it to child number index of parent,
    /// counted as if item were gone already; parent must not lie in item's
    /// branch. Notes, expanded nodes, the selection and the editor's text and
    /// history stay as they are. The branch may be built anew, killing
    /// item's id and those below it: use the node's id returned.
    /// Moving it back to the place PlaceOf gave before undoes the move.
    wxTreeItemId MoveNode(const wxTreeItemId& item, const wxTreeItemId& parent, size_t index);
    /// A copy of item with everything below it as child number index of
    /// parent, closed; the copies share the notes, which never change.
    wxTreeItemId CopyNode(const wxTreeItemId& item, const wxTreeItemId& parent, size_t index);

    /// A node dragged, and where it was dropped, counted as MoveNode counts.
    struct Drop
    {
        wxTreeItemId node;
        Place to;
    };
    /// Follows a drag of item, marking where a drop would put it.
    void BeginDragOf(const wxTreeItemId& item);
    /// Where a drop at point (client coordinates) puts the dragged node: on
    /// the middle of a row, last below that node; on the top or bottom
    /// quarter of a row, before or after it. None off the rows, into the
    /// dragged branch itself, or where the node already is.
    std::optional<Drop> DropAt(const wxPoint& point) const;
    /// True when a drop at point is refused for going into the dragged branch.
    bool DropsIntoOwnBranch(const wxPoint& point) const;
    /// Ends the drag: where it was dropped, none when cancelled by Escape or refused.
    std::optional<Drop> EndDragAt(const wxPoint& point);
    bool IsDragging() const { return m_dragged.IsOk(); }
    wxTreeItemId GetDragged() const { return m_dragged; }
    /// The insertion mark between rows shown now, as a line's rectangle.
    std::optional<wxRect> GetDropMark() const { return m_dropMark; }
    /// Puts the children of parent in a new order, ids kept: the child now
    /// at index i goes to ranks[i].
    void OrderChildren(const wxTreeItemId& parent, const std::vector<size_t>& ranks);
    /// The toolkit's sort, told as ARVELO_EVT_TREE_REORDERED.
    void SortChildren(const wxTreeItemId& parent) override;
    /// Throws "Empty tree!" when there is no node besides the hidden root.
    void CheckNotEmpty() const;
    /// Empties the tree, root included, and the editor.
    void Clear();
    /// The selected node, else the hidden root; throws "Invalid tree" without either.
    wxTreeItemId GetCurrentNode() const;
    void DeleteNode(const wxTreeItemId& item);
    /// Moves the editor's text into the selected node.
    void StoreNote(bool checkModified);
    /// Makes the editor's text the selected node's note for good, before the
    /// editor shows another text or the node leaves: whoever keeps the
    /// editor's typing (the document's history) is told first.
    void CommitNote();
    void SetCommitHook(std::function<void()> hook) { m_commitHook = std::move(hook); }
    /// Shows the selected node's note in the editor again, unedited.
    void ReloadNote();
    /// Opens the nodes, once they have children, laying out the tree once.
    void OpenAll(const std::vector<wxTreeItemId>& nodes);
    /// True for a node that can hold a note: not the hidden root.
    bool IsNode(const wxTreeItemId& item) const;
    /// False for a name of blanks only, which would leave a label nobody can click.
    static bool IsVisibleName(const wxString& name);

    /// The document's own modified flag; the editor keeps the other half.
    bool m_modified;

protected:
    int OnCompareItems(const wxTreeItemId& first, const wxTreeItemId& second) override;

private:
    void OnSelChanging(wxTreeEvent& event);
    void OnSelChanged(wxTreeEvent& event);
    void OnItemExpanding(wxTreeEvent& event);
    void OnEndLabelEdit(wxTreeEvent& event);
    void OnItemDeleted(wxTreeEvent& event);
    void OnDragMotion(wxMouseEvent& event);
    void OnDragKey(wxKeyEvent& event);
    /// The row under point, the line between two rows counted as the lower one's.
    wxTreeItemId RowAt(const wxPoint& point) const;
    /// Where a drop at point would put the dragged node, before any refusal.
    std::optional<Place> TargetAt(const wxPoint& point) const;
    void ShowDropMarkAt(const wxPoint& point);
    /// -1 near the top edge, 1 near the bottom edge, else 0.
    int EdgeDirection(const wxPoint& point) const;
    /// The rows shown right below and right above row, in view or not.
    wxTreeItemId RowBelow(const wxTreeItemId& row) const;
    wxTreeItemId RowAbove(const wxTreeItemId& row) const;
    /// A drag near the top or bottom edge scrolls a row that way.
    void ScrollNearEdge();
    static constexpr int ScrollInterval = 100; // milliseconds
    void ShowDropMark(const std::optional<wxRect>& mark);
    /// The rows as the toolkit paints them, and the drop mark over them.
    void OnPaintRows(wxPaintEvent& event);
    bool InBranchOf(const wxTreeItemId& item, const wxTreeItemId& top) const;
    void ShowNoteOf(const wxTreeItemId& item);
    // Deeper selections make a move delete the old branch only at the end.
    static constexpr size_t MaxSelectionDepth = 64;
    /// Closes a node left without children.
    void CloseIfEmpty(const wxTreeItemId& node);
    /// MoveNode of a branch that keeps its parent, ids kept.
    void MoveAmongSiblings(const wxTreeItemId& item, size_t index);
    /// Copies item's branch to child number index of parent, depth first:
    /// copy(from, under, at) makes each node's copy; leave(from) is told of
    /// each node once its whole branch is copied.
    template <typename Copy, typename Leave>
    wxTreeItemId BuildCopy(const wxTreeItemId& item, const wxTreeItemId& parent, size_t index,
                           Copy copy, Leave leave);
    /// A copy of item alone under parent, taking item's note record.
    wxTreeItemId TakeOver(const wxTreeItemId& item, const wxTreeItemId& parent, size_t index);
    bool HasPendingOpenImages(const wxTreeItemId& item) const;
    void BuildImageList();

    ArveloTextCtrl* m_editor;
    wxImageList* m_imageList;
    // While a move re-selects the node it built anew, the editor keeps
    // showing the same note and must neither store nor reload it.
    bool m_moving;
    wxTreeItemId m_dragged;
    bool m_dragCancelled;
    wxPoint m_dragPoint;
    wxTimer m_scrollTimer;
    std::optional<wxRect> m_dropMark;
    std::function<void()> m_commitHook;
    // The order OrderChildren asks for, while it sorts.
    std::unordered_map<void*, size_t> m_ranks;

    wxDECLARE_EVENT_TABLE();
};
