/*
 * Copies a changed document to disk after a pause, driven by one timer. Changed starts it; OnTick
 * waits until the schedule is due, and StartCopy then runs the same timer faster so that TakeSlice
 * can copy the tree in pieces. The finished snapshot goes through Submit to the writer. A change
 * to the tree drops a half-taken snapshot and goes on the schedule, so another follows. Forget and
 * KeepForNextStart end the cycle, and OfferCopies deals with what earlier programs left.
 */
#include "app/recovery.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <utility>

#include <wx/datetime.h>
#include <wx/msgdlg.h>

#include "app/main_frame.h"
#include "core/document_core.h"
#include "core/failure_report.h"
#include "core/recovery_copy.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
constexpr ArveloRecovery::Clock::duration DefaultTick = std::chrono::seconds(1);
// A large document is copied a slice at a time, with the user's keys and
// clicks handled between slices.
constexpr ArveloRecovery::Clock::duration SliceTime = std::chrono::milliseconds(10);
// StartCopy sets the timer to this: a tree that needs 50 ms of copying takes about five slices,
// with the event loop running in between.
constexpr int MillisecondsBetweenSlices = 1;

wxString TimeText(std::int64_t time)
{
    return wxDateTime(static_cast<time_t>(time)).FormatISOCombined(' ');
}

wxString FromPath(const std::string& path)
{
    return wxString(path.c_str(), wxConvFile);
}

int Milliseconds(ArveloRecovery::Clock::duration duration)
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
}
} // namespace

ArveloRecovery::ArveloRecovery(ArveloMainFrame* frame)
    : m_frame(frame), m_timer(this), m_tick(DefaultTick), m_hasCopy(false), m_failuresSeen(0),
      m_failureShown(false)
{
    frame->GetCore()->AddListener(this);
    Bind(wxEVT_TIMER, &ArveloRecovery::OnTick, this);
}

ArveloRecovery::~ArveloRecovery()
{
    // Order matters: StopTaking starts the timer again when it ends a snapshot, so the timer is
    // stopped after it, here and in Forget and KeepForNextStart.
    StopTaking();
    m_timer.Stop();
    m_frame->GetCore()->RemoveListener(this);
}

void ArveloRecovery::SetDelays(Clock::duration quiet, Clock::duration longest, Clock::duration tick)
{
    m_schedule.SetDelays(quiet, longest);
    m_tick = tick;
    if (m_timer.IsRunning())
        m_timer.Start(Milliseconds(m_tick));
}

bool ArveloRecovery::IsModified() const
{
    return m_frame->GetCore()->IsModified();
}

void ArveloRecovery::OnDocumentChanged(ArveloChange change)
{
    // Typing changes only the editor, whose text a snapshot takes last.
    if (change != ArveloChange::NoteText)
        StopTaking();
    // StartCopy emptied the schedule, so it is this call that brings a dropped snapshot back.
    Changed();
}

void ArveloRecovery::OnTreeShaken(wxEvent& event)
{
    event.Skip();
    StopTaking();
    Changed();
}

void ArveloRecovery::Changed()
{
    m_schedule.Changed(Clock::now());
    if (!m_timer.IsRunning())
        m_timer.Start(Milliseconds(m_tick));
}

void ArveloRecovery::StartCopy()
{
    StopTaking();
    // Cleared at the start, not at the end, so that a change made during the slices counts as new
    // and gets a copy of its own.
    m_schedule.Clear();
    m_taker = std::make_unique<ArveloDocumentSnapshot::Taker>(m_frame->GetTree());
    // Whatever may change the tree under the slices ends the snapshot.
    m_frame->GetTree()->Bind(wxEVT_TREE_SEL_CHANGING, &ArveloRecovery::OnTreeShaken, this);
    m_frame->GetTree()->Bind(wxEVT_TREE_DELETE_ITEM, &ArveloRecovery::OnTreeShaken, this);
    m_frame->GetTree()->Bind(ARVELO_EVT_TREE_REORDERED, &ArveloRecovery::OnTreeShaken, this);
    m_timer.Start(MillisecondsBetweenSlices);
}

// m_taker is set exactly while the three tree handlers are bound, so the check below also keeps
// each Unbind matched with a Bind.
void ArveloRecovery::StopTaking()
{
    if (!m_taker)
        return;
    m_taker.reset();
    m_frame->GetTree()->Unbind(wxEVT_TREE_SEL_CHANGING, &ArveloRecovery::OnTreeShaken, this);
    m_frame->GetTree()->Unbind(wxEVT_TREE_DELETE_ITEM, &ArveloRecovery::OnTreeShaken, this);
    m_frame->GetTree()->Unbind(ARVELO_EVT_TREE_REORDERED, &ArveloRecovery::OnTreeShaken, this);
    m_timer.Start(Milliseconds(m_tick));
}

void ArveloRecovery::TakeSlice()
{
    const auto start = Clock::now();
    // Step is given the time to stop at and returns true once the tree is done. Finish then adds
    // the editor's text, and has to run before StopTaking destroys the taker.
    if (m_taker->Step(start + SliceTime))
    {
        ArveloDocumentSnapshot document = m_taker->Finish(m_frame->GetEditor());
        StopTaking();
        Submit(std::move(document));
    }
    m_longestSlice = std::max(m_longestSlice, Clock::now() - start);
}

ArveloRecovery::Clock::duration ArveloRecovery::TakeLongestSlice()
{
    return std::exchange(m_longestSlice, Clock::duration::zero());
}

void ArveloRecovery::OnTick(wxTimerEvent& WXUNUSED(event))
{
    if (m_taker)
    {
        TakeSlice();
        return;
    }
    CheckWriter();
    const auto now = Clock::now();
    if (!IsModified())
    {
        // Undone back to the saved document: a copy would bring back what
        // the user took back.
        Forget();
        return;
    }
    // A change made some way that is not watched still gets its copy.
    if (!m_hasCopy && !m_schedule.HasChanges())
        m_schedule.Changed(now);
    // While a snapshot is under way the slices take over the ticks. After Submit sets m_hasCopy,
    // the first tick without new changes stops the timer, and Changed wakes it again.
    if (m_schedule.IsDue(now))
        StartCopy();
    else if (!m_schedule.HasChanges())
        m_timer.Stop();
}

std::unique_ptr<ArveloRecoveryCopy> ArveloRecovery::CopyOf(ArveloDocumentSnapshot document) const
{
    return std::make_unique<ArveloRecoveryCopy>(
        m_frame->GetFileName(), m_frame->GetFileType(), m_frame->GetFileIdentity(),
        static_cast<std::int64_t>(std::time(nullptr)), std::move(document));
}

void ArveloRecovery::WriteNow()
{
    StopTaking();
    m_schedule.Clear();
    Submit(ArveloDocumentSnapshot::Take(m_frame->GetTree(), m_frame->GetEditor()));
}

// m_hasCopy is set once the writer accepts the copy, before it is on disk. A write that fails
// after that shows up in CheckWriter, and Failed schedules another.
void ArveloRecovery::Submit(ArveloDocumentSnapshot document)
{
    const std::string path = m_store.OwnCopyPath();
    if (!path.empty() && m_writer.Submit(path, CopyOf(std::move(document))))
        m_hasCopy = true;
    else
        Failed();
}

void ArveloRecovery::CheckWriter()
{
    const int failed = m_writer.GetFailed();
    if (failed == m_failuresSeen)
        return;
    m_failuresSeen = failed;
    Failed();
}

// Tried again after the next pause. Said once, and quietly: a box popping
// up from a timer would take the keys the user is typing.
void ArveloRecovery::Failed()
{
    Changed();
    if (m_failureShown)
        return;
    m_failureShown = true;
    m_frame->SetStatusText("Recovery copy could not be written in " + FromPath(m_store.GetFolder()),
                           0);
}

void ArveloRecovery::Forget()
{
    StopTaking();
    m_timer.Stop();
    // Cancelled before the removal: the other way round, a write still waiting could put the copy
    // back.
    m_writer.Cancel();
    m_store.RemoveOwnCopy();
    m_schedule.Clear();
    m_hasCopy = false;
}

void ArveloRecovery::KeepForNextStart()
{
    StopTaking();
    m_timer.Stop();
    m_writer.Cancel();
    if (!IsModified())
    {
        m_store.RemoveOwnCopy();
        return;
    }
    // The session is ending: written here and now, since no thread may outlive the window.
    const std::string path = m_store.OwnCopyPath();
    if (path.empty())
        return;
    const std::atomic<bool> never(false);
    CopyOf(ArveloDocumentSnapshot::Take(m_frame->GetTree(), m_frame->GetEditor()))
        ->WriteTo(path, never);
}

void ArveloRecovery::OfferCopies()
{
    struct Found
    {
        ArveloRecoveryStore::Orphan orphan;
        ArveloRecoveryCopy header;
    };
    m_store.RemoveOldDeclined();
    std::vector<Found> found;
    for (ArveloRecoveryStore::Orphan& orphan : m_store.ClaimOrphans())
    {
        ArveloRecoveryCopy header;
        if (header.ReadFrom(orphan.GetPath(), ArveloRecoveryCopy::Read::HeaderOnly))
            found.push_back({std::move(orphan), std::move(header)});
        else
            ReportDamaged(orphan);
    }
    // Newest first: times 100, 300 and 200 are asked about as 300, 200, 100, and equal times keep
    // the order they were claimed in.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.header.GetTime() > b.header.GetTime();
    });
    // One document at a time: after a Yes, the others wait for a later start.
    for (Found& candidate : found)
    {
        if (!Ask(candidate.header))
        {
            m_store.Decline(candidate.orphan);
            continue;
        }
        ArveloRecoveryCopy copy;
        // The first pass read headers only. The whole file is read here, after a Yes, and may
        // still prove damaged; the next copy is then offered.
        if (!copy.ReadFrom(candidate.orphan.GetPath()))
        {
            ReportDamaged(candidate.orphan);
            continue;
        }
        Restore(copy);
        // The copy now stands for this program's document, which it holds already.
        m_hasCopy = m_store.Adopt(candidate.orphan);
        return;
    }
}

bool ArveloRecovery::Ask(const ArveloRecoveryCopy& copy) const
{
    const wxString name = copy.GetFileName();
    wxMessageDialog dialog(m_frame,
                           "Unsaved changes to " +
                               (name.empty() ? wxString("a new document") : name) +
                               " were kept at " + TimeText(copy.GetTime()) + ".\nRecover them?",
                           "Recovery", wxYES_NO | wxICON_QUESTION);
    // Only a plain No declines: any other result counts as Yes, so a copy is not put away without
    // the user saying so.
    return dialog.ShowModal() != wxID_NO;
}

void ArveloRecovery::Restore(const ArveloRecoveryCopy& copy)
{
    ArveloCore* core = m_frame->GetCore();
    core->NewDocument();
    copy.GetDocument().Restore(m_frame->GetTree());
    // OnTick calls Forget for an unmodified document, which would remove the copy just recovered.
    core->SetModified(true);
    // The identity comes from the copy, not from the file as it is now, so a file changed since
    // then can be noticed when saving.
    m_frame->BindToFile(copy.GetFileName(), copy.GetFileType(), copy.GetIdentity());
    m_frame->SetStatusText("<Recover> " + copy.GetFileName(), 0);
}

void ArveloRecovery::ReportDamaged(ArveloRecoveryStore::Orphan& orphan)
{
    const wxString path = FromPath(orphan.GetPath());
    // An empty result means the copy was not set aside; the message then gives the path read
    // above, before SetAside could alter the orphan.
    const std::string aside = m_store.SetAside(orphan);
    const wxString message =
        aside.empty()
            ? "A recovery copy could not be read:\n" + path
            : "A recovery copy could not be read and was kept aside as\n" + FromPath(aside);
    ReportException(ArveloException(message, ArveloException::Warning), m_frame, false);
}
