#include <gtest/gtest.h>

#include <vector>

#include "core/recovery_schedule.h"

namespace
{
using Clock = ArveloRecoverySchedule::Clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

/// Moments (from the start) at which copies are written when changes come
/// at the given moments and the schedule is checked every second, as the
/// program's timer does.
std::vector<Clock::duration> CopiesFor(const std::vector<Clock::duration>& changes,
                                       Clock::duration until)
{
    ArveloRecoverySchedule schedule;
    const Clock::time_point start{};
    std::vector<Clock::duration> copies;
    std::size_t next = 0;
    for (Clock::duration now{}; now <= until; now += milliseconds(100))
    {
        while (next < changes.size() && changes[next] <= now)
            schedule.Changed(start + changes[next++]);
        if (now % seconds(1) == Clock::duration{} && schedule.IsDue(start + now))
        {
            copies.push_back(now);
            schedule.Clear();
        }
    }
    return copies;
}

std::vector<Clock::duration> Every(Clock::duration step, Clock::duration from, Clock::duration to)
{
    std::vector<Clock::duration> moments;
    for (Clock::duration t = from; t < to; t += step)
        moments.push_back(t);
    return moments;
}
} // namespace

TEST(RecoverySchedule, ACopyFollowsAFewSecondsAfterTheChangesStop)
{
    const auto copies =
        CopiesFor({milliseconds(200), milliseconds(900), milliseconds(1500)}, seconds(30));
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_GE(copies[0], milliseconds(1500) + ArveloRecoverySchedule::DefaultQuiet);
    EXPECT_LE(copies[0], milliseconds(1500) + ArveloRecoverySchedule::DefaultQuiet + seconds(1));
}

TEST(RecoverySchedule, ChangesThatNeverPauseStillGetACopyEveryMinute)
{
    // Typing on without a pause for five minutes, a key every 300 ms.
    const auto changes = Every(milliseconds(300), milliseconds(0), seconds(300));
    const auto copies = CopiesFor(changes, seconds(320));
    ASSERT_GE(copies.size(), 5u);
    Clock::duration previous{};
    for (Clock::duration copy : copies)
    {
        EXPECT_LE(copy - previous, seconds(60));
        previous = copy;
    }
    // And the last changes are in a copy soon after the typing stops.
    EXPECT_LE(copies.back(), seconds(300) + ArveloRecoverySchedule::DefaultQuiet + seconds(1));
}

TEST(RecoverySchedule, NothingChangedNothingDue)
{
    EXPECT_TRUE(CopiesFor({}, seconds(120)).empty());
    ArveloRecoverySchedule schedule;
    schedule.Changed(Clock::time_point{});
    schedule.Clear();
    EXPECT_FALSE(schedule.HasChanges());
    EXPECT_FALSE(schedule.IsDue(Clock::time_point{} + seconds(600)));
}
