// An XML file from elsewhere that holds more than notes is read, said so of
// once, and never written over by a Save that would drop the rest.

#include <gtest/gtest.h>

#include "app/main_frame.h"
#include "support/expectations.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "support/outline.h"
#include "support/scratch.h"
#include "workspace/tree_ctrl.h"

using ForeignFile = FrameTest;

TEST_F(ForeignFile, IsToldOnceAndSaveAsksForANewName)
{
    const wxString path = ScratchPath("calendar.xml");
    const std::string original = ReadFileBytes(wxString(ARVELO_TEST_DATA) + "/foreign-content.xml");
    ASSERT_TRUE(WriteFileBytes(path, original));

    ShownMessage warning;
    wxTEST_DIALOG(Command(wxID_OPEN), ExpectFile(path, 0), ExpectMessage(wxID_OK, &warning));
    EXPECT_EQ(warning.count, 1);
    EXPECT_EQ(warning.caption, "Warning");
    EXPECT_EQ(warning.message,
              path + " holds content that notes files do not keep: attributes, comments, "
                     "processing instructions, CDATA sections, text after a child element, "
                     "namespace declarations. Save will ask for a new name.");
    const std::string loaded = Outline(*tree, tree->GetRootItem(), Notes::Shown);
    EXPECT_EQ(Outline(*tree, tree->GetRootItem(), Notes::LeftOut),
              "library {book {chapter}, shelf}");
    EXPECT_EQ(frame->GetFileName(), "");
    EXPECT_EQ(StatusText(), "<Load> " + path);

    // Save asks for a name, and the file from elsewhere keeps every byte.
    tree->m_modified = true;
    const wxString notes = ScratchPath("calendar-notes.xml");
    wxString asked;
    wxTEST_DIALOG(Command(wxID_SAVE), ExpectFile(notes, 0, wxID_OK, &asked));
    EXPECT_EQ(asked, "Save document");
    EXPECT_EQ(ReadFileBytes(path), original);
    EXPECT_EQ(frame->GetFileName(), notes);

    // What was saved is a notes file: it opens without a word, bound to its name.
    Command(wxID_NEW);
    wxTEST_DIALOG(Command(wxID_OPEN), ExpectFile(notes, 0));
    EXPECT_EQ(frame->GetFileName(), notes);
    EXPECT_EQ(Outline(*tree, tree->GetRootItem(), Notes::Shown), loaded);
}

// An OPML outline is opened as nothing: it is told where it comes in instead
// of becoming nodes named after its elements.
TEST_F(ForeignFile, AnOpmlOutlineIsSentToImport)
{
    const std::string before = Outline(*tree, tree->GetRootItem());
    const wxString path = ScratchPath("garden.opml");
    ASSERT_TRUE(
        WriteFileBytes(path, ReadFileBytes(wxString(ARVELO_TEST_DATA) + "/outliner-extras.opml")));
    ShownMessage shown;
    wxTEST_DIALOG(frame->OpenFile(path), ExpectMessage(wxID_OK, &shown));
    EXPECT_EQ(shown.count, 1);
    EXPECT_EQ(shown.message, "The file is an OPML outline, not a notes file.\n" + path +
                                 ": import it with Tree > Import, or arvelo-cli import");
    EXPECT_EQ(Outline(*tree, tree->GetRootItem()), before);
    EXPECT_EQ(frame->GetFileName(), "");
}
