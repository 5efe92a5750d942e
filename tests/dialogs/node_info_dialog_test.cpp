/*
 * Opens the dialog that lists facts about the selected node and compares its rows, layout and
 * closing with fixed expectations. Most tests run the menu command and read the list from inside a
 * modal hook, because the list goes away with the dialog; two fill a dialog directly, to pass a
 * node that is not selected or no tree at all. Text still in the editor is stored into the
 * selected node before its length is counted, so running the command can mark the document as
 * modified. With an empty tree or no selection the command shows a message instead.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "app/main_frame.h"
#include "core/document_core.h"
#include "storage/exception.h"
#include "dialogs/node_info_dialog.h"
#include "support/expectations.h"
#include "support/frame_fixture.h"
#include "support/raised.h"
#include "support/test_app.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
using Rows = std::vector<std::pair<wxString, wxString>>;

Rows ListRows(const wxListCtrl* list)
{
    Rows rows;
    for (int row = 0; row < list->GetItemCount(); ++row)
        rows.emplace_back(list->GetItemText(row, 0), list->GetItemText(row, 1));
    return rows;
}

// Counts hidden windows as well as shown ones, so a dialog that was closed but never destroyed is
// found too.
int OpenNodeInfoDialogs()
{
    int count = 0;
    for (wxWindow* window : wxTopLevelWindows)
        if (dynamic_cast<ArveloNodeInfoDialog*>(window))
            ++count;
    return count;
}
} // namespace

class NodeInfo : public FrameTest
{
protected:
    wxTreeItemId Add(const wxTreeItemId& parent, const char* name)
    {
        return tree->AddNode(parent, name, false);
    }

    /// Runs the command and returns the rows its dialog showed.
    Rows ShownRows()
    {
        // Copied while the dialog is up; the list must not be read after the command returns.
        Rows rows;
        wxTEST_DIALOG(Command(ArveloMainFrame::ID_NODE_INFO),
                      ExpectDialog<ArveloNodeInfoDialog>(wxID_OK, [&](ArveloNodeInfoDialog* d) {
                          rows = ListRows(d->GetList());
                      }));
        return rows;
    }

    /// Runs the command expecting a report instead of the dialog.
    ShownMessage Reported()
    {
        ShownMessage shown;
        wxTEST_DIALOG(Command(ArveloMainFrame::ID_NODE_INFO), ExpectMessage(wxID_OK, &shown));
        return shown;
    }
};

TEST_F(NodeInfo, NodeWithDescendantsInATreeOfEightShowsSevenRows)
{
    // Builds A { B { C, D, E }, F }, G and H. A has the 2 children B and F, and 5 nodes below it
    // in all. B has 3 of each, since its children are leaves. The total of 8 leaves out the root
    // item.
    wxTreeItemId a = Add(tree->GetRootItem(), "A");
    wxTreeItemId b = Add(a, "B");
    for (const char* name : {"C", "D", "E"})
        Add(b, name);
    Add(a, "F");
    Add(tree->GetRootItem(), "G");
    Add(tree->GetRootItem(), "H");
    Select(a);
    const Rows expected = {{"Node name", "A"},
                           {"", ""},
                           {"Total tree nodes", "8"},
                           {"Node children", "2"},
                           {"Node children (recursive)", "5"},
                           {"", ""},
                           {"Note length", "-No text-"}};
    EXPECT_EQ(ShownRows(), expected);

    Select(b);
    const Rows ofB = {{"Node name", "B"},
                      {"", ""},
                      {"Total tree nodes", "8"},
                      {"Node children", "3"},
                      {"Node children (recursive)", "3"},
                      {"", ""},
                      {"Note length", "-No text-"}};
    EXPECT_EQ(ShownRows(), ofB);
}

TEST_F(NodeInfo, LeafShowsFiveRowsWithoutTheChildCounts)
{
    Add(tree->GetRootItem(), "one");
    wxTreeItemId two = Add(tree->GetRootItem(), "two words");
    Add(tree->GetRootItem(), "three");
    // The tree takes ownership of the data object, so the test does not delete it. The note is 5
    // long: four letters and one line break.
    tree->SetItemData(two, new ArveloTreeItemData("ab\ncd"));
    Select(two);
    // Without children both child count rows are missing, so the length stands in the fifth row
    // instead of the seventh.
    const Rows expected = {{"Node name", "two words"},
                           {"", ""},
                           {"Total tree nodes", "3"},
                           {"", ""},
                           {"Note length", "5"}};
    EXPECT_EQ(ShownRows(), expected);
    EXPECT_FALSE(tree->m_modified);
}

TEST_F(NodeInfo, NoteLengthCountsWhatTheNodeHoldsAfterStoringTheEditor)
{
    // Null and "" in "stored" are different starting points, a node without a record and one with
    // an empty note, and both have to show "-No text-".
    struct Case
    {
        const char* what;
        const char* stored; // null: the node has no note record
        const char* typed;
        const char* length;
        bool modified;
    };
    const Case cases[] = {
        {"no note record", nullptr, "", "-No text-", false},
        {"an empty note", "", "", "-No text-", false},
        {"a line break counts one", "ab\ncd", "", "5", false},
        {"typed text counts at once", "ab", "\ncd", "5", true},
        {"typed into an empty note", nullptr, "x", "1", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty document, so neither nodes nor the modified mark of the
        // case before carry over.
        core->NewDocument();
        Add(tree->GetRootItem(), "other");
        wxTreeItemId node = Add(tree->GetRootItem(), "node");
        if (c.stored)
            tree->SetItemData(node, new ArveloTreeItemData(c.stored));
        // Selected before typing, because the typed text belongs to the note of the node that is
        // open in the editor.
        Select(node);
        if (*c.typed)
            Type(c.typed);
        const Rows rows = ShownRows();
        // The node is a leaf and so has five rows. Checking the size first keeps the index 4 below
        // within the list.
        ASSERT_EQ(rows.size(), 5u);
        EXPECT_EQ(rows[4], std::make_pair(wxString("Note length"), wxString(c.length)));
        EXPECT_EQ(tree->m_modified, c.modified);
    }
}

TEST_F(NodeInfo, NodeWithoutNoteRecordOutsideTheSelectionHasNoText)
{
    wxTreeItemId bare = Add(tree->GetRootItem(), "bare");
    wxTreeItemId selected = Add(tree->GetRootItem(), "selected");
    Select(selected);
    Type("typed");
    // The deleter calls Destroy instead of delete, as wxWidgets expects for top-level windows,
    // which may still have events pending.
    std::unique_ptr<ArveloNodeInfoDialog, void (*)(ArveloNodeInfoDialog*)> dialog(
        new ArveloNodeInfoDialog(frame), [](ArveloNodeInfoDialog* d) { d->Destroy(); });
    // Called directly because the command would use the selected node, while this needs one whose
    // note is not in the editor.
    dialog->FillNodeInfo(tree, bare);
    EXPECT_EQ(ListRows(dialog->GetList()).back(),
              std::make_pair(wxString("Note length"), wxString("-No text-")));
    // Asking about a node without a record must not create one for it, while the text typed into
    // the other node is stored on the way.
    EXPECT_EQ(tree->GetItemData(bare), nullptr);
    ASSERT_NE(tree->GetItemData(selected), nullptr);
    EXPECT_EQ(static_cast<ArveloTreeItemData*>(tree->GetItemData(selected))->GetNote(), "typed");
}

TEST_F(NodeInfo, FillingWithoutATreeReportsAnInvalidTree)
{
    std::unique_ptr<ArveloNodeInfoDialog, void (*)(ArveloNodeInfoDialog*)> dialog(
        new ArveloNodeInfoDialog(frame), [](ArveloNodeInfoDialog* d) { d->Destroy(); });
    const auto error = Raised([&] { dialog->FillNodeInfo(nullptr, wxTreeItemId()); });
    // EXPECT with a separate test for null, so that the check of the empty list still runs when
    // nothing was thrown.
    EXPECT_NE(error, nullptr) << "nothing thrown";
    if (error)
    {
        EXPECT_EQ(error->GetMessage(), "Invalid tree");
        EXPECT_EQ(error->GetSeverity(), ArveloException::Information);
    }
    EXPECT_EQ(dialog->GetList()->GetItemCount(), 0);
}

TEST_F(NodeInfo, DialogIsASmallFixedListWithAnOkButton)
{
    wxTreeItemId node = Add(tree->GetRootItem(), "node");
    Select(node);
    wxTEST_DIALOG(Command(ArveloMainFrame::ID_NODE_INFO),
                  ExpectDialog<ArveloNodeInfoDialog>(wxID_OK, [this](ArveloNodeInfoDialog* dialog) {
                      EXPECT_EQ(dialog->GetTitle(), "Node info");
                      EXPECT_EQ(dialog->GetParent(), frame);
                      EXPECT_TRUE(dialog->HasFlag(wxCAPTION));
                      EXPECT_TRUE(dialog->HasFlag(wxSYSTEM_MENU));
                      EXPECT_FALSE(dialog->HasFlag(wxRESIZE_BORDER));
                      EXPECT_FALSE(dialog->HasFlag(wxMINIMIZE_BOX));
                      EXPECT_FALSE(dialog->HasFlag(wxMAXIMIZE_BOX));

                      wxListCtrl* list = dialog->GetList();
                      ASSERT_NE(list, nullptr);
                      EXPECT_TRUE(list->HasFlag(wxLC_REPORT));
                      EXPECT_TRUE(list->HasFlag(wxLC_SINGLE_SEL));
                      EXPECT_EQ(list->GetSize().x, 320);
                      EXPECT_GE(list->GetSize().y, 100);
                      ASSERT_EQ(list->GetColumnCount(), 2);
                      const char* titles[] = {"Attribute", "Value"};
                      for (int column = 0; column < 2; ++column)
                      {
                          wxListItem info;
                          // The mask tells GetColumn which fields to fill in; without it the title
                          // and alignment would not be fetched.
                          info.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT);
                          ASSERT_TRUE(list->GetColumn(column, info));
                          EXPECT_EQ(info.GetText(), titles[column]);
                          EXPECT_EQ(info.GetAlign(), wxLIST_FORMAT_LEFT);
                      }
                      // The names column is no narrower than designed; the two fill the list.
                      EXPECT_GE(list->GetColumnWidth(0), 160);
                      // Widths that add up to the client width leave neither a gap on the right
                      // nor a need to scroll sideways.
                      EXPECT_EQ(list->GetColumnWidth(0) + list->GetColumnWidth(1),
                                list->GetClientSize().x);

                      auto* ok = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_OK));
                      ASSERT_NE(ok, nullptr);
                      EXPECT_EQ(ok->GetLabel(), "&Ok");
                      EXPECT_EQ(dialog->GetChildren().size(), 2u);
                      // The dialog is just large enough for the list, the button and the
                      // borders.
                      EXPECT_GE(dialog->GetClientSize().x, 330);
                      // With a list 320 wide, the two bounds leave between 10 and 79 pixels for
                      // everything beside it.
                      EXPECT_LT(dialog->GetClientSize().x, 400);
                  }));
    // Destroy on a dialog takes effect later, so pending deletions are carried out before the
    // count.
    GetTestApp().ReapDestroyed();
    EXPECT_EQ(OpenNodeInfoDialogs(), 0);
}

TEST_F(NodeInfo, ShowsEveryRowAndNameInFullAndEnterClosesIt)
{
    // A node with children gives the longer form of seven rows, which is the harder one to fit
    // without scrolling.
    wxTreeItemId parent = Add(tree->GetRootItem(), "parent");
    Add(Add(parent, "child"), "grandchild");
    Select(parent);

    ShownForReal<ArveloNodeInfoDialog> real;
    bool shown = false;
    bool timedOut = false;
    // Should Enter not close it, the dialog is closed anyway and the test fails.
    wxTimer guard;
    // Ends the dialog after ten seconds if the key press did not, so that a failure does not block
    // the whole run.
    guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        timedOut = true;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<ArveloNodeInfoDialog*>(window);
                dialog && dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
    });
    guard.StartOnce(10000);
    // Has to be queued before the command below, which does not return until the dialog closes.
    wxTheApp->CallAfter([&] {
        ArveloNodeInfoDialog* dialog = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<ArveloNodeInfoDialog*>(window))
                dialog = found;
        ASSERT_NE(dialog, nullptr);
        // The rows are measured only once the dialog is on screen, when its real sizes are
        // settled.
        WaitFor([&] { return dialog->IsShownOnScreen(); });
        shown = dialog->IsShownOnScreen();

        wxListCtrl* list = dialog->GetList();
        ASSERT_EQ(list->GetItemCount(), 7);
        EXPECT_EQ(list->GetSize().x, 320);
        const int clientHeight = list->GetClientSize().y;
        int widestName = 0;
        for (int row = 0; row < list->GetItemCount(); ++row)
        {
            wxRect rect;
            ASSERT_TRUE(list->GetItemRect(row, rect));
            EXPECT_GE(rect.y, 0) << "row " << row;
            // GetBottom is the last pixel row inside the rectangle, so in a client area of height
            // h it may be at most h - 1.
            EXPECT_LE(rect.GetBottom(), clientHeight - 1) << "row " << row;
            widestName = std::max(widestName, list->GetTextExtent(list->GetItemText(row, 0)).x);
        }
        EXPECT_GT(widestName, 0);
        // The name and the small gaps the list leaves on both sides of a cell's text.
        EXPECT_GE(list->GetColumnWidth(0), widestName + 8);

        // The focus goes to the list on purpose: Enter has to close the dialog from there as well,
        // not just from the button.
        list->SetFocus();
        wxUIActionSimulator().Char(WXK_RETURN);
    });
    Command(ArveloMainFrame::ID_NODE_INFO);
    guard.Stop();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(timedOut) << "Enter did not close the dialog";
    GetTestApp().ReapDestroyed();
    EXPECT_EQ(OpenNodeInfoDialogs(), 0);
}

TEST_F(NodeInfo, EmptyTreeOrNoSelectionIsReportedWithoutTheDialog)
{
    ShownMessage empty = Reported();
    EXPECT_EQ(empty.message, "Empty tree!");
    EXPECT_EQ(empty.caption, "Information");
    EXPECT_EQ(empty.parent, frame);

    Add(tree->GetRootItem(), "one");
    Add(tree->GetRootItem(), "two");
    // With nodes present but none selected, the current node is the root item, and the command
    // treats that as no selection.
    ASSERT_EQ(tree->GetCurrentNode(), tree->GetRootItem());
    ShownMessage none = Reported();
    EXPECT_EQ(none.message, "Invalid selection");
    EXPECT_EQ(none.caption, "Information");
    EXPECT_EQ(none.parent, frame);
}

TEST_F(NodeInfo, ChangesNothingButTheStoredNote)
{
    wxTreeItemId node = Add(tree->GetRootItem(), "b");
    // Added after "b", so that any sorting of the tree by the command would put "a" first and fail
    // the order check below.
    Add(tree->GetRootItem(), "a");
    tree->SetItemData(node, new ArveloTreeItemData("same"));
    Select(node);
    const wxString status = StatusText();
    // The rows are not needed here; the command is run for its side effects, which the checks
    // below show to be none.
    ShownRows();
    EXPECT_FALSE(tree->m_modified);
    EXPECT_FALSE(editor->IsModified());
    EXPECT_EQ(editor->GetValue(), "same");
    wxTreeItemIdValue cookie;
    EXPECT_EQ(tree->GetItemText(tree->GetFirstChild(tree->GetRootItem(), cookie)), "b");
    EXPECT_EQ(StatusText(), status);
}
