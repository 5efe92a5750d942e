#pragma once

#include <chrono>

/// When the next recovery copy is due: a few seconds after the user stops
/// changing things, and never much more than a minute after the first
/// change that no copy holds yet, however long the changes go on.
class ArveloRecoverySchedule
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr Clock::duration DefaultQuiet = std::chrono::seconds(3);
    // Below a minute by the time a check and the write itself may take.
    static constexpr Clock::duration DefaultLongest = std::chrono::seconds(55);

    ArveloRecoverySchedule(Clock::duration quiet = DefaultQuiet,
                           Clock::duration longest = DefaultLongest);

    void SetDelays(Clock::duration quiet, Clock::duration longest);
    /// Something may have changed at now.
    void Changed(Clock::time_point now);
    bool HasChanges() const { return m_pending; }
    bool IsDue(Clock::time_point now) const;
    /// Every change so far is in a copy, or no longer needs one.
    void Clear() { m_pending = false; }

private:
    Clock::duration m_quiet;
    Clock::duration m_longest;
    bool m_pending;
    Clock::time_point m_first;
    Clock::time_point m_last;
};
