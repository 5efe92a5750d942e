#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// One node of an outline, in document order: depth 0 is the top level, and
/// a node's children follow it at depth + 1.
class TextSink;

struct OutlineEntry
{
    std::size_t depth = 0;
    std::string label;
    /// A node without a note record differs from one whose note is empty.
    bool hasNote = false;
    std::string note;

    bool operator==(const OutlineEntry&) const = default;
};

/// Takes an outline's nodes one after another as OutlineText reads them.
class OutlineReceiver
{
public:
    virtual ~OutlineReceiver() = default;
    /// The next node; a child comes at its parent's depth + 1.
    virtual void OnNode(std::size_t depth, std::string label) = 0;
    /// One more line of the last node's note; the lines of a note are
    /// joined by "\n", and a node that gets none has no note.
    virtual void OnNoteLine(std::string_view line) = 0;
};

/// Nodes as indented plain text, readable in any text editor and read back
/// exactly as written. UTF-8 in and out; every line ends with "\n".
///
/// In this example <TAB> stands for one tab character:
///
///     Groceries              a label: one tab per level, then the label
///     | Buy on Friday        a note line: the node's tabs, "| ", the text
///     |                      an empty note line: "|" alone
///     <TAB>Apples            a child, one tab deeper
///     <TAB>|\a\tb\r          a note line holding a carriage return: "|\",
///                            then the line escaped ("a", tab, "b", return)
///     <TAB>\                 a child with an empty label
///
/// A label is written escaped, after a "\", when it is empty, begins with a
/// tab, a space, "|", "\" or a list marker (below), or holds a line break;
/// escapes are \\ \t \n \r (any other "\" stands for itself), as older
/// versions read them, so they read a label escaped for a marker the same. A
/// note of n line breaks has n + 1 note lines, so an empty note is one "|"
/// line and a node without a note has none. Everything after the marker and
/// up to the end of the line is kept: leading tabs, trailing spaces.
///
/// Read leniently, so that text from other outliners becomes nodes too:
/// "\r\n" and "\r" line ends are taken, blank lines skipped, and a line
/// hangs below the nearest line above it that is indented less (however
/// many levels deeper it is). A file whose lines never begin with a space is
/// indented by tabs, a level a tab, and spaces after them belong to the
/// label; any other is indented by columns (OutlineIndent). A list marker
/// ("- ", "* ", "+ ", "1. ") and a check box ("[ ] ", "[x] ") before a label
/// are markup, left out of it. A note line with no node before it is a label.
class OutlineText
{
public:
    /// entries must start at depth 0 and go at most one level deeper at a time.
    static std::string Write(const std::vector<OutlineEntry>& entries);
    /// Writes one node to out, its note when it has one: nodes written one
    /// after another in document order make the outline.
    static void WriteNode(TextSink& out, std::size_t depth, std::string_view label,
                          std::optional<std::string_view> note);
    static std::vector<OutlineEntry> Read(std::string_view text);
    /// Hands the nodes to receiver as they are read, with no copy of the notes.
    static void Read(std::string_view text, OutlineReceiver& receiver);
};
