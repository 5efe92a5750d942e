#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class ArveloRecoveryCopy;

/// Writes recovery copies on a thread of its own, so that the interface
/// thread pays only for the snapshot. One copy is written at a time; a newer
/// one replaces a copy still waiting.
class ArveloRecoveryWriter
{
public:
    ArveloRecoveryWriter();
    /// Stops the copy being written and waits for the thread to end.
    ~ArveloRecoveryWriter();
    ArveloRecoveryWriter(const ArveloRecoveryWriter&) = delete;
    ArveloRecoveryWriter& operator=(const ArveloRecoveryWriter&) = delete;

    /// Queues the copy for the file at target (created 0600); false when
    /// there is nothing to write or nowhere to write it.
    bool Submit(const std::string& target, std::unique_ptr<const ArveloRecoveryCopy> copy);
    /// Drops a waiting copy, stops the one being written and returns once the
    /// thread has left the file alone.
    void Cancel();
    /// Returns once every queued copy is written or has failed.
    void WaitUntilIdle();
    bool IsIdle() const;

    /// Copies that failed so far.
    int GetFailed() const;

private:
    struct Job;
    void Run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::unique_ptr<Job> m_waiting;
    bool m_busy;
    bool m_stopping;
    std::atomic<bool> m_cancel;
    int m_failed;
    std::thread m_thread;
};
