// Export tree... and Import... through the real window: the formats by the
// file type picked, the branch or the whole document, the editor's unsaved
// text, and an import that is one change, taken back whole by Undo.

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <unistd.h>

#include <wx/dirdlg.h>

#include "app/main_frame.h"
#include "core/document_core.h"
#include "support/address_space_cap.h"
#include "support/data_files.h"
#include "support/expectations.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "support/outline.h"
#include "support/test_folder.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

// Runs Export tree and Import through the window's own dialogs and compares files, messages and
// the tree, which Outline turns into one line of text. The fixture builds Shopping, with the note
// Milk and a child Sunday, and then Plans, and several tests import what they have just exported.
// An import asks first whether a file or a folder is meant, then shows the matching chooser, then
// a message if there is something to tell. The selection made beforehand decides where imported
// nodes go, and Undo and Redo check that an import is a single change.
class ExchangeCommands : public FrameTest
{
protected:
    // The nodes are put straight into the tree, not through window commands, and the document
    // still counts as unmodified afterwards. Tests that check IsModified or expect Undo to find
    // nothing rely on that.
    void SetUp() override
    {
        FrameTest::SetUp();
        folder = TestFolder();
        const wxTreeItemId root = tree->GetRootItem();
        shopping = tree->AddNode(root, "Shopping", false);
        tree->SetItemData(shopping, new ArveloTreeItemData("Milk"));
        tree->AddNode(shopping, "Sunday", false);
        tree->AddNode(root, "Plans", false);
    }

    // The name is relative to the test folder and the filter is the index in the dialog's list.
    // Only the chooser is expected, so an export that also raised a message would fail here.
    void Export(const std::string& name, int filter)
    {
        wxTEST_DIALOG(Command(ArveloMainFrame::ID_EXPORT_TREE),
                      ExpectFile(wxString::FromUTF8(folder + "/" + name), filter));
    }

    std::string folder;
    wxTreeItemId shopping;
};

TEST_F(ExchangeCommands, TheFileTypePickedIsTheFormatOfTheWholeDocument)
{
    // Without a selection the export takes in Plans as well, not just the Shopping branch.
    tree->Unselect();
    struct Case
    {
        int filter;
        const char* name;
        const char* begins;
    };
    const Case cases[] = {
        {0, "tree.md", "# Shopping\n\nMilk\n\n## Sunday\n\n# Plans\n\n"},
        {1, "tree.txt", "Shopping\n| Milk\n\tSunday\nPlans\n"},
        {2, "tree.html", "<!DOCTYPE html>\n"},
        {3, "tree.opml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<opml version=\"2.0\">\n\t<head>\n"
         "\t\t<title>Notes</title>\n\t</head>\n\t<body>\n"
         "\t\t<outline text=\"Shopping\" _note=\"Milk\">\n"},
        {4, "tree/arvelo-index.txt", "# Arvelo folder"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        // A folder export is checked through a file inside it, but only the part before the slash
        // is typed: "tree/arvelo-index.txt" gives "tree". A name without a slash comes through
        // whole, because find then returns npos.
        Export(name.substr(0, name.find('/')), c.filter);
        EXPECT_EQ(ReadFileBytes(folder + "/" + name).rfind(c.begins, 0), 0u)
            << ReadFileBytes(folder + "/" + name);
    }
    EXPECT_EQ(ReadFileBytes(folder + "/tree/Shopping/Sunday.md"), "");
    // An export is neither a change nor a save of the document.
    EXPECT_FALSE(core->IsModified());
}

TEST_F(ExchangeCommands, TheSelectedBranchGoesWithTheEditorsUnsavedText)
{
    // The node is selected before typing, so the words go into its note in the editor. Nothing is
    // saved before the export, which therefore has to fetch the text from there.
    Select(shopping);
    Type(" and eggs");
    Export("branch.md", 0);
    // The expected note is taken from the editor, so the check does not depend on where in it the
    // words were typed. Plans is absent because only the selected branch goes out.
    EXPECT_EQ(ReadFileBytes(folder + "/branch.md"),
              "# Shopping\n\n" + editor->GetValue().utf8_string() + "\n\n## Sunday\n\n");
    // Without this the comparison above would also hold if the typing had never reached the
    // editor.
    EXPECT_NE(editor->GetValue().Find("and eggs"), wxNOT_FOUND);
}

TEST_F(ExchangeCommands, ImportGoesBelowTheSelectedNodeAsOneChange)
{
    // Heading levels become depth: Cakes goes below Recipes, and Ideas stands beside Recipes. Both
    // top headings are added below Shopping, after its existing child Sunday.
    WriteFileBytes(folder + "/in.md", "# Recipes\n\nBread\n\n## Cakes\n\n# Ideas\n");
    Select(shopping);
    const std::string before = Outline(*tree, tree->GetRootItem());
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_IMPORT), ExpectMessage(wxID_YES),
                  ExpectFile(wxString::FromUTF8(folder + "/in.md")));
    EXPECT_EQ(Outline(*tree, tree->GetRootItem()),
              "Shopping=\"Milk\" {Sunday, Recipes=\"Bread\" {Cakes}, Ideas}, Plans");
    EXPECT_TRUE(core->IsModified());

    // One Undo has to remove all three imported nodes. Had each been recorded by itself, some
    // would remain and the outline would differ from the one taken before.
    ASSERT_TRUE(core->Undo());
    EXPECT_EQ(Outline(*tree, tree->GetRootItem()), before);
    ASSERT_TRUE(core->Redo());
    EXPECT_EQ(Outline(*tree, tree->GetRootItem(), Notes::LeftOut),
              "Shopping {Sunday, Recipes {Cakes}, Ideas}, Plans");
}

TEST_F(ExchangeCommands, ATaskPaperFileIsOfferedAndImportsAsItsOutline)
{
    const wxString path = wxString::FromUTF8(folder + "/plans.taskpaper");
    // The project loses its colon and the task its dash, while the tag stays part of the name. The
    // deeper line without a dash becomes the task's note, with its tabs removed.
    WriteFileBytes(path, "Errands:\n\t- Post office @today\n\t\tbefore noon\n");
    Select(shopping);
    wxString offered;
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_IMPORT), ExpectMessage(wxID_YES),
                  ExpectDialog<wxFileDialog>(wxID_OK, [&](wxFileDialog* dialog) {
                      // A wildcard string alternates descriptions and patterns, divided by bars.
                      // The part before the first bar is the description of the first entry, the
                      // text a user reads in the list.
                      offered = dialog->GetWildcard().BeforeFirst('|', nullptr);
                      dialog->SetPath(path);
                      // The chooser may take the path late, and confirming before it has would
                      // hand the command another choice.
                      WaitFor([&] { return dialog->GetPath() == path; });
                  }));
    EXPECT_NE(offered.Find("*.taskpaper"), wxNOT_FOUND) << offered;
    EXPECT_EQ(Outline(*tree, tree->GetRootItem()),
              "Shopping=\"Milk\" {Sunday, Errands {Post office @today=\"before noon\"}}, Plans");
}

// Markdown under any of its names is offered; one that is not UTF-8 comes in
// whole as Windows-1252, and the message after the import says so.
TEST_F(ExchangeCommands, MarkdownFromElsewhereIsOfferedAndReadInItsEncoding)
{
    // The macro is a string literal that the compiler joins to the one after it, so no operator
    // stands between them.
    const std::string data = ARVELO_TEST_DATA "/markdown/";
    const wxString trip = wxString::FromUTF8(data + "trip.markdown");
    Select(shopping);
    wxString offered;
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_IMPORT), ExpectMessage(wxID_YES),
                  ExpectDialog<wxFileDialog>(wxID_OK, [&](wxFileDialog* dialog) {
                      offered = dialog->GetWildcard().BeforeFirst('|', nullptr);
                      dialog->SetPath(trip);
                      WaitFor([&] { return dialog->GetPath() == trip; });
                  }));
    // The semicolon ends each pattern. Without it "*.md" would also be found inside "*.mdown", and
    // a missing entry could go unnoticed.
    for (const char* pattern : {"*.md;", "*.markdown;", "*.mdown;", "*.mkd;"})
        EXPECT_NE(offered.Find(pattern), wxNOT_FOUND) << pattern << " in " << offered;
    EXPECT_EQ(Outline(*tree, tree->GetRootItem()),
              "Shopping=\"Milk\" {Sunday, Trip=\"Pack light\" {Day one}}, Plans");

    // The second file goes to the top level, so Menu is expected after Plans and not below
    // Shopping.
    tree->Unselect();
    const wxString menu = wxString::FromUTF8(data + "windows-1252.md");
    ShownMessage shown;
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_IMPORT), ExpectMessage(wxID_YES), ExpectFile(menu),
                  ExpectMessage(wxID_OK, &shown));
    EXPECT_EQ(shown.message, "Imported " + menu +
                                 ", except as told here:\n\n"
                                 "line 4: not UTF-8 text; read as Windows-1252");
    // The euro sign and the curly quotes tell Windows-1252 from Latin-1, where the same bytes are
    // control characters. The line break in the note appears as a backslash and n in the outline
    // text.
    EXPECT_EQ(Outline(*tree, tree->GetRootItem()),
              "Shopping=\"Milk\" {Sunday, Trip=\"Pack light\" {Day one}}, Plans, "
              "Menu=\"Soup of the day\\nCaf\u00e9 cr\u00e8me \u20ac 2\" {\u201cSpecials\u201d}");
}

TEST_F(ExchangeCommands, AFolderImportsAtTheTopWithNothingSelected)
{
    tree->Unselect();
    Export("out", 4);
    // The answer No chooses a folder. No message is expected after the chooser, since an unchanged
    // export comes back with nothing to report.
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_IMPORT), ExpectMessage(wxID_NO),
                  ExpectDialog<wxDirDialog>(wxID_OK, [&](wxDirDialog* dialog) {
                      // The native chooser keeps the choice until the user presses
                      // OK, which a test cannot: the base keeps what OK would hand on.
                      dialog->wxDirDialogBase::SetPath(wxString::FromUTF8(folder + "/out"));
                  }));
    // Imported nodes are added after the existing ones and are not merged with them, even where
    // the names are equal.
    EXPECT_EQ(Outline(*tree, tree->GetRootItem()),
              "Shopping=\"Milk\" {Sunday}, Plans, Shopping=\"Milk\" {Sunday}, Plans");
}

TEST_F(ExchangeCommands, AFolderChangedByHandImportsWhollyInOneMessage)
{
    tree->Unselect();
    Export("out", 4);
    const std::string out = folder + "/out";
    // Only the directory with Shopping's children is renamed, while the index still names
    // Shopping. Hence Shopping comes in below with its note but no child, and Errands with the
    // child but no note.
    ASSERT_EQ(std::rename((out + "/Shopping").c_str(), (out + "/Errands").c_str()), 0);
    WriteFileBytes(out + "/Ideas.md", "later");
    // Tree > Import of the folder, with the message it shows after.
    const auto importFolder = [&](ShownMessage& told) {
        wxTEST_DIALOG(Command(ArveloMainFrame::ID_IMPORT), ExpectMessage(wxID_NO),
                      ExpectDialog<wxDirDialog>(wxID_OK,
                                                [&](wxDirDialog* dialog) {
                                                    dialog->wxDirDialogBase::SetPath(
                                                        wxString::FromUTF8(out));
                                                }),
                      ExpectMessage(wxID_OK, &told));
    };
    ShownMessage shown;
    importFolder(shown);
    // The nodes the index names keep its order, and the two it does not know follow them: Errands,
    // then Ideas.
    EXPECT_EQ(Outline(*tree, tree->GetRootItem()),
              "Shopping=\"Milk\" {Sunday}, Plans, Shopping=\"Milk\", Plans, Errands {Sunday}, "
              "Ideas=\"later\"");
    const wxString path = wxString::FromUTF8(out);
    EXPECT_EQ(shown.message,
              "Imported " + wxString::FromUTF8(out) +
                  ", except as told here:\n\n"
                  "Errands: not in arvelo-index.txt; imported after the nodes it names\n"
                  "Ideas.md: not in arvelo-index.txt; imported after the nodes it names");
    // Both notices have to share one message box.
    EXPECT_EQ(shown.count, 1);

    // A link left out of a folder without an index: the message claims
    // neither an index nor a whole import.
    ASSERT_EQ(std::remove((out + "/arvelo-index.txt").c_str()), 0);
    // The target is resolved beside the link, so it leads to a file that exists: the link is left
    // out for being a link and not for being broken.
    ASSERT_EQ(symlink("Ideas.md", (out + "/Linked.md").c_str()), 0);
    ShownMessage linked;
    importFolder(linked);
    // With the index gone, Errands and Ideas.md are ordinary content and are no longer mentioned.
    // The link is the one thing left to tell.
    EXPECT_EQ(linked.message,
              "Imported " + path +
                  ", except as told here:\n\n"
                  "Linked.md: it is not a regular file but a symbolic link; left out");
}

TEST_F(ExchangeCommands, BadInputIsToldWithItsLineAndChangesNothing)
{
    WriteFileBytes(folder + "/bad.md", std::string("# fine\n\n\0(\n", 11));
    tree->Unselect();
    const std::string before = Outline(*tree, tree->GetRootItem());
    ShownMessage shown;
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_IMPORT), ExpectMessage(wxID_YES),
                  ExpectFile(wxString::FromUTF8(folder + "/bad.md")),
                  ExpectMessage(wxID_OK, &shown));
    EXPECT_EQ(shown.message, wxString::FromUTF8(folder + "/bad.md:3: a binary file, not text"));
    EXPECT_EQ(Outline(*tree, tree->GetRootItem()), before);
    EXPECT_FALSE(core->IsModified());
    // Nothing to undo means that the failed import left no entry behind, not even an empty one.
    EXPECT_FALSE(core->Undo());
}

// An outline exported as OPML imports as the same branch, as one change; a
// damaged one is told with its line and changes nothing.
TEST_F(ExchangeCommands, AnOpmlOutlineImportsAsItsTree)
{
    // The whole document is exported, then Shopping is selected as the target, so the import puts
    // a second Shopping and Plans below the first, after Sunday.
    tree->Unselect();
    Export("tree.opml", 3);
    Select(shopping);
    const std::string before = Outline(*tree, tree->GetRootItem());
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_IMPORT), ExpectMessage(wxID_YES),
                  ExpectFile(wxString::FromUTF8(folder + "/tree.opml")));
    EXPECT_EQ(Outline(*tree, tree->GetRootItem()),
              "Shopping=\"Milk\" {Sunday, Shopping=\"Milk\" {Sunday}, Plans}, Plans");
    ASSERT_TRUE(core->Undo());
    EXPECT_EQ(Outline(*tree, tree->GetRootItem()), before);

    const std::string damaged = folder + "/damaged.opml";
    WriteFileBytes(damaged, "<opml version=\"2.0\"><body>\n<outline text=\"a\">\n</body></opml>\n");
    ShownMessage shown;
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_IMPORT), ExpectMessage(wxID_YES),
                  ExpectFile(wxString::FromUTF8(damaged)), ExpectMessage(wxID_OK, &shown));
    EXPECT_EQ(shown.message, wxString::FromUTF8(damaged) +
                                 ":3: Opening and ending tag mismatch: outline line 2 and body");
    EXPECT_EQ(Outline(*tree, tree->GetRootItem()), before);
    // The first import has already been undone, so a successful Undo here could only come from the
    // damaged file.
    EXPECT_FALSE(core->Undo());
}

// A CherryTree document is offered and comes in below the selected node, a
// Zim notebook through the folder choice; what either left out is told.
TEST_F(ExchangeCommands, CherryTreeAndZimNotesImportAsTheirTrees)
{
    Select(shopping);
    const wxString document = wxString::FromUTF8(DataFile("cherrytree/objects.ctd"));
    wxString offered;
    ShownMessage told;
    wxTEST_DIALOG(
        Command(ArveloMainFrame::ID_IMPORT), ExpectMessage(wxID_YES),
        ExpectDialog<wxFileDialog>(wxID_OK,
                                   [&](wxFileDialog* dialog) {
                                       offered = dialog->GetWildcard().BeforeFirst('|', nullptr);
                                       dialog->SetPath(document);
                                       WaitFor([&] { return dialog->GetPath() == document; });
                                   }),
        ExpectMessage(wxID_OK, &told));
    EXPECT_NE(offered.Find("*.ctd"), wxNOT_FOUND) << offered;
    // The outline is compared without notes here. The objects left out of the note are checked
    // through the message instead, one line each, headed by the node they were in.
    EXPECT_EQ(Outline(*tree, tree->GetRootItem(), Notes::LeftOut),
              "Shopping {Sunday, Objects}, Plans");
    EXPECT_EQ(told.message, "Imported " + document +
                                ", except as told here:\n\n"
                                "Objects: an image left out\n"
                                "Objects: the attached file plan.pdf left out\n"
                                "Objects: the anchor here left out");

    tree->Unselect();
    const wxString notebook = wxString::FromUTF8(DataFile("zim-notebook"));
    wxTEST_DIALOG(
        Command(ArveloMainFrame::ID_IMPORT), ExpectMessage(wxID_NO),
        ExpectDialog<wxDirDialog>(
            wxID_OK, [&](wxDirDialog* dialog) { dialog->wxDirDialogBase::SetPath(notebook); }),
        ExpectMessage(wxID_OK, &told));
    // With nothing selected the notebook's pages go in at the top, after Plans, and its subpages
    // become children, as Week 1 does below 2027 in Journal.
    EXPECT_EQ(
        Outline(*tree, tree->GetRootItem(), Notes::LeftOut),
        "Shopping {Sunday, Objects}, Plans, Home {A page, Sub Page}, Journal {2027 {Week 1}}, "
        "Plain, Recipes");
    EXPECT_EQ(told.message,
              "Imported " + notebook +
                  ", except as told here:\n\nRecipes/photo.png: not a page, left out");
    // The two imports are two changes: one Undo takes back the notebook and leaves the Objects
    // node of the earlier one in place.
    ASSERT_TRUE(core->Undo());
    EXPECT_EQ(Outline(*tree, tree->GetRootItem(), Notes::LeftOut),
              "Shopping {Sunday, Objects}, Plans");
}

// The reading fails for want of memory: told, and the tree is as it was.
TEST_F(ExchangeCommands, RunningOutOfMemoryIsToldAndChangesNothing)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space up front: a cap on "
                    "the address space cannot make an allocation fail";
#endif
    struct Case
    {
        int command;
        const char* name;
        const char* before;
        const char* after;
        const char* message;
    };
    // The long text goes between before and after, so it forms a single Markdown paragraph, a
    // single note line or a single XML element. Opening an XML document reports the failure in
    // other words than the imports do, hence a message for each row.
    const Case cases[] = {
        {ArveloMainFrame::ID_IMPORT, "long-line.md", "# Long\n\n", "\n",
         "There is not enough memory to do this."},
        {ArveloMainFrame::ID_IMPORT, "long-line.txt", "Long\n| ", "\n",
         "There is not enough memory to do this."},
        {wxID_OPEN, "long-note.xml", "<?xml version=\"1.0\"?>\n<ARVr><ARVn name=\"Long\">",
         "</ARVn></ARVr>\n", "Memory allocation error - LoadXML"},
    };
    // Far more than the cap's headroom below.
    const std::string note(std::size_t{64} << 20, 'a');
    tree->Unselect();
    const std::string before = Outline(*tree, tree->GetRootItem());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxString path = wxString::FromUTF8(folder + "/" + c.name);
        ASSERT_TRUE(WriteFileBytes(path, c.before + note + c.after));
        // Empty until the chooser's callback fills it. It is declared out here because the cap
        // must stay in force after the chooser closes, while the command reads the file.
        std::optional<AddressSpaceCap> cap;
        const auto choose = [&](wxFileDialog* dialog) {
            dialog->SetPath(path);
            WaitFor([&] { return dialog->GetPath() == path; });
            // Only once the chooser has done its own work.
            cap.emplace(std::size_t{32} << 20);
        };
        ShownMessage shown;
        if (c.command == ArveloMainFrame::ID_IMPORT)
        {
            // An import asks for file or folder before its chooser, which opening a document does
            // not, so the two commands need different lists of answers. The callback is handed
            // over with references inside, so it sets this round's cap.
            wxTEST_DIALOG(Command(c.command), ExpectMessage(wxID_YES),
                          ExpectDialog<wxFileDialog>(wxID_OK, choose),
                          ExpectMessage(wxID_OK, &shown));
        }
        else
        {
            wxTEST_DIALOG(Command(c.command), ExpectDialog<wxFileDialog>(wxID_OK, choose),
                          ExpectMessage(wxID_OK, &shown));
        }
        // Without a cap really in force the message would prove nothing about memory.
        ASSERT_TRUE(cap && cap->IsSet());
        // Lifted before the checks, which need memory of their own to build and compare their
        // texts.
        cap.reset();
        EXPECT_EQ(shown.message, c.message);
        // This holds for the document being opened too: a failed load must leave the current tree
        // in place and not an emptied one.
        EXPECT_EQ(Outline(*tree, tree->GetRootItem()), before);
        EXPECT_FALSE(core->IsModified());
        EXPECT_FALSE(core->Undo());
        // Each file holds more than 64 MiB, so it is removed before the next round writes its own.
        wxRemoveFile(path);
    }
}
