/*
 * Searches small trees of labels and notes and compares the hits as readable lines of path, line
 * number and marked text. SearchAll runs the search node by node and gathers the hits in one list;
 * Shown then asks for the line and path of each. The trees mix UTF-8 and Latin-1 notes, since the
 * shown text has to be UTF-8 whichever way a note is kept.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/note_search.h"

namespace
{
// The builder that gathered the text also narrows it, and does so after Finish, when the note is
// complete.
NoteText Latin1Note(std::string_view utf8)
{
    NoteText::Builder builder;
    builder.Append(utf8);
    NoteText note = builder.Finish();
    builder.NarrowToLatin1(note);
    return note;
}

// Garden { Roses { Été } }, the last note kept as Latin-1.
std::vector<NoteSearch::Node> Garden()
{
    // The tree is a flat list in which a node names its parent by position: Roses points to 0 and
    // Été to 1.
    std::vector<NoteSearch::Node> nodes(3);
    nodes[0] = {"Garden", NoteText(std::string_view("plant roses\n\twater the roses daily")),
                NoteSearch::Node::NoParent};
    nodes[1] = {"Roses", NoteText(), 0};
    nodes[2] = {"Été", Latin1Note("à l'été, une rose\ndeux roses"), 1};
    return nodes;
}

// Each hit as "path|line|before[match]after".
std::vector<std::string> Shown(const std::vector<NoteSearch::Node>& nodes,
                               const std::vector<NoteSearch::Hit>& hits, std::size_t context = 60)
{
    // A hit carries just the position of its node, so the list passed here must be the one that
    // was searched.
    std::vector<std::string> shown;
    for (const NoteSearch::Hit& hit : hits)
    {
        const NoteSearch::Line line = NoteSearch::LineOf(nodes[hit.node], hit, context);
        shown.push_back(NoteSearch::PathOf(nodes, hit.node) + "|" + std::to_string(line.number) +
                        "|" + line.before + "[" + line.match + "]" + line.after);
    }
    return shown;
}

std::vector<NoteSearch::Hit> SearchAll(const std::vector<NoteSearch::Node>& nodes,
                                       const TextMatcher& matcher, NoteSearch::Scope scope)
{
    const NoteSearch search(matcher, scope);
    std::vector<NoteSearch::Hit> hits;
    // Search adds to the end of hits, so they come in node order.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        search.Search(nodes, i, hits);
    return hits;
}
} // namespace

TEST(NoteSearch, ShowsEachHitWithItsPathLineAndText)
{
    struct Case
    {
        const char* what;
        const char* pattern;
        NoteSearch::Scope scope;
        std::vector<std::string> expected;
    };
    using Scope = NoteSearch::Scope;
    const std::vector<Case> cases = {
        {"labels and notes",
         "rose",
         Scope::LabelsAndNotes,
         {"Garden|1|plant [rose]s", "Garden|2| water the [rose]s daily", "Garden / Roses|1|[Rose]s",
          "Garden / Roses / Été|1|à l'été, une [rose]", "Garden / Roses / Été|2|deux [rose]s"}},
        {"labels only", "rose", Scope::LabelsOnly, {"Garden / Roses|1|[Rose]s"}},
        {"notes only, in a Latin-1 note",
         "ÉTÉ",
         Scope::NotesOnly,
         {"Garden / Roses / Été|1|à l'[été], une rose"}},
        {"a label beyond ASCII", "été", Scope::LabelsOnly, {"Garden / Roses / Été|1|[Été]"}},
    };
    const std::vector<NoteSearch::Node> nodes = Garden();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const TextMatcher matcher(c.pattern, {});
        EXPECT_EQ(Shown(nodes, SearchAll(nodes, matcher, c.scope)), c.expected);
    }
}

TEST(NoteSearch, CutsLongLinesAroundTheMatchOnCharacters)
{
    std::vector<NoteSearch::Node> nodes(2);
    nodes[0] = {"utf-8", NoteText(std::string_view("first\néééééé key ûûûûûû\nlast"))};
    nodes[1] = {"latin-1", Latin1Note("éééééé key ûûûûûû")};
    const TextMatcher matcher("key", {});
    const std::vector<std::string> shown =
        Shown(nodes, SearchAll(nodes, matcher, NoteSearch::Scope::NotesOnly), 3);
    // With a context of 3, three characters stay before the match ("éé" and a blank) and six after
    // it (a blank and five of the six "û"). These are characters, not bytes, so both encodings
    // give the same cut. An ellipsis marks a side where text was left out.
    const std::vector<std::string> expected = {"utf-8|2|…éé [key] ûûûûû…",
                                               "latin-1|1|…éé [key] ûûûûû…"};
    EXPECT_EQ(shown, expected);
}
