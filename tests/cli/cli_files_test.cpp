// What arvelo-cli reads is a local regular file and nothing else: a name that
// leads to a named pipe, a socket or a device is refused before any read, and
// a name that looks like a URL is a path like any other, never fetched.

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "support/child_process.h"
#include "support/files.h"
#include "support/loopback_listener.h"
#include "support/special_files.h"
#include "support/test_folder.h"

namespace
{
std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Every command's way of reading its input, with file in the input's place.
std::vector<std::vector<std::string>> ReadingCommands(const std::string& file,
                                                      const std::string& folder)
{
    return {{"check", file},
            {"stats", file},
            {"find", "x", file},
            {"convert", file, folder + "/converted.xml"},
            {"export", "--to", "markdown", file},
            {"import", file, "-o", folder + "/imported.xml"}};
}

bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}
} // namespace

// A regression waits in open() or read() for ever; the child's deadline
// then fails the case instead of stopping the run.
TEST(CliFiles, WhatIsNoRegularFileIsRefusedBeforeAnyRead)
{
    const std::string folder = TestFolder();
    ASSERT_FALSE(folder.empty());
    struct Row
    {
        std::string path;
        std::string reason;
    };
    std::vector<Row> rows;
    std::vector<SpecialFile> specials = SpecialFilesIn(folder);
    ASSERT_FALSE(specials.empty());
    for (const SpecialFile& device : SystemDevices())
        specials.push_back(device);
    for (const SpecialFile& special : specials)
        rows.push_back({special.path, "is not a regular file but " + special.kind});
    // A folder keeps the system's words; importing one is a folder import.
    const std::string notesFolder = folder + "/notes.xml";
    ASSERT_EQ(mkdir(notesFolder.c_str(), 0700), 0);
    rows.push_back({notesFolder, "Is a directory"});
    for (const Row& row : rows)
        for (const std::vector<std::string>& args : ReadingCommands(row.path, folder))
        {
            if (row.path == notesFolder && args.front() == "import")
                continue;
            SCOPED_TRACE(ShownArgs(args));
            const Ended ended = RunChild(ARVELO_CLI, args);
            EXPECT_EQ(ended.status, 2);
            EXPECT_EQ(ended.out, "");
            EXPECT_EQ(ended.err.rfind("arvelo-cli: " + row.path + ": ", 0), 0u) << ended.err;
            EXPECT_EQ(CountOf(ended.err, row.path), 1u) << ended.err;
            EXPECT_NE(ended.err.find(row.reason), std::string::npos) << ended.err;
        }
    EXPECT_FALSE(Exists(folder + "/converted.xml"));
    EXPECT_FALSE(Exists(folder + "/imported.xml"));
}

// An output is replaced only when it is a regular file; anything else is
// named for what it is, and left so.
TEST(CliFiles, WhatIsNoRegularFileIsRefusedAsAnOutputToo)
{
    const std::string folder = TestFolder();
    ASSERT_FALSE(folder.empty());
    const std::string notes = folder + "/notes.xml";
    const std::string markdown = folder + "/m.md";
    ASSERT_TRUE(WriteFileBytes(notes, "<ARVr><Kept>note</Kept></ARVr>\n"));
    ASSERT_TRUE(WriteFileBytes(markdown, "# Kept\n\nnote\n"));
    const std::vector<SpecialFile> specials = SpecialFilesIn(folder, ".out");
    ASSERT_FALSE(specials.empty());
    for (const SpecialFile& special : specials)
    {
        struct stat before;
        ASSERT_EQ(lstat(special.path.c_str(), &before), 0);
        const std::vector<std::vector<std::string>> writing = {
            {"convert", notes, special.path},
            {"export", "--to", "markdown", notes, "-o", special.path},
            {"export", "--to", "text", notes, "-o", special.path},
            {"export", "--to", "html", notes, "-o", special.path},
            {"import", markdown, "-o", special.path}};
        for (const std::vector<std::string>& args : writing)
        {
            SCOPED_TRACE(ShownArgs(args));
            const Ended ended = RunChild(ARVELO_CLI, args);
            EXPECT_EQ(ended.status, 2);
            EXPECT_EQ(ended.err.rfind("arvelo-cli: " + special.path + ": ", 0), 0u) << ended.err;
            EXPECT_NE(ended.err.find("is not a regular file but " + special.kind),
                      std::string::npos)
                << ended.err;
            EXPECT_EQ(CountOf(ended.err, "\n"), 1u) << ended.err;
            struct stat after;
            ASSERT_EQ(lstat(special.path.c_str(), &after), 0);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_ino, before.st_ino);
        }
    }
}

TEST(CliFiles, ANameThatLooksLikeAUrlIsALocalPath)
{
    const std::string folder = TestFolder();
    ASSERT_FALSE(folder.empty());
    LoopbackListener listener;
    ASSERT_NE(listener.Port(), 0);
    const std::string http = "http://" + listener.Address() + "/x.xml";
    const std::string ftp = "ftp://" + listener.Address() + "/x.xml";
    for (const std::string& url : {http, ftp})
        for (std::vector<std::string> args : ReadingCommands(url, folder))
        {
            SCOPED_TRACE(ShownArgs(args));
            const Ended ended = RunChild(ARVELO_CLI, args);
            EXPECT_EQ(ended.status, 2);
            EXPECT_EQ(ended.out, "");
            EXPECT_EQ(ended.err.rfind("arvelo-cli: " + url + ": ", 0), 0u) << ended.err;
            EXPECT_NE(ended.err.find("No such file or directory"), std::string::npos) << ended.err;
        }

    // The same name read where the path leads: "http:", an empty step, then
    // the address as a folder's name.
    ASSERT_EQ(mkdir((folder + "/http:").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((folder + "/http:/" + listener.Address()).c_str(), 0700), 0);
    ASSERT_TRUE(WriteFileBytes(folder + "/" + http, "<ARVr><local>here</local></ARVr>\n"));
    const Ended local = RunChild(
        "/bin/sh", {"-c", "cd \"$1\" && exec \"$0\" check \"$2\"", ARVELO_CLI, folder, http});
    EXPECT_EQ(local.status, 0) << local.err;
    EXPECT_EQ(local.out, http + ": ok, 1 nodes\n");
    EXPECT_EQ(listener.Stop(), 0);
}
