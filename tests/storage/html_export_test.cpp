// The HTML page: valid for a validator, every node a section and a link in
// the contents, notes shown as written.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "storage/html_export.h"
#include "support/files.h"
#include "support/notes_documents.h"
#include "support/test_folder.h"

namespace
{
// tidy's exit status: 0 clean, 1 warnings, 2 errors. Its report goes to report.
int Tidy(const std::string& page, const std::string& folder, std::string& report)
{
    const std::string file = folder + "/page.html";
    WriteFileBytes(file, page);
    // The single quotes keep a folder name with spaces in one piece for the shell. With -e tidy
    // only lists faults, and it lists them on standard error, hence the redirection into
    // report.txt.
    const int status =
        std::system(("tidy -e -q '" + file + "' 2>'" + folder + "/report.txt'").c_str());
    report = ReadFileBytes(folder + "/report.txt");
    // std::system returns a wait status, not an exit code. A shell that finds no tidy exits with
    // 127, so a machine without it fails the test instead of passing it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST(HtmlExport, PagesPassTheValidator)
{
    const std::string folder = TestFolder();
    std::mt19937 random(7);
    std::vector<NotesDocument> documents;
    documents.push_back(MakeDocument({}));
    documents.push_back(MakeDocument({{0, "", true, ""}, {1, " "}}));
    for (int n = 0; n < 20; ++n)
        documents.push_back(RandomDocument(random, 40));
    for (std::size_t n = 0; n < documents.size(); ++n)
    {
        std::string report;
        EXPECT_EQ(Tidy(HtmlExport::Write(documents[n], "Notes <&>"), folder, report), 0)
            << "document " << n << ":\n"
            << Shown(documents[n]) << report;
    }
}

TEST(HtmlExport, SectionsNestAsTheTreeWithContentsLinkingToThem)
{
    const std::string page = HtmlExport::Write(
        MakeDocument({{0, "A & B", true, "<line 1>\nline 2"}, {1, "child"}, {0, "C"}}), "t");
    // Sections and links share numbers given in document order: n1 for "A & B", n2 for its child,
    // n3 for C. A heading's level is the depth plus two, so the roots get h2 and the child h3.
    for (const char* part : {
             "<li><a href=\"#n1\">A &amp; B</a>\n<ul>\n<li><a href=\"#n2\">child</a></li>\n"
             "</ul>\n</li>\n<li><a href=\"#n3\">C</a></li>\n</ul>",
             "<section id=\"n1\">\n<h2>A &amp; B</h2>\n<pre>&lt;line 1&gt;\nline 2</pre>\n"
             "<section id=\"n2\">\n<h3>child</h3>\n</section>\n</section>\n"
             "<section id=\"n3\">\n<h2>C</h2>\n</section>\n",
         })
        EXPECT_NE(page.find(part), std::string::npos) << part << "\nnot in\n" << page;
}

TEST(HtmlExport, LevelsBeyondSixStayH6WithTheirLevel)
{
    // The label names the depth: d4 needs level 6 and is a plain h6, while d5 would need h7, which
    // HTML lacks, so it stays h6 and carries aria-level 7.
    std::vector<DocumentNode> nodes;
    for (std::size_t depth = 0; depth < 7; ++depth)
        nodes.push_back({depth, std::string("d").append(std::to_string(depth))});
    const std::string page = HtmlExport::Write(MakeDocument(nodes), "t");
    EXPECT_NE(page.find("<h6>d4</h6>"), std::string::npos);
    EXPECT_NE(page.find("<h6 aria-level=\"7\">d5</h6>"), std::string::npos);
    EXPECT_NE(page.find("<h6 aria-level=\"8\">d6</h6>"), std::string::npos);
}
