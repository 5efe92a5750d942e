// A save that dies, runs out of disk or loses its folder half-way must leave
// the file it was replacing whole: after any of them the target holds the
// complete old document or the complete new one, never a mix or a cut-off
// file. The save runs in crash_save_helper, which stops itself at an exact
// point so that it can be killed there.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <random>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "core/xml_file_fixture.h"
#include "support/noisy_text.h"

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;
// Only a child that hangs meets this; a sanitizer build starts slowly.
constexpr auto ChildDeadline = std::chrono::seconds(120);

bool IsTemporary(const std::string& name)
{
    return name.size() > 4 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0;
}

/// The helper, running one save.
class SaveProcess
{
public:
    // Standard error goes through a pipe: a file would be cut by the file-size limit too.
    SaveProcess(const std::string& source, const std::string& target, int type,
                const std::string& point)
        : m_pid(-1), m_output(-1), m_errors(-1), m_status(0)
    {
        int pipeEnds[2], errorEnds[2];
        if (pipe2(pipeEnds, O_CLOEXEC) != 0)
            return;
        if (pipe2(errorEnds, O_CLOEXEC) != 0)
        {
            close(pipeEnds[0]);
            close(pipeEnds[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, errorEnds[1], STDERR_FILENO);
        const std::string typeText = std::to_string(type);
        const char* argv[] = {ARVELO_CRASH_SAVE_HELPER, source.c_str(), target.c_str(),
                              typeText.c_str(),         point.c_str(),  nullptr};
        if (posix_spawn(&m_pid, ARVELO_CRASH_SAVE_HELPER, &actions, nullptr,
                        const_cast<char* const*>(argv), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        close(errorEnds[1]);
        m_output = pipeEnds[0];
        m_errors = errorEnds[0];
    }
    ~SaveProcess()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0)
            close(m_output);
        if (m_errors >= 0)
            close(m_errors);
    }
    SaveProcess(const SaveProcess&) = delete;
    SaveProcess& operator=(const SaveProcess&) = delete;

    bool IsRunning() const { return m_pid > 0; }

    /// What the helper wrote to standard error, once it has ended.
    std::string Errors() const
    {
        std::string text;
        char buffer[4096];
        ssize_t count;
        while (m_pid <= 0 && (count = read(m_errors, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<size_t>(count));
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    /// True once the save has begun; false if the helper ended before.
    bool WaitForSaving()
    {
        std::string line;
        char c;
        while (read(m_output, &c, 1) == 1 && c != '\n')
            line += c;
        return line == "saving";
    }

    /// True when the helper stopped at its point, false when it ended first.
    bool WaitUntilStopped() { return Wait(WUNTRACED) && WIFSTOPPED(m_status); }

    /// Kills the helper and reaps it; true when SIGKILL is what ended it.
    bool Kill()
    {
        kill(m_pid, SIGKILL);
        const bool ended = Wait(0);
        m_pid = -1;
        return ended && WIFSIGNALED(m_status) && WTERMSIG(m_status) == SIGKILL;
    }

    /// Lets a stopped helper go on and returns its exit status, -1 if it did not exit.
    int ContinueToEnd()
    {
        kill(m_pid, SIGCONT);
        return Finish();
    }

    int Finish()
    {
        while (Wait(0))
        {
            if (WIFEXITED(m_status) || WIFSIGNALED(m_status))
            {
                m_pid = -1;
                return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
            }
        }
        return -1;
    }

private:
    // Polls, so that a helper that hangs fails the test instead of holding it up.
    bool Wait(int options)
    {
        const auto deadline = Clock::now() + ChildDeadline;
        while (Clock::now() < deadline)
        {
            const pid_t done = waitpid(m_pid, &m_status, options | WNOHANG);
            if (done == m_pid)
                return true;
            if (done < 0)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ADD_FAILURE() << "the save helper neither stopped nor ended in time";
        return false;
    }

    pid_t m_pid;
    int m_output;
    int m_errors;
    int m_status;
};

/// Makes a folder refuse new names, renames and removals, even for root,
/// for as long as this lives.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const std::string& folder) : m_folder(folder), m_how(How::None)
    {
        if (geteuid() != 0)
        {
            if (chmod(folder.c_str(), 0555) == 0)
                m_how = How::Mode;
            return;
        }
        // Root ignores the mode; the immutable flag holds it, where the file system has one.
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0)
        {
            flags |= FS_IMMUTABLE_FL;
            if (ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0)
                m_how = How::Immutable;
        }
        if (fd >= 0)
            close(fd);
    }
    ~ReadOnlyFolder()
    {
        if (m_how == How::Mode)
            chmod(m_folder.c_str(), 0755);
        if (m_how != How::Immutable)
            return;
        const int fd = open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0)
        {
            flags &= ~FS_IMMUTABLE_FL;
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0)
            close(fd);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool IsSet() const { return m_how != How::None; }

private:
    enum class How
    {
        None,
        Mode,
        Immutable
    };
    std::string m_folder;
    How m_how;
};
} // namespace

class CrashSafety : public XmlFileTest
{
protected:
    void SetUp() override
    {
        XmlFileTest::SetUp();
        ASSERT_FALSE(HasFailure());
        saves = Path("saves");
        target = saves + "/notes.xml";
        ASSERT_TRUE(wxFileName::Mkdir(saves));

        // The old document: small, and unlike anything the new one holds.
        Add(Root(), "old", "the document on disk before the save");
        ASSERT_EQ(Save("old.xml"), nullptr);
        oldBytes = ReadFileBytes(Path("old.xml"));

        // The new one: large enough to be written in many pieces.
        core->NewDocument();
        // Noise compresses badly, so the gzip file is large too.
        std::mt19937 random(2024);
        for (int i = 0; i < 60; ++i)
        {
            wxTreeItemId top =
                Add(Root(), wxString::Format("chapter%d", i), NoisyText(random, 20000, 60));
            for (int j = 0; j < 5; ++j)
                Add(top, wxString::Format("section %d.%d", i, j), NoisyText(random, 4000, 60));
        }
        ASSERT_EQ(Save("source.xml"), nullptr);
        source = Path("source.xml");
    }

    /// The target holds the old document again, and nothing else is in its folder.
    void ResetTarget(bool withOld = true)
    {
        for (const std::string& name : FolderEntries(saves))
            std::remove((saves + "/" + name).c_str());
        if (withOld)
            WriteFileBytes(target, oldBytes);
    }

    std::unique_ptr<SaveProcess> Start(int type, const std::string& point)
    {
        auto process = std::make_unique<SaveProcess>(source, target, type, point);
        EXPECT_TRUE(process->IsRunning());
        return process;
    }

    /// What a save of the source with this type writes, complete.
    std::string NewBytes(int type)
    {
        ResetTarget();
        auto process = Start(type, "none");
        EXPECT_EQ(process->Finish(), 0) << process->Errors();
        const std::string bytes = ReadFileBytes(target);
        EXPECT_NE(bytes, oldBytes);
        return bytes;
    }

    /// Names in the folder other than the target: what a killed save left.
    std::set<std::string> Leftovers(const std::string& folder) const
    {
        std::set<std::string> names = FolderEntries(folder);
        names.erase("notes.xml");
        return names;
    }

    void ExpectAtMostOneTemporary(const std::string& folder)
    {
        const std::set<std::string> left = Leftovers(folder);
        EXPECT_LE(left.size(), 1u);
        for (const std::string& name : left)
            EXPECT_TRUE(IsTemporary(name)) << name;
    }

    std::string saves;
    std::string target;
    std::string source;
    std::string oldBytes;
    int killPoints = 0;
};

TEST_F(CrashSafety, KilledAtAnyPointTheTargetIsTheOldOrTheNewDocument)
{
    for (int type : {0, 1})
    {
        SCOPED_TRACE("type " + std::to_string(type));
        const std::string newBytes = NewBytes(type);
        ASSERT_GT(newBytes.size(), 500'000u);

        // Every point from before the first byte to after the rename.
        std::vector<std::string> points = {"bytes:0", "bytes:1"};
        const size_t step = newBytes.size() / 40;
        for (size_t at = step; at < newBytes.size(); at += step)
            points.push_back("bytes:" + std::to_string(at));
        points.push_back("bytes:" + std::to_string(newBytes.size()));
        for (const char* stage : {"sync", "rename", "renamed"})
            points.push_back(stage);

        for (const std::string& point : points)
        {
            SCOPED_TRACE(point);
            ResetTarget();
            auto process = Start(type, point);
            ASSERT_TRUE(process->WaitUntilStopped()) << "never reached";
            ASSERT_TRUE(process->Kill());
            ++killPoints;
            const std::string onDisk = ReadFileBytes(target);
            if (point == "renamed")
                EXPECT_TRUE(onDisk == newBytes) << "the new document is not whole";
            else
                EXPECT_TRUE(onDisk == oldBytes) << "the old document is not whole";
            ExpectAtMostOneTemporary(saves);
        }
    }

    // The same where there was no file yet: none, or the whole new one.
    const std::string newBytes = NewBytes(0);
    for (const std::string point : {"bytes:4096", "sync", "rename", "renamed"})
    {
        SCOPED_TRACE("first save, " + point);
        ResetTarget(false);
        auto process = Start(0, point);
        ASSERT_TRUE(process->WaitUntilStopped()) << "never reached";
        ASSERT_TRUE(process->Kill());
        ++killPoints;
        if (point == "renamed")
            EXPECT_TRUE(ReadFileBytes(target) == newBytes) << "the new document is not whole";
        else
            EXPECT_FALSE(wxFileExists(target));
        ExpectAtMostOneTemporary(saves);
    }
    std::printf("[ crash safety ] %d kill points at exact places, none failing\n", killPoints);
}

TEST_F(CrashSafety, KilledAtRandomMomentsTheTargetIsTheOldOrTheNewDocument)
{
    const std::string newBytes = NewBytes(1);
    // How long the save takes, to pick moments across it.
    ResetTarget();
    auto timed = Start(1, "none");
    ASSERT_TRUE(timed->WaitForSaving());
    const auto begun = Clock::now();
    ASSERT_EQ(timed->Finish(), 0) << timed->Errors();
    const auto duration =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begun);

    std::mt19937 random(77);
    std::uniform_int_distribution<long> moment(0, duration.count() * 5 / 4);
    int oldSeen = 0, newSeen = 0;
    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE("kill " + std::to_string(i));
        ResetTarget();
        auto process = Start(1, "none");
        ASSERT_TRUE(process->WaitForSaving());
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        process->Kill();
        ++killPoints;
        const std::string onDisk = ReadFileBytes(target);
        EXPECT_TRUE(onDisk == oldBytes || onDisk == newBytes)
            << "neither document whole: " << onDisk.size() << " bytes";
        oldSeen += onDisk == oldBytes;
        newSeen += onDisk == newBytes;
        ExpectAtMostOneTemporary(saves);
    }
    std::printf("[ crash safety ] %d kills at random moments: %d old, %d new document\n",
                killPoints, oldSeen, newSeen);
}

TEST_F(CrashSafety, FullDiskAtAnyPointLeavesTheOldDocument)
{
    for (int type : {0, 1})
    {
        SCOPED_TRACE("type " + std::to_string(type));
        const std::string newBytes = NewBytes(type);
        const size_t step = newBytes.size() / 12;
        for (size_t limit = 0; limit < newBytes.size(); limit += step)
        {
            SCOPED_TRACE("limit " + std::to_string(limit));
            ResetTarget();
            auto process = Start(type, "limit:" + std::to_string(limit));
            EXPECT_EQ(process->Finish(), 1);
            EXPECT_EQ(process->Errors(), "SaveXML error\n" + target + ": File too large");
            EXPECT_TRUE(ReadFileBytes(target) == oldBytes) << "the old document is not whole";
            EXPECT_EQ(Leftovers(saves), std::set<std::string>());
        }
        // With just enough room the save goes through.
        ResetTarget();
        auto process = Start(type, "limit:" + std::to_string(newBytes.size()));
        EXPECT_EQ(process->Finish(), 0) << process->Errors();
        EXPECT_TRUE(ReadFileBytes(target) == newBytes);
    }
}

TEST_F(CrashSafety, FolderThatGoesAwayOrTurnsReadOnlyFailsTheSave)
{
    const std::string newBytes = NewBytes(0);
    const std::string moved = Path("moved");
    const std::string half = "bytes:" + std::to_string(newBytes.size() / 2);
    struct Case
    {
        const char* name;
        // Changes the folder while the save is stopped; false when it cannot.
        bool (*change)(const std::string& saves, const std::string& moved);
    };
    const Case cases[] = {
        {"renamed away", [](const std::string& s,
                            const std::string& m) { return rename(s.c_str(), m.c_str()) == 0; }},
        {"replaced by an empty folder",
         [](const std::string& s, const std::string& m) {
             return rename(s.c_str(), m.c_str()) == 0 && mkdir(s.c_str(), 0755) == 0;
         }},
        {"removed",
         [](const std::string& s, const std::string&) {
             return wxFileName::Rmdir(s, wxPATH_RMDIR_RECURSIVE);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wxFileName::Rmdir(moved, wxPATH_RMDIR_RECURSIVE);
        if (!wxDirExists(saves))
        {
            ASSERT_TRUE(wxFileName::Mkdir(saves));
        }
        ResetTarget();
        auto process = Start(0, half);
        ASSERT_TRUE(process->WaitUntilStopped());
        ASSERT_TRUE(c.change(saves, moved));
        EXPECT_EQ(process->ContinueToEnd(), 1);
        EXPECT_EQ(process->Errors().rfind("SaveXML error\n" + target + ": ", 0), 0u)
            << process->Errors();
        // Nothing appeared where the folder was; what moved kept the old document.
        EXPECT_FALSE(wxFileExists(target));
        if (wxDirExists(moved))
        {
            EXPECT_TRUE(ReadFileBytes(moved + "/notes.xml") == oldBytes);
            ExpectAtMostOneTemporary(moved);
        }
    }
    wxFileName::Rmdir(moved, wxPATH_RMDIR_RECURSIVE);
    if (!wxDirExists(saves))
    {
        ASSERT_TRUE(wxFileName::Mkdir(saves));
    }

    for (const char* point : {half.c_str(), "rename"})
    {
        SCOPED_TRACE(std::string("read-only at ") + point);
        ResetTarget();
        auto process = Start(0, point);
        ASSERT_TRUE(process->WaitUntilStopped());
        {
            ReadOnlyFolder readOnly(saves);
            if (!readOnly.IsSet())
            {
                process->Kill();
                GTEST_SKIP() << "this file system cannot make a folder read-only for root";
            }
            EXPECT_EQ(process->ContinueToEnd(), 1);
            EXPECT_EQ(process->Errors().rfind("SaveXML error\n" + target + ": ", 0), 0u)
                << process->Errors();
            EXPECT_TRUE(ReadFileBytes(target) == oldBytes) << "the old document is not whole";
        }
        ExpectAtMostOneTemporary(saves);
    }
}
