/*
 * Runs a table of queries against one index of nine names and checks which names come back and in
 * what order. Find yields positions in the list the index was built from, and Name turns them back
 * into text. The lists are compared with their order, so a change in ranking fails as surely as a
 * missing name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/node_name_index.h"

TEST(NodeNameIndex, ListsNamesHoldingEveryWordBestFirst)
{
    const NodeNameIndex index({
        "Garden plans",         // 0
        "Roses",                // 1
        "Plans for the garden", // 2
        "Kitchen garden",       // 3
        "Backgarden",           // 4
        "garden",               // 5
        "Été au jardin",        // 6
        "Jardin d'été",         // 7
        "Gardening",            // 8
    });
    struct Case
    {
        const char* what;
        const char* query;
        std::vector<std::string> expected;
    };
    // For "garden", Backgarden comes last although it is shorter than Kitchen garden: where the
    // word stands counts before length. For "den pla", the longer name wins because it begins with
    // "pla", while Garden plans begins with neither word.
    const std::vector<Case> cases = {
        {"the name itself first, then starts, word starts and insides, shorter first",
         "garden",
         {"garden", "Gardening", "Garden plans", "Kitchen garden", "Plans for the garden",
          "Backgarden"}},
        {"words in any order and any case",
         "PLANS garden",
         {"Garden plans", "Plans for the garden"}},
        // Both begin with one word and hold the other: the shorter comes first.
        {"letters beyond ASCII in any case", "ÉTÉ jardin", {"Jardin d'été", "Été au jardin"}},
        {"a name that begins with a word before one that holds it",
         "den pla",
         {"Plans for the garden", "Garden plans"}},
        {"a word no name holds", "garden tulips", {}},
        {"blanks only", "   ", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::string> found;
        for (std::size_t i : index.Find(c.query))
            found.emplace_back(index.Name(i));
        EXPECT_EQ(found, c.expected);
    }
}
