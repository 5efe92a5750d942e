#pragma once

#include <functional>

#include <wx/timer.h>

class ArveloMainFrame;

/// Runs an action once the main window is up for the user. Under a window
/// manager that is when the manager has put it at its place and given it the
/// focus, so that a dialog the action opens comes over it and takes the
/// focus in turn; a manager that never does so gets a short while. Without a
/// manager, at once.
class ArveloWhenUp
{
public:
    /// Watches the frame, which outlives this. The action runs once, from the
    /// event loop, unless this goes first.
    ArveloWhenUp(ArveloMainFrame* frame, std::function<void()> action);
    ~ArveloWhenUp();
    ArveloWhenUp(const ArveloWhenUp&) = delete;
    ArveloWhenUp& operator=(const ArveloWhenUp&) = delete;

    /// Told by the toolkit's signals: runs the action if the window is up now.
    void Check();

private:
    bool IsUp() const;
    void Run();
    void StopWatching();

    ArveloMainFrame* m_frame;
    std::function<void()> m_action;
    wxTimer m_longest;
    bool m_watching = false;
};
