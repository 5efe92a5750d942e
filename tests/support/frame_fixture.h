#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <wx/string.h>

#include "support/wx_print.h"
#include <wx/treebase.h>

class ArveloMainFrame;
class ArveloCore;
class ArveloMenu;
class ArveloTextCtrl;
class ArveloTreeCtrl;

/// Each test gets the real main window, opened by the real start-up on a
/// first-run settings store, and closed again afterwards.
class FrameTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// Sends a menu command, as a click on the menu item or tool would.
    void Command(int id);
    /// Selects a node the way a click does, so the selection events run.
    void Select(const wxTreeItemId& item);
    /// Types text into the editor, marking it modified as typing does.
    void Type(const wxString& text);
    wxString StatusText() const;

    /// Runs the real start-up, which opens the main window and offers any
    /// recovery copies, and takes hold of the window's parts.
    void StartFrame();
    /// Closes the main window for good (as a forced close) and reaps it. The
    /// recovery copy such a close keeps is removed: the next start is a fresh one.
    void DestroyFrame();
    /// The same, leaving the recovery copy for the next start.
    void DestroyFrameKeepingCopy();
    /// Closes the main window for good and starts the program again, with
    /// every pointer below renewed; between runs while no window is open,
    /// to set up what the next start finds.
    void RestartFrame(const std::function<void()>& between = {});
    /// After the window closed itself: deletes it, as the idle loop would,
    /// and forgets every pointer below.
    void ReapClosedFrame();

    ArveloMainFrame* frame = nullptr;
    ArveloCore* core = nullptr;
    ArveloMenu* menu = nullptr;
    ArveloTreeCtrl* tree = nullptr;
    ArveloTextCtrl* editor = nullptr;
};

/// The folder of recovery copies the program uses in this test run.
wxString RecoveryFolder();
/// Paths of the files in it whose names end with suffix (all when empty), sorted.
std::vector<wxString> RecoveryFiles(const wxString& suffix = wxEmptyString);
/// Empties it, as if no program had ever left a copy.
void RemoveRecoveryCopies();
