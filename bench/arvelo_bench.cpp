// Measures the real main window and document core on one notes file and
// prints one tab-separated row per figure: document, operation, the
// program's seconds (or MB), the libraries' baseline, both from this run.
//
//   arvelo_bench FILE          every timing for FILE
//   arvelo_bench --memory FILE peak memory after loading FILE
//   arvelo_bench --empty       peak memory of the empty program

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>

#include "app/arvelo_app.h"
#include "app/main_frame.h"
#include "app/recovery.h"
#include "baseline.h"
#include "core/branch_clipboard.h"
#include "core/document_core.h"
#include "core/recovery_copy.h"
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
        ontos.push_back(Seconds([&] { Select(frame, large); }));
        aways.push_back(Seconds([&] { Select(frame, other); }));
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

    double clear = MedianOf([&] {
        Load(frame, path);
        return Seconds([&] { core->NewDocument(); });
    });
    double clearBase = MedianOf([&] { return BaselineClear(path, frame); });
    Row(name, "new document", clear, clearBase);
}
void Command(ArveloMainFrame* frame, int id)
{
    wxCommandEvent command(wxEVT_MENU, id);
    frame->ProcessWindowEvent(command);
}

// The largest top-level branch pasted through the system clipboard by the
// Paste command, against the same labels in the same shape added by the
// tree's own AddNode, as a load adds them.
void MeasurePaste(ArveloMainFrame* frame, const wxString& path)
{
    const wxString name = wxFileName(path).GetFullName();
    ArveloTreeCtrl* tree = frame->GetTree();
    Load(frame, path);
    const wxTreeItemId branch = LargestTopLevel(tree);
    const std::vector<OutlineEntry> shape = ArveloBranchClipboard::OutlineOf(*tree, branch);
    Select(frame, branch);
    Command(frame, ArveloMainFrame::ID_COPY_NODE);
    double paste = MedianOf([&] {
        tree->UnselectAll();
        const double seconds = Seconds([&] { Command(frame, ArveloMainFrame::ID_PASTE_NODE); });
        Command(frame, ArveloMainFrame::ID_UNDO);
        return seconds;
    });
    double build = MedianOf([&] {
        std::vector<wxTreeItemId> path{tree->GetRootItem()};
        const double seconds = Seconds([&] {
            for (const OutlineEntry& entry : shape)
            {
                path.resize(entry.depth + 1);
                path.push_back(tree->AddNode(path.back(), wxString::FromUTF8(entry.label), false));
            }
        });
        tree->DeleteNode(path[1]);
        return seconds;
    });
    const std::string operation =
        "paste a branch of " + std::to_string(shape.size()) + " nodes against AddNode";
    Row(name, operation.c_str(), paste, build);
}
} // namespace

int main(int argc, char** argv)
{
    wxApp::SetInstance(new Arvelo);
    if (!wxEntryStart(argc, argv))
    {
        std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return 2;
    }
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
    else if (argc == 2)
    {
        MeasureEverything(frame, argv[1]);
        MeasurePaste(frame, argv[1]);
    }
    else
    {
        std::fprintf(stderr, "usage: arvelo_bench FILE | --memory FILE | --empty\n");
        status = 2;
    }
    frame->Destroy();
    wxTheApp->Yield(true);
    answer.Unregister();
    wxEntryCleanup();
    return status;
}
