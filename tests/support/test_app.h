#pragma once

#include <wx/string.h>

#include "app/arvelo_app.h"

class ArveloMainFrame;

/// The real application, with the few seams tests need: fatal reports go to
/// stderr instead of a native box, and destroyed windows can be reaped at once.
class TestApp : public Arvelo
{
public:
    wxAppTraits* CreateTraits() override;
    /// Runs the real start-up and returns the main window it opened.
    ArveloMainFrame* StartMainFrame();
    /// Deletes windows whose Destroy() has run, as the idle loop would.
    void ReapDestroyed();
};

TestApp& GetTestApp();

/// While one lives, the print command shows the platform's own print dialog
/// (which a test then drives itself) instead of failing as an unexpected dialog.
class NativePrintDialog
{
public:
    NativePrintDialog();
    ~NativePrintDialog();
    NativePrintDialog(const NativePrintDialog&) = delete;
    NativePrintDialog& operator=(const NativePrintDialog&) = delete;
};

/// Empties the settings store (memory and file) so a test starts from a first run.
void ResetSettings();

/// Path of the settings file the program writes.
wxString SettingsFilePath();

/// Lets pending events run, as the toolkit's loop would between user actions.
void PumpEvents();
