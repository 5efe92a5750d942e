#pragma once

#include <chrono>

#include <wx/event.h>
#include <wx/timer.h>

#include "core/document_listener.h"
#include "core/document_snapshot.h"
#include "core/recovery_schedule.h"
#include "core/recovery_store.h"
#include "core/recovery_writer.h"

class ArveloMainFrame;
class ArveloRecoveryCopy;

/// Keeps a recovery copy of the main window's document while it has unsaved
/// changes, and offers the copies of programs that ended without saving
/// when the next one starts.
class ArveloRecovery : public wxEvtHandler, public ArveloDocumentListener
{
public:
    using Clock = ArveloRecoverySchedule::Clock;

    /// Hears of the changes from the frame's document core; the frame outlives this.
    explicit ArveloRecovery(ArveloMainFrame* frame);
    ~ArveloRecovery() override;

    /// A copy follows every change after the pause, whatever was under way.
    void OnDocumentChanged(ArveloChange change) override;

    /// Asks about each copy left by a program that is gone, newest first,
    /// until one is taken. Yes makes it the document, modified and bound to
    /// its file; No keeps it aside for a while; a damaged copy is reported and put aside.
    void OfferCopies();
    /// The changes were saved or dropped: the copy goes.
    void Forget();
    /// The window goes without asking: the changes stay in a copy, written
    /// now, for the next start.
    void KeepForNextStart();

    /// Takes a snapshot now, all at once, and hands it to the writer.
    void WriteNow();
    /// Begins a snapshot taken a slice at a time by the timer, as a pause in
    /// the changes does.
    void StartCopy();
    bool IsTakingSnapshot() const { return m_taker != nullptr; }
    /// A copy is due or under way: the timer runs.
    bool IsAwake() const { return m_timer.IsRunning(); }
    /// The longest one slice of a snapshot has taken since the last call.
    Clock::duration TakeLongestSlice();
    /// Returns once the copy handed to the writer is on disk or has failed.
    void WaitUntilWritten() { m_writer.WaitUntilIdle(); }
    bool IsWriting() const { return !m_writer.IsIdle(); }
    void SetDelays(Clock::duration quiet, Clock::duration longest, Clock::duration tick);
    const ArveloRecoveryStore& GetStore() const { return m_store; }

private:
    void OnTreeShaken(wxEvent& event);
    void Changed();
    void OnTick(wxTimerEvent& event);
    bool IsModified() const;
    void StopTaking();
    void TakeSlice();
    void Submit(ArveloDocumentSnapshot document);
    std::unique_ptr<ArveloRecoveryCopy> CopyOf(ArveloDocumentSnapshot document) const;
    bool Ask(const ArveloRecoveryCopy& copy) const;
    void Restore(const ArveloRecoveryCopy& copy);
    void ReportDamaged(ArveloRecoveryStore::Orphan& orphan);
    void CheckWriter();
    void Failed();

    ArveloMainFrame* m_frame;
    ArveloRecoveryStore m_store;
    ArveloRecoveryWriter m_writer;
    ArveloRecoverySchedule m_schedule;
    wxTimer m_timer;
    std::unique_ptr<ArveloDocumentSnapshot::Taker> m_taker;
    Clock::duration m_longestSlice{};
    Clock::duration m_tick;
    // A copy of the present changes is on disk or on its way there.
    bool m_hasCopy;
    int m_failuresSeen;
    bool m_failureShown;
};
