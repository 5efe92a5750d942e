/*
 * Checks the main window's menus: their items, letters and shown keys, the list of recent files,
 * and the About message. Fixed menus are compared row by row through ExpectRows, while recent
 * files are picked out by identifier through RecentBlock. The list is held oldest first, so index
 * 0 is the oldest file and has the lowest identifier, but the File menu shows it newest first.
 * Tests that change the list in code call UpdateHistoryMenu, or ask for a rebuild on removal,
 * before they read the menu. Storage is checked through wxConfig after the frame is destroyed or
 * restarted, or straight from the settings file while the window is open.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtk/gtk.h>

#include <wx/config.h>
#include <wx/filename.h>

#include "app/main_frame.h"
#include "commands/menu.h"
#include "commands/tree_context_menu.h"
#include "support/captured_log.h"
#include "support/expectations.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "support/scratch.h"
#include "support/test_app.h"

namespace
{
// What one menu item should look like. The last three fields have defaults, so a plain enabled
// item is written with three values and only unusual ones need more.
struct MenuRow
{
    int id; // wxID_SEPARATOR for a separator
    const char* label;
    const char* help;
    bool enabled = true;
    wxItemKind kind = wxITEM_NORMAL;
    // Compared only when kind is wxITEM_CHECK; for other kinds the value has no effect.
    bool checked = false;
};

// Compares a whole menu with the expected rows, in order and with nothing left over. The ASSERT on
// the count leaves only this function, so a caller goes on to its next menu after a mismatch; it
// also keeps expected[pos] within range in the loop.
void ExpectRows(const wxMenu* menu, const std::vector<MenuRow>& expected)
{
    ASSERT_EQ(menu->GetMenuItemCount(), expected.size());
    size_t pos = 0;
    for (const wxMenuItem* item : menu->GetMenuItems())
    {
        // pos is already one further on after this line, which is why the messages below print pos
        // - 1.
        const MenuRow& row = expected[pos++];
        // A separator has no label, help or state worth comparing, so the rest of the row is
        // skipped.
        if (row.id == wxID_SEPARATOR)
        {
            EXPECT_TRUE(item->IsSeparator()) << "position " << pos - 1;
            continue;
        }
        EXPECT_EQ(item->GetId(), row.id) << "position " << pos - 1;
        EXPECT_EQ(item->GetItemLabel(), row.label);
        EXPECT_EQ(item->GetHelp(), row.help);
        EXPECT_EQ(item->GetKind(), row.kind) << "position " << pos - 1;
        if (row.kind == wxITEM_CHECK)
        {
            EXPECT_EQ(item->IsChecked(), row.checked) << "position " << pos - 1;
        }
        // The expected rows have no way to describe a submenu, so an item that has one fails here.
        EXPECT_EQ(item->GetSubMenu(), nullptr);
        EXPECT_EQ(item->IsEnabled(), row.enabled) << "position " << pos - 1;
    }
}

// The empty label and help are never compared, because ExpectRows stops at the identifier for
// separators.
const MenuRow Sep{wxID_SEPARATOR, "", ""};

// Identifier of the recent file at a list index, counted from the oldest. With three files the
// newest is index 2, so it has Recent(2), which is 1203.
int Recent(int index)
{
    return ArveloMainFrame::ID_HISTORY_FIRST + index;
}

// Labels of the recent-file block, top to bottom, with their identifiers.
std::vector<std::pair<int, wxString>> RecentBlock(const ArveloMenu* menu)
{
    std::vector<std::pair<int, wxString>> block;
    for (const wxMenuItem* item : menu->GetFileMenu()->GetMenuItems())
    {
        // The block is found by identifier range and not by position, so it may be empty or hold
        // any number of files without the items around it mattering.
        if (item->GetId() >= ArveloMainFrame::ID_HISTORY_FIRST &&
            item->GetId() <= ArveloMainFrame::ID_HISTORY_LAST)
        {
            EXPECT_EQ(item->GetHelp(), "History file");
            block.emplace_back(item->GetId(), item->GetItemLabel());
        }
    }
    return block;
}
} // namespace

using MenuBar = FrameTest;

// Pins identifiers, labels, keys and help texts together. Many identifiers are written as numbers,
// so renumbering a constant shows up here even if the code that uses it still builds.
TEST_F(MenuBar, HoldsTheFiveMenusWithEveryItem)
{
    // The menus are fetched by index below, so the test stops here if the bar has another number
    // of them.
    ASSERT_EQ(menu->GetMenuCount(), 5u);
    const char* titles[] = {"&File", "&Edit", "&Tree", "&Note", "&Help"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(menu->GetMenuLabel(i), titles[i]);

    // The two separators in a row near the end enclose the place for recent files. With no file
    // listed yet nothing stands between them; with three files they are at positions 10 and 14.
    ExpectRows(menu->GetMenu(0), {{wxID_NEW, "&New\tCtrl+N", "New document"},
                                  {wxID_OPEN, "&Open...\tCtrl+O", "Open a document"},
                                  {wxID_SAVE, "&Save\tCtrl+S", "Save a document"},
                                  {wxID_SAVEAS, "&Save as...\tCtrl+Shift+S", "Save a document"},
                                  Sep,
                                  {wxID_PRINT, "&Print...\tCtrl+P", "Print a document"},
                                  {wxID_PRINT_SETUP, "P&rint setup...", "Print setup"},
                                  {wxID_PREVIEW, "Pre&view...", "Preview"},
                                  {1180, "Print &tree...",
                                   "Print the selected branch or the whole document"},
                                  {1181, "Previe&w tree...",
                                   "Preview the selected branch or the whole document"},
                                  Sep,
                                  Sep,
                                  {wxID_EXIT, "&Exit\tCtrl+Q", "Exit from Arvelo"}});
    // Nothing to take back yet.
    ExpectRows(menu->GetMenu(1),
               {{1040, "P&references...", "Modify application options"},
                Sep,
                {1100, "&Undo\tCtrl+Z", "Take back the last change (Ctrl+Z)", false},
                {1101, "Re&do\tCtrl+Shift+Z",
                 "Make again the last change taken back (Ctrl+Shift+Z, Ctrl+Y)", false},
                Sep,
                {1130, "&Find...\tCtrl+F", "Find in the open note, in the bar below it (Ctrl+F)"},
                {1131, "Find &next\tF3",
                 "Find the next match, in this note or the notes below it (F3)", false},
                {1132, "Find pre&vious\tShift+F3",
                 "Find the previous match, in this note or the notes above it (Shift+F3)", false},
                {1133, "Re&place...\tCtrl+H",
                 "Replace matches in the open note or in every note (Ctrl+H)"},
                Sep,
                {1120, "Find in &all notes...\tCtrl+Shift+F",
                 "Find in all notes: list every match in the labels and notes (Ctrl+Shift+F)"},
                {1121, "&Go to node...\tCtrl+J",
                 "Go to node: type part of a node's name to select it (Ctrl+J)"}});
    ExpectRows(menu->GetMenu(2),
               {{1060, "&Get node info...", "Get info on current node"},
                Sep,
                {1061, "&Insert node...", "Insert as child of the current node"},
                {1062, "&Delete node", "Delete the current node"},
                Sep,
                {1067, "S&ort children", "Sorts the children of the current node"},
                Sep,
                {1068, "&Save sub tree...", "Save the sub tree from the current node"},
                Sep,
                {1090, "&Rename node\tF2", "Rename the current node (F2)"},
                {1091, "Insert si&bling...", "Insert right after the current node, at its level"},
                {1092, "Mo&ve up\tAlt+Shift+Up",
                 "Move the current node up among its siblings (Alt+Shift+Up)"},
                {1093, "Move do&wn\tAlt+Shift+Down",
                 "Move the current node down among its siblings (Alt+Shift+Down)"},
                {1094, "Move &left\tAlt+Shift+Left",
                 "Move the current node out of its parent, right after it (Alt+Shift+Left)"},
                {1095, "Move rig&ht\tAlt+Shift+Right",
                 "Move the current node into the node above it, as its last child "
                 "(Alt+Shift+Right)"},
                Sep,
                {1110, "Cu&t node\tCtrl+X",
                 "Copy the current node with its sub tree to the clipboard and delete it "
                 "(Ctrl+X)"},
                {1111, "&Copy node\tCtrl+C",
                 "Copy the current node with its sub tree to the clipboard (Ctrl+C)"},
                {1112, "&Paste node\tCtrl+V",
                 "Insert the clipboard's nodes or text as the last child of the current node "
                 "(Ctrl+V)"},
                {1113, "D&uplicate node\tCtrl+D",
                 "Insert a copy of the current node with its sub tree right after it (Ctrl+D)"},
                Sep,
                {ArveloMainFrame::ID_EXPORT_TREE, "E&xport tree...",
                 "Export tree: write the selected branch, or the whole document, as Markdown, "
                 "indented text, HTML or a folder"},
                {ArveloMainFrame::ID_IMPORT, "I&mport...",
                 "Import: add Markdown, indented text or a folder of notes below the selected "
                 "node"}});
    // Word wrap spells out its last three values: enabled, a check item, and checked, so wrapping
    // is expected to be on at the start.
    ExpectRows(
        menu->GetMenu(3),
        {{1080, "&Export note...", "Export current note"},
         Sep,
         {ArveloMainFrame::ID_ZOOM_IN, "Zoom &in\tCtrl++", "Show the note's text larger (Ctrl++)"},
         {ArveloMainFrame::ID_ZOOM_OUT, "Zoom &out\tCtrl+-",
          "Show the note's text smaller (Ctrl+-)"},
         {ArveloMainFrame::ID_ZOOM_NORMAL, "&Normal size\tCtrl+0",
          "Show the note's text at the size of its font (Ctrl+0)"},
         Sep,
         {ArveloMainFrame::ID_WORD_WRAP, "&Word wrap",
          "Wrap long lines at the editor's edge, or let them run on to scroll to", true,
          wxITEM_CHECK, true}});
    ExpectRows(menu->GetMenu(4),
               {{wxID_ABOUT, "&About...", "About Arvelo..."},
                {ArveloMainFrame::ID_KEYBOARD_SHORTCUTS, "&Keyboard shortcuts\tCtrl+?",
                 "List every command with its key and menu (Ctrl+?)"}});
    // Looks through the whole menu bar and not just one menu, so these two identifiers must not
    // turn up under another title either.
    EXPECT_EQ(menu->FindItem(1063), nullptr);
    EXPECT_EQ(menu->FindItem(1081), nullptr);
}

// The Edit menu is worked a letter at a time too; Preferences keeps the R
// it always had (Alt+E, R), and so do Undo, Find and Go to node.
TEST_F(MenuBar, EveryEditMenuItemHasALetterOfItsOwn)
{
    // Letters are given in lower case because the label's letter is lowered before the comparison.
    const std::map<int, wxUniChar> kept = {{ArveloMainFrame::ID_PREFERENCES, 'r'},
                                           {ArveloMainFrame::ID_UNDO, 'u'},
                                           {ArveloMainFrame::ID_FIND, 'f'},
                                           {ArveloMainFrame::ID_GO_TO_NODE, 'g'}};
    // Undo and Redo are relabelled as the history changes: their letters must last.
    for (const auto& [undoName, redoName] :
         {std::pair<wxString, wxString>(), std::pair<wxString, wxString>("Typing", "Import")})
    {
        // The first pass has empty names, as when there is no change to undo or redo; the second
        // puts the names of changes into the two labels.
        SCOPED_TRACE(undoName.empty() ? "nothing to take back" : "named changes");
        menu->ShowHistory(undoName, redoName);
        // Made anew for each pass, since the same items claim their letters again after the
        // relabelling.
        std::map<wxUniChar, wxString> taken;
        for (const wxMenuItem* item : menu->GetMenu(1)->GetMenuItems())
        {
            if (item->IsSeparator())
                continue;
            // Cuts off the key after the tab, so that only the visible words are searched:
            // "Re&do\tCtrl+Shift+Z" becomes "Re&do", whose letter is 'd'.
            const wxString label = item->GetItemLabel().BeforeFirst('\t');
            const size_t mark = label.find('&');
            ASSERT_NE(mark, wxString::npos) << label;
            // A mark at the very end of the label would have no letter after it, and the index
            // below would then be out of range.
            ASSERT_LT(mark + 1, label.length()) << label;
            const wxUniChar letter = wxTolower(label[mark + 1]);
            // emplace leaves an existing entry alone and returns false in second. So on a clash
            // taken[letter] still holds the label that had the letter first, and the message can
            // name both items.
            EXPECT_TRUE(taken.emplace(letter, label).second)
                << label << " and " << taken[letter] << " share " << wxString(letter);
            const auto keeps = kept.find(item->GetId());
            // Items outside the map may change their letter freely, as long as it stays unique.
            if (keeps != kept.end())
            {
                EXPECT_EQ(letter, keeps->second) << label;
            }
        }
    }
}

// The Tree menu is reached from the keyboard a letter at a time: each item
// has one, and no two share it.
TEST_F(MenuBar, EveryTreeMenuItemHasALetterOfItsOwn)
{
    std::map<wxUniChar, wxString> taken;
    for (const wxMenuItem* item : menu->GetMenu(2)->GetMenuItems())
    {
        if (item->IsSeparator())
            continue;
        // "D&uplicate node\tCtrl+D" is cut to "D&uplicate node", so its letter is 'u', which
        // leaves 'd' to "&Delete node".
        const wxString label = item->GetItemLabel().BeforeFirst('\t');
        const size_t mark = label.find('&');
        ASSERT_NE(mark, wxString::npos) << label;
        ASSERT_LT(mark + 1, label.length()) << label;
        const wxUniChar letter = wxTolower(label[mark + 1]);
        // Comparing lowered letters makes "&S" and "&s" clash, as they would for someone pressing
        // Alt and the key.
        EXPECT_TRUE(taken.emplace(letter, label).second)
            << label << " and " << taken[letter] << " share " << wxString(letter);
    }
}

// Export note keeps the E it always had.
TEST_F(MenuBar, EveryNoteMenuItemHasALetterOfItsOwn)
{
    std::map<wxUniChar, wxString> taken;
    for (const wxMenuItem* item : menu->GetMenu(3)->GetMenuItems())
    {
        if (item->IsSeparator())
            continue;
        const wxString label = item->GetItemLabel().BeforeFirst('\t');
        const size_t mark = label.find('&');
        ASSERT_NE(mark, wxString::npos) << label;
        ASSERT_LT(mark + 1, label.length()) << label;
        const wxUniChar letter = wxTolower(label[mark + 1]);
        EXPECT_TRUE(taken.emplace(letter, label).second)
            << label << " and " << taken[letter] << " share " << wxString(letter);
        // Only this item is tied to a fixed letter; the others just have to differ from one
        // another.
        if (item->GetId() == ArveloMainFrame::ID_EXPORT_NOTE)
        {
            EXPECT_EQ(letter, 'e');
        }
    }
}

// As GTK draws them beside the items, not only as the labels spell them.
TEST_F(MenuBar, NoteMenuShowsTheZoomKeys)
{
    // Pairs each zoom command with the key GTK should have registered. Control is common to them
    // all and is checked in the loop.
    const struct
    {
        int id;
        guint key;
    } cases[] = {{ArveloMainFrame::ID_ZOOM_IN, GDK_KEY_plus},
                 {ArveloMainFrame::ID_ZOOM_OUT, GDK_KEY_minus},
                 {ArveloMainFrame::ID_ZOOM_NORMAL, GDK_KEY_0}};
    for (const auto& c : cases)
    {
        const wxMenuItem* item = menu->GetMenu(3)->FindItem(c.id);
        ASSERT_NE(item, nullptr);
        SCOPED_TRACE(item->GetItemLabel());
        // The accelerator label beside the item knows its key through a closure. From that closure
        // the test reaches the accelerator group, and in the group the entry with the key, so it
        // reads what GTK registered and not the label's text.
        GClosure* shown = nullptr;
        g_object_get(gtk_bin_get_child(GTK_BIN(item->GetMenuItem())), "accel-closure", &shown,
                     nullptr);
        ASSERT_NE(shown, nullptr);
        GtkAccelGroup* group = gtk_accel_group_from_accel_closure(shown);
        ASSERT_NE(group, nullptr);
        // Returns the first entry for which the callback gives true. The captureless lambda
        // converts to a C function pointer, so the closure looked for has to travel through the
        // user data argument.
        const GtkAccelKey* key = gtk_accel_group_find(
            group,
            [](GtkAccelKey*, GClosure* closure, gpointer wanted) -> gboolean {
                return closure == wanted;
            },
            shown);
        // Gives back the reference that g_object_get added. The key entry belongs to the
        // accelerator group, not to this reference, so it is read afterwards.
        g_closure_unref(shown);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->accel_key, c.key);
        // An exact comparison: Ctrl++ must be registered with Control alone, without Shift,
        // although plus needs Shift on many keyboards.
        EXPECT_EQ(key->accel_mods, GDK_CONTROL_MASK);
        EXPECT_TRUE(key->accel_flags & GTK_ACCEL_VISIBLE);
    }
}

// The keys the tree takes itself are shown as GTK shows every key, in the
// menu bar's Tree menu and in the right-click one alike.
TEST_F(MenuBar, TreeMenusShowTheInsertAndDeleteKeys)
{
    // Reads the key set directly on the item's accelerator label, without going through an
    // accelerator group. A missing item or a plain label gives key 0 and no modifiers, which
    // matches none of the cases, so the comparison fails instead of crashing.
    const auto shownKey = [](const wxMenu* from, int id) {
        const wxMenuItem* item = from->FindItem(id);
        GtkWidget* label = item ? gtk_bin_get_child(GTK_BIN(item->GetMenuItem())) : nullptr;
        guint key = 0;
        GdkModifierType modifiers = GdkModifierType(0);
        if (label && GTK_IS_ACCEL_LABEL(label))
            gtk_accel_label_get_accel(GTK_ACCEL_LABEL(label), &key, &modifiers);
        return std::make_pair(key, static_cast<unsigned>(modifiers));
    };
    // Built from the menu bar's Tree menu but with widgets of its own, so both have to be checked.
    // The unique_ptr deletes it when the test ends.
    const std::unique_ptr<wxMenu> rightClick = NewTreeContextMenu(*menu->GetTreeMenu());
    const struct
    {
        int id;
        guint key;
    } cases[] = {{ArveloMainFrame::ID_INSERT_NODE, GDK_KEY_Insert},
                 {ArveloMainFrame::ID_DELETE_NODE, GDK_KEY_Delete}};
    for (const auto& c : cases)
        for (const wxMenu* shown : {menu->GetTreeMenu(), rightClick.get()})
        {
            SCOPED_TRACE(menu->GetTreeMenu()->GetLabel(c.id));
            // The 0u stands for no modifiers: Insert and Delete are shown as bare keys.
            EXPECT_EQ(shownKey(shown, c.id), std::make_pair(c.key, 0u));
        }
}

// Order and identifiers run against each other: the file added first keeps Recent(0) and goes to
// the bottom, while each later one gets a higher identifier and goes above it.
TEST_F(MenuBar, RecentFilesAreListedNewestFirstBelowPreview)
{
    for (const char* name : {"/n/one.xml", "/n/two.xml", "/n/three.xml"})
        menu->AddHistoryFile(name);
    menu->UpdateHistoryMenu();
    std::vector<std::pair<int, wxString>> expected = {
        {Recent(2), "/n/three.xml"}, {Recent(1), "/n/two.xml"}, {Recent(0), "/n/one.xml"}};
    EXPECT_EQ(RecentBlock(menu), expected);
    wxMenu* file = menu->GetFileMenu();
    // Below Print tree and Preview tree, which follow Preview.
    EXPECT_EQ(file->FindItemByPosition(10)->IsSeparator(), true);
    // Ten items stand above the first separator, at positions 0 to 9. The three files then take 11
    // to 13, so the closing separator is at 14 and Exit at 15.
    EXPECT_EQ(file->FindItemByPosition(11)->GetId(), 1203);
    EXPECT_EQ(file->FindItemByPosition(14)->IsSeparator(), true);
    EXPECT_EQ(file->FindItemByPosition(15)->GetId(), wxID_EXIT);
}

// Each case fills a fresh list and compares what is left, oldest first. The limit is five names: a
// sixth drops the first, and adding a name again moves it to the end instead of listing it twice.
TEST_F(MenuBar, ListOrderingRules)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> added;
        std::vector<const char*> oldestFirst;
    } cases[] = {
        {"sixth file pushes out the oldest",
         {"a", "b", "c", "d", "e", "f"},
         {"b", "c", "d", "e", "f"}},
        {"a file already listed moves to the newest place", {"a", "b", "c", "a"}, {"b", "c", "a"}},
        {"names differing in case are different entries", {"a.xml", "A.xml"}, {"a.xml", "A.xml"}},
        {"an empty name is refused", {"a", "", "b"}, {"a", "b"}},
    };
    for (const Case& c : cases)
    {
        // A menu of its own, apart from the frame's, so no case sees the names of the one before.
        ArveloMenu list;
        // Only an empty name gives -1. A name already listed, or one that pushes another out,
        // still counts as added and gives 0.
        for (const char* name : c.added)
            EXPECT_EQ(list.AddHistoryFile(name), *name ? 0 : -1) << c.name;
        ASSERT_EQ(list.GetHistory().GetCount(), c.oldestFirst.size()) << c.name;
        for (size_t i = 0; i < c.oldestFirst.size(); ++i)
            EXPECT_EQ(list.GetHistoryFile(static_cast<unsigned>(i)), c.oldestFirst[i]) << c.name;
        // An index one past the end gives an empty string, so a caller can ask for it without
        // checking the count first.
        EXPECT_EQ(list.GetHistoryFile(static_cast<unsigned>(c.oldestFirst.size())), "");
    }
}

// When "6" pushes out "1", the rest move down an index: "2" becomes Recent(0) and "6" takes
// Recent(4). Identifiers therefore belong to places in the list and not to files, and stay within
// the five reserved ones.
TEST_F(MenuBar, SixthFileTakesTheHighestIdentifier)
{
    for (const char* name : {"1", "2", "3", "4", "5", "6"})
        menu->AddHistoryFile(name);
    menu->UpdateHistoryMenu();
    auto block = RecentBlock(menu);
    ASSERT_EQ(block.size(), 5u);
    EXPECT_EQ(block.front(), std::make_pair(Recent(4), wxString("6")));
    EXPECT_EQ(block.back(), std::make_pair(Recent(0), wxString("2")));
}

TEST_F(MenuBar, RemoveDropsEveryCopyAndRebuildsOnRequest)
{
    ArveloMenu list;
    // An empty name is refused with -1, even when a rebuild is asked for.
    EXPECT_EQ(list.RemoveHistoryFile("", true), -1);
    menu->AddHistoryFile("x");
    menu->AddHistoryFile("y");
    menu->UpdateHistoryMenu();
    EXPECT_EQ(menu->RemoveHistoryFile("x", false), 0);
    EXPECT_EQ(RecentBlock(menu).size(), 2u); // menu not rebuilt yet
    // The rebuild takes the whole menu from the list, so it also clears the entry for "x" that the
    // call before left on show.
    EXPECT_EQ(menu->RemoveHistoryFile("y", true), 0);
    EXPECT_TRUE(RecentBlock(menu).empty());
}

// Of the five stored keys, 0 is empty and 2 is missing. Both are passed over and the others close
// up, giving three entries. The duplicate is kept on loading and goes only when that file is added
// again.
TEST_F(MenuBar, StoredListWithGapsAndDuplicatesLoadsAsItIs)
{
    // The settings are written in the callback so that they are in place when the new frame reads
    // its list.
    RestartFrame([] {
        ResetSettings();
        wxConfigBase* config = wxConfigBase::Get();
        config->Write("HistoryFile0", "");
        config->Write("HistoryFile1", "/d/dup.xml");
        config->Write("HistoryFile3", "/d/dup.xml");
        config->Write("HistoryFile4", "/d/last.xml");
    });
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(menu->GetHistory().GetCount(), 3u);
    EXPECT_EQ(menu->GetHistoryFile(0), "/d/dup.xml");
    EXPECT_EQ(menu->GetHistoryFile(1), "/d/dup.xml");
    EXPECT_EQ(menu->GetHistoryFile(2), "/d/last.xml");
    EXPECT_EQ(RecentBlock(menu).size(), 3u);

    // Both copies are taken out and one is put at the end: dup, dup, last becomes last, dup.
    menu->AddHistoryFile("/d/dup.xml");
    EXPECT_EQ(menu->GetHistory().GetCount(), 2u);
    EXPECT_EQ(menu->GetHistoryFile(1), "/d/dup.xml");

    DestroyFrame();
    wxConfigBase* config = wxConfigBase::Get();
    // The default "?" would come back for a key that is not there, so it tells a missing key from
    // an empty one.
    EXPECT_EQ(config->Read("HistoryFile0", "?"), "/d/last.xml");
    EXPECT_EQ(config->Read("HistoryFile1", "?"), "/d/dup.xml");
    // Two files now fill keys 0 and 1. The keys beyond them must be emptied, or the old entries
    // would return at the next start.
    for (const char* freed : {"HistoryFile2", "HistoryFile3", "HistoryFile4"})
        EXPECT_EQ(config->Read(freed, "?"), "") << freed;
}

TEST_F(MenuBar, RecentFileIsShownAndKeptExactlyAsItsPath)
{
    // "&" marks a mnemonic in a menu label, "_" one in a GTK label.
    const wxString path = ScratchPath("R&D_notes & more.xml");
    // The file has to exist with readable content, because the test later opens it through its
    // menu item.
    WriteFileBytes(path, "<?xml version=\"1.0\"?><ARVr><a>x</a></ARVr>\n");
    menu->AddHistoryFile(path);
    menu->UpdateHistoryMenu();

    wxMenuItem* item = menu->GetFileMenu()->FindItem(1201);
    ASSERT_NE(item, nullptr);
    // GetItemLabelText takes out the mnemonic marks, so a path put into the label without escaping
    // its "&" would come back changed.
    EXPECT_EQ(item->GetItemLabelText(), path);
    // What the menu shows on screen, mnemonic marks taken out.
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(item->GetMenuItem()));
    ASSERT_TRUE(GTK_IS_LABEL(label));
    EXPECT_EQ(wxString::FromUTF8(gtk_label_get_text(GTK_LABEL(label))), path);

    // The entry itself is the path: it opens, and it is stored as it is.
    EXPECT_EQ(menu->GetHistoryFile(0), path);
    // Goes through the menu command, which shows that the file opened is the stored path and not
    // the escaped label.
    Command(1201);
    EXPECT_EQ(frame->GetFileName(), path);
    EXPECT_EQ(StatusText(), "<Load> " + path);
    DestroyFrame();
    EXPECT_EQ(wxConfigBase::Get()->Read("HistoryFile0", "?"), path);
}

TEST_F(MenuBar, ListSurvivesARestartInOrder)
{
    for (const char* name : {"/r/a.xml", "/r/b.xml", "/r/c.xml"})
        menu->AddHistoryFile(name);
    // Nothing is stored by hand here: the names must get through the old frame's end and be read
    // again by the new one.
    RestartFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(menu->GetHistory().GetCount(), 3u);
    EXPECT_EQ(menu->GetHistoryFile(0), "/r/a.xml");
    EXPECT_EQ(menu->GetHistoryFile(2), "/r/c.xml");
}

// Read from the file on disk with the window still open: what a crash
// would leave.
TEST_F(MenuBar, ListIsOnDiskAsSoonAsItChanges)
{
    const wxString kept = ScratchPath("kept.xml");
    const wxString gone = ScratchPath("gone.xml");
    for (const wxString& path : {kept, gone})
        WriteFileBytes(path, "<ARVr><node/></ARVr>");
    auto onDisk = [](const wxString& key) {
        // The newline put in front lets a key on the first line be found like any other, as the
        // search asks for a newline before the key. That also keeps it from matching in the middle
        // of a line.
        const std::string settings = std::string("\n").append(ReadFileBytes(SettingsFilePath()));
        const std::string line = std::string(key.utf8_str()) + "=";
        const std::size_t at = settings.find("\n" + line);
        // A key that is absent gives "(none)", while one stored without a value gives "". The
        // steps expect "", so an unused second key must be present and empty.
        if (at == std::string::npos)
            return std::string("(none)");
        // Skips the newline and "key=". In "\nHistoryFile0=/a\n" the match is at 0 and the key
        // with its sign has 13 characters, so the value starts at 14 and runs to the newline at
        // 16. Without a closing newline, substr stops at the end of the text.
        const std::size_t start = at + 1 + line.size();
        return settings.substr(start, settings.find('\n', start) - start);
    };
    // An action and the first two stored entries expected right after it.
    struct Step
    {
        const char* what;
        std::function<void()> act;
        std::string first;
        std::string second;
    };
    const std::string keptPath(kept.utf8_str()), gonePath(gone.utf8_str());
    // The steps build on one another and must run in this order: the third needs the second's file
    // at index 1 of the list.
    const Step steps[] = {
        {"one file opened", [&] { wxTEST_DIALOG(Command(wxID_OPEN), ExpectFile(kept, 0)); },
         keptPath, ""},
        {"another opened", [&] { wxTEST_DIALOG(Command(wxID_OPEN), ExpectFile(gone, 0)); },
         keptPath, gonePath},
        {"the other gone when opened again",
         [&] {
             // The file is removed behind the program's back. Choosing its entry then brings up a
             // message, and the entry must leave the stored list as well.
             wxRemoveFile(gone);
             wxTEST_DIALOG(Command(Recent(1)), ExpectMessage(wxID_OK));
         },
         keptPath, ""},
    };
    for (const Step& step : steps)
    {
        step.act();
        EXPECT_EQ(onDisk("HistoryFile0"), step.first) << step.what;
        EXPECT_EQ(onDisk("HistoryFile1"), step.second) << step.what;
    }
}

// A new account may have no config folder at all: storing the list makes it,
// private, instead of showing the toolkit's "can't open user configuration file".
TEST_F(MenuBar, AFirstRunWithoutASettingsFolderMakesIt)
{
    const wxString folder = ScratchPath("first-run-config");
    // An earlier run may have left the folder behind, and the test means something only if it
    // starts without one.
    if (wxDirExists(folder))
        wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    const wxString file = ScratchPath("first-run.xml");
    WriteFileBytes(file, "<ARVr><node/></ARVr>");
    // Copied into a string because the pointer from getenv may no longer hold the old value once
    // setenv has run.
    const std::string previous =
        std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    // The next test starts with the usual folder and a window that uses it.
    const std::shared_ptr<void> restore(nullptr, [&](void*) {
        // A shared_ptr calls its deleter even when it holds a null pointer, which a unique_ptr
        // would not. So this runs however the test is left, also when an ASSERT returns early.
        RestartFrame([&] {
            setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
            ResetSettings();
        });
    });
    // The variable is changed inside the callback, before ResetSettings, so that both the settings
    // and the new frame use the new folder.
    RestartFrame([&] {
        setenv("XDG_CONFIG_HOME", folder.utf8_str(), 1);
        ResetSettings();
    });
    // Stops the test if the settings did not move, since the checks below would otherwise look at
    // the usual folder.
    ASSERT_TRUE(SettingsFilePath().StartsWith(folder)) << SettingsFilePath();

    // Starts after the restart, so that only what is logged while opening the file and storing the
    // list is counted.
    CapturedLog log;
    wxTEST_DIALOG(Command(wxID_OPEN), ExpectFile(file, 0));
    EXPECT_EQ(log.Errors(), std::vector<wxString>());
    EXPECT_NE(
        ReadFileBytes(SettingsFilePath()).find("HistoryFile0=" + std::string(file.utf8_str())),
        std::string::npos);
    struct stat info = {};
    ASSERT_EQ(stat(folder.fn_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: 0700 gives the owner full
    // access and group and others none.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(MenuBar, HistoryIsStoredEvenWhenPreferencesAreNotSaved)
{
    wxConfigBase::Get()->Write("savePrefsOnExit", 0);
    menu->AddHistoryFile("/kept.xml");
    DestroyFrame();
    EXPECT_EQ(wxConfigBase::Get()->Read("HistoryFile0", "?"), "/kept.xml");
    // No window position was stored, which shows that the preferences really were held back while
    // the history was written.
    EXPECT_FALSE(wxConfigBase::Get()->HasEntry("posX"));
}

// This menu was made on its own and given nowhere to store its list, which SaveHistory reports
// with -1.
TEST_F(MenuBar, SaveWithoutAStoreWritesNothing)
{
    ArveloMenu list;
    EXPECT_EQ(list.SaveHistory(), -1);
}

TEST_F(MenuBar, AboutShowsProductVersionAndCredits)
{
    ShownMessage shown;
    wxTEST_DIALOG(Command(wxID_ABOUT), ExpectMessage(wxID_OK, &shown));
    EXPECT_EQ(shown.caption, "About");
    // Masked to the button and icon bits, so that other style flags do not affect the comparison.
    EXPECT_EQ(shown.style & (wxOK | wxICON_MASK), wxOK | wxICON_INFORMATION);
    EXPECT_EQ(shown.parent, frame);
    EXPECT_TRUE(shown.message.StartsWith("Arvelo\nv0.1.4 - Jan 2005\n\nby ")) << shown.message;
    // The null escape character turns off wxSplit's handling of backslashes, which would otherwise
    // join lines at an escaped newline.
    wxArrayString lines = wxSplit(shown.message, '\n', '\0');
    // Name, version, an empty line, the "by" line, the line with "@", and an empty last one
    // because the message ends in a newline.
    ASSERT_EQ(lines.size(), 6u);
    // Mid(3) skips "by ", so a credit with no name after it fails.
    EXPECT_FALSE(lines[3].Mid(3).empty());
    EXPECT_TRUE(lines[4].Contains("@"));
    EXPECT_EQ(lines[5], "");
}
