// TaskPaper files read as the outline their projects and tasks make.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/outline_text.h"
#include "storage/task_paper.h"
#include "support/files.h"

namespace
{
// The tree as one line, "label=\"note\" {child, child}, label".
class Nested : public OutlineReceiver
{
public:
    // m_open is the depth of the node before, and so the number of open braces while depths start
    // at 0 and grow by one at a time. After the loop a greater depth means a first child: P, a, b
    // at depths 0, 1, 1 give "P {a, b}".
    void OnNode(std::size_t depth, std::string label) override
    {
        for (; m_open > depth; --m_open)
            m_text += "}";
        if (m_any)
            m_text += depth > m_open ? " {" : ", ";
        m_open = depth;
        m_any = true;
        m_text += label;
        m_noteLines = 0;
    }

    // The count returns to 0 with each node, so a note's first line follows "=" and later ones a
    // line break. An empty line counts too and shows as two breaks in a row.
    void OnNoteLine(std::string_view line) override
    {
        m_text += m_noteLines++ == 0 ? "=" : "\n";
        m_text += line;
    }

    std::string Text() const { return m_text + std::string(m_open, '}'); }

private:
    std::string m_text;
    std::size_t m_open = 0;
    bool m_any = false;
    std::size_t m_noteLines = 0;
};

std::string Read(std::string_view text)
{
    Nested tree;
    TaskPaper::Read(text, tree);
    return tree.Text();
}
} // namespace

TEST(TaskPaper, ProjectsAndTasksAreNodesAndOtherLinesTheirNotes)
{
    EXPECT_EQ(Read(ReadFileBytes(std::string(ARVELO_TEST_DATA "/outlines/example.taskpaper"))),
              "Home {Call plumber @today=Ask about the sink.\n\nBefore Friday., "
              "Buy paint @done(2027-01-02), Garden @weekend {Mow}}, "
              "Work=Standalone note of Work {Report: draft}");

    // A project's colon goes even when tags or spaces follow it, as in "Meeting:" before
    // @at(10:30). The unclosed @at(10 isn't a tag, so "Odd:" keeps its colon. A note indented like
    // the task above it still belongs to that task, as in "P {a=note}".
    const struct
    {
        const char* what;
        const char* text;
        const char* tree;
    } cases[] = {
        {"a task's colon is its label's", "- Call: Bob\n", "Call: Bob"},
        {"a colon before words is no project", "Note: see below\n", "Note: see below"},
        {"a tag's value may hold a colon", "Meeting: @at(10:30) @soon\n",
         "Meeting @at(10:30) @soon"},
        {"an unclosed tag is no tag", "Odd: @at(10\n", "Odd: @at(10"},
        {"a tag stands after a space", "Odd:@now\n", "Odd:@now"},
        {"spaces after the colon", "Home:  \n\t- a\n", "Home {a}"},
        {"a note first is a node of its own", "just text\n- a\n", "just text, a"},
        {"blank lines around a note left out", "- a\n\n\tn\n\n- b\n", "a=n, b"},
        {"indented by spaces", "P:\n  - a\n    - b\n  - c\n", "P {a {b}, c}"},
        {"Windows line ends", "P:\r\n\t- a\r\n\tnote\r\n", "P {a=note}"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Read(c.text), c.tree);
    }
}
