/*
 * Decides whether a copy is due from the times of the first and the latest pending change.
 */
#include "core/recovery_schedule.h"

ArveloRecoverySchedule::ArveloRecoverySchedule(Clock::duration quiet, Clock::duration longest)
    : m_quiet(quiet), m_longest(longest), m_pending(false)
{
}

void ArveloRecoverySchedule::SetDelays(Clock::duration quiet, Clock::duration longest)
{
    m_quiet = quiet;
    m_longest = longest;
}

void ArveloRecoverySchedule::Changed(Clock::time_point now)
{
    if (!m_pending)
        m_first = now;
    m_pending = true;
    m_last = now;
}

bool ArveloRecoverySchedule::IsDue(Clock::time_point now) const
{
    // With delays of 3 and 55 seconds, a change every second is never quiet, yet due after 55.
    return m_pending && (now - m_last >= m_quiet || now - m_first >= m_longest);
}
