#include "workspace/tree_ctrl.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <wx/dcclient.h>
#include <wx/imaglist.h>
#include <wx/settings.h>
#include <wx/timer.h>
#include <wx/wupdlock.h>

#include "resources/resources.h"
#include "storage/exception.h"
#include "storage/utf8.h"
#include "workspace/text_ctrl.h"

ArveloTreeItemData::ArveloTreeItemData(const wxString& note) : m_note(ToUtf8(note)) {}

std::unique_ptr<ArveloTreeItemData> ArveloTreeItemData::FromUtf8(std::string_view note)
{
    return FromNote(NoteText(note));
}

std::unique_ptr<ArveloTreeItemData> ArveloTreeItemData::FromNote(NoteText note)
{
    return std::unique_ptr<ArveloTreeItemData>(new ArveloTreeItemData(std::move(note)));
}

ArveloTreeItemData::~ArveloTreeItemData() = default;

wxString ArveloTreeItemData::GetNote() const
{
    const std::string_view note = m_note.Bytes();
    if (m_note.IsLatin1())
        return wxString(note.data(), wxConvISO8859_1, note.size());
    return wxString::FromUTF8(note.data(), note.size());
}

size_t ArveloTreeItemData::GetNoteLength() const
{
    return m_note.Characters();
}

wxDEFINE_EVENT(ARVELO_EVT_TREE_REORDERED, wxTreeEvent);

wxBEGIN_EVENT_TABLE(ArveloTreeCtrl, wxTreeCtrl)
    EVT_TREE_SEL_CHANGED(ArveloTreeCtrl::Id, ArveloTreeCtrl::OnSelChanged)
    EVT_TREE_SEL_CHANGING(ArveloTreeCtrl::Id, ArveloTreeCtrl::OnSelChanging)
    EVT_TREE_ITEM_EXPANDING(ArveloTreeCtrl::Id, ArveloTreeCtrl::OnItemExpanding)
    EVT_TREE_END_LABEL_EDIT(ArveloTreeCtrl::Id, ArveloTreeCtrl::OnEndLabelEdit)
    EVT_TREE_DELETE_ITEM(ArveloTreeCtrl::Id, ArveloTreeCtrl::OnItemDeleted)
    EVT_MOTION(ArveloTreeCtrl::OnDragMotion)
    EVT_KEY_DOWN(ArveloTreeCtrl::OnDragKey)
    EVT_PAINT(ArveloTreeCtrl::OnPaintRows)
wxEND_EVENT_TABLE()

ArveloTreeCtrl::ArveloTreeCtrl(wxWindow* parent, ArveloTextCtrl* editor)
    : wxTreeCtrl(parent, Id, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_EDIT_LABELS | wxTR_HIDE_ROOT),
      m_modified(false), m_editor(nullptr), m_imageList(nullptr), m_moving(false),
      m_dragCancelled(false), m_scrollTimer(this)
{
    Bind(
        wxEVT_TIMER,
        [this](wxTimerEvent&) {
            if (IsDragging() && !m_dragCancelled)
                ScrollNearEdge();
            else
                m_scrollTimer.Stop();
        },
        m_scrollTimer.GetId());
    if (!editor)
        throw new ArveloException("Null pointer - ArveloTextCtrl", ArveloException::Fatal);
    m_editor = editor;
    BuildImageList();
    // A click on the selected node starts a rename a moment later; a key
    // pressed meanwhile (a move, a cut) means something else: the rename
    // would open on the node where it went, and typing would replace its name.
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        if (m_renameTimer)
            m_renameTimer->Stop();
        event.Skip();
    });
}

ArveloTreeCtrl::~ArveloTreeCtrl() = default;

void ArveloTreeCtrl::BuildImageList()
{
    m_imageList = new wxImageList(ImageSize, ImageSize, true, 1);
    for (int state = 0; state < 4; ++state)
        m_imageList->Add(ArveloTreeBitmap(state));
    AssignImageList(m_imageList);
}

wxTreeItemId ArveloTreeCtrl::AddNode(const wxTreeItemId& parent, const wxString& name, bool asRoot)
{
    // Inserting with the closed-book images costs nothing; the open-book
    // ones follow in OnItemExpanding.
    return asRoot ? AddRoot(name, wxTreeItemIcon_Normal, wxTreeItemIcon_Selected)
                  : AppendItem(parent, name, wxTreeItemIcon_Normal, wxTreeItemIcon_Selected);
}

wxTreeItemId ArveloTreeCtrl::InsertNode(const wxTreeItemId& parent, size_t index,
                                        const wxString& name)
{
    return InsertItem(parent, index, name, wxTreeItemIcon_Normal, wxTreeItemIcon_Selected);
}

ArveloTreeCtrl::Place ArveloTreeCtrl::PlaceOf(const wxTreeItemId& item) const
{
    // Counted from the first child on: each of the toolkit's sibling
    // lookups searches the parent's whole list.
    const wxTreeItemId parent = GetItemParent(item);
    size_t index = 0;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk() && child != item;
         child = GetNextChild(parent, cookie))
        ++index;
    return {parent, index};
}

wxTreeItemId ArveloTreeCtrl::TakeOver(const wxTreeItemId& item, const wxTreeItemId& parent,
                                      size_t index)
{
    // The note record changes hands: notes are never copied, and the old
    // item, deleted later, frees nothing.
    wxTreeItemData* data = GetItemData(item);
    SetItemData(item, nullptr);
    const wxTreeItemId copy =
        InsertItem(parent, index, GetItemText(item), wxTreeCtrl::GetItemImage(item),
                   wxTreeCtrl::GetItemImage(item, wxTreeItemIcon_Selected), data);
    for (wxTreeItemIcon which : {wxTreeItemIcon_Expanded, wxTreeItemIcon_SelectedExpanded})
    {
        const int image = wxTreeCtrl::GetItemImage(item, which);
        if (image != -1)
            SetItemImage(copy, image, which);
    }
    return copy;
}

template <typename Copy, typename Leave>
wxTreeItemId ArveloTreeCtrl::BuildCopy(const wxTreeItemId& item, const wxTreeItemId& parent,
                                       size_t index, Copy copy, Leave leave)
{
    const wxTreeItemId top = copy(item, parent, index);
    // Depth first with a stack of its own: a branch may be thousands deep.
    struct Level
    {
        wxTreeItemId from, to;
        wxTreeItemIdValue cookie;
        bool started;
    };
    std::vector<Level> levels{{item, top, nullptr, false}};
    while (!levels.empty())
    {
        Level& level = levels.back();
        const wxTreeItemId child = level.started ? GetNextChild(level.from, level.cookie)
                                                 : GetFirstChild(level.from, level.cookie);
        level.started = true;
        if (child.IsOk())
        {
            const wxTreeItemId made = copy(child, level.to, GetChildrenCount(level.to, false));
            levels.push_back({child, made, nullptr, false});
            continue;
        }
        const wxTreeItemId done = level.from;
        levels.pop_back();
        leave(done);
    }
    return top;
}

wxTreeItemId ArveloTreeCtrl::MoveNode(const wxTreeItemId& item, const wxTreeItemId& parent,
                                      size_t index)
{
    // Among its siblings a branch only changes rank: the siblings are
    // ordered anew, as few as they are, however large the branch. A leaf is
    // cheaper built anew than a long list sorted.
    if (parent == GetItemParent(item) && ItemHasChildren(item))
    {
        MoveAmongSiblings(item, index);
        return item;
    }
    const wxTreeItemId selected = GetSelection();
    wxTreeItemId newSelected;
    // Inserted while item is still in place: past it, one more counts.
    if (parent == GetItemParent(item) && index >= PlaceOf(item).index)
        ++index;
    // The old nodes go as soon as they are copied, so that the copies reuse
    // their memory. Each delete walks up from the selection, which a very
    // deep one would make slow: the old branch then goes at the end.
    size_t depth = 0;
    for (wxTreeItemId at = selected; at.IsOk() && depth <= MaxSelectionDepth;
         at = GetItemParent(at))
        ++depth;
    const bool clearEarly = depth <= MaxSelectionDepth;
    std::vector<wxTreeItemId> expanded;
    const wxTreeItemId moved = BuildCopy(
        item, parent, index,
        [&](const wxTreeItemId& from, const wxTreeItemId& under, size_t at) {
            const wxTreeItemId copy = TakeOver(from, under, at);
            if (from == selected)
                newSelected = copy;
            if (IsExpanded(from))
                expanded.push_back(copy);
            return copy;
        },
        [&](const wxTreeItemId& done) {
            if (clearEarly && done != item && ItemHasChildren(done))
                DeleteChildren(done);
        });
    OpenAll(expanded);
    // Selected before the old branch goes, which would otherwise hand the
    // selection to a neighbour.
    if (newSelected.IsOk())
    {
        m_moving = true;
        SelectItem(newSelected);
        m_moving = false;
    }
    const wxTreeItemId left = GetItemParent(item);
    Delete(item);
    CloseIfEmpty(left);
    return moved;
}

void ArveloTreeCtrl::CloseIfEmpty(const wxTreeItemId& node)
{
    // An open node shows the open book, children or not.
    if (IsNode(node) && !ItemHasChildren(node) && IsExpanded(node))
        Collapse(node);
}

void ArveloTreeCtrl::OpenAll(const std::vector<wxTreeItemId>& nodes)
{
    if (nodes.empty())
        return;
    // Each node opened lays out the whole tree, unless it is frozen: once will do.
    wxWindowUpdateLocker frozen(this);
    for (const wxTreeItemId& node : nodes)
        Expand(node);
}

void ArveloTreeCtrl::MoveAmongSiblings(const wxTreeItemId& item, size_t index)
{
    const wxTreeItemId parent = GetItemParent(item);
    const size_t from = PlaceOf(item).index;
    std::vector<size_t> ranks(GetChildrenCount(parent, false));
    size_t rank = 0;
    for (size_t at = 0; at < ranks.size(); ++at)
    {
        if (at == from)
            continue;
        if (rank == index)
            ++rank;
        ranks[at] = rank++;
    }
    ranks[from] = index;
    OrderChildren(parent, ranks);
}

wxTreeItemId ArveloTreeCtrl::CopyNode(const wxTreeItemId& item, const wxTreeItemId& parent,
                                      size_t index)
{
    return BuildCopy(
        item, parent, index,
        [this](const wxTreeItemId& from, const wxTreeItemId& under, size_t at) {
            auto* data = dynamic_cast<ArveloTreeItemData*>(GetItemData(from));
            const wxTreeItemId copy = InsertNode(under, at, GetItemText(from));
            if (data)
                SetItemData(copy, ArveloTreeItemData::FromNote(data->GetNoteText()).release());
            return copy;
        },
        [](const wxTreeItemId&) {});
}

bool ArveloTreeCtrl::InBranchOf(const wxTreeItemId& item, const wxTreeItemId& top) const
{
    for (wxTreeItemId at = item; at.IsOk(); at = GetItemParent(at))
        if (at == top)
            return true;
    return false;
}

void ArveloTreeCtrl::BeginDragOf(const wxTreeItemId& item)
{
    m_dragged = item;
    m_dragCancelled = false;
}

wxTreeItemId ArveloTreeCtrl::RowAt(const wxPoint& point) const
{
    int flags = 0;
    const wxTreeItemId row = HitTest(point, flags);
    if (row.IsOk())
        return row;
    // The toolkit's tree counts a row's first pixel line as no row's: the
    // line between two rows belongs to the row below it.
    return HitTest(point + wxPoint(0, 1), flags);
}

std::optional<ArveloTreeCtrl::Place> ArveloTreeCtrl::TargetAt(const wxPoint& point) const
{
    const wxTreeItemId row = RowAt(point);
    wxRect rect;
    if (!IsDragging() || !IsNode(row) || !GetBoundingRect(row, rect))
        return std::nullopt;
    const int quarter = std::max(1, rect.height / 4);
    if (point.y < rect.y + quarter)
        return PlaceOf(row);
    if (point.y >= rect.GetBottom() + 1 - quarter)
        return Place{GetItemParent(row), PlaceOf(row).index + 1};
    return Place{row, GetChildrenCount(row, false)};
}

bool ArveloTreeCtrl::DropsIntoOwnBranch(const wxPoint& point) const
{
    const std::optional<Place> to = TargetAt(point);
    return to && InBranchOf(to->parent, m_dragged);
}

std::optional<ArveloTreeCtrl::Drop> ArveloTreeCtrl::DropAt(const wxPoint& point) const
{
    std::optional<Place> to = TargetAt(point);
    if (!to || InBranchOf(to->parent, m_dragged))
        return std::nullopt;
    // Counted as if the dragged node were gone already, as MoveNode counts.
    const Place from = PlaceOf(m_dragged);
    if (to->parent == from.parent && to->index > from.index)
        --to->index;
    if (to->parent == from.parent && to->index == from.index)
        return std::nullopt;
    return Drop{m_dragged, *to};
}

std::optional<ArveloTreeCtrl::Drop> ArveloTreeCtrl::EndDragAt(const wxPoint& point)
{
    const std::optional<Drop> drop = m_dragCancelled ? std::nullopt : DropAt(point);
    m_dragged = wxTreeItemId();
    m_dragCancelled = false;
    m_scrollTimer.Stop();
    ShowDropMark(std::nullopt);
    return drop;
}

void ArveloTreeCtrl::OnDragMotion(wxMouseEvent& event)
{
    event.Skip();
    if (!IsDragging() || m_dragCancelled)
        return;
    m_dragPoint = event.GetPosition();
    ScrollNearEdge();
    ShowDropMarkAt(m_dragPoint);
}

int ArveloTreeCtrl::EdgeDirection(const wxPoint& point) const
{
    // Within a row's height of the top or bottom edge.
    const int zone = std::max(1, GetCharHeight());
    if (point.y < zone)
        return -1;
    if (point.y >= GetClientSize().y - zone)
        return 1;
    return 0;
}

void ArveloTreeCtrl::ScrollNearEdge()
{
    const int direction = EdgeDirection(m_dragPoint);
    if (direction == 0)
    {
        m_scrollTimer.Stop();
        return;
    }
    // The rows at the edges, whole or in part; the toolkit's own lookups of
    // the rows beside them find only rows already in view.
    const wxTreeItemId edge =
        RowAt(wxPoint(m_dragPoint.x, direction < 0 ? 0 : GetClientSize().y - 1));
    const wxTreeItemId next = !edge.IsOk()    ? wxTreeItemId()
                              : direction < 0 ? RowAbove(edge)
                                              : RowBelow(edge);
    if (IsNode(next))
    {
        ScrollTo(next);
        ShowDropMarkAt(m_dragPoint);
    }
    // Goes on while the pointer rests there, as in GTK's own trees.
    if (IsNode(next) && !m_scrollTimer.IsRunning())
        m_scrollTimer.Start(ScrollInterval);
    else if (!IsNode(next))
        m_scrollTimer.Stop();
}

wxTreeItemId ArveloTreeCtrl::RowBelow(const wxTreeItemId& row) const
{
    if (ItemHasChildren(row) && IsExpanded(row))
    {
        wxTreeItemIdValue cookie;
        return GetFirstChild(row, cookie);
    }
    for (wxTreeItemId at = row; IsNode(at); at = GetItemParent(at))
        if (const wxTreeItemId next = GetNextSibling(at); next.IsOk())
            return next;
    return wxTreeItemId();
}

wxTreeItemId ArveloTreeCtrl::RowAbove(const wxTreeItemId& row) const
{
    wxTreeItemId above = GetPrevSibling(row);
    if (!above.IsOk())
        return IsNode(GetItemParent(row)) ? GetItemParent(row) : wxTreeItemId();
    while (ItemHasChildren(above) && IsExpanded(above))
        above = GetLastChild(above);
    return above;
}

void ArveloTreeCtrl::ShowDropMarkAt(const wxPoint& point)
{
    const wxTreeItemId row = RowAt(point);
    wxRect rect;
    const std::optional<Drop> drop = DropAt(point);
    // Between rows a line marks the place; on a row, the toolkit's highlight.
    if (drop && drop->to.parent != row && GetBoundingRect(row, rect))
    {
        const bool before =
            drop->to.parent == GetItemParent(row) && point.y < rect.y + rect.height / 2;
        const int y = before ? rect.y : rect.GetBottom();
        ShowDropMark(wxRect(rect.x, y - 1, GetClientSize().x - rect.x, 2));
    }
    else
    {
        ShowDropMark(std::nullopt);
    }
}

void ArveloTreeCtrl::OnDragKey(wxKeyEvent& event)
{
    if (IsDragging() && event.GetKeyCode() == WXK_ESCAPE)
    {
        m_dragCancelled = true;
        m_scrollTimer.Stop();
        ShowDropMark(std::nullopt);
        return;
    }
    event.Skip();
}

void ArveloTreeCtrl::ShowDropMark(const std::optional<wxRect>& mark)
{
    if (mark == m_dropMark)
        return;
    // Painted with the rows: a mark laid over the window must put back the
    // rows it covered, and those may have changed under it.
    if (m_dropMark)
        RefreshRect(*m_dropMark);
    m_dropMark = mark;
    if (m_dropMark)
        RefreshRect(*m_dropMark);
}

void ArveloTreeCtrl::OnPaintRows(wxPaintEvent& event)
{
    wxTreeCtrl::OnPaint(event);
    if (!m_dropMark)
        return;
    wxPaintDC dc(this);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
    dc.DrawRectangle(*m_dropMark);
}

void ArveloTreeCtrl::OrderChildren(const wxTreeItemId& parent, const std::vector<size_t>& ranks)
{
    size_t index = 0;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk() && index < ranks.size();
         child = GetNextChild(parent, cookie))
        m_ranks[child.GetID()] = ranks[index++];
    SortChildren(parent);
    m_ranks.clear();
}

void ArveloTreeCtrl::SortChildren(const wxTreeItemId& parent)
{
    wxTreeCtrl::SortChildren(parent);
    wxTreeEvent reordered(ARVELO_EVT_TREE_REORDERED, this, parent);
    GetEventHandler()->ProcessEvent(reordered);
}

int ArveloTreeCtrl::OnCompareItems(const wxTreeItemId& first, const wxTreeItemId& second)
{
    if (m_ranks.empty())
        return wxTreeCtrl::OnCompareItems(first, second);
    const size_t a = m_ranks[first.GetID()];
    const size_t b = m_ranks[second.GetID()];
    return a < b ? -1 : a > b ? 1 : 0;
}

bool ArveloTreeCtrl::HasPendingOpenImages(const wxTreeItemId& item) const
{
    return wxTreeCtrl::GetItemImage(item, wxTreeItemIcon_Normal) == wxTreeItemIcon_Normal &&
           wxTreeCtrl::GetItemImage(item, wxTreeItemIcon_Expanded) == -1;
}

int ArveloTreeCtrl::GetItemImage(const wxTreeItemId& item, wxTreeItemIcon which) const
{
    if ((which == wxTreeItemIcon_Expanded || which == wxTreeItemIcon_SelectedExpanded) &&
        HasPendingOpenImages(item))
        return which;
    return wxTreeCtrl::GetItemImage(item, which);
}

void ArveloTreeCtrl::OnItemExpanding(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    if (item.IsOk() && HasPendingOpenImages(item))
    {
        SetItemImage(item, wxTreeItemIcon_Expanded, wxTreeItemIcon_Expanded);
        SetItemImage(item, wxTreeItemIcon_SelectedExpanded, wxTreeItemIcon_SelectedExpanded);
    }
    event.Skip();
}

void ArveloTreeCtrl::CheckNotEmpty() const
{
    if (GetCount() == 0)
        throw new ArveloException("Empty tree!", ArveloException::Information);
}

void ArveloTreeCtrl::Clear()
{
    DeleteAllItems();
    ShowNoteOf(wxTreeItemId());
}

wxTreeItemId ArveloTreeCtrl::GetCurrentNode() const
{
    wxTreeItemId item = GetSelection();
    if (item.IsOk())
        return item;
    item = GetRootItem();
    if (item.IsOk())
        return item;
    throw new ArveloException("Invalid tree", ArveloException::Information);
}

void ArveloTreeCtrl::DeleteNode(const wxTreeItemId& item)
{
    const wxTreeItemId parent = GetItemParent(item);
    DeleteChildren(item);
    Delete(item);
    CloseIfEmpty(parent);
    // With the selected node gone, the control picks the next one only when
    // idle; until then the editor must not take text that no node would keep.
    if (!GetSelection().IsOk())
        ShowNoteOf(wxTreeItemId());
}

void ArveloTreeCtrl::StoreNote(bool checkModified)
{
    const bool edited = m_editor->IsModified();
    if (checkModified && edited)
        m_modified = true;
    wxTreeItemId selected = GetSelection();
    if (!selected.IsOk())
        return;
    // An unedited editor still shows exactly the note the node holds: copying
    // it back would cost a full copy of what may be megabytes. Unless the
    // node took a text since, which undoing the typing has taken back.
    auto* data = dynamic_cast<ArveloTreeItemData*>(GetItemData(selected));
    if (!edited && data && data->GetNoteText().Shares(m_editor->GetShownNote()))
        return;
    // The toolkit's tree does not free the data it replaces.
    std::unique_ptr<wxTreeItemData> previous(GetItemData(selected));
    SetItemData(selected, new ArveloTreeItemData(m_editor->GetValue()));
}

void ArveloTreeCtrl::CommitNote()
{
    if (m_commitHook)
        m_commitHook();
    StoreNote(true);
}

void ArveloTreeCtrl::OnSelChanging(wxTreeEvent& WXUNUSED(event))
{
    if (!m_moving)
        CommitNote();
}

void ArveloTreeCtrl::OnSelChanged(wxTreeEvent& event)
{
    if (!m_moving)
        ShowNoteOf(event.GetItem());
}

void ArveloTreeCtrl::ReloadNote()
{
    ShowNoteOf(GetSelection());
}

bool ArveloTreeCtrl::IsNode(const wxTreeItemId& item) const
{
    return item.IsOk() && item != GetRootItem();
}

bool ArveloTreeCtrl::IsVisibleName(const wxString& name)
{
    return !wxString(name).Trim(true).Trim(false).empty();
}

void ArveloTreeCtrl::ShowNoteOf(const wxTreeItemId& item)
{
    auto* data = IsNode(item) ? dynamic_cast<ArveloTreeItemData*>(GetItemData(item)) : nullptr;
    m_editor->ShowNote(data ? data->GetNoteText() : NoteText());
    // Text typed with no node selected would belong to no note and be lost
    // at the next selection; the editor takes typing only for a node.
    m_editor->Enable(IsNode(item));
}

void ArveloTreeCtrl::OnItemDeleted(wxTreeEvent& WXUNUSED(event))
{
    // Each node of a deleted or moved branch sends one, and none is for the
    // windows above: whoever watches binds to the tree itself. Handled here,
    // it is not passed on to every window up to the application.
}

void ArveloTreeCtrl::OnEndLabelEdit(wxTreeEvent& event)
{
    if (!event.IsEditCancelled() && !IsVisibleName(event.GetLabel()))
    {
        // The node keeps its old name; the main window never hears of it.
        event.Veto();
        return;
    }
    // Whether a new name is a change to save is told by the main window,
    // which hears of the edit after the tree.
    event.Skip();
}
