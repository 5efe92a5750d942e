// Recovery across real programs: one killed with SIGKILL leaves its copy and
// the next start brings the changes back whole; two running at once keep
// their own copies; a normal exit leaves nothing behind.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "app/main_frame.h"
#include "app/recovery.h"
#include "app/recovery_edits.h"
#include "core/recovery_copy.h"
#include "support/expectations.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "support/scratch.h"

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;
// Only a program that hangs meets this; a sanitizer build starts slowly.
constexpr auto Deadline = std::chrono::seconds(120);

/// The helper program: the real Arvelo with unsaved changes.
class Program
{
public:
    Program(const wxString& file, const wxString& label) : m_pid(-1), m_in(-1), m_out(-1)
    {
        int input[2], output[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        const std::string fileText(file.utf8_str()), labelText(label.utf8_str());
        const char* argv[] = {ARVELO_RECOVERY_HELPER, fileText.c_str(), labelText.c_str(), nullptr};
        if (posix_spawn(&m_pid, ARVELO_RECOVERY_HELPER, &actions, nullptr,
                        const_cast<char* const*>(argv), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        m_copyPrefix = RecoveryFolder() + "/" + wxString::Format("%ld-", long(m_pid));
        close(input[0]);
        close(output[1]);
        m_in = input[1];
        m_out = output[0];
    }
    ~Program()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        close(m_in);
        close(m_out);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    /// Lines it wrote up to and including `last`; empty when it ended first.
    std::vector<std::string> ReadUntil(const std::string& last)
    {
        std::vector<std::string> lines;
        std::string line;
        char c;
        while (read(m_out, &c, 1) == 1)
        {
            if (c != '\n')
            {
                line += c;
                continue;
            }
            lines.push_back(line);
            if (line == last)
                return lines;
            line.clear();
        }
        ADD_FAILURE() << "the program ended before \"" << last << "\"";
        return lines;
    }

    /// Its recovery copy, once it has written one; empty if none came in time.
    wxString WaitForCopy() const
    {
        const auto deadline = Clock::now() + Deadline;
        while (Clock::now() < deadline)
        {
            const wxString copy = CopyLeft();
            if (!copy.empty())
                return copy;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "no recovery copy in time";
        return "";
    }

    /// Its recovery copy as it stands; empty when there is none.
    wxString CopyLeft() const
    {
        for (const wxString& copy : RecoveryFiles(".recovery"))
            if (copy.StartsWith(m_copyPrefix))
                return copy;
        return "";
    }

    void Kill()
    {
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        m_pid = -1;
    }

    /// Sends it `signal` and waits for its end; the signal it ended by, 0 when
    /// it ended otherwise or not at all.
    int EndBy(int signal)
    {
        kill(m_pid, signal);
        const auto deadline = Clock::now() + Deadline;
        int status = 0;
        while (Clock::now() < deadline)
        {
            if (waitpid(m_pid, &status, WNOHANG) == m_pid)
            {
                m_pid = -1;
                return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "the program did not end";
        return 0;
    }

    /// Asks it to exit as the Exit command does; its exit status.
    int Exit()
    {
        const char line[] = "exit\n";
        EXPECT_EQ(write(m_in, line, sizeof line - 1), ssize_t(sizeof line - 1));
        const auto deadline = Clock::now() + Deadline;
        int status = 0;
        while (Clock::now() < deadline)
        {
            if (waitpid(m_pid, &status, WNOHANG) == m_pid)
            {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "the program did not exit";
        return -1;
    }

private:
    pid_t m_pid;
    int m_in;
    int m_out;
    wxString m_copyPrefix;
};

wxString FixtureCopy(const wxString& name)
{
    const wxString path = ScratchPath(name);
    WriteFileBytes(path, ReadFileBytes(ARVELO_TEST_DATA "/recovery-notes.xml"));
    return path;
}

bool AnyDialog(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        if (line.rfind("dialog ", 0) == 0)
            return true;
    return false;
}

std::string FileNameIn(const wxString& copy)
{
    ArveloRecoveryCopy header;
    if (!header.ReadFrom(std::string(copy.fn_str()), ArveloRecoveryCopy::Read::HeaderOnly))
        return "<unreadable>";
    return std::string(header.GetFileName().utf8_str());
}
} // namespace

using RecoveryAcrossPrograms = FrameTest;

TEST_F(RecoveryAcrossPrograms, KilledProgramsChangesComeBackWholeAndSaveToTheirFile)
{
    const wxString path = FixtureCopy("killed.xml");
    const wxString label = "added by the killed one";
    // The document as the killed program had it, and what saving it writes.
    const wxString expectedFile = ScratchPath("killed-expected.xml");
    {
        wxTEST_DIALOG(Command(wxID_OPEN), ExpectFile(path, 0));
        EditLikeAUser(frame, label);
        tree->StoreNote(false);
        ASSERT_EQ(core->SaveXML(expectedFile, tree->GetRootItem(), 0), 0);
    }
    const wxString expected = DumpDocument(tree);
    core->SetModified(false);
    DestroyFrame();
    StartFrame();

    Program killed(path, label);
    EXPECT_FALSE(AnyDialog(killed.ReadUntil("edited")));
    const wxString copy = killed.WaitForCopy();
    ASSERT_FALSE(copy.empty());
    killed.Kill();
    EXPECT_TRUE(wxFileExists(copy));

    DestroyFrameKeepingCopy();
    ShownMessage shown;
    wxTEST_DIALOG(StartFrame(), ExpectMessage(wxID_YES, &shown));
    EXPECT_TRUE(shown.message.StartsWith("Unsaved changes to " + path + " were kept at "))
        << shown.message;
    EXPECT_EQ(DumpDocument(tree), expected);
    EXPECT_TRUE(tree->m_modified);
    EXPECT_EQ(frame->GetFileName(), path);

    Command(wxID_SAVE);
    EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(expectedFile));
    EXPECT_TRUE(RecoveryFiles(".recovery").empty());
}

TEST_F(RecoveryAcrossPrograms, TwoProgramsKeepTheirOwnCopies)
{
    Program first(FixtureCopy("first.xml"), "first's");
    EXPECT_FALSE(AnyDialog(first.ReadUntil("edited")));
    const wxString firstCopy = first.WaitForCopy();

    // Started while the first runs: the first's copy is not offered to it.
    Program second(FixtureCopy("second.xml"), "second's");
    EXPECT_FALSE(AnyDialog(second.ReadUntil("edited")));
    const wxString secondCopy = second.WaitForCopy();
    ASSERT_FALSE(firstCopy.empty());
    ASSERT_FALSE(secondCopy.empty());
    EXPECT_NE(firstCopy, secondCopy);
    EXPECT_EQ(FileNameIn(firstCopy), std::string(ScratchPath("first.xml").utf8_str()));
    EXPECT_EQ(FileNameIn(secondCopy), std::string(ScratchPath("second.xml").utf8_str()));

    // Once the first is gone, a new start is offered its copy, and only that.
    first.Kill();
    DestroyFrameKeepingCopy();
    ShownMessage shown;
    wxTEST_DIALOG(StartFrame(), ExpectMessage(wxID_NO, &shown));
    EXPECT_TRUE(shown.message.Contains(ScratchPath("first.xml"))) << shown.message;
    EXPECT_FALSE(wxFileExists(firstCopy));
    EXPECT_TRUE(wxFileExists(secondCopy));

    // The second ends normally, its changes dropped: nothing of it stays,
    // only the first's copy, declined, kept aside.
    EXPECT_EQ(second.Exit(), 0);
    EXPECT_FALSE(wxFileExists(secondCopy));
    wxString declined = firstCopy;
    declined.Replace(".recovery", ".declined");
    EXPECT_EQ(RecoveryFiles(), std::vector<wxString>{declined});
}

TEST_F(RecoveryAcrossPrograms, EndOfSessionSignalsKeepTheChangesFirst)
{
    // Sent at once after the edits, well before a pause in them would have
    // brought a copy: only the signal's own handling can write it.
    for (const int signal : {SIGTERM, SIGHUP})
    {
        SCOPED_TRACE(strsignal(signal));
        const wxString label = wxString("kept at ") + strsignal(signal);
        Program ended(FixtureCopy("ended.xml"), label);
        EXPECT_FALSE(AnyDialog(ended.ReadUntil("edited")));
        EXPECT_EQ(ended.EndBy(signal), signal);
        const wxString copy = ended.CopyLeft();
        ASSERT_FALSE(copy.empty());
        EXPECT_EQ(FileNameIn(copy), std::string(ScratchPath("ended.xml").utf8_str()));
        ArveloRecoveryCopy whole;
        ASSERT_TRUE(whole.ReadFrom(std::string(copy.fn_str())));
        // The node added and the text typed into the editor, not yet stored.
        bool added = false, typed = false;
        const std::string typing = std::string(("typed by " + label).utf8_str());
        for (const ArveloDocumentSnapshot::Node& node : whole.GetDocument().Nodes())
        {
            added = added || node.label == label;
            typed = typed || (node.note && node.note->Utf8().find(typing) != std::string::npos);
        }
        EXPECT_TRUE(added);
        EXPECT_TRUE(typed);
        wxRemoveFile(copy);
    }
}
