#pragma once

#include <functional>

#include <wx/string.h>

#include "app/arvelo_app.h"

class ArveloMainFrame;
class wxDialog;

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

/// While one lives, the dialogs it accepts are shown for real (the test drives
/// them itself) instead of failing the test as unexpected dialogs.
class RealDialogs
{
public:
    explicit RealDialogs(std::function<bool(wxDialog*)> accepts);
    ~RealDialogs();
    RealDialogs(const RealDialogs&) = delete;
    RealDialogs& operator=(const RealDialogs&) = delete;

    bool Accepts(wxDialog* dialog) const { return m_accepts(dialog); }

private:
    std::function<bool(wxDialog*)> m_accepts;
};

/// Dialogs of type T shown for real while it lives.
template <class T> class ShownForReal : public RealDialogs
{
public:
    ShownForReal()
        : RealDialogs([](wxDialog* dialog) { return dynamic_cast<T*>(dialog) != nullptr; })
    {
    }
};

/// Empties the settings store (memory and file) so a test starts from a first run.
void ResetSettings();

/// Path of the settings file the program writes.
wxString SettingsFilePath();

/// Lets pending events run, as the toolkit's loop would between user actions.
void PumpEvents();
