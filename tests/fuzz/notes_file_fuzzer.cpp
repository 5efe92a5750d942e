// Feeds arbitrary bytes through the notes-file reader into the real tree of
// the real main window; the tree must be the one the reader found when
// libxml2 built the whole document first (dom_reference.h). Then it saves
// what loaded and reads that back: the second load must give the same tree as
// the first, since the writer writes only what the reader reads back. How an
// input becomes a file is told in round_trip.h.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include <wx/init.h>
#include <wx/log.h>

#include "app/arvelo_app.h"
#include "app/main_frame.h"
#include "core/document_core.h"
#include "fuzz/dom_reference.h"
#include "fuzz/round_trip.h"
#include "storage/exception.h"
#include "storage/unpack_limit.h"
#include "support/files.h"
#include "support/raised.h"
#include "support/scratch.h"
#include "workspace/tree_ctrl.h"

namespace
{
ArveloMainFrame* Frame = nullptr;
std::string InputPath;
std::string SavedPath;

[[noreturn]] void Fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "notes_file_fuzzer: %s\n%s\n", what, detail.c_str());
    std::fflush(stderr);
    __builtin_trap();
}

// A toolkit assertion means the program drove the tree wrongly: a bug like any other.
void AssertToTrap(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
    Fail("toolkit assertion", std::string(file.utf8_str()) + ":" + std::to_string(line) + " " +
                                  std::string(func.utf8_str()) + ": " +
                                  std::string(cond.utf8_str()) + " " + std::string(msg.utf8_str()));
}

// True when the file loaded; a thrown error is the reader's normal answer to
// a file it cannot use.
bool Load(ArveloCore* core, const std::string& path, std::string* message)
{
    const auto error = Raised([&] { core->LoadXML(path); });
    if (error && message)
        *message = std::string(error->GetMessage().utf8_str());
    return !error;
}

// The bound on unpacking is now counted while the file is parsed, so a file
// the parser stops reading early is no longer refused for what follows.
void CompareWithDocumentTree(const ArveloTreeCtrl& tree, bool loaded, const std::string& message)
{
    const dom_reference::Result expected = dom_reference::Read(InputPath);
    if (!expected.loaded && expected.message.rfind("Compressed file would become", 0) == 0)
        return;
    dom_reference::Result actual;
    if (loaded)
        actual = dom_reference::FromTree(tree);
    else
        actual.message = message;
    const std::string difference = dom_reference::FirstDifference(expected, actual);
    if (!difference.empty())
        Fail("the streaming reader read otherwise than the document tree", difference);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The toolkit must not see the fuzzer's own options.
    static int argc = 1;
    static char name[] = "notes_file_fuzzer";
    static char* argv[] = {name, nullptr};
    wxApp::SetInstance(new Arvelo);
    if (!wxEntryStart(argc, argv))
    {
        std::fprintf(stderr, "notes_file_fuzzer: cannot start the toolkit (no display?)\n");
        std::exit(2);
    }
    wxSetAssertHandler(AssertToTrap);
    // What an input may unpack to stays within libFuzzer's memory limit, not the machine's.
    UnpackLimit::AssumeAvailable(256 * 1024 * 1024);
    delete wxLog::SetActiveTarget(new wxLogStderr);
    if (!wxTheApp->CallOnInit())
        Fail("the application did not start", "");
    Frame = dynamic_cast<ArveloMainFrame*>(wxTheApp->GetTopWindow());
    if (!Frame)
        Fail("no main window", "");

    const std::string folder = ScratchFolder();
    InputPath = folder + "/input.xml";
    SavedPath = folder + "/saved.xml";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const round_trip::Input input = round_trip::Decode(data, size);
    if (!WriteFileBytes(InputPath, input.file))
        Fail("cannot write the input file", InputPath);

    ArveloCore* core = Frame->GetCore();
    ArveloTreeCtrl* tree = Frame->GetTree();
    tree->Clear();
    std::string message;
    const bool loaded = Load(core, InputPath, &message);
    CompareWithDocumentTree(*tree, loaded, message);
    if (!loaded)
        return 0;
    if (!tree->GetRootItem().IsOk())
        Fail("a load that succeeded left no root", "");
    const std::vector<round_trip::Entry> first = round_trip::Snapshot(*tree);

    if (const auto error =
            Raised([&] { core->SaveXML(SavedPath, tree->GetRootItem(), input.fileType); }))
        Fail("a loaded tree could not be saved", std::string(error->GetMessage().utf8_str()));

    tree->Clear();
    if (!Load(core, SavedPath, &message))
        Fail("a saved file could not be read back", message);
    // Otherwise Open would refuse to bind the document to a file of our own.
    if (core->GetForeignContent() != 0 || core->WasDamaged())
        Fail("a saved file reads as holding more than notes",
             "flags " + std::to_string(core->GetForeignContent()));
    const std::string difference = round_trip::FirstDifference(first, round_trip::Snapshot(*tree));
    if (!difference.empty())
        Fail("the round trip changed the tree", difference);
    tree->Clear();
    wxTheApp->ProcessPendingEvents();
    return 0;
}
