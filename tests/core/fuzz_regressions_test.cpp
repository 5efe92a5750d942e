// Every input the notes-file fuzzer found a fault with stays in
// tests/data/fuzz-regressions and is replayed here as the fuzzer runs it:
// load, save, load again, and both loads give the same tree.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "core/xml_file_fixture.h"
#include "fuzz/round_trip.h"

using FuzzRegression = XmlFileTest;

TEST_F(FuzzRegression, KeptInputsLoadAsExpectedAndSurviveTheRoundTrip)
{
    // What the first load gives, so that a kept input that stopped loading,
    // or loads as something else, is noticed too.
    const std::map<std::string, std::string> expected = {
        // Bytes of a UTF-8-encoded surrogate in a label: each one is a
        // character of its own, as stray bytes are in notes.
        {"surrogate-bytes-in-label", "\xc3\xad\xc2\xa0\xc2\x80"},
        // An empty label: no C string function may be handed a null pointer for it.
        {"empty-label", "=\"a note under an empty label\", x"},
    };
    const std::string kept = DataFile("fuzz-regressions");
    const std::set<std::string> names = FolderEntries(kept);
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        ASSERT_EQ(expected.count(name), 1u) << "a kept input without its expected tree";
        const std::string bytes = ReadFileBytes(kept + "/" + name);
        const round_trip::Input input =
            round_trip::Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        WriteFileBytes(Path("input"), input.file);
        core->NewDocument();
        ASSERT_EQ(Load(Path("input")), nullptr);
        EXPECT_EQ(Outline(), expected.at(name));
        const std::vector<round_trip::Entry> first = round_trip::Snapshot(*tree);

        ASSERT_EQ(Raised([&] { core->SaveXML(Path("saved"), Root(), input.fileType); }), nullptr);
        core->NewDocument();
        ASSERT_EQ(Load(Path("saved")), nullptr);
        EXPECT_EQ(core->GetForeignContent(), 0u);
        EXPECT_FALSE(core->WasDamaged());
        EXPECT_EQ(round_trip::FirstDifference(first, round_trip::Snapshot(*tree)), "");
    }
}
