#pragma once

// Waiting on the toolkit: for a condition, or for one event to arrive.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <wx/app.h>
#include <wx/event.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

/// Lets the toolkit work until done() holds, for at most timeoutMs; whether it holds.
inline bool WaitFor(const std::function<bool()>& done, long timeoutMs = 5000)
{
    wxStopWatch clock;
    while (!done() && clock.Time() < timeoutMs)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(2);
    }
    return done();
}

/// Watches one window for one kind of event from the moment it is made, so an
/// event the next call sends at once is seen as well as one that comes later.
/// The window's own handlers still get the event.
template <typename Event> class AwaitedEvent
{
public:
    AwaitedEvent(wxEvtHandler* source, const wxEventTypeTag<Event>& type,
                 std::function<bool(const Event&)> wanted = {})
        : m_source(source), m_type(type), m_wanted(std::move(wanted))
    {
        m_source->Bind(m_type, &AwaitedEvent::OnEvent, this);
    }
    ~AwaitedEvent() { m_source->Unbind(m_type, &AwaitedEvent::OnEvent, this); }
    AwaitedEvent(const AwaitedEvent&) = delete;
    AwaitedEvent& operator=(const AwaitedEvent&) = delete;

    /// Runs the event loop until the event has come, then lets what it queued
    /// run; fails the test, naming what, when it has not come in timeoutMs.
    bool Wait(const std::string& what, long timeoutMs = 10000)
    {
        if (!WaitFor([this] { return m_seen; }, timeoutMs))
        {
            ADD_FAILURE() << "waited " << timeoutMs << " ms for " << what << ", which never came";
            return false;
        }
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        return true;
    }

private:
    void OnEvent(Event& event)
    {
        if (!m_wanted || m_wanted(event))
            m_seen = true;
        event.Skip();
    }

    wxEvtHandler* m_source;
    wxEventTypeTag<Event> m_type;
    std::function<bool(const Event&)> m_wanted;
    bool m_seen = false;
};
