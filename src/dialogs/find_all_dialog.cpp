/*
 * Searches a snapshot of the tree's labels and notes and lists the matches while the window stays
 * usable. Search creates a Running and a Walk; timer ticks on the interface thread copy nodes
 * until the Walk is done, then a worker thread matches against the copies. The worker leaves hits
 * in lists under a lock, and later ticks move them into the rows shown. A normal end, a stop and a
 * tree change during copying go through Finish, which joins the worker before taking the last
 * hits. Rows name nodes by index, so copied nodes, tree items and hits belong to one search and
 * are replaced together.
 */
#include "dialogs/find_all_dialog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include <sys/resource.h>
#include <unistd.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/gauge.h>
#include <wx/numformatter.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/wrapsizer.h>

#include "dialogs/close_on_escape.h"
#include "dialogs/virtual_list.h"
#include "storage/utf8.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
// The values index the list's columns and ColumnWeights alike, so the order here, the InsertColumn
// calls and the weights must change together.
enum
{
    ColumnNode,
    ColumnLine,
    ColumnBefore,
    ColumnMatch,
    ColumnAfter
};

// Past this many matches a search stops: a list of them would help no one.
constexpr std::size_t MaxHits = 1000000;
// Small enough to open beside a main window at its default size, or over
// it on a small screen; a chosen result must leave the note to be seen.
const wxSize OpeningSize(620, 420);
const wxSize ResultsMinSize(360, 120);
constexpr int BesideGap = 8;
// The columns' shares of the list's width; the line number keeps its own.
constexpr int LineColumnWidth = 50;
// Indexed by column. The zero belongs to ColumnLine, which FitColumns gives its fixed width, so it
// adds nothing to the sum of 820.
constexpr int ColumnWeights[] = {300, 0, 180, 100, 240};
// What the list draws of a column's width besides its text.
constexpr int ColumnTextMargin = 12;

/// Where the window opens: beside the main window on a side with room for
/// it, else over the main window; always on the display.
wxRect PlaceBeside(const wxRect& main, const wxRect& area, wxSize size)
{
    // Trimmed to the display first, so that clamp can find a start at which the whole window fits.
    size.x = std::min(size.x, area.width);
    size.y = std::min(size.y, area.height);
    const auto clamp = [](int value, int from, int length, int extent) {
        return std::max(from, std::min(value, from + length - extent));
    };
    const int y = clamp(main.y, area.y, area.height, size.y);
    // GetRight is the last pixel inside the rectangle, hence the + 1. A main window at x 0 and
    // 1000 wide gives 1008; with a 620 wide dialog that ends at 1628, which fits a display 1920
    // wide.
    const int right = main.GetRight() + 1 + BesideGap;
    if (right + size.x <= area.GetRight() + 1)
        return wxRect(wxPoint(right, y), size);
    // Tried only when the right side is too narrow. With the main window at x 900, left is 900 - 8
    // - 620 = 272, still on a display that starts at 0.
    const int left = main.x - BesideGap - size.x;
    if (left >= area.x)
        return wxRect(wxPoint(left, y), size);
    // Neither side has room, as with a maximized main window: centred over it, then pushed back
    // inside the display.
    return wxRect(wxPoint(clamp(main.x + (main.width - size.x) / 2, area.x, area.width, size.x),
                          clamp(main.y + (main.height - size.y) / 2, area.y, area.height, size.y)),
                  size);
}

/// text cut in the middle to fit width as window draws it: a node's path
/// keeps its top and the node itself.
wxString CutInTheMiddle(const wxString& text, int width, const wxWindow& window)
{
    if (window.GetTextExtent(text).x <= width)
        return text;
    const wxString ellipsis = wxString::FromUTF8("\xE2\x80\xA6");
    // Keeps count characters in all, the odd one going to the front: 5 of "abcdefghij" gives
    // "abc", the ellipsis and "ij".
    const auto kept = [&](size_t count) {
        return text.Left((count + 1) / 2) + ellipsis + text.Right(count / 2);
    };
    // Binary search between a count taken to fit and one known to be too many: the full text has
    // already proved too wide without the ellipsis. If not even one character fits, fits stays 0
    // and the ellipsis alone is returned, however narrow the column.
    size_t fits = 0;
    size_t tooMany = text.length();
    while (fits + 1 < tooMany)
    {
        const size_t count = (fits + tooMany) / 2;
        if (window.GetTextExtent(kept(count)).x <= width)
            fits = count;
        else
            tooMany = count;
    }
    return kept(fits);
}
// Each slice of copying nodes ends after this long; the timer lets events in between.
constexpr auto SliceTime = std::chrono::milliseconds(15);
constexpr int TimerMs = 20;
// Counts steps of WalkSlice's loop, and leaving a finished level is a step too. A slice can
// overrun its time by the steps between two looks at the clock.
constexpr std::size_t NodesPerClockCheck = 64;
constexpr int BackgroundNice = 10;
// How often the thread hands over what it found.
constexpr std::size_t NodesPerHandOver = 512;

// Keeps the longest time any of its instances lived.
class SliceClock
{
public:
    // Holds a reference, so the duration passed in must outlive the clock; here it is a member of
    // the dialog.
    explicit SliceClock(std::chrono::steady_clock::duration& longest) : m_longest(longest) {}
    // Measuring in the destructor covers every return path of the method that holds the clock,
    // early ones included.
    ~SliceClock() { m_longest = std::max(m_longest, std::chrono::steady_clock::now() - m_start); }
    SliceClock(const SliceClock&) = delete;
    SliceClock& operator=(const SliceClock&) = delete;

private:
    std::chrono::steady_clock::duration& m_longest;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// Only a count of exactly 1 takes the singular, so an empty result reads "0 matches". The number
// is formatted for the user's locale.
wxString Counted(std::size_t count, const char* one, const char* many)
{
    return wxNumberFormatter::ToString(static_cast<long>(count)) + " " + (count == 1 ? one : many);
}

/// The match's text as the editor holds it, in UTF-8.
std::string MatchedText(const NoteText& note, const TextMatcher::Match& match)
{
    // The match's offsets count bytes of the note as it is kept, which may be Latin-1, so the cut
    // comes before any conversion.
    const std::string_view kept = note.Bytes().substr(match.begin, match.end - match.begin);
    if (!note.IsLatin1())
        return std::string(kept);
    std::string utf8;
    // The cast matters where char is signed: byte 0xE9 would otherwise arrive as a negative number
    // instead of 233.
    for (const char byte : kept)
        AppendUtf8(utf8, static_cast<unsigned char>(byte));
    return utf8;
}
} // namespace

// One search's data, shared by the interface thread and the worker. It stays at one heap address
// from Search until the next usable Search, since the worker holds a bare pointer to it and the
// rows keep reading its nodes.
struct ArveloFindAllDialog::Running
{
    Running(TextMatcher m, NoteSearch::Scope s) : matcher(std::move(m)), scope(s) {}

    TextMatcher matcher;
    NoteSearch::Scope scope;
    // Filled by CopyNode before the worker starts and not added to afterwards, which lets
    // ResultText read it without the lock while the worker searches.
    std::vector<NoteSearch::Node> nodes;
    /// Nodes before it are only the path above the branch searched.
    std::size_t firstSearched = 0;
    // Looked at between nodes only, so a Join after setting it still waits for the node being
    // searched.
    std::atomic<bool> stop{false};
    // Set last by the worker, or by StopSearch when no worker was ever started.
    std::atomic<bool> finished{false};
    // An index into nodes, not a count of searched ones: it starts at firstSearched, and OnTimer
    // subtracts that again.
    std::atomic<std::size_t> searched{0};
    bool capped = false; // written by the thread before finished
    std::mutex lock;
    // Hits the interface thread has not fetched yet; TakeHits swaps the list out whole.
    std::vector<NoteSearch::Hit> pending; // under lock
    /// Nodes the pattern reached its limits in, not yet taken; under lock.
    std::vector<std::size_t> pendingUnsearched;
    std::thread thread;

    // Body of the worker. It touches no window, only this object. On Linux a nice value set for a
    // thread id applies to that thread alone, so the interface thread keeps its priority.
    void Run()
    {
        // The results can wait a little; the user's typing and the display cannot.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), BackgroundNice);
        const NoteSearch search(matcher, scope);
        std::vector<NoteSearch::Hit> found;
        std::size_t total = 0;
        for (std::size_t i = firstSearched; i < nodes.size() && !stop; ++i)
        {
            // The last argument is the room left under the limit. It is at least 1 here, because
            // the loop ends as soon as total reaches MaxHits.
            const NoteSearch::Searched node = search.Search(nodes, i, found, MaxHits - total);
            total += node.hits;
            if (node.limitReached)
            {
                // HandOver takes and releases the lock itself, so it has to come before the guard
                // below: locking a std::mutex twice on one thread is undefined and would typically
                // hang. The order also means a node is not reported as unsearched ahead of the
                // hits already found.
                HandOver(found);
                const std::lock_guard<std::mutex> hold(lock);
                pendingUnsearched.push_back(i);
            }
            if (total >= MaxHits)
            {
                capped = true;
                searched = i + 1;
                break;
            }
            // The first test keeps the progress moving through long stretches without a match, the
            // second shows hits early when they are dense.
            if ((i + 1) % NodesPerHandOver == 0 || found.size() >= NodesPerHandOver)
            {
                HandOver(found);
                searched = i + 1;
            }
        }
        // Reached on all three ways out of the loop, the end, a stop and the limit, so a
        // part-filled batch is not lost.
        HandOver(found);
        if (!capped && !stop)
            searched = nodes.size();
        // Has to stay the last step: once OnTimer sees it, Finish joins and treats the hits as
        // complete.
        finished.store(true, std::memory_order_release);
    }

    // Moves the batch into pending and leaves found empty for the next one. An empty batch does
    // not touch the lock.
    void HandOver(std::vector<NoteSearch::Hit>& found)
    {
        if (found.empty())
            return;
        const std::lock_guard<std::mutex> hold(lock);
        pending.insert(pending.end(), found.begin(), found.end());
        found.clear();
    }

    void Join()
    {
        // False when the copying was stopped before a thread existed, and after an earlier Join;
        // joining then would throw.
        if (thread.joinable())
            thread.join();
    }
};

// Where the copying of the tree stands between two timer ticks. It exists only while nodes are
// being copied, and its presence is how the other methods recognize that phase.
struct ArveloFindAllDialog::Walk
{
    // One open parent on the path being walked. next is fetched ahead of use, so an invalid next
    // means this parent's children are used up.
    struct Level
    {
        wxTreeItemId parent;
        wxTreeItemIdValue cookie = nullptr;
        wxTreeItemId next;
        // The parent's index in Running::nodes. It stays NoParent under the tree's root, which is
        // itself never copied.
        std::size_t parentIndex = NoteSearch::Node::NoParent;
    };
    std::vector<Level> levels;
    wxTreeItemId selected;
};

wxBEGIN_EVENT_TABLE(ArveloFindAllDialog, wxDialog)
    EVT_TIMER(wxID_ANY, ArveloFindAllDialog::OnTimer)
    EVT_LIST_ITEM_ACTIVATED(wxID_ANY, ArveloFindAllDialog::OnActivated)
    EVT_SHOW(ArveloFindAllDialog::OnShow)
wxEND_EVENT_TABLE()

ArveloFindAllDialog::ArveloFindAllDialog(wxWindow* parent, ArveloTreeCtrl* tree,
                                         ArveloTextCtrl* editor)
    : wxDialog(parent, wxID_ANY, "Find in all notes", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, Name),
      m_tree(tree), m_editor(editor), m_timer(this)
{
    // The order matters: BuildControls fits the sizer and so sets the minimum size that OpenBeside
    // reads.
    BuildControls();
    OpenBeside(parent);
    CloseOnEscape(this);
    m_tree->Bind(wxEVT_TREE_DELETE_ITEM, &ArveloFindAllDialog::OnTreeChanged, this);
    m_tree->Bind(ARVELO_EVT_TREE_REORDERED, &ArveloFindAllDialog::OnTreeChanged, this);
    m_tree->Bind(wxEVT_DESTROY, &ArveloFindAllDialog::OnTreeDestroyed, this);
}

ArveloFindAllDialog::~ArveloFindAllDialog()
{
    m_timer.Stop();
    if (m_search)
    {
        // The worker uses *m_search, so it must end before the members are destroyed; destroying a
        // std::thread that is still joinable ends the program. Finish is not used here, as it
        // would go on to update controls.
        m_search->stop = true;
        m_search->Join();
    }
    // Null once OnTreeDestroyed has run, when there is no tree left to unbind from.
    if (m_tree)
    {
        m_tree->Unbind(wxEVT_TREE_DELETE_ITEM, &ArveloFindAllDialog::OnTreeChanged, this);
        m_tree->Unbind(ARVELO_EVT_TREE_REORDERED, &ArveloFindAllDialog::OnTreeChanged, this);
        m_tree->Unbind(wxEVT_DESTROY, &ArveloFindAllDialog::OnTreeDestroyed, this);
    }
}

void ArveloFindAllDialog::BuildControls()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    auto* patternRow = new wxBoxSizer(wxHORIZONTAL);
    patternRow->Add(new wxStaticText(this, wxID_ANY, "&Find:"), 0,
                    wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    m_pattern = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                               wxTE_PROCESS_ENTER);
    m_pattern->Bind(wxEVT_TEXT_ENTER, &ArveloFindAllDialog::OnSearch, this);
    patternRow->Add(m_pattern, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    m_searchButton = new wxButton(this, wxID_ANY, "&Search");
    m_searchButton->Bind(wxEVT_BUTTON, &ArveloFindAllDialog::OnSearch, this);
    patternRow->Add(m_searchButton, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    m_stopButton = new wxButton(this, wxID_ANY, "S&top");
    m_stopButton->Bind(wxEVT_BUTTON, &ArveloFindAllDialog::OnStop, this);
    m_stopButton->Disable();
    patternRow->Add(m_stopButton, 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(patternRow, 0, wxEXPAND | wxALL, 5);

    // Wraps in a narrow window rather than hold it wide.
    auto* options = new wxWrapSizer(wxHORIZONTAL);
    m_matchCase = new wxCheckBox(this, wxID_ANY, "Match &case");
    m_wholeWord = new wxCheckBox(this, wxID_ANY, "&Whole word");
    m_regex = new wxCheckBox(this, wxID_ANY, "&Regular expression");
    m_underSelected = new wxCheckBox(this, wxID_ANY, "Only &under the selected node");
    for (wxCheckBox* box : {m_matchCase, m_wholeWord, m_regex, m_underSelected})
        options->Add(box, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    sizer->Add(options, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);

    // The positions are the radio box's selection numbers and must match the scopes array in
    // Search.
    const wxString scopes[] = {"Labels and notes", "Labels only", "Notes only"};
    m_scope = new wxRadioBox(this, wxID_ANY, "Search in", wxDefaultPosition, wxDefaultSize,
                             WXSIZEOF(scopes), scopes, 1, wxRA_SPECIFY_ROWS);
    sizer->Add(m_scope, 0, wxEXPAND | wxALL, 5);

    auto* state = new wxBoxSizer(wxHORIZONTAL);
    m_progress = new wxGauge(this, wxID_ANY, 1000, wxDefaultPosition, wxSize(120, -1));
    state->Add(m_progress, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    m_message = new wxStaticText(this, wxID_ANY, wxEmptyString);
    state->Add(m_message, 1, wxALIGN_CENTER_VERTICAL);
    sizer->Add(state, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);

    m_results = new ArveloVirtualList(
        this, [this](long row, long column) { return ResultText(row, column); });
    m_results->InsertColumn(ColumnNode, "Node", wxLIST_FORMAT_LEFT, 200);
    m_results->InsertColumn(ColumnLine, "Line", wxLIST_FORMAT_RIGHT, 50);
    m_results->InsertColumn(ColumnBefore, "Before", wxLIST_FORMAT_RIGHT, 220);
    m_results->InsertColumn(ColumnMatch, "Match", wxLIST_FORMAT_LEFT, 100);
    m_results->InsertColumn(ColumnAfter, "After", wxLIST_FORMAT_LEFT, 300);
    m_results->MarkColumn(ColumnMatch);
    m_results->SetMinSize(ResultsMinSize);
    m_results->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // Passes the event on, so the list's own handling of the new size still takes place.
        event.Skip();
        FitColumns();
    });
    sizer->Add(m_results, 1, wxEXPAND | wxALL, 5);

    SetSizerAndFit(sizer);
    m_pattern->SetFocus();
}

void ArveloFindAllDialog::OpenBeside(wxWindow* main)
{
    if (!main)
        return;
    const int display = wxDisplay::GetFromWindow(main);
    // A main window that lies on no display gives wxNOT_FOUND; the first display is used then.
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    wxSize size = OpeningSize;
    size.IncTo(GetMinSize());
    SetSize(PlaceBeside(main->GetRect(), area, size));
}

// Divides what the line column leaves by weight. At a client width of 600, 550 pixels are shared:
// 201, 120, 67 and 160 for node, before, match and after. Integer division rounds down, so the
// columns add up to 598 here and do not exceed the list's width.
void ArveloFindAllDialog::FitColumns()
{
    const int width = m_results->GetClientSize().x;
    int weights = 0;
    for (int weight : ColumnWeights)
        weights += weight;
    // Nothing is left to share, and the widths below would come out zero or negative.
    if (width <= LineColumnWidth)
        return;
    for (int column = 0; column < static_cast<int>(std::size(ColumnWeights)); ++column)
        m_results->SetColumnWidth(column, column == ColumnLine
                                              ? LineColumnWidth
                                              : (width - LineColumnWidth) * ColumnWeights[column] /
                                                    weights);
}

wxString ArveloFindAllDialog::GetMessage() const
{
    return m_message->GetLabel();
}

// Stays true after the worker's last step until Finish has joined it, so a StopSearch in that gap
// still collects the last hits.
bool ArveloFindAllDialog::IsSearching() const
{
    return m_walk || (m_search && m_search->thread.joinable());
}

void ArveloFindAllDialog::OnSearch(wxCommandEvent& WXUNUSED(event))
{
    Search();
}

void ArveloFindAllDialog::OnStop(wxCommandEvent& WXUNUSED(event))
{
    StopSearch();
}

// Reading resets the value to zero, so each call covers only the time since the one before.
std::chrono::steady_clock::duration ArveloFindAllDialog::TakeLongestSlice()
{
    return std::exchange(m_longestSlice, std::chrono::steady_clock::duration{});
}

void ArveloFindAllDialog::Search()
{
    const SliceClock clock(m_longestSlice);
    // Comes before anything is replaced: a running worker still uses the present m_search, which
    // the assignment further down destroys.
    StopSearch();
    TextMatcher::Options options;
    options.matchCase = m_matchCase->GetValue();
    options.wholeWord = m_wholeWord->GetValue();
    options.regex = m_regex->GetValue();
    TextMatcher matcher(ToUtf8(m_pattern->GetValue()), options);
    // Both refusals return before m_search and the lists are touched, so the rows of the search
    // before stay in place and can still be opened.
    if (!matcher.Error().empty())
        return SayMistake("This regular expression cannot be used: " +
                          wxString::FromUTF8(matcher.Error()));
    if (!matcher.CanMatch())
        return SayMistake("Type what to find.");
    static const NoteSearch::Scope scopes[] = {NoteSearch::Scope::LabelsAndNotes,
                                               NoteSearch::Scope::LabelsOnly,
                                               NoteSearch::Scope::NotesOnly};
    // A radio box without a selection reports -1, which becomes 0, labels and notes.
    const int scope = std::clamp(m_scope->GetSelection(), 0, 2);
    // From here the old nodes are gone. The hits, items and unsearched indexes that refer to them
    // are cleared in the same call, before the list can ask for a row again.
    m_search = std::make_unique<Running>(std::move(matcher), scopes[scope]);
    m_items.clear();
    m_hits.clear();
    m_unsearched.clear();
    m_nodesWithHits = 0;
    m_stale = false;
    // Without this the cached line of the old search would be shown for the same row number of the
    // new one.
    m_shownRow = -1;
    m_results->SetItemCount(0);
    m_results->Refresh();
    m_searchButton->Disable();
    m_stopButton->Enable();
    m_progress->Pulse();
    SayCounts("Searching: ");
    StartWalk();
    m_timer.Start(TimerMs);
}

// Sets up the first level and copies at most the path down to the selected node; the timer does
// the rest. m_search must exist already, since CopyNode appends to it.
void ArveloFindAllDialog::StartWalk()
{
    m_walk = std::make_unique<Walk>();
    Walk& walk = *m_walk;
    walk.selected = m_tree->GetSelection();
    const wxTreeItemId root = m_tree->GetRootItem();
    // An empty tree leaves no levels, so the first tick finds the copying done and the worker runs
    // over no nodes.
    if (!root.IsOk())
        return;
    Walk::Level top;
    top.parent = root;
    if (m_underSelected->GetValue() && m_tree->IsNode(walk.selected))
    {
        // The path above the branch is kept for showing paths, not searched.
        std::vector<wxTreeItemId> above;
        for (wxTreeItemId at = m_tree->GetItemParent(walk.selected); m_tree->IsNode(at);
             at = m_tree->GetItemParent(at))
            above.push_back(at);
        std::size_t parent = NoteSearch::Node::NoParent;
        // From the top down, because a node needs the index its parent was given. For C in A / B /
        // C, A becomes 0 and B 1, firstSearched is 2, and C itself is copied at 2 as the first
        // node searched.
        for (auto it = above.rbegin(); it != above.rend(); ++it)
            parent = CopyNode(*it, parent);
        m_search->firstSearched = m_items.size();
        top.parentIndex = CopyNode(walk.selected, parent);
        top.parent = walk.selected;
    }
    top.next = m_tree->GetFirstChild(top.parent, top.cookie);
    walk.levels.push_back(top);
}

// Appends to m_search->nodes and m_items together, which keeps one index valid for both; GoTo
// relies on that to get from a hit to its tree item. Works only while m_walk exists.
std::size_t ArveloFindAllDialog::CopyNode(const wxTreeItemId& item, std::size_t parent)
{
    NoteSearch::Node node;
    node.label = ToUtf8(m_tree->GetItemText(item));
    node.parent = parent;
    if (item == m_walk->selected && m_editor->IsModified())
    {
        // What the user sees: the text being typed, not the note as stored.
        const wxCharBuffer typed = m_editor->GetTextRaw();
        node.note = NoteText(std::string_view(typed.data(), typed.length()));
    }
    else if (auto* data = dynamic_cast<ArveloTreeItemData*>(m_tree->GetItemData(item)))
        node.note = data->GetNoteText();
    m_search->nodes.push_back(std::move(node));
    m_items.push_back(item);
    return m_items.size() - 1;
}

// Copies each node before its children, so the list follows the tree's order. If A holds A1 and B
// follows A, they get 0, 1 and 2, and A1's parentIndex is 0.
bool ArveloFindAllDialog::WalkSlice()
{
    const auto until = std::chrono::steady_clock::now() + SliceTime;
    Walk& walk = *m_walk;
    std::size_t count = 0;
    // Iterative, so that no nesting depth can exhaust the stack.
    while (!walk.levels.empty())
    {
        // Tested before the level is touched, so the next tick resumes at exactly this step with
        // nothing skipped or copied twice.
        if (++count % NodesPerClockCheck == 0 && std::chrono::steady_clock::now() >= until)
            return false;
        Walk::Level& level = walk.levels.back();
        const wxTreeItemId item = level.next;
        if (!item.IsOk())
        {
            walk.levels.pop_back();
            continue;
        }
        // Moves on to the next sibling before the child's level is pushed, so the walk continues
        // there when that level is popped.
        level.next = m_tree->GetNextChild(level.parent, level.cookie);
        // level may move as the stack grows.
        const std::size_t parentIndex = level.parentIndex;
        Walk::Level child;
        child.parent = item;
        child.parentIndex = CopyNode(item, parentIndex);
        child.next = m_tree->GetFirstChild(item, child.cookie);
        walk.levels.push_back(child);
    }
    return true;
}

void ArveloFindAllDialog::StartThread()
{
    Running* running = m_search.get();
    // Set before the thread starts; at 0 the subtraction in OnTimer would wrap around for a branch
    // search.
    running->searched = running->firstSearched;
    running->thread = std::thread([running] { running->Run(); });
}

void ArveloFindAllDialog::OnTimer(wxTimerEvent& WXUNUSED(event))
{
    const SliceClock clock(m_longestSlice);
    if (m_walk)
    {
        // The total is unknown while nodes are still being copied, so the gauge can only pulse.
        if (!WalkSlice())
        {
            m_progress->Pulse();
            return;
        }
        // Ends the copying phase before the worker starts. From now on a change in the tree only
        // marks the results stale, because the worker reads copies.
        m_walk.reset();
        StartThread();
    }
    if (!m_search)
        return;
    // Hits handed over between this call and the test below are not lost: Finish takes once more
    // after the join.
    TakeHits();
    if (m_search->finished.load(std::memory_order_acquire))
        return Finish();
    const std::size_t total = m_search->nodes.size() - m_search->firstSearched;
    const std::size_t done = m_search->searched - m_search->firstSearched;
    // With a range of 1000, 250 of 2000 nodes give 250 * 1000 / 2000 = 125. A search over no nodes
    // skips the division.
    if (total > 0)
        m_progress->SetValue(static_cast<int>(done * m_progress->GetRange() / total));
    SayCounts("Searching: ");
}

void ArveloFindAllDialog::TakeHits()
{
    std::vector<NoteSearch::Hit> taken;
    std::vector<std::size_t> unsearched;
    {
        // Held for two swaps only, so the worker is not kept waiting while the rows are updated.
        const std::lock_guard<std::mutex> hold(m_search->lock);
        taken.swap(m_search->pending);
        unsearched.swap(m_search->pendingUnsearched);
    }
    m_unsearched.insert(m_unsearched.end(), unsearched.begin(), unsearched.end());
    if (taken.empty() && unsearched.empty())
        return;
    for (const NoteSearch::Hit& hit : taken)
    {
        // Counts a node when it differs from that of the hit before, also across batches: nodes 3,
        // 3, 5 count as 2. This works because the worker goes through the nodes in order, which
        // keeps one node's hits adjacent.
        if (m_hits.empty() || m_hits.back().node != hit.node)
            ++m_nodesWithHits;
        m_hits.push_back(hit);
    }
    // Hits take the first rows and unsearched nodes the ones after them, so the latter move down
    // as more hits come in.
    m_results->SetItemCount(static_cast<long>(m_hits.size() + m_unsearched.size()));
    m_results->Refresh();
}

void ArveloFindAllDialog::Finish()
{
    // Joined first, so that the TakeHits after it sees everything the worker handed over, and
    // capped can be read without the lock.
    m_search->Join();
    TakeHits();
    LeaveSearching();
    if (m_search->capped)
        SayCounts("Stopped at the limit: ");
    else if (m_search->stop)
        SayCounts("Stopped: ");
    else
        SayCounts(wxEmptyString);
    if (!m_hits.empty())
    {
        m_results->SetFocus();
        m_results->SelectOnly(0);
    }
}

// Does nothing when no search runs, so Search, OnShow and the button can call it freely. It
// returns only after the worker has ended.
void ArveloFindAllDialog::StopSearch()
{
    if (!IsSearching())
        return;
    m_walk.reset();
    m_search->stop = true;
    // Stopped while copying, before there was a worker to set this. Finish then has nothing to
    // join and reports no matches.
    if (!m_search->thread.joinable())
        m_search->finished = true;
    Finish();
}

void ArveloFindAllDialog::LeaveSearching()
{
    m_timer.Stop();
    // A stopped search empties the gauge; one that ended by itself, at the limit too, fills it.
    m_progress->SetValue(m_search && m_search->stop ? 0 : m_progress->GetRange());
    m_searchButton->Enable();
    m_stopButton->Disable();
}

void ArveloFindAllDialog::SayCounts(const wxString& prefix)
{
    // Returns to the default colour, as an earlier mistake or unsearched node may have left the
    // text red.
    m_message->SetForegroundColour(wxNullColour);
    wxString counts;
    // Only a search that ran to its end comes without a prefix, so "No match." is not said while
    // nodes are still waiting.
    if (prefix.empty() && m_hits.empty())
        counts = "No match.";
    else
        counts = prefix + Counted(m_hits.size(), "match", "matches") + " in " +
                 Counted(m_nodesWithHits, "node", "nodes");
    if (!m_unsearched.empty())
    {
        // Listed last: the user may want to look in them by eye.
        counts += (prefix.empty() && m_hits.empty() ? " " : "; ") +
                  Counted(m_unsearched.size(), "node", "nodes") +
                  " could not be searched, the pattern is too complex for them (listed last)";
        m_message->SetForegroundColour(*wxRED);
    }
    m_message->SetLabel(counts);
}

void ArveloFindAllDialog::SayMistake(const wxString& text)
{
    m_message->SetForegroundColour(*wxRED);
    m_message->SetLabel(text);
}

// Gives the list the text of one cell on request, so no strings are stored per row. Hits are only
// appended during a search, so a row below m_hits.size() keeps its hit and the cached line stays
// right.
wxString ArveloFindAllDialog::ResultText(long row, long column) const
{
    if (!m_search || row < 0)
        return wxString();
    if (static_cast<std::size_t>(row) >= m_hits.size())
        return UnsearchedText(static_cast<std::size_t>(row) - m_hits.size(), column);
    const NoteSearch::Hit& hit = m_hits[row];
    const std::vector<NoteSearch::Node>& nodes = m_search->nodes;
    // Answered before the line cache, as the path needs no line. It is cut anew on each request,
    // to the column's present width.
    if (column == ColumnNode)
        return CutInTheMiddle(wxString::FromUTF8(NoteSearch::PathOf(nodes, hit.node)),
                              m_results->GetColumnWidth(ColumnNode) - ColumnTextMargin, *m_results);
    // The columns of one row are asked for one after another.
    if (row != m_shownRow)
    {
        m_shownLine = NoteSearch::LineOf(nodes[hit.node], hit);
        m_shownRow = row;
    }
    switch (column)
    {
    case ColumnLine:
        // A match in a label has no line number, so the cell reads "name" instead.
        return hit.inLabel ? wxString("name") : wxString::Format("%zu", m_shownLine.number);
    case ColumnBefore:
        return wxString::FromUTF8(m_shownLine.before);
    case ColumnMatch:
        return wxString::FromUTF8(m_shownLine.match);
    case ColumnAfter:
        return wxString::FromUTF8(m_shownLine.after);
    default:
        return wxString();
    }
}

// at counts from the first row after the hits: with 5 hits, row 6 is asked for as 1.
wxString ArveloFindAllDialog::UnsearchedText(std::size_t at, long column) const
{
    if (at >= m_unsearched.size())
        return wxString();
    switch (column)
    {
    case ColumnNode:
        return wxString::FromUTF8(NoteSearch::PathOf(m_search->nodes, m_unsearched[at]));
    case ColumnMatch:
        return "Not searched: the pattern is too complex for this node";
    default:
        return wxString();
    }
}

void ArveloFindAllDialog::OnActivated(wxListEvent& event)
{
    GoTo(event.GetIndex());
}

// Selects the node first and the match second, because the editor's text is then compared with
// that node's copied note.
void ArveloFindAllDialog::GoTo(long row)
{
    if (!m_search || row < 0 ||
        static_cast<std::size_t>(row) >= m_hits.size() + m_unsearched.size())
        return;
    // After a deletion the stored items may refer to nodes that no longer exist, so they are not
    // handed to the tree.
    if (m_stale || !m_tree)
        return SayMistake("Nodes were deleted or moved since this search: search again.");
    if (static_cast<std::size_t>(row) >= m_hits.size())
    {
        const wxTreeItemId item =
            m_items[m_unsearched[static_cast<std::size_t>(row) - m_hits.size()]];
        m_tree->EnsureVisible(item);
        m_tree->SelectItem(item);
        return;
    }
    const NoteSearch::Hit& hit = m_hits[row];
    const wxTreeItemId item = m_items[hit.node];
    m_tree->EnsureVisible(item);
    m_tree->SelectItem(item);
    if (hit.inLabel)
        return;
    // The copy that was searched, which the hit's offsets belong to. In a Latin-1 note an "é"
    // ahead of the match takes one byte but two in UTF-8, so an offset of 2 becomes 3.
    const NoteText& note = m_search->nodes[hit.node].note;
    // The editor counts in UTF-8 bytes.
    const std::size_t begin = TextMatcher::Utf8Offset(note, hit.match.begin);
    const std::size_t end = TextMatcher::Utf8Offset(note, hit.match.end);
    // Edited since the search, the note may hold other text there, or less.
    const std::string_view text = m_editor->GetTextView();
    // The length is tested first, as substr throws when begin lies past the end. Equal bytes at
    // the same place are enough: edits elsewhere that do not shift the match leave it usable.
    if (end > text.size() || text.substr(begin, end - begin) != MatchedText(note, hit.match))
        return SayMistake("The note has changed since this search: search again.");
    m_editor->SetSelection(static_cast<int>(begin), static_cast<int>(end));
    // The second argument is the end of the range that Scintilla prefers to keep in view, so a
    // match taller or wider than the editor shows its beginning.
    m_editor->ScrollRange(static_cast<int>(end), static_cast<int>(begin));
}

void ArveloFindAllDialog::OnTreeChanged(wxTreeEvent& event)
{
    event.Skip();
    if (m_items.empty() || m_stale)
        return;
    // One change is enough to mark the results, and the mark stays until the next search that
    // starts.
    m_stale = true;
    // A slice of copying would walk into what is gone.
    if (m_walk)
    {
        // StopSearch writes its counts into the message, so the mistake has to be said after it.
        StopSearch();
        SayMistake("Nodes were deleted or moved during the search: search again.");
    }
}

void ArveloFindAllDialog::OnTreeDestroyed(wxWindowDestroyEvent& event)
{
    event.Skip();
    // Destroy events of child windows travel up to the tree's handler as well, so the sender is
    // compared before the pointer is dropped.
    if (event.GetEventObject() == m_tree)
        m_tree = nullptr;
}

void ArveloFindAllDialog::OnShow(wxShowEvent& event)
{
    event.Skip();
    // A hidden window would otherwise go on copying and searching; the hits found so far remain
    // for when it is shown again.
    if (!event.IsShown())
        StopSearch();
}
