// A tree as a folder of Markdown files: names any file system takes, an
// index that keeps what the names cannot, and folders from elsewhere.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "storage/folder_format.h"
#include "support/data_files.h"
#include "support/file_size_limit.h"
#include "support/files.h"
#include "support/notes_documents.h"
#include "support/raised.h"
#include "support/test_folder.h"

namespace fs = std::filesystem;

TEST(FolderFormat, LabelsBecomeNamesEveryFileSystemTakes)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> labels;
        // One name for each label, in the same order. Earlier labels are served first, so the
        // order of a list changes its result.
        std::vector<std::string> names;
    };
    // A forbidden character becomes one underscore each, so the six in "g*?\"<>|h" give six. In
    // the last case the second x would become "x (2)", but a label holds that name already, so it
    // gets "x (3)". The label "a (2)" comes after the second a has taken that name and becomes "a
    // (2) (2)", and A counts on from the three a names to "A (4)".
    const Case cases[] = {
        {"separators and colons",
         {"a/b", "c:d", "e\\f", "g*?\"<>|h"},
         {"a_b", "c_d", "e_f", "g______h"}},
        {"dots and hidden files", {"..", ".", ".profile", "end."}, {"__", "_", "_profile", "end_"}},
        {"blank and control characters", {"", "  ", "a\tb\n"}, {"_", " _", "a_b_"}},
        {"device names of Windows",
         {"CON", "nul.txt", "com1", "LPT9 ", "Console"},
         {"_CON", "_nul.txt", "_com1", "LPT9_", "Console"}},
        {"non-ASCII kept", {"Überblick", "日本"}, {"Überblick", "日本"}},
        {"clashes apart from case",
         {"Notes", "notes", "NOTES", "Überblick", "überblick"},
         {"Notes", "notes (2)", "NOTES (3)", "Überblick", "überblick (2)"}},
        {"a name free for its note file too",
         {"a.md", "a", "arvelo-index.txt"},
         {"a.md", "a (2)", "arvelo-index.txt (2)"}},
        {"numbers a label already took",
         {"x (2)", "x", "x", "a", "a", "a (2)", "a", "A"},
         {"x (2)", "x", "x (3)", "a", "a (2)", "a (2) (2)", "a (3)", "A (4)"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FolderFormat::FileNames(c.labels), c.names);
    }
}

// An é takes two bytes in UTF-8, so the label is 200 bytes long and its cut at 120 bytes keeps 60
// whole characters.
TEST(FolderFormat, VeryLongLabelsAreCutWithinACharacter)
{
    std::string label;
    for (int i = 0; i < 100; ++i)
        label += "é";
    // The same label twice makes the second name need a number on top of the cut, and that one
    // must still fit.
    const std::vector<std::string> names = FolderFormat::FileNames({label, label});
    ASSERT_EQ(names.size(), 2u);
    // The 3 is for the ".md" added to the name; 255 bytes is the usual limit for one file name.
    EXPECT_LE(names[1].size() + 3, 255u);
    EXPECT_EQ(names[0], label.substr(0, 120));
    EXPECT_NE(names[0], names[1]);
}

TEST(FolderFormat, WritesPrivateFilesAndFoldersInTheTreesOrder)
{
    // The target does not exist yet; Write makes it.
    const std::string folder = TestFolder() + "/export";
    // The top level runs b, then a, so an index in name order would be told apart from one in the
    // tree's order. The label x/y cannot be a file name as it stands.
    const NotesDocument document =
        MakeDocument({{0, "b", true, "first"}, {1, "x/y"}, {0, "a", true, "second"}});
    ASSERT_EQ(Raised([&] { FolderFormat::Write(document, wxString::FromUTF8(folder)); }), nullptr);

    EXPECT_EQ(ReadFileBytes(folder + "/b.md"), "first");
    EXPECT_EQ(ReadFileBytes(folder + "/a.md"), "second");
    // A node without a note still gets a file, an empty one.
    EXPECT_EQ(ReadFileBytes(folder + "/b/x_y.md"), "");
    const std::string index = ReadFileBytes(folder + "/arvelo-index.txt");
    // The whole run of both lines is looked for, which checks their order as well as their fields.
    EXPECT_NE(index.find("b\tnote\tb\na\tnote\ta\n"), std::string::npos) << index;
    // Nothing left beside it: the folder it was written in went into place.
    EXPECT_EQ(FolderEntries(folder.substr(0, folder.rfind('/'))), std::set<std::string>{"export"});
    // Only the owner may enter the folders or read the files, at the top and inside a branch
    // alike. The first element is spelled out as a pair because the loop takes the list's type
    // from it.
    for (const auto& [path, mode] : {std::pair<std::string, unsigned>{folder, 0700},
                                     {folder + "/b", 0700},
                                     {folder + "/b.md", 0600},
                                     {folder + "/b/arvelo-index.txt", 0600}})
    {
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0) << path;
        // The file type shares st_mode with the permissions and is masked off first.
        EXPECT_EQ(info.st_mode & 0777, mode) << path;
    }
}

TEST(FolderFormat, FilesAreNoMoreOpenThanTheDocument)
{
    for (const unsigned mode : {0600u, 0400u, 0640u})
    {
        // The trace shows the mode in decimal: 0600 appears as 384.
        SCOPED_TRACE(mode);
        const std::string folder = FreshFolder("modes") + "/export";
        ASSERT_EQ(Raised([&] {
                      FolderFormat::Write(MakeDocument({{0, "a", true, "x"}, {1, "b"}}),
                                          wxString::FromUTF8(folder), static_cast<int>(mode));
                  }),
                  nullptr);
        // A note, the top index and a note inside a branch, so files made at either level are
        // covered.
        for (const char* file : {"/a.md", "/arvelo-index.txt", "/a/b.md"})
        {
            struct stat info;
            ASSERT_EQ(stat((folder + file).c_str(), &info), 0) << file;
            // Looks for bits the document's mode lacks, so a narrower file passes. With 0400, a
            // file of 0600 would leave 0200 and fail.
            EXPECT_EQ(info.st_mode & 0777 & ~mode, 0u) << file;
        }
    }
}

// The only entry is a hidden file, which an import would pass over but which still makes the
// folder not empty. It must also come through the refusal unchanged.
TEST(FolderFormat, RefusesAFolderThatHoldsAnything)
{
    const std::string folder = TestFolder();
    ASSERT_TRUE(WriteFileBytes(folder + "/.keep", "mine"));
    const auto failure = Raised([&] {
        FolderFormat::Write(MakeDocument({{0, "a"}}), wxString::FromUTF8(folder));
    });
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(failure->GetMessage().EndsWith(": not an empty folder"));
    EXPECT_EQ(ReadFileBytes(folder + "/.keep"), "mine");
}

// A link stays a link, as it does for a file written: the empty folder it
// leads to takes the export.
TEST(FolderFormat, AnEmptyFolderReachedByALinkTakesTheExport)
{
    const std::string folder = TestFolder();
    fs::create_directories(folder + "/real");
    // The target is relative and is resolved from the folder that holds the link, so it means the
    // "real" made just above.
    fs::create_directory_symlink("real", folder + "/link");
    ASSERT_EQ(Raised([&] {
                  FolderFormat::Write(MakeDocument({{0, "a", true, "note"}}),
                                      wxString::FromUTF8(folder + "/link"));
              }),
              nullptr);
    // Both ends are checked: the name is still a link, and the note lies in the folder it leads
    // to.
    EXPECT_TRUE(fs::is_symlink(folder + "/link"));
    EXPECT_EQ(ReadFileBytes(folder + "/real/a.md"), "note");

    // A link to a folder that holds anything is refused as that folder is.
    const auto failure = Raised([&] {
        // The export above filled the folder behind the link, so this second one must be refused.
        FolderFormat::Write(MakeDocument({{0, "b"}}), wxString::FromUTF8(folder + "/link"));
    });
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(failure->GetMessage().EndsWith(": not an empty folder")) << failure->GetMessage();
}

// Without an index the order comes from the names, capitals first: Projects, a, b-notes.
// Projects.md and the folder Projects make one node, the file giving its note and the folder its
// children. Later has no file of its own and so no note. The picture and the hidden file give no
// node.
TEST(FolderFormat, FolderFromElsewhereReadsInNameOrder)
{
    const std::string folder = TestFolder();
    fs::create_directories(folder + "/Projects/Later");
    WriteFileBytes(folder + "/b-notes.txt", "plain");
    WriteFileBytes(folder + "/a.md", "# mark\ndown");
    WriteFileBytes(folder + "/Projects.md", "about projects");
    WriteFileBytes(folder + "/Projects/Later/z.md", "deep");
    WriteFileBytes(folder + "/picture.png", "\x89PNG");
    WriteFileBytes(folder + "/.hidden.md", "hidden");
    EXPECT_EQ(Shown(FolderFormat::Read(wxString::FromUTF8(folder))),
              Shown(MakeDocument({{0, "Projects", true, "about projects"},
                                  {1, "Later"},
                                  {2, "z", true, "deep"},
                                  {0, "a", true, "# mark\ndown"},
                                  {0, "b-notes", true, "plain"}})));
}

// The linked targets lie beside the folder that is read, not in it, so following either link would
// bring in text from elsewhere.
TEST(FolderFormat, LinksAreNeverFollowed)
{
    const std::string folder = TestFolder();
    const std::string outside = folder + "/outside";
    const std::string inside = folder + "/inside";
    fs::create_directories(outside);
    fs::create_directories(inside);
    WriteFileBytes(outside + "/secret.md", "not for import");
    WriteFileBytes(inside + "/own.md", "mine");
    fs::create_directory_symlink(outside, inside + "/away");
    fs::create_symlink(outside + "/secret.md", inside + "/linked.md");
    // Passing a list is what makes the left-out entries visible; the tree alone would not show
    // that anything was skipped.
    std::vector<wxString> notices;
    EXPECT_EQ(Shown(FolderFormat::Read(wxString::FromUTF8(inside), &notices)),
              Shown(MakeDocument({{0, "own", true, "mine"}})));
    // Each is told, though the folder came without an index.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0], "away: it is not a regular file but a symbolic link; left out");
    EXPECT_EQ(notices[1], "linked.md: it is not a regular file but a symbolic link; left out");

    // An index naming a link is broken rather than followed.
    WriteFileBytes(inside + "/arvelo-index.txt",
                   "# Arvelo folder: the nodes in order, as NAME<TAB>note|-<TAB>LABEL\n"
                   "linked\tnote\tx\n");
    // The old link moves aside so that the name given in the index can be linked anew.
    fs::rename(inside + "/linked.md", inside + "/linked.md.tmp");
    fs::create_symlink(outside + "/secret.md", inside + "/linked.md");
    // No list for notices is passed here, and the read fails. In the test of a folder changed by
    // hand, which passes one, an entry without its file is told and skipped.
    const auto failure = Raised([&] { FolderFormat::Read(wxString::FromUTF8(inside)); });
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(failure->GetMessage().EndsWith("arvelo-index.txt:2: no file linked.md"))
        << failure->GetMessage();
}

TEST(FolderFormat, BrokenIndexIsToldWithItsLine)
{
    struct Case
    {
        const char* what;
        std::string index;
        const char* message;
    };
    const std::string header =
        "# Arvelo folder: the nodes in order, as NAME<TAB>note|-<TAB>LABEL\n";
    // None of the files named in these entries exist, so each message must come from checking the
    // line itself. The byte \xFF can occur nowhere in UTF-8.
    const Case cases[] = {
        {"no first line", "a\t-\tx\n", "arvelo-index.txt:1: not the first line of an index"},
        {"too few fields", header + "\na\tnote\n",
         "arvelo-index.txt:3: not NAME, note or -, and LABEL between tabs"},
        {"a name leaving the folder", header + "../up\t-\tx\n",
         "arvelo-index.txt:2: not a file name of this folder"},
        {"an unknown kind", header + "a\tmaybe\tx\n",
         "arvelo-index.txt:2: neither \"note\" nor \"-\""},
        {"invalid UTF-8", header + "a\t-\t\xFF\n", "arvelo-index.txt:2: not UTF-8 text"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so that no index from the case before is read.
        const std::string folder = FreshFolder("broken-index");
        WriteFileBytes(folder + "/arvelo-index.txt", c.index);
        const auto failure = Raised([&] { FolderFormat::Read(wxString::FromUTF8(folder)); });
        ASSERT_NE(failure, nullptr);
        // The message starts with the path of the index, so the folder is put before the expected
        // text.
        EXPECT_EQ(failure->GetMessage(), wxString::FromUTF8(folder + "/" + c.message));
    }
}

namespace
{
// A chain of nodes, each the only child of the one before.
NotesDocument Chain(std::size_t depth, const std::string& lastNote = "last")
{
    // Node d is added at depth d, which makes it a child of the node just before. Only the last
    // one has a note: Chain(3) gives depths 0, 1 and 2 with the note at 2.
    NotesDocument document;
    for (std::size_t d = 0; d < depth; ++d)
        document.Add({d, "level",
                      d + 1 == depth ? std::optional<NoteText>(NoteText(lastNote)) : std::nullopt});
    return document;
}

// Runs body in a child process under a limit of open descriptors; its exit
// status, or -1 when it did not exit on its own.
template <typename Body> int WithFewDescriptors(rlim_t descriptors, Body body)
{
    // The limit holds for a whole process, so it is lowered in a child and the test runner keeps
    // its own. Memory is not shared back either: whatever the body finds out must fit in its exit
    // status.
    const pid_t child = fork();
    if (child == 0)
    {
        struct rlimit limit;
        getrlimit(RLIMIT_NOFILE, &limit);
        // Only the soft limit is lowered; the hard limit stays as it was.
        limit.rlim_cur = descriptors;
        // Leaves with _exit so that the child does not run the exit handlers or flush the output
        // buffers copied from the test runner. 99 says that the limit could not be set and must
        // not be used as a result by a body.
        _exit(setrlimit(RLIMIT_NOFILE, &limit) == 0 ? body() : 99);
    }
    int status = 0;
    // The order matters: after a failed fork child is -1, and waitpid would take that to mean any
    // child. WIFEXITED is false when a signal ended the process, and then there is no exit status
    // to read.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
} // namespace

TEST(FolderFormat, AFailedExportLeavesNothingAtTheTargetsNameAndSaysSoInOneShortLine)
{
    struct Case
    {
        const char* what;
        NotesDocument document;
        bool targetExisted; // as an empty folder
    };
    // 1 MiB, sixteen times the 64 KiB file limit set below, so writing this note is sure to fail.
    const std::string big(1 << 20, 'n');
    // The first case fails with a and b above the big note and d still to come, the second has a
    // folder of the user's to keep, and the third has to clean up 3000 levels.
    const Case cases[] = {
        {"disk full in a branch", MakeDocument({{0, "a"}, {1, "b"}, {2, "c", true, big}, {0, "d"}}),
         false},
        {"disk full, into an empty folder", MakeDocument({{0, "a", true, big}}), true},
        {"disk full thousands of levels down", Chain(3000, big), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string place = FreshFolder("failed-export");
        const std::string target = place + "/export";
        if (c.targetExisted)
            fs::create_directory(target);
        // Declared outside the inner block so that it outlives the limit, which goes before the
        // checks run.
        std::unique_ptr<ArveloException> failure;
        {
            FileSizeLimit limit(64 * 1024);
            ASSERT_TRUE(limit.IsSet());
            failure = Raised([&] { FolderFormat::Write(c.document, wxString::FromUTF8(target)); });
        }
        ASSERT_NE(failure, nullptr);
        const wxString message = failure->GetMessage();
        // The message must name the target the user chose, not the place where the export was
        // being put together.
        EXPECT_TRUE(message.StartsWith(wxString::FromUTF8(target + "/"))) << message;
        EXPECT_TRUE(message.EndsWith(".md: File too large")) << message;
        // At 3000 levels of "level/", six characters each, the full path would be about 18,000
        // characters, so it has to be shortened to stay under this.
        EXPECT_LT(message.length(), 400u);
        EXPECT_EQ(message.find('\n'), wxString::npos);
        // A folder that was there before is still there; otherwise nothing at all remains, not
        // even a hidden folder from the attempt.
        EXPECT_EQ(FolderEntries(place),
                  c.targetExisted ? std::set<std::string>{"export"} : std::set<std::string>{});
        EXPECT_EQ(FolderEntries(target), std::set<std::string>{});
    }
}

TEST(FolderFormat, AnExportKilledMidwayLeavesNothingAtTheTargetsName)
{
    const std::string place = FreshFolder("killed-export");
    const std::string target = place + "/export";
    // The first note fits under the limit and the second does not, so the process ends with the
    // export partly written.
    const NotesDocument document =
        MakeDocument({{0, "a", true, "first"}, {1, "b", true, std::string(1 << 20, 'n')}});
    // Past the size limit the system ends the process, as a kill would.
    const pid_t child = fork();
    // From here on the child must leave only through the signal or _exit, or it would run the
    // remaining tests a second time.
    if (child == 0)
    {
        struct rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 64 * 1024;
        // With the signal ignored, the write would merely fail with an error and the ordinary
        // clean-up would run. The default action ends the process on the spot.
        std::signal(SIGXFSZ, SIG_DFL);
        if (setrlimit(RLIMIT_FSIZE, &limit) == 0)
            Raised([&] { FolderFormat::Write(document, wxString::FromUTF8(target)); });
        // Reached only when the signal did not come. The child then exits normally, and the check
        // of WIFSIGNALED in the parent fails.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Makes sure the child died from the size limit; otherwise the checks below would say nothing
    // about an interrupted export.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
    EXPECT_FALSE(fs::exists(target));
    // What is left is hidden, and not read as a node of the folder around it.
    for (const std::string& name : FolderEntries(place))
        EXPECT_EQ(name.front(), '.') << name;
    // The hidden remains stand in a folder without an index, where a read that took them for nodes
    // would show them.
    EXPECT_TRUE(FolderFormat::Read(wxString::FromUTF8(place)).Empty());
}

// Depths 1 and 2 are the smallest chains, without and with a branch; 500 levels against 32
// descriptors would fail if either direction kept one open for each level.
TEST(FolderFormat, DeepTreesGoBothWaysWithAFewDescriptors)
{
    // Far more levels than descriptors: none is held per level.
    for (const std::size_t depth : {1u, 2u, 500u})
    {
        SCOPED_TRACE(depth);
        const std::string folder = FreshFolder("deep") + "/export";
        const NotesDocument document = Chain(depth);
        // An EXPECT failing in the child would not reach the parent's results, so each step has
        // its own number, explained in the message below.
        const int status = WithFewDescriptors(32, [&] {
            if (Raised([&] { FolderFormat::Write(document, wxString::FromUTF8(folder)); }))
                return 1;
            NotesDocument read;
            if (Raised([&] { read = FolderFormat::Read(wxString::FromUTF8(folder)); }))
                return 2;
            return Shown(read) == Shown(document) ? 0 : 3;
        });
        EXPECT_EQ(status, 0) << "1: not written, 2: not read, 3: read otherwise";
    }
}

// Each case exports the same tree, changes the folder on disk and reads it again, and compares
// both the nodes and the notices. What the index names comes first and in its order; whatever else
// is found follows.
TEST(FolderFormat, AFolderChangedByHandImportsWhollyAndTellsWhatItsIndexLacks)
{
    // A folder as exported, then changed in a file manager.
    struct Case
    {
        const char* what;
        // Called with the path of the exported folder, between the export and the import.
        std::function<void(const std::string&)> change;
        std::vector<DocumentNode> read;
        std::vector<std::string> notices;
    };
    const std::vector<DocumentNode> exported = {{0, "Garden", true, "plants"},
                                                {1, "Roses"},
                                                {1, "Tulips", true, "spring"},
                                                {0, "Kitchen", true, "pots"}};
    // When the folder Garden becomes Yard, Garden keeps its note and loses its children. Yard
    // comes last, without a note, and its children stay in order. Deleting Garden.md costs only
    // the note, since the folder still holds the branch, while Roses has no folder and goes with
    // its file.
    const Case cases[] = {
        {"nothing changed", [](const std::string&) {}, exported, {}},
        {"a branch's folder renamed",
         [](const std::string& f) { fs::rename(f + "/Garden", f + "/Yard"); },
         {{0, "Garden", true, "plants"},
          {0, "Kitchen", true, "pots"},
          {0, "Yard"},
          {1, "Roses"},
          {1, "Tulips", true, "spring"}},
         {"Yard: not in arvelo-index.txt; imported after the nodes it names"}},
        {"a file renamed",
         [](const std::string& f) { fs::rename(f + "/Kitchen.md", f + "/Pantry.md"); },
         {{0, "Garden", true, "plants"},
          {1, "Roses"},
          {1, "Tulips", true, "spring"},
          {0, "Pantry", true, "pots"}},
         {"arvelo-index.txt:3: no Kitchen.md here; skipped",
          "Pantry.md: not in arvelo-index.txt; imported after the nodes it names"}},
        {"a file deleted",
         [](const std::string& f) { fs::remove(f + "/Garden/Roses.md"); },
         {{0, "Garden", true, "plants"},
          {1, "Tulips", true, "spring"},
          {0, "Kitchen", true, "pots"}},
         {"Garden/arvelo-index.txt:2: no Roses.md here; skipped"}},
        {"a branch's own file deleted",
         [](const std::string& f) { fs::remove(f + "/Garden.md"); },
         {{0, "Garden"}, {1, "Roses"}, {1, "Tulips", true, "spring"}, {0, "Kitchen", true, "pots"}},
         {"arvelo-index.txt:2: no Garden.md here; imported without its note"}},
        {"new files and folders",
         [](const std::string& f) {
             WriteFileBytes(f + "/Ideas.md", "later");
             // A new entry is placed at the end of its own level: Beans follows Tulips inside
             // Garden, not at the end of the whole tree.
             WriteFileBytes(f + "/Garden/Beans.txt", "seeds");
             fs::create_directories(f + "/Attic/Boxes");
             // Neither a node nor a notice comes of a file that is not a note.
             WriteFileBytes(f + "/picture.png", "not a note");
         },
         {{0, "Garden", true, "plants"},
          {1, "Roses"},
          {1, "Tulips", true, "spring"},
          {1, "Beans", true, "seeds"},
          {0, "Kitchen", true, "pots"},
          {0, "Attic"},
          {1, "Boxes"},
          {0, "Ideas", true, "later"}},
         {"Attic: not in arvelo-index.txt; imported after the nodes it names",
          "Ideas.md: not in arvelo-index.txt; imported after the nodes it names",
          "Garden/Beans.txt: not in arvelo-index.txt; imported after the nodes it names"}},
        {"a link and a named pipe among the notes",
         [](const std::string& f) {
             fs::create_symlink(f + "/Kitchen.md", f + "/Larder.md");
             // Opening a pipe for reading normally waits for a writer, so an import that opened it
             // like a file would hang here. The assertion leaves only this lambda, which it can do
             // because the lambda returns nothing.
             ASSERT_EQ(mkfifo((f + "/Garden/Pipe.md").c_str(), 0600), 0);
         },
         exported,
         {"Larder.md: it is not a regular file but a symbolic link; left out",
          "Garden/Pipe.md: it is not a regular file but a named pipe; left out"}},
        {"text written into a node without a note",
         [](const std::string& f) { WriteFileBytes(f + "/Garden/Roses.md", "red"); },
         {{0, "Garden", true, "plants"},
          {1, "Roses", true, "red"},
          {1, "Tulips", true, "spring"},
          {0, "Kitchen", true, "pots"}},
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that no change carries over into the next.
        const std::string folder = FreshFolder("by-hand") + "/export";
        ASSERT_EQ(Raised([&] {
                      FolderFormat::Write(MakeDocument(exported), wxString::FromUTF8(folder));
                  }),
                  nullptr);
        c.change(folder);
        std::vector<wxString> notices;
        NotesDocument read;
        ASSERT_EQ(Raised([&] { read = FolderFormat::Read(wxString::FromUTF8(folder), &notices); }),
                  nullptr);
        // Compared as text, so that a mismatch shows both trees.
        EXPECT_EQ(Shown(read), Shown(MakeDocument(c.read)));
        std::vector<std::string> told;
        for (const wxString& notice : notices)
            told.push_back(notice.utf8_string());
        // The order counts too: in the case of new files, the notices of the top folder come
        // before the one from inside Garden.
        EXPECT_EQ(told, c.notices);
    }
}
