// An import under a cap on what the process may map, in a child process: a
// file of one long line must not be held several times over, in wide
// characters or line by line, on its way into the notes file.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "storage/exception.h"
#include "storage/file_type.h"
#include "storage/notes_document.h"
#include "storage/notes_file_writer.h"
#include "storage/tree_exchange.h"
#include "support/test_folder.h"

namespace
{
constexpr std::size_t Megabyte = 1000 * 1000;
constexpr std::size_t FileSize = 48 * Megabyte;
// Beyond the file's size times this, and what the program maps already.
constexpr std::size_t Times = 3;
constexpr std::size_t Slack = 16 * Megabyte;

/// The bytes this process maps now.
std::size_t MappedBytes()
{
    std::size_t pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(statm, "%zu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

enum Outcome
{
    Written = 0,
    OutOfMemory = 3,
    Refused = 4,
    NoCap = 5
};

/// Imports in and writes it as the notes file out, as arvelo-cli import
/// does, in a child process that may map only headroom more than it does
/// when it starts.
int ImportUnderCap(const std::string& in, const std::string& out, std::size_t headroom)
{
    const pid_t child = fork();
    if (child == 0)
    {
        rlimit cap{};
        cap.rlim_cur = cap.rlim_max = MappedBytes() + headroom;
        if (setrlimit(RLIMIT_AS, &cap) != 0)
            _exit(NoCap);
        try
        {
            NotesFileWriter::Write(TreeExchange::Import(in).document, out, FileTypePlain, 0600, 0600);
            _exit(Written);
        }
        catch (const std::bad_alloc&)
        {
            _exit(OutOfMemory);
        }
        catch (...)
        {
            _exit(Refused);
        }
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Repeated(const std::string& line, std::size_t size)
{
    std::string text;
    text.reserve(size + line.size());
    while (text.size() < size)
        text += line;
    return text;
}
} // namespace

TEST(ImportMemory, AnImportNeedsAtMostThreeTimesTheFilesSize)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer maps terabytes of shadow memory: no cap fits";
#endif
    const std::string bulk(FileSize, 'a');
    struct Case
    {
        const char* what;
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"a Markdown heading", "heading.md", "# " + bulk},
        {"Markdown text before any heading", "text.md", bulk},
        {"a Markdown note of many short lines", "lines.md", "# n\n\n" + Repeated("x\n", FileSize)},
        {"an outline's label", "label.txt", bulk},
        {"an outline's note", "note.txt", "n\n| " + bulk},
        {"an outline's note of many short lines", "lines.txt", "n\n" + Repeated("| x\n", FileSize)},
        {"an outline with old Mac line ends", "mac.txt", "n\r" + Repeated("| x\r", FileSize)},
    };
    const std::string folder = TestFolder();
    ASSERT_FALSE(folder.empty());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string in = folder + "/" + c.name;
        const std::string out = in + ".xml";
        std::ofstream(in, std::ios::binary) << c.text;
        EXPECT_EQ(ImportUnderCap(in, out, Times * c.text.size() + Slack), Written);
        std::error_code missing;
        EXPECT_GE(std::filesystem::file_size(out, missing), FileSize / 2);
        std::filesystem::remove(in);
        std::filesystem::remove(out, missing);
    }
}

// An OPML note is delivered by libxml2 whole, from a buffer of its own: a
// file of one such note needs more than the three times above. Short of
// memory anywhere on the way, the import is told as that, never as a damaged
// file, and never ends the process.
TEST(ImportMemory, AnOpmlImportShortOfMemoryIsToldSo)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer maps terabytes of shadow memory: no cap fits";
#endif
    const std::string folder = TestFolder();
    ASSERT_FALSE(folder.empty());
    const std::string in = folder + "/note.opml";
    const std::string out = in + ".xml";
    const std::string text = "<opml><body><outline text=\"n\" _note=\"" +
                             std::string(FileSize, 'a') + "\"/></body></opml>";
    std::ofstream(in, std::ios::binary) << text;
    for (std::size_t eighths = 4; eighths <= 40; eighths += 3)
    {
        SCOPED_TRACE(std::to_string(eighths) + "/8 of the file's size to spare");
        const int outcome = ImportUnderCap(in, out, eighths * text.size() / 8);
        EXPECT_TRUE(outcome == OutOfMemory || outcome == Written) << "outcome " << outcome;
    }
    EXPECT_EQ(ImportUnderCap(in, out, 5 * text.size() + Slack), Written);
}
