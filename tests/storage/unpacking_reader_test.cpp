// A local file's bytes as the parser gets them: what each kind of name opens
// to, and what a plain, gzip or xz file reads as, whole, damaged or too large.

#include <gtest/gtest.h>

#include <cstdint>
#include <lzma.h>
#include <string>
#include <tuple>
#include <vector>

#include "storage/local_file.h"
#include "storage/unpack_limit.h"
#include "storage/unpacking_reader.h"
#include "support/assumed_memory.h"
#include "support/files.h"
#include "support/gzip.h"
#include "support/special_files.h"
#include "support/test_folder.h"

namespace
{
// Packs the bytes into one xz stream in a single call. The buffer starts at liblzma's bound for
// the worst case and is cut to what was written; a failed encoding gives an empty string, which a
// caller can tell because even empty input packs to a few bytes.
std::string Xz(const std::string& bytes)
{
    std::string out(lzma_stream_buffer_bound(bytes.size()), '\0');
    std::size_t written = 0;
    const lzma_ret done = lzma_easy_buffer_encode(
        6, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const std::uint8_t*>(bytes.data()),
        bytes.size(), reinterpret_cast<std::uint8_t*>(out.data()), &written, out.size());
    out.resize(done == LZMA_OK ? written : 0);
    return out;
}

// What one reading gave: the bytes handed over before the reader ended, and its two separate
// reasons for ending early.
struct Outcome
{
    std::string bytes;
    bool damaged = false;
    bool exceeded = false;
};

// Reads a file to its end as a parser would, in chunks. A file that does not open fails the test
// and gives an empty outcome with neither flag set.
Outcome ReadWhole(const std::string& path)
{
    Outcome outcome;
    LocalFile file(path.c_str());
    EXPECT_TRUE(file.IsOpen()) << file.Reason();
    if (!file.IsOpen())
        return outcome;
    UnpackingReader reader(std::move(file));
    char chunk[4000];
    int got;
    // Read's result is signed: a positive count is bytes to keep, and zero or less ends the loop,
    // so the cast never sees a negative number.
    while ((got = reader.Read(chunk, sizeof chunk)) > 0)
        outcome.bytes.append(chunk, static_cast<std::size_t>(got));
    EXPECT_EQ(reader.ReadError(), 0);
    // Asked only after the loop, because damage can show up at the very end: a gzip file without
    // its check gives all its bytes first. ReadError is expected to stay 0 even then.
    outcome.damaged = reader.Damaged();
    outcome.exceeded = reader.Exceeded();
    return outcome;
}

// Builds a well-formed document whose numbers differ from node to node, such as "<n1>note
// 7919</n1>", so that it does not pack down to almost nothing. The product stays within an int for
// the few thousand nodes used here.
std::string Notes(int nodes)
{
    std::string text = "<?xml version=\"1.0\"?>\n<ARVr>";
    for (int i = 0; i < nodes; ++i)
        text += "<n" + std::to_string(i) + ">note " + std::to_string(i * 7919) + "</n" +
                std::to_string(i) + ">";
    return text + "</ARVr>\n";
}
} // namespace

TEST(LocalFile, OpensARegularFileAndRefusesEverythingElseBeforeReading)
{
    const std::string folder = TestFolder();
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(WriteFileBytes(folder + "/notes.xml", "<ARVr/>"));
    EXPECT_TRUE(LocalFile((folder + "/notes.xml").c_str()).IsOpen());
    struct Case
    {
        std::string path;
        bool missing;
        std::string reason;
    };
    // An address is taken as a relative path like any other name, so it is simply missing. So is a
    // name below a regular file, though with a reason of its own; a folder exists and is therefore
    // refused without being missing.
    std::vector<Case> cases = {
        {folder + "/none.xml", true, "No such file or directory"},
        {folder + "/notes.xml/below.xml", true, "Not a directory"},
        {"http://127.0.0.1:1/notes.xml", true, "No such file or directory"},
        {"", true, "No such file or directory"},
        {folder, false, "Is a directory"},
    };
    std::vector<SpecialFile> specials = SpecialFilesIn(folder);
    // Checked before the system's devices are added, so the special files made in the test's own
    // folder cannot be absent unnoticed.
    ASSERT_FALSE(specials.empty());
    for (const SpecialFile& device : SystemDevices())
        specials.push_back(device);
    for (const SpecialFile& special : specials)
        cases.push_back({special.path, false, "it is not a regular file but " + special.kind});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        LocalFile file(c.path.c_str());
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.IsMissing(), c.missing);
        EXPECT_EQ(file.Reason().utf8_string(), c.reason);
    }
}

TEST(UnpackingReader, GivesWhatEachFileHoldsAndTellsDamage)
{
    const std::string folder = TestFolder();
    ASSERT_FALSE(folder.empty());
    const std::string notes = Notes(2000);
    const std::string more = Notes(3);
    const std::string gzip = Gzip(notes);
    const std::string xz = Xz(notes);
    ASSERT_FALSE(gzip.empty());
    ASSERT_FALSE(xz.empty());
    std::string flipped = gzip;
    // XOR with a value other than zero is sure to change the byte, whatever it was.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x55);
    struct Case
    {
        const char* what;
        std::string file;
        std::string bytes; // all of them, or what comes before the damage
        bool damaged;
    };
    // A lone 0x1f is only the first half of gzip's two-byte mark, so that file is plain. Cutting 4
    // bytes from a gzip file removes half of its 8-byte trailer: all the data still comes out, yet
    // the file counts as damaged. For the other damaged files an empty string is given, since how
    // much emerges first is not fixed.
    const Case cases[] = {
        {"plain", notes, notes, false},
        {"plain, starting as gzip does not", "\x1f" + notes, "\x1f" + notes, false},
        {"empty", "", "", false},
        {"gzip", gzip, notes, false},
        // As gzip -d gives them: one after the other.
        {"two gzip streams", gzip + Gzip(more), notes + more, false},
        {"xz", xz, notes, false},
        {"two xz streams", xz + Xz(more), notes + more, false},
        {"gzip cut short", gzip.substr(0, gzip.size() / 2), "", true},
        {"gzip without its check", gzip.substr(0, gzip.size() - 4), notes, true},
        {"gzip damaged", flipped, "", true},
        {"xz cut short", xz.substr(0, xz.size() / 2), "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteFileBytes(folder + "/file", c.file));
        const Outcome read = ReadWhole(folder + "/file");
        EXPECT_EQ(read.damaged, c.damaged);
        EXPECT_FALSE(read.exceeded);
        // Taken together the two prefix checks pin the result between c.bytes and notes. Where
        // c.bytes is all of the notes they demand equality; where it is empty, any true beginning
        // will do.
        if (!c.damaged)
            EXPECT_TRUE(read.bytes == c.bytes) << read.bytes.size() << " bytes read";
        else
            // What came before the damage, and nothing made up.
            EXPECT_TRUE(notes.starts_with(read.bytes) && read.bytes.starts_with(c.bytes))
                << read.bytes.size() << " bytes read";
    }
}

TEST(UnpackingReader, StopsAtTheBoundOnWhatAFileUnpacksTo)
{
    const std::string folder = TestFolder();
    ASSERT_FALSE(folder.empty());
    // Stays alive to the end of the test, as the assumption is undone when it is destroyed.
    const AssumedMemory smallMachine(64 * 1024 * 1024);
    // One byte more than Floor, the smallest content that must be stopped under the memory assumed
    // above.
    const std::string zeros(UnpackLimit::Floor + 1, '0');
    // A plain file is what it is on disk: no unpacking, no bound.
    for (const auto& [what, file, exceeded] :
         {std::tuple{"plain", zeros, false}, std::tuple{"gzip", Gzip(zeros), true},
          std::tuple{"xz", Xz(zeros), true}})
    {
        SCOPED_TRACE(what);
        ASSERT_TRUE(WriteFileBytes(folder + "/file", file));
        const Outcome read = ReadWhole(folder + "/file");
        EXPECT_EQ(read.exceeded, exceeded);
        // Stopping at the bound is told apart from damage, even though the packed stream was not
        // read to its end.
        EXPECT_FALSE(read.damaged);
        EXPECT_LE(read.bytes.size(), zeros.size());
        // All the bytes arrive exactly when the bound was not exceeded. With the check above, a
        // stopped file gives at most Floor bytes.
        EXPECT_EQ(read.bytes.size() == zeros.size(), !exceeded);
    }
}
