#pragma once

#include <gtest/gtest.h>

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

    /// Closes the main window for good (as a forced close) and reaps it.
    void DestroyFrame();

    ArveloMainFrame* frame = nullptr;
    ArveloCore* core = nullptr;
    ArveloMenu* menu = nullptr;
    ArveloTreeCtrl* tree = nullptr;
    ArveloTextCtrl* editor = nullptr;
};
