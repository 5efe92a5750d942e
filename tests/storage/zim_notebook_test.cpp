// A Zim notebook becomes its pages' tree: each page a node with its text as
// written less Zim's header, its sub-pages its children by name. Files that
// are no page are told, and a link is never followed out of the notebook.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "storage/notes_document.h"
#include "storage/tree_exchange.h"
#include "storage/zim_notebook.h"
#include "support/data_files.h"
#include "support/files.h"
#include "support/notes_documents.h"
#include "support/raised.h"
#include "support/scratch.h"

namespace
{
// The tree read and the notices after it, or what was refused.
std::string ImportShown(const std::string& folder)
{
    // Tree, notices and refusal all become one string, so a test can compare the whole result at
    // once. Notices follow the tree in the order they were given, each on a line starting with "!
    // ".
    TreeExchange::Imported imported;
    if (const auto failure = Raised([&] { imported = TreeExchange::Import(folder); }))
        return "refused: " + ToUtf8(failure->GetMessage());
    std::string shown = Shown(imported.document);
    for (const wxString& notice : imported.notices)
        shown += "! " + ToUtf8(notice) + "\n";
    return shown;
}

// One line per node: depth, label and, if it has one, its note, with line breaks shown as a
// backslash and an n. Journal, 2027 and Recipes are folders without a page of their own, so they
// have no note.
const char FixtureTree[] =
    "0 [Home] = [====== Home ======\\nCreated Friday 01 January 2027\\n\\n"
    "Welcome **bold** and [[Home:Sub Page|a link]].\\n]\n"
    "1 [A page] = [A page with CR LF\\n]\n"
    "1 [Sub Page] = [===== Sub Page =====\\n* [ ] a task\\n\\t* indented\\n]\n"
    "0 [Journal]\n"
    "1 [2027]\n"
    "2 [Week 1] = [Week one\\n]\n"
    "0 [Plain] = [Key: no zim header\\n\\nkept as written\\n]\n"
    "0 [Recipes]\n";

// Changes only the first occurrence. If the text is not there, the result says so, which makes the
// comparison fail with a reason instead of quietly expecting the unchanged tree.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    return at == std::string::npos ? "(not found) " + from : text.replace(at, from.size(), to);
}

// A copy of the fixture notebook, to add to.
std::string CopiedNotebook(const std::string& name)
{
    // Copies the notebook's contents straight into the fresh folder, so tests can add, overwrite
    // and remove files while the shared fixture stays as it is.
    const std::string folder = FreshFolder(name);
    std::filesystem::copy(DataFile("zim-notebook"), folder,
                          std::filesystem::copy_options::recursive);
    return folder;
}
} // namespace

TEST(ZimNotebook, ReadsEachPageAsANodeWithItsSubPages)
{
    const std::string outside = FreshFolder("zim-outside");
    ASSERT_TRUE(WriteFileBytes(outside + "/Secret.txt", "not the notebook's\n"));
    struct Case
    {
        const char* name;
        std::string folder;
        std::string tree;
    };
    const std::string linked = CopiedNotebook("zim-linked");
    ASSERT_EQ(symlink((outside + "/Secret.txt").c_str(), (linked + "/Secret.txt").c_str()), 0);
    // The link to a folder sits one level down, so links are tried both among the top pages and
    // among sub-pages.
    ASSERT_EQ(symlink(outside.c_str(), (linked + "/Home/Elsewhere").c_str()), 0);
    const std::string headerOnly = CopiedNotebook("zim-header-only");
    ASSERT_TRUE(WriteFileBytes(headerOnly + "/Plain.txt", "Content-Type: text/x-zim-wiki\n"));
    // The order of the notices is part of what is expected: Secret.txt at the top comes before
    // Home/Elsewhere, and that before Recipes/photo.png. The linked notebook's tree must equal the
    // fixture's, so nothing from outside appears in it.
    const Case cases[] = {
        {"pages, sub-pages by name, a folder without a page, an attachment told",
         DataFile("zim-notebook"),
         std::string(FixtureTree) + "! Recipes/photo.png: not a page, left out\n"},
        {"links to a page and a folder outside are told, not followed", linked,
         std::string(FixtureTree) + "! Secret.txt: a link, which is not followed, left out\n"
                                    "! Home/Elsewhere: a link, which is not followed, left out\n"
                                    "! Recipes/photo.png: not a page, left out\n"},
        {"a page that is all header has no note", headerOnly,
         Replaced(FixtureTree, "0 [Plain] = [Key: no zim header\\n\\nkept as written\\n]",
                  "0 [Plain]") +
             "! Recipes/photo.png: not a page, left out\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImportShown(c.folder), c.tree);
    }
}

TEST(ZimNotebook, OnlyAFolderWithNotebookZimIsANotebook)
{
    EXPECT_TRUE(ZimNotebook::IsNotebook(DataFile("zim-notebook")));
    const std::string plain = CopiedNotebook("zim-not-a-notebook");
    // Only this one file is removed and every page stays, so it alone decides between the two
    // answers.
    ASSERT_EQ(unlink((plain + "/notebook.zim").c_str()), 0);
    EXPECT_FALSE(ZimNotebook::IsNotebook(plain));
    // Read as any folder: the header kept, the underscores too.
    EXPECT_NE(ImportShown(plain).find("0 [Home] = [Content-Type: text/x-zim-wiki"),
              std::string::npos);
}

TEST(ZimNotebook, APageThatIsNotTextIsRefusedNamingIt)
{
    const std::string folder = CopiedNotebook("zim-binary-page");
    // The length is given because a string made from the bare literal would end at the zero byte
    // and hold just "a", which is valid text.
    ASSERT_TRUE(WriteFileBytes(folder + "/Home/Sub_Page.txt", std::string("a\0b", 3)));
    const std::string shown = ImportShown(folder);
    // rfind from position 0 tests for a beginning, so the message must name the page's full path,
    // underscore included, while its further wording is left open. One such page refuses the
    // entire import.
    EXPECT_EQ(shown.rfind("refused: " + folder + "/Home/Sub_Page.txt", 0), 0u) << shown;
}
