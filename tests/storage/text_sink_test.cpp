// The buffer an export is written through: every byte put comes out once,
// in order, in few writes, and a write that fails is never forgotten.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/text_sink.h"

namespace
{
// What an output was handed, and how it answers: the write numbered
// failAt (counting from 1) fails, 0 for none.
struct Recorder
{
    std::string bytes;
    int writes = 0;
    int failAt = 0;

    TextSink::Output Output()
    {
        return [this](std::string_view piece) {
            ++writes;
            if (writes == failAt)
                return false;
            bytes.append(piece);
            return true;
        };
    }
};

// Puts characters, runs and texts of sizes around and well beyond a buffer's.
std::string PutMixed(TextSink& sink)
{
    std::string expected;
    const std::size_t sizes[] = {0, 1, 7, 4096, (1 << 20) - 1, 1, 1 << 20, 3, 5 << 20, 2, 12};
    char letter = 'a';
    for (int round = 0; round < 3; ++round)
        for (std::size_t size : sizes)
        {
            const std::string text(size, letter);
            letter = letter == 'z' ? 'a' : static_cast<char>(letter + 1);
            sink.Put(text);
            sink.Put('|');
            sink.Put(size % 5, '#');
            expected += text + '|' + std::string(size % 5, '#');
        }
    for (int n = 0; n < 100000; ++n)
    {
        sink.Put(static_cast<char>('0' + n % 10));
        expected += static_cast<char>('0' + n % 10);
    }
    return expected;
}
} // namespace

TEST(TextSink, EverythingPutComesOutOnceInOrderInFewWrites)
{
    Recorder recorder;
    TextSink sink(recorder.Output());
    const std::string expected = PutMixed(sink);
    EXPECT_TRUE(sink.Finish());
    ASSERT_EQ(recorder.bytes.size(), expected.size());
    EXPECT_TRUE(recorder.bytes == expected);
    // Some 100,000 separate puts: written one by one they would be as many writes.
    EXPECT_LT(recorder.writes, 60);
}

TEST(TextSink, AFailedWriteIsToldAtTheEndAndNothingIsWrittenAfterIt)
{
    for (const int failAt : {1, 2, 9})
    {
        SCOPED_TRACE("failing write " + std::to_string(failAt));
        Recorder recorder;
        recorder.failAt = failAt;
        TextSink sink(recorder.Output());
        PutMixed(sink);
        EXPECT_FALSE(sink.Finish());
        EXPECT_EQ(recorder.writes, failAt);
    }
}

TEST(TextSink, FinishMakesTheLastWriteAndTellsItsFailure)
{
    Recorder recorder;
    recorder.failAt = 1;
    TextSink sink(recorder.Output());
    sink.Put("# Shopping\n");
    EXPECT_EQ(recorder.writes, 0);
    EXPECT_FALSE(sink.Finish());
    EXPECT_EQ(recorder.writes, 1);
}
