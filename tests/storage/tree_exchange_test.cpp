// Whatever a tree holds comes back unchanged from every lossless export:
// trees made at random, and every file the reader accepts.

#include <gtest/gtest.h>

#include <random>
#include <sys/stat.h>

#include "storage/notes_document.h"
#include "storage/tree_exchange.h"
#include "support/notes_documents.h"
#include "support/raised.h"
#include "support/test_folder.h"

namespace
{
// Exports document in format to a new place in folder and imports it.
NotesDocument ExportedAndImported(const NotesDocument& document, TreeExchange::Format format,
                                  const std::string& folder, const std::string& name)
{
    static const char* const extensions[] = {".md", ".txt", ".html", ""};
    const wxString target = wxString::FromUTF8(folder + "/" + name + extensions[format]);
    NotesDocument read;
    const auto failure = Raised([&] {
        TreeExchange::Export(document, format, target, "title");
        read = TreeExchange::Import(target);
    });
    EXPECT_EQ(failure, nullptr) << (failure ? failure->GetMessage() : wxString());
    return read;
}
} // namespace

TEST(TreeExchange, RandomTreesComeBackFromEveryLosslessFormat)
{
    const std::string folder = TestFolder();
    ASSERT_FALSE(folder.empty());
    struct Case
    {
        TreeExchange::Format format;
        const char* name;
        int trees;
    };
    // Folders cost the file system a file per node: fewer of them.
    const Case cases[] = {{TreeExchange::Markdown, "markdown", 300},
                          {TreeExchange::Text, "text", 300},
                          {TreeExchange::Folder, "folder", 40}};
    for (const Case& c : cases)
    {
        std::mt19937 random(20261214);
        for (int n = 0; n < c.trees; ++n)
        {
            const NotesDocument document = RandomDocument(random, 40);
            SCOPED_TRACE(std::string(c.name) + " tree " + std::to_string(n));
            const std::string name = c.name + std::to_string(n);
            ASSERT_EQ(Shown(ExportedAndImported(document, c.format, folder, name)),
                      Shown(document));
        }
    }
}

TEST(TreeExchange, BranchIsTheNodeAndItsDescendantsFromTheTop)
{
    const NotesDocument document =
        MakeDocument({{0, "a"}, {1, "b", true, "note"}, {2, "c"}, {1, "d"}, {0, "e"}});
    struct Case
    {
        std::size_t index;
        std::vector<DocumentNode> branch;
    };
    const Case cases[] = {{1, {{0, "b", true, "note"}, {1, "c"}}},
                          {0, {{0, "a"}, {1, "b", true, "note"}, {2, "c"}, {1, "d"}}},
                          {4, {{0, "e"}}},
                          {5, {}}};
    for (const Case& c : cases)
        EXPECT_EQ(Shown(TreeExchange::Branch(document, c.index)), Shown(MakeDocument(c.branch)))
            << "branch at " << c.index;
}

TEST(TreeExchange, ExportedFilesAreAsPrivateAsNotes)
{
    const std::string folder = TestFolder();
    const NotesDocument document = MakeDocument({{0, "a", true, "secret"}});
    for (TreeExchange::Format format :
         {TreeExchange::Markdown, TreeExchange::Text, TreeExchange::Html})
    {
        const wxString target = wxString::FromUTF8(folder + "/out" + std::to_string(format));
        ASSERT_EQ(Raised([&] { TreeExchange::Export(document, format, target, "t"); }), nullptr);
        struct stat info;
        ASSERT_EQ(stat(target.fn_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << "format " << format;
    }
}
