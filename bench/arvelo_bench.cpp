// Measures the real main window and document core on one notes file and
// prints one tab-separated row per figure: document, operation, the
// program's seconds (or MB), the libraries' baseline, both from this run.
//
//   arvelo_bench FILE          every timing for FILE
//   arvelo_bench --memory FILE peak memory after loading FILE
//   ARVELO_BENCH_ONLY=replace arvelo_bench FILE
//                              replace all in every note of FILE, against a save
//   ARVELO_BENCH_ONLY=exchange arvelo_bench FILE
//                              export tree and import of FILE, against a save
//   arvelo_bench --empty       peak memory of the empty program
//   arvelo_bench --find FILE   the find timings for FILE alone
//   arvelo_bench --history-memory FILE
//                              peak memory that deleting and undoing the
//                              largest top-level branch adds
//   arvelo_bench --history FILE
//                              the moves, undos, paste and duplicate of the
//                              largest top-level branch alone

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include "app/arvelo_app.h"
#include "app/main_frame.h"
#include "app/recovery.h"
#include "baseline.h"
#include "core/branch_clipboard.h"
#include "core/document_core.h"
#include "core/document_search.h"
#include "core/recovery_copy.h"
#include "core/replace_everywhere.h"
#include "history/nodes_changed.h"
#include "storage/utf8.h"
#include "dialogs/find_all_dialog.h"
#include "dialogs/go_to_node_dialog.h"
#include "storage/note_search.h"
#include "storage/text_matcher.h"
#include "history/branch_removed.h"
#include "history/node_moved.h"
#include "history/place.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
using Clock = std::chrono::steady_clock;
// Fewer for the largest document, where one run takes seconds: ARVELO_BENCH_REPEATS.
const int Repeats = [] {
    const char* repeats = std::getenv("ARVELO_BENCH_REPEATS");
    return repeats && std::atoi(repeats) > 0 ? std::atoi(repeats) : 5;
}();

// Dialogs the measured commands open are closed at once, as a quick user would.
class AnswerEveryDialog : public wxModalDialogHook
{
protected:
    int Enter(wxDialog*) override { return wxID_OK; }
    void Exit(wxDialog*) override {}
};

// A failed assertion ends the run with its message: a dialog would wait for a
// click that never comes, with the figures so far lost.
void FailOnAssert(const wxString& file, int line, const wxString& function, const wxString& cond,
                  const wxString& message)
{
    std::fprintf(stderr, "arvelo_bench: assertion failed at %s:%d in %s: %s %s\n",
                 file.utf8_str().data(), line, function.utf8_str().data(), cond.utf8_str().data(),
                 message.utf8_str().data());
    std::_Exit(3);
}

// Time of the work and of the events it leaves for the window to handle.
double Seconds(const std::function<void()>& work)
{
    auto start = Clock::now();
    work();
    wxTheApp->Yield(true);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Time of work that shows nothing, like its baseline.
double SecondsQuiet(const std::function<void()>& work)
{
    auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double MedianOf(const std::function<double()>& measure)
{
    std::vector<double> values;
    for (int i = 0; i < Repeats; ++i)
        values.push_back(measure());
    return Median(values);
}

double PeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return -1;
}

// The peak so far becomes the memory in use now (Linux 4.0 and later).
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void Row(const wxString& document, const char* operation, double program, double baseline)
{
    std::printf("%s\t%s\t%.6f\t%.6f\n", document.utf8_str().data(), operation, program, baseline);
    std::fflush(stdout);
}

wxTreeItemId TopLevelNamed(ArveloTreeCtrl* tree, const wxString& label)
{
    wxTreeItemIdValue cookie;
    for (auto item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
         item = tree->GetNextChild(tree->GetRootItem(), cookie))
        if (tree->GetItemText(item) == label)
            return item;
    return {};
}

wxTreeItemId LargestTopLevel(ArveloTreeCtrl* tree)
{
    wxTreeItemId best;
    size_t most = 0;
    wxTreeItemIdValue cookie;
    for (auto item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
         item = tree->GetNextChild(tree->GetRootItem(), cookie))
    {
        size_t count = tree->GetChildrenCount(item, true);
        if (!best.IsOk() || count > most)
            best = item, most = count;
    }
    return best;
}

// A top-level node with an ordinary note, to move to from the large one.
wxTreeItemId SmallNoteBeside(ArveloTreeCtrl* tree, const wxTreeItemId& large)
{
    wxTreeItemIdValue cookie;
    for (auto item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
         item = tree->GetNextChild(tree->GetRootItem(), cookie))
    {
        auto* data = dynamic_cast<ArveloTreeItemData*>(tree->GetItemData(item));
        if (item != large && (!data || data->GetNoteUtf8().size() < 65536))
            return item;
    }
    return {};
}

void Load(ArveloMainFrame* frame, const wxString& path)
{
    frame->GetCore()->LoadDocument(path);
    frame->GetCore()->SetModified(false);
}

void Select(ArveloMainFrame* frame, const wxTreeItemId& item)
{
    frame->GetTree()->SelectItem(item);
    wxTheApp->Yield(true);
}

// Every node below the hidden root, in the tree's order.
void WalkNodes(ArveloTreeCtrl* tree, const std::function<void(const wxTreeItemId&)>& visit)
{
    std::vector<wxTreeItemId> stack;
    wxTreeItemIdValue cookie;
    std::vector<wxTreeItemId> top;
    for (auto item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
         item = tree->GetNextChild(tree->GetRootItem(), cookie))
        top.push_back(item);
    stack.assign(top.rbegin(), top.rend());
    while (!stack.empty())
    {
        const wxTreeItemId item = stack.back();
        stack.pop_back();
        visit(item);
        std::vector<wxTreeItemId> children;
        for (auto child = tree->GetFirstChild(item, cookie); child.IsOk();
             child = tree->GetNextChild(item, cookie))
            children.push_back(child);
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
}

// What writing the copy on the interface thread itself would hold it up for.
double SynchronousCopy(ArveloMainFrame* frame, const wxString& target)
{
    return SecondsQuiet([&] {
        const ArveloRecoveryCopy copy(
            frame->GetFileName(), frame->GetFileType(), frame->GetFileIdentity(), 0,
            ArveloDocumentSnapshot::Take(frame->GetTree(), frame->GetEditor()));
        const std::atomic<bool> never(false);
        if (!copy.WriteTo(std::string(target.fn_str()), never))
            std::fprintf(stderr, "the copy could not be written\n");
    });
}

double Longest(const std::function<void()>& work)
{
    const auto start = ArveloRecovery::Clock::now();
    work();
    return std::chrono::duration<double>(ArveloRecovery::Clock::now() - start).count();
}

// The longest the interface thread is held up by a recovery copy while the
// user types: each slice of the snapshot, taken between keystrokes, and
// every keystroke handled while the copy is written elsewhere. Also the
// longest keystroke with no copy going on, for comparison.
void LongestRecoveryPause(ArveloMainFrame* frame, double& withCopy, double& without)
{
    ArveloRecovery* recovery = frame->GetRecovery();
    ArveloTextCtrl* editor = frame->GetEditor();
    auto key = [&] {
        editor->WriteText("k");
        wxTheApp->Yield(true);
    };
    std::vector<double> pauses, plain;
    for (int i = 0; i < Repeats; ++i)
    {
        editor->MarkDirty();
        double longest = 0;
        recovery->TakeLongestSlice();
        recovery->StartCopy();
        while (recovery->IsTakingSnapshot())
            key();
        longest = std::chrono::duration<double>(recovery->TakeLongestSlice()).count();
        while (recovery->IsWriting())
            longest = std::max(longest, Longest(key));
        pauses.push_back(longest);
        double typing = 0;
        for (int k = 0; k < 100; ++k)
            typing = std::max(typing, Longest(key));
        plain.push_back(typing);
    }
    recovery->Forget();
    withCopy = Median(pauses);
    without = Median(plain);
}

// Moving onto a node with a large note and away from it again, against the
// bare components showing the same text: the styled text control the editor
// is built on, and the native text control for comparison.
void MeasureSelection(ArveloMainFrame* frame, const wxString& name, const wxString& label,
                      const std::string& size)
{
    ArveloTreeCtrl* tree = frame->GetTree();
    wxTreeItemId large = TopLevelNamed(tree, label);
    if (!large.IsOk())
        return;
    wxTreeItemId other = SmallNoteBeside(tree, large);
    wxString largeNote = dynamic_cast<ArveloTreeItemData*>(tree->GetItemData(large))->GetNote();
    Select(frame, other);
    std::vector<double> ontos, aways;
    for (int i = 0; i < Repeats; ++i)
    {
        // Until the editor has wrapped the note, as a user waits to scroll it.
        ontos.push_back(Seconds([&] {
            Select(frame, large);
            FinishIdleWork(frame->GetEditor());
        }));
        aways.push_back(Seconds([&] {
            Select(frame, other);
            FinishIdleWork(frame->GetEditor());
        }));
    }
    double styled = MedianOf([&] { return BaselineShowStyledText(largeNote, frame); });
    double quiet = MedianOf([&] { return BaselineShowStyledTextQuietly(largeNote, frame); });
    double native = MedianOf([&] { return BaselineShowText(largeNote, frame); });
    Row(name, ("select onto " + size + " note").c_str(), Median(ontos), styled);
    Row(name, ("select onto " + size + " note, against no change notices").c_str(), Median(ontos),
        quiet);
    Row(name, ("select away from " + size + " note").c_str(), Median(aways), styled);
    Row(name, ("native text control alone, " + size + " note").c_str(), native, styled);
}

// Every node's label and note as a search in all notes copies them.
std::vector<NoteSearch::Node> SearchNodes(ArveloTreeCtrl* tree)
{
    std::vector<NoteSearch::Node> nodes;
    WalkNodes(tree, [&](const wxTreeItemId& item) {
        NoteSearch::Node node;
        node.label = ToUtf8(tree->GetItemText(item));
        if (auto* data = dynamic_cast<ArveloTreeItemData*>(tree->GetItemData(item)))
            node.note = data->GetNoteText();
        nodes.push_back(std::move(node));
    });
    return nodes;
}

// The first word of five letters or more, ASCII only, in the notes.
std::string SomeWord(const std::vector<NoteSearch::Node>& nodes)
{
    for (const NoteSearch::Node& node : nodes)
    {
        std::string_view text = node.note.Bytes();
        std::size_t at = 0;
        while (at < text.size())
        {
            std::size_t end = text.find_first_of(" \n", at);
            if (end == std::string_view::npos)
                end = text.size();
            const std::string_view word = text.substr(at, end - at);
            if (word.size() >= 5 &&
                std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
                return std::string(word);
            at = end + 1;
        }
    }
    return "the";
}

// The search the window's thread runs, over the notes alone.
double SearchSeconds(const std::vector<NoteSearch::Node>& nodes, const std::string& pattern,
                     TextMatcher::Options options, std::size_t& found)
{
    const TextMatcher matcher(pattern, options);
    const NoteSearch search(matcher, NoteSearch::Scope::NotesOnly);
    std::vector<NoteSearch::Hit> hits;
    const double seconds = SecondsQuiet([&] {
        for (std::size_t i = 0; i < nodes.size(); ++i)
            search.Search(nodes, i, hits);
    });
    found = hits.size();
    return seconds;
}

void MeasureSearch(const wxString& name, ArveloTreeCtrl* tree)
{
    const std::vector<NoteSearch::Node> nodes = SearchNodes(tree);
    std::vector<std::string_view> notes;
    std::vector<bool> latin1;
    for (const NoteSearch::Node& node : nodes)
    {
        notes.push_back(node.note.Bytes());
        latin1.push_back(node.note.IsLatin1());
    }
    const std::string word = SomeWord(nodes);
    std::size_t found = 0, floor = 0;
    const double memmemSeconds = MedianOf([&] { return BaselineMemmem(notes, word, floor); });
    const double literal =
        MedianOf([&] { return SearchSeconds(nodes, word, {.matchCase = true}, found); });
    if (found != floor)
        std::fprintf(stderr, "find: %zu matches, memmem %zu\n", found, floor);
    Row(name, "find in all notes, a word", literal, memmemSeconds);
    const double anyCase = MedianOf([&] { return SearchSeconds(nodes, word, {}, found); });
    Row(name, "find in all notes, a word in any case", anyCase, memmemSeconds);
    const std::string pattern = "\\b" + word.substr(0, 3) + "\\w+";
    std::size_t alone = 0;
    const double pcre2 = MedianOf([&] { return BaselinePcre2(notes, latin1, pattern, alone); });
    const double regex =
        MedianOf([&] { return SearchSeconds(nodes, pattern, {.regex = true}, found); });
    if (found != alone)
        std::fprintf(stderr, "find: %zu regex matches, PCRE2 alone %zu\n", found, alone);
    Row(name, "find in all notes, a regular expression", regex, pcre2);
    std::fprintf(stderr, "find: \"%s\" %zu times; regex %s %zu times\n", word.c_str(), floor,
                 pattern.c_str(), alone);
}

// The whole search of the window, from Enter to its last result listed, and
// the longest the interface thread is held up meanwhile.
void MeasureFindWindow(ArveloMainFrame* frame, const wxString& name, const std::string& word)
{
    wxCommandEvent command(wxEVT_MENU, ArveloMainFrame::ID_FIND_ALL);
    frame->ProcessWindowEvent(command);
    auto* dialog = dynamic_cast<ArveloFindAllDialog*>(
        wxWindow::FindWindowByName(ArveloFindAllDialog::Name, frame));
    if (!dialog)
        return;
    dialog->GetPatternBox()->ChangeValue(word);
    std::vector<double> wholes, pauses, slices;
    for (int i = 0; i < Repeats; ++i)
    {
        double longest = 0;
        dialog->TakeLongestSlice();
        const double whole = Seconds([&] {
            longest = Longest([&] { dialog->Search(); });
            while (dialog->IsSearching())
                longest = std::max(longest, Longest([] { wxTheApp->Yield(true); }));
        });
        wholes.push_back(whole);
        pauses.push_back(longest);
        slices.push_back(std::chrono::duration<double>(dialog->TakeLongestSlice()).count());
    }
    dialog->Destroy();
    // The same waiting for as long with no search going on: what the machine's
    // other work costs the window anyway.
    double idle = 0;
    const auto until = Clock::now() + std::chrono::duration<double>(Median(wholes));
    while (Clock::now() < until)
        idle = std::max(idle, Longest([] {
                            wxTheApp->Yield(true);
                            wxMilliSleep(1);
                        }));
    Row(name, "find in all notes, whole window search", Median(wholes), 0);
    Row(name, "find in all notes, longest slice", Median(slices), Median(wholes));
    Row(name, "find in all notes, longest wait between events", Median(pauses), idle);
}

// Typing a node's name into Go to node, a key at a time: the longest
// keystroke, against a bare scan of every label for the same text.
void MeasureGoToNode(ArveloMainFrame* frame, const wxString& name, ArveloTreeCtrl* tree)
{
    std::string labels;
    WalkNodes(tree, [&](const wxTreeItemId& item) {
        labels += ToUtf8(tree->GetItemText(item));
        labels += '\n';
    });
    const std::string typed = "note 4242";
    std::size_t found = 0;
    const double scan = MedianOf(
        [&] { return BaselineMemmem({labels}, std::string_view(typed).substr(0, 1), found); });
    double open = 0;
    std::vector<double> keys;
    for (int i = 0; i < Repeats; ++i)
    {
        double longest = 0;
        open = Seconds([&] {
            ArveloGoToNodeDialog dialog(frame, tree);
            for (std::size_t n = 1; n <= typed.size(); ++n)
                longest = std::max(
                    longest, Seconds([&] { dialog.GetQueryBox()->SetValue(typed.substr(0, n)); }));
        });
        keys.push_back(longest);
    }
    Row(name, "go to node, longest keystroke", Median(keys), scan);
    Row(name, "go to node, opening and typing 9 keys", open, 0);
}

void MeasureFind(ArveloMainFrame* frame, const wxString& path)
{
    const wxString name = wxFileName(path).GetFullName();
    ArveloTreeCtrl* tree = frame->GetTree();
    if (tree->GetCount() <= 1)
        Load(frame, path);
    MeasureSearch(name, tree);
    MeasureFindWindow(frame, name, SomeWord(SearchNodes(tree)));
    MeasureGoToNode(frame, name, tree);
}

std::size_t BranchNoteBytes(ArveloTreeCtrl* tree, const wxTreeItemId& top)
{
    std::size_t bytes = 0;
    std::vector<wxTreeItemId> pending{top};
    while (!pending.empty())
    {
        const wxTreeItemId item = pending.back();
        pending.pop_back();
        if (auto* data = dynamic_cast<ArveloTreeItemData*>(tree->GetItemData(item)))
            bytes += data->GetNoteText().Size();
        wxTreeItemIdValue cookie;
        for (auto child = tree->GetFirstChild(item, cookie); child.IsOk();
             child = tree->GetNextChild(item, cookie))
            pending.push_back(child);
    }
    return bytes;
}

void MeasureHistoryMemory(ArveloMainFrame* frame, const wxString& path)
{
    Load(frame, path);
    ArveloTreeCtrl* tree = frame->GetTree();
    const wxTreeItemId biggest = LargestTopLevel(tree);
    const double notes = BranchNoteBytes(tree, biggest) / 1024.0 / 1024.0;
    wxTheApp->Yield(true);
    ResetPeak();
    const double before = PeakMegabytes();
    frame->GetCore()->DocumentChanged(ArveloChange::Tree,
                                      ArveloBranchRemoved::Remove(tree, "Delete node", biggest));
    wxTheApp->Yield(true);
    frame->GetCore()->Undo();
    wxTheApp->Yield(true);
    std::printf("%s\thistory peak MB added by delete and undo of the largest branch, against "
                "its notes MB\t%.1f\t%.1f\n",
                wxFileName(path).GetFullName().utf8_str().data(), PeakMegabytes() - before, notes);
}

// The branch's nodes as a load meets them: UTF-8 labels, depths, notes.
struct ShapeNode
{
    std::string label;
    size_t depth;
    bool hasNote;
    NoteText note;
};

std::vector<ShapeNode> BranchShape(ArveloTreeCtrl* tree, const wxTreeItemId& top)
{
    std::vector<ShapeNode> shape;
    std::vector<std::pair<wxTreeItemId, size_t>> pending{{top, 0}};
    while (!pending.empty())
    {
        const auto [item, depth] = pending.back();
        pending.pop_back();
        auto* data = dynamic_cast<ArveloTreeItemData*>(tree->GetItemData(item));
        shape.push_back({std::string(tree->GetItemText(item).utf8_str()), depth, data != nullptr,
                         data ? data->GetNoteText() : NoteText()});
        std::vector<wxTreeItemId> children;
        wxTreeItemIdValue cookie;
        for (auto child = tree->GetFirstChild(item, cookie); child.IsOk();
             child = tree->GetNextChild(item, cookie))
            children.push_back(child);
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.emplace_back(*child, depth + 1);
    }
    return shape;
}

// Building the same nodes with the tree's own AddNode and their note
// records, as a load does.
double BuildWithAddNode(ArveloTreeCtrl* tree, const std::vector<ShapeNode>& shape)
{
    std::vector<wxTreeItemId> parents{tree->GetRootItem()};
    const double seconds = SecondsQuiet([&] {
        for (const ShapeNode& node : shape)
        {
            parents.resize(node.depth + 1);
            const wxTreeItemId item = tree->AddNode(
                parents.back(), wxString::FromUTF8(node.label.data(), node.label.size()), false);
            if (node.hasNote)
                tree->SetItemData(item, ArveloTreeItemData::FromNote(node.note).release());
            parents.push_back(item);
        }
    });
    tree->DeleteNode(parents[1]);
    return seconds;
}

void Command(ArveloMainFrame* frame, int id)
{
    wxCommandEvent command(wxEVT_MENU, id);
    frame->ProcessWindowEvent(command);
}

// The node and everything below it.
size_t BranchSize(ArveloTreeCtrl* tree, const wxTreeItemId& top)
{
    return tree->GetChildrenCount(top, true) + 1;
}

// Moving, undoing, pasting and duplicating the largest top-level branch,
// each against building its nodes with AddNode; moves and pastes into
// another node go into a top-level node with a small note.
void MeasureHistory(ArveloMainFrame* frame, const wxString& name)
{
    ArveloCore* core = frame->GetCore();
    ArveloTreeCtrl* tree = frame->GetTree();
    const wxTreeItemId root = tree->GetRootItem();
    tree->UnselectAll();
    wxTreeItemId biggest = LargestTopLevel(tree);
    const wxTreeItemId other = SmallNoteBeside(tree, biggest);
    const auto shape = BranchShape(tree, biggest);
    const std::string nodes = " (" + std::to_string(shape.size()) + " nodes) against AddNode";
    const double build = MedianOf([&] { return BuildWithAddNode(tree, shape); });
    const auto row = [&](const std::string& operation, double seconds) {
        Row(name, (operation + nodes).c_str(), seconds, build);
    };
    const auto move = [&](const wxTreeItemId& item, const wxTreeItemId& parent, size_t index) {
        const ArveloPlace from = ArveloPlace::Of(*tree, item);
        const wxTreeItemId moved = tree->MoveNode(item, parent, index);
        core->DocumentChanged(ArveloChange::Tree,
                              std::make_unique<ArveloNodeMoved>(tree, "Move", from, moved));
        return moved;
    };
    const auto undo = [&] { return SecondsQuiet([&] { core->Undo(); }); };
    // Each move taken back at once, so that every one starts from the same tree.
    const auto moveAndUndo = [&](const char* where, const std::function<void()>& moveIt) {
        std::vector<double> moves, undos;
        for (int i = 0; i < Repeats; ++i)
        {
            moves.push_back(SecondsQuiet(moveIt));
            undos.push_back(undo());
            biggest = LargestTopLevel(tree);
        }
        row(std::string("move the largest branch ") + where, Median(moves));
        row(std::string("undo a move of the largest branch ") + where, Median(undos));
    };

    const size_t last = tree->GetChildrenCount(root, false) - 1;
    moveAndUndo("among its siblings", [&] {
        move(biggest, root, ArveloPlace::Of(*tree, biggest).index == 0 ? last : 0);
    });
    // A document whose other top-level nodes all hold large notes has nowhere to move into.
    if (other.IsOk())
        moveAndUndo("into another node",
                    [&] { move(biggest, other, tree->GetChildrenCount(other, false)); });
    else
        std::fprintf(stderr, "%s: no top-level node with a small note to move into\n",
                     name.utf8_str().data());

    const double undoDelete = MedianOf([&] {
        core->DocumentChanged(ArveloChange::Tree,
                              ArveloBranchRemoved::Remove(tree, "Delete node", biggest));
        const double seconds = undo();
        biggest = LargestTopLevel(tree);
        return seconds;
    });
    row("undo the delete of the largest branch", undoDelete);

    // Through the commands and the system clipboard, as a user pastes.
    const auto commandAndUndo = [&](const wxTreeItemId& selected, int id, const char* what) {
        return MedianOf([&] {
            Select(frame, selected);
            const size_t before = BranchSize(tree, root);
            const double seconds = SecondsQuiet([&] { Command(frame, id); });
            if (BranchSize(tree, root) != before + shape.size())
                std::fprintf(stderr, "%s: %zu nodes added, not %zu\n", what,
                             BranchSize(tree, root) - before, shape.size());
            Command(frame, ArveloMainFrame::ID_UNDO);
            return seconds;
        });
    };
    Select(frame, biggest);
    Command(frame, ArveloMainFrame::ID_COPY_NODE);
    if (other.IsOk())
        row("paste the largest branch into another node",
            commandAndUndo(other, ArveloMainFrame::ID_PASTE_NODE, "paste"));
    row("duplicate the largest branch",
        commandAndUndo(biggest, ArveloMainFrame::ID_DUPLICATE_NODE, "duplicate"));
    tree->UnselectAll();

    // A leaf deep in the largest branch, to the top of its siblings.
    wxTreeItemId leaf = biggest;
    for (wxTreeItemIdValue cookie; tree->ItemHasChildren(leaf);)
    {
        wxTreeItemId last = tree->GetFirstChild(leaf, cookie);
        for (wxTreeItemId next = last; next.IsOk(); next = tree->GetNextChild(leaf, cookie))
            last = next;
        leaf = last;
    }
    const double leafMove = MedianOf(
        [&] { return SecondsQuiet([&] { leaf = move(leaf, tree->GetItemParent(leaf), 0); }); });
    Row(name, "move a leaf, absolute", leafMove, 0);
}

// A keystroke as it comes from the keyboard, with the events it leaves.
double Keystroke(ArveloTextCtrl* editor, wxChar key)
{
    wxKeyEvent typed(wxEVT_CHAR);
    typed.m_keyCode = typed.m_uniChar = key;
    typed.SetEventObject(editor);
    return Seconds([&] { editor->GetEventHandler()->ProcessEvent(typed); });
}

// Typing into the middle of the 1 MB note with every edit in the history,
// against the same editor, as large and showing the same note, in a window
// of its own that keeps no history: neither the document's nor the
// component's. Key for key in turn, so that both meet the same machine.
void MeasureTypingWithHistory(ArveloMainFrame* frame, const wxString& name)
{
    ArveloTreeCtrl* tree = frame->GetTree();
    const wxTreeItemId large = TopLevelNamed(tree, "n1000000000");
    if (!large.IsOk())
        return;
    Select(frame, large);
    ArveloTextCtrl* editor = frame->GetEditor();
    auto* window =
        new wxFrame(nullptr, wxID_ANY, "bare editor", frame->GetPosition(), frame->GetSize());
    auto* bare = new ArveloTextCtrl(window);
    window->Show();
    bare->SetSize(editor->GetSize());
    bare->ShowNote(editor->GetShownNote());
    bare->SetUndoCollection(false);
    // The component wraps a new text a slice at a time when idle; typing
    // starts once both are done, as it would in front of a reader: when
    // their count of lines shown has stood still for a while.
    const auto shownLines = [&] {
        return std::make_pair(editor->VisibleFromDocLine(editor->GetLineCount()),
                              bare->VisibleFromDocLine(bare->GetLineCount()));
    };
    int still = 0;
    for (auto until = Clock::now() + std::chrono::seconds(20); still < 10 && Clock::now() < until;)
    {
        const auto before = shownLines();
        wxTheApp->Yield(true);
        wxMilliSleep(20);
        still = shownLines() == before ? still + 1 : 0;
    }
    wxTheApp->Yield(true);
    std::vector<double> longest, median, bareLongest, bareMedian;
    for (int run = 0; run < Repeats; ++run)
    {
        editor->GotoPos(editor->GetLength() / 2);
        bare->GotoPos(bare->GetLength() / 2);
        std::vector<double> keys, bareKeys;
        for (int key = 0; key < 200; ++key)
        {
            const wxChar typed = key % 6 == 5 ? ' ' : 'k';
            keys.push_back(Keystroke(editor, typed));
            bareKeys.push_back(Keystroke(bare, typed));
        }
        longest.push_back(*std::max_element(keys.begin(), keys.end()));
        bareLongest.push_back(*std::max_element(bareKeys.begin(), bareKeys.end()));
        median.push_back(Median(keys));
        bareMedian.push_back(Median(bareKeys));
        // What the undo leaves to draw is no keystroke's.
        Command(frame, ArveloMainFrame::ID_UNDO);
        wxTheApp->Yield(true);
    }
    window->Destroy();
    wxTheApp->Yield(true);
    Row(name, "typing into the 1 MB note with the history, longest keystroke",
        Median(longest), Median(bareLongest));
    Row(name, "typing into the 1 MB note with the history, median keystroke", Median(median),
        Median(bareMedian));
    frame->GetCore()->SetModified(false);
}

// Replace all in every note as the command does it, working it out and then
// putting it in; then the same back again, untimed, so that every run finds
// the same matches.
double ReplaceAllSeconds(ArveloMainFrame* frame, const char* from, const char* to)
{
    const auto replace = [&](const char* pattern, const char* replacement) {
        ArveloReplaceEverywhere job(frame->GetTree(), frame->GetEditor(),
                                    TextMatcher(pattern, TextMatcher::Options{}), replacement,
                                    false);
        job.Run();
        ArveloNodesChanged record(frame->GetTree(), "Replace all");
        job.Apply(record);
    };
    const double seconds = SecondsQuiet([&] { replace(from, to); });
    replace(to, from);
    return seconds;
}

bool Only(const char* what)
{
    const char* only = std::getenv("ARVELO_BENCH_ONLY");
    return only && std::strcmp(only, what) == 0;
}

// Against a plain Save of the same document: both go once through every note.
void MeasureReplaceAll(ArveloMainFrame* frame, const wxString& path)
{
    const wxString name = wxFileName(path).GetFullName();
    const wxString target = wxFileName::CreateTempFileName("arvelo-bench-replace");
    const double save = MedianOf([&] {
        return SecondsQuiet(
            [&] { frame->GetCore()->SaveDocument(target, frame->GetTree()->GetRootItem(), 0); });
    });
    wxRemoveFile(target);
    // Two letters: some 1 in 700 places of the generated notes.
    const double replace =
        MedianOf([&] { return ReplaceAllSeconds(frame, "ab", "\xC2\xA7\xC2\xA7"); });
    Row(name, "replace all in every note against save plain", replace, save);
    frame->GetCore()->SetModified(false);
}

// Export tree of the whole document and Import of what it wrote, as the
// commands do them once their dialogs are answered, against a plain Save of
// the same document: each goes once through every node and note.
void MeasureExchange(ArveloMainFrame* frame, const wxString& path)
{
    const wxString name = wxFileName(path).GetFullName();
    ArveloTreeCtrl* tree = frame->GetTree();
    tree->UnselectAll();
    const wxString target = wxFileName::CreateTempFileName("arvelo-bench-save");
    // Anything but a folder or a .txt file is read as Markdown.
    const wxString markdown = wxFileName::CreateTempFileName("arvelo-bench-export");
    const double save = MedianOf([&] {
        return SecondsQuiet(
            [&] { frame->GetCore()->SaveDocument(target, tree->GetRootItem(), 0); });
    });
    const double exported = MedianOf(
        [&] { return SecondsQuiet([&] { frame->ExportTree(markdown, TreeExchange::Markdown); }); });
    Row(name, "export tree as markdown against save plain", exported, save);
    const double imported = MedianOf([&] {
        const double seconds = Seconds([&] { frame->Import(markdown, tree->GetRootItem()); });
        frame->GetCore()->Undo();
        wxTheApp->Yield(true);
        return seconds;
    });
    Row(name, "import of that markdown against save plain", imported, save);
    // Import builds as many nodes in the tree as a load of the file does.
    const double load = MedianOf([&] { return Seconds([&] { Load(frame, path); }); });
    Row(name, "import of that markdown against load", imported, load);
    wxRemoveFile(target);
    wxRemoveFile(markdown);
    frame->GetCore()->SetModified(false);
}

void MeasureEverything(ArveloMainFrame* frame, const wxString& path)
{
    const wxString name = wxFileName(path).GetFullName();
    ArveloCore* core = frame->GetCore();
    ArveloTreeCtrl* tree = frame->GetTree();

    double load = MedianOf([&] { return Seconds([&] { Load(frame, path); }); });
    double loadBase = MedianOf([&] { return BaselineLoad(path, frame); });
    double streamBase = MedianOf([&] { return BaselineStream(path); });
    Row(name, "load", load, loadBase);
    Row(name, "load against SAX parse alone", load, streamBase);

    const wxString target = wxFileName::CreateTempFileName("arvelo-bench");
    std::vector<BaselineNode> nodes = FlattenDocument(path);
    for (int type : {0, 1})
    {
        double save = MedianOf([&] {
            return SecondsQuiet([&] { core->SaveDocument(target, tree->GetRootItem(), type); });
        });
        double saveBase = MedianOf([&] { return BaselineSave(nodes, target, type == 1); });
        Row(name, type ? "save gzip" : "save plain", save, saveBase);
    }
    wxRemoveFile(target);

    wxTreeItemId biggest = LargestTopLevel(tree);
    Select(frame, biggest);
    double info = MedianOf([&] {
        return Seconds([&] {
            wxCommandEvent command(wxEVT_MENU, ArveloMainFrame::ID_NODE_INFO);
            frame->ProcessWindowEvent(command);
        });
    });
    double infoBase =
        MedianOf([&] { return Seconds([&] { tree->GetChildrenCount(biggest, true); }); });
    Row(name, "node info", info, infoBase);

    MeasureReplaceAll(frame, path);
    MeasureExchange(frame, path);

    MeasureSelection(frame, name, "n1000000000", "1 MB");
    // The generator names it in the ARVn form: its number is a multiple of 7.
    MeasureSelection(frame, name, "note 1000000001", "5 MB");

    // Typing into an ordinary note of the document, unsaved.
    Select(frame, SmallNoteBeside(tree, TopLevelNamed(tree, "n1000000000")));
    const wxString copyTarget = wxFileName::CreateTempFileName("arvelo-bench-copy");
    double pause = 0, typing = 0;
    LongestRecoveryPause(frame, pause, typing);
    double synchronous = MedianOf([&] { return SynchronousCopy(frame, copyTarget); });
    wxRemoveFile(copyTarget);
    frame->GetCore()->SetModified(false);
    Row(name, "recovery copy longest pause", pause, synchronous);
    Row(name, "typing, longest keystroke", typing, 0);

    MeasureHistory(frame, name);
    MeasureTypingWithHistory(frame, name);

    double clear = MedianOf([&] {
        Load(frame, path);
        return Seconds([&] { core->NewDocument(); });
    });
    double clearBase = MedianOf([&] { return BaselineClear(path, frame); });
    Row(name, "new document", clear, clearBase);
}

} // namespace

int main(int argc, char** argv)
{
    wxApp::SetInstance(new Arvelo);
    // The program's own command line would take the benchmark's options
    // for its own and refuse them.
    int toolkitArgc = 1;
    if (!wxEntryStart(toolkitArgc, argv))
    {
        std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return 2;
    }
    wxSetAssertHandler(FailOnAssert);
    delete wxLog::SetActiveTarget(new wxLogStderr);
    AnswerEveryDialog answer;
    answer.Register();
    if (!wxTheApp->CallOnInit())
        return 1;
    auto* frame = dynamic_cast<ArveloMainFrame*>(wxTheApp->GetTopWindow());
    wxTheApp->Yield(true);

    int status = 0;
    if (argc == 2 && std::strcmp(argv[1], "--empty") == 0)
    {
        std::printf("empty program\tpeak memory MB\t%.1f\t0\n", PeakMegabytes());
    }
    else if (argc == 3 && std::strcmp(argv[1], "--memory") == 0)
    {
        Load(frame, argv[2]);
        std::printf("%s\tpeak memory MB\t%.1f\t0\n",
                    wxFileName(argv[2]).GetFullName().utf8_str().data(), PeakMegabytes());
    }
    else if (argc == 3 && std::strcmp(argv[1], "--find") == 0)
    {
        MeasureFind(frame, argv[2]);
    }
    else if (argc == 3 && std::strcmp(argv[1], "--history-memory") == 0)
    {
        MeasureHistoryMemory(frame, argv[2]);
    }
    else if (argc == 3 && std::strcmp(argv[1], "--history") == 0)
    {
        Load(frame, argv[2]);
        MeasureHistory(frame, wxFileName(argv[2]).GetFullName());
    }
    else if (argc == 2 && Only("replace"))
    {
        Load(frame, argv[1]);
        MeasureReplaceAll(frame, argv[1]);
    }
    else if (argc == 2 && Only("typing"))
    {
        Load(frame, argv[1]);
        MeasureTypingWithHistory(frame, wxFileName(argv[1]).GetFullName());
    }
    else if (argc == 2 && Only("exchange"))
    {
        Load(frame, argv[1]);
        MeasureExchange(frame, argv[1]);
    }
    else if (argc == 2)
    {
        MeasureEverything(frame, argv[1]);
        MeasureFind(frame, argv[1]);
    }
    else
    {
        std::fprintf(stderr, "usage: arvelo_bench FILE | --memory FILE | --find FILE | "
                             "--history-memory FILE | --history FILE | --empty\n");
        status = 2;
    }
    frame->Destroy();
    wxTheApp->Yield(true);
    answer.Unregister();
    wxEntryCleanup();
    return status;
}
