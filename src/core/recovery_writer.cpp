/*
 * Hands copies to one worker thread through a single waiting place. m_mutex guards that place,
 * m_busy, m_stopping and m_failed; m_cancel is atomic because the write reads it without the lock.
 * m_wake tells the thread of a job or the end, and m_idle tells waiting callers that a write is
 * over.
 */
#include "core/recovery_writer.h"

#include <sys/resource.h>
#include <unistd.h>

#include "core/recovery_copy.h"

namespace
{
// Linux keeps niceness per thread, and Run passes its own thread id, so the other threads keep
// their priority.
constexpr int BackgroundNice = 10;
} // namespace

struct ArveloRecoveryWriter::Job
{
    std::string target;
    std::unique_ptr<const ArveloRecoveryCopy> copy;
};

ArveloRecoveryWriter::ArveloRecoveryWriter()
    : m_busy(false), m_stopping(false), m_cancel(false), m_failed(0)
{
}

ArveloRecoveryWriter::~ArveloRecoveryWriter()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock, so that Run cannot miss it between testing its condition and going
        // to sleep.
        m_stopping = true;
        m_cancel = true;
        m_waiting.reset();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool ArveloRecoveryWriter::Submit(const std::string& target,
                                  std::unique_ptr<const ArveloRecoveryCopy> copy)
{
    if (target.empty() || !copy)
        return false;
    auto job = std::make_unique<Job>();
    job->target = target;
    job->copy = std::move(copy);
    // Declared outside the locked block, so that a replaced snapshot, which may be large, is freed
    // after the lock is released.
    std::unique_ptr<Job> replaced;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        replaced = std::move(m_waiting);
        m_waiting = std::move(job);
        // Started on first use: a program that never has changes to keep never has the thread.
        if (!m_thread.joinable())
            m_thread = std::thread(&ArveloRecoveryWriter::Run, this);
    }
    m_wake.notify_one();
    return true;
}

void ArveloRecoveryWriter::Cancel()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    std::unique_ptr<Job> dropped = std::move(m_waiting);
    m_cancel = true;
    m_idle.wait(lock, [this] { return !m_busy; });
    m_cancel = false;
}

void ArveloRecoveryWriter::WaitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_busy && !m_waiting; });
}

bool ArveloRecoveryWriter::IsIdle() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_busy && !m_waiting;
}

int ArveloRecoveryWriter::GetFailed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failed;
}

void ArveloRecoveryWriter::Run()
{
    // The copy can wait; the user's typing, and the display drawing it, cannot.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), BackgroundNice);
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        m_wake.wait(lock, [this] { return m_stopping || m_waiting; });
        if (m_stopping)
            break;
        std::unique_ptr<Job> job = std::move(m_waiting);
        // Set under the same lock that empties the waiting place, so IsIdle never sees a job in
        // hand as idle.
        m_busy = true;
        lock.unlock();
        // Even opening the file may wait on the disk, so it is done here.
        const bool written = job->copy->WriteTo(job->target, m_cancel);
        // Read before m_busy is cleared, since Cancel resets the flag after that; a stopped write
        // must not count as failed.
        const bool cancelled = m_cancel;
        job.reset();
        lock.lock();
        if (!written && !cancelled)
            ++m_failed;
        m_busy = false;
        m_idle.notify_all();
    }
}
