// One search, four ways to run it: the find bar in each open note, Find in
// all notes, Replace in every note and arvelo-cli find. They must find the
// same notes and, where they count matches, the same number of them, however
// the notes are kept: the same notes come once from a file in ISO-8859-1 and
// once in UTF-8, and in the window each note is kept one byte a character
// where it can be, as UTF-8 where it holds a character beyond (Wide).

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include "app/main_frame.h"
#include "core/replace_everywhere.h"
#include "dialogs/find_all_dialog.h"
#include "dialogs/virtual_list.h"
#include "storage/utf8.h"
#include "support/child_process.h"
#include "support/event_wait.h"
#include "support/tree_file_fixture.h"
#include "workspace/find_bar.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
using Options = TextMatcher::Options;

struct Case
{
    const char* what;
    const char* pattern;
    Options options;
    std::set<std::string> notes; // the labels of the notes with a match
    std::size_t matches;
};

// What one way found: the notes, and the matches when it counts them.
struct Found
{
    std::set<std::string> notes;
    std::size_t matches = 0;
};

std::string Utf8Of(const wxString& text)
{
    return ToUtf8(text);
}
} // namespace

class FindAgreement : public TreeFileTest
{
protected:
    Found FindBar(const Case& c)
    {
        ArveloFindBar* bar = frame->GetFindBar();
        Command(ArveloMainFrame::ID_FIND);
        bar->GetMatchCaseCtrl()->SetValue(c.options.matchCase);
        bar->GetWholeWordCtrl()->SetValue(c.options.wholeWord);
        bar->GetRegularExpressionCtrl()->SetValue(c.options.regex);
        bar->GetFindCtrl()->ChangeValue(wxString::FromUTF8(c.pattern));
        Found found;
        for (const char* label : {"Plain", "Wide", "Kelvin", "Caf\xC3\xA9"})
        {
            Select(Node(wxString::FromUTF8(label)));
            const std::size_t marked = bar->MarkMatches().size();
            if (marked > 0)
                found.notes.insert(label);
            found.matches += marked;
        }
        return found;
    }

    Found FindAll(const Case& c)
    {
        Command(ArveloMainFrame::ID_FIND_ALL);
        ArveloFindAllDialog* dialog = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<ArveloFindAllDialog*>(window))
                dialog = found;
        EXPECT_TRUE(dialog);
        if (!dialog)
            return {};
        dialog->GetPatternBox()->ChangeValue(wxString::FromUTF8(c.pattern));
        dialog->GetMatchCaseBox()->SetValue(c.options.matchCase);
        dialog->GetWholeWordBox()->SetValue(c.options.wholeWord);
        dialog->GetRegexBox()->SetValue(c.options.regex);
        dialog->GetScopeBox()->SetSelection(2); // notes only
        dialog->Search();
        EXPECT_TRUE(WaitFor([dialog] { return !dialog->IsSearching(); }));
        Found found;
        const ArveloVirtualList* results = dialog->GetResults();
        for (long row = 0; row < results->GetItemCount(); ++row)
            found.notes.insert(Utf8Of(results->GetItemText(row, 0)));
        found.matches = static_cast<std::size_t>(results->GetItemCount());
        dialog->Hide();
        return found;
    }

    Found Cli(const Case& c, const std::string& file)
    {
        std::vector<std::string> args{"find", "--notes"};
        if (!c.options.matchCase)
            args.push_back("-i");
        if (c.options.wholeWord)
            args.push_back("-w");
        if (c.options.regex)
            args.push_back("-E");
        args.push_back(c.pattern);
        args.push_back(file);
        const Ended ended = RunChild(ARVELO_CLI, args);
        EXPECT_EQ(ended.err, "");
        EXPECT_EQ(ended.status, ended.out.empty() ? 1 : 0);
        // "FILE: Label: LINE: text" a line.
        Found found;
        std::size_t at = 0;
        for (std::size_t end; (end = ended.out.find('\n', at)) != std::string::npos; at = end + 1)
        {
            const std::string line = ended.out.substr(at, end - at);
            const std::size_t from = file.size() + 2;
            found.notes.insert(line.substr(from, line.find(": ", from) - from));
        }
        return found;
    }
};

TEST_F(FindAgreement, EveryWayFindsTheSameNotesHoweverTheyAreKept)
{
    const Options anyCase{};
    const Options matchCase{.matchCase = true};
    const Options regex{.regex = true};
    const std::vector<Case> cases = {
        {"a capital whose small letter is in Latin-1, in any case",
         "\xC5\xB8",
         anyCase,
         {"Plain", "Wide"},
         3},
        {"its small letter, in any case", "\xC3\xBF", anyCase, {"Plain", "Wide"}, 3},
        {"the capital with its case matched", "\xC5\xB8", matchCase, {"Wide"}, 1},
        {"the Kelvin sign in any case", "\xE2\x84\xAA", anyCase, {"Kelvin"}, 2},
        {"a regular expression asking for UTF", "(*UTF)caf\\w", regex, {"Caf\xC3\xA9"}, 3},
        {"a character given by its number beyond Latin-1", "\\x{178}", regex, {"Plain", "Wide"}, 3},
        {"whole words beyond ASCII", "caf\xC3\xA9", {.wholeWord = true}, {"Caf\xC3\xA9"}, 2},
        {"a letter beyond ASCII in any case", "\xC3\xA9", anyCase, {"Kelvin", "Caf\xC3\xA9"}, 3},
    };
    for (const char* fixture : {"find-storage-latin1.xml", "find-storage-utf8.xml"})
    {
        SCOPED_TRACE(fixture);
        const wxString path = OpenCopy(fixture, fixture);
        // Both ways of keeping a note are in the window.
        const auto kept = [this](const char* label) {
            auto* data = dynamic_cast<ArveloTreeItemData*>(tree->GetItemData(Node(label)));
            return data && data->GetNoteText().IsLatin1();
        };
        ASSERT_TRUE(kept("Plain"));
        ASSERT_TRUE(kept("Kelvin"));
        ASSERT_FALSE(kept("Wide"));
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            const Found bar = FindBar(c);
            EXPECT_EQ(bar.notes, c.notes) << "find bar";
            EXPECT_EQ(bar.matches, c.matches) << "find bar";
            const Found all = FindAll(c);
            EXPECT_EQ(all.notes, c.notes) << "Find in all notes";
            EXPECT_EQ(all.matches, c.matches) << "Find in all notes";
            // The others are searched as kept, the open one as the editor holds it.
            Select(Node("Wide"));
            ArveloReplaceEverywhere job(tree, editor, TextMatcher(c.pattern, c.options), "<>",
                                        false);
            job.Run();
            EXPECT_EQ(job.GetEnding(), ArveloReplaceEverywhere::Ending::Finished);
            EXPECT_EQ(job.GetCount().matches, c.matches) << "Replace";
            EXPECT_EQ(job.GetCount().notes, c.notes.size()) << "Replace";
            EXPECT_EQ(Cli(c, Utf8Of(path)).notes, c.notes) << "arvelo-cli find";
        }
        EXPECT_FALSE(core->IsModified());
    }
}
