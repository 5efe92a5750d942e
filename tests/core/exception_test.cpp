/*
 * Checks how an ArveloException is presented and how ReportException delivers it, either as a
 * message box or through the wxWidgets log. Severity drives everything: it selects the caption,
 * the style and the log level, and comes back as the return value unless the report ends the
 * program. Simulated dialogs and a captured log stand in for the user and the screen, while the
 * fatal cases run as death tests because they abort.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <wx/frame.h>
#include <wx/log.h>

#include "core/failure_report.h"
#include "support/captured_log.h"
#include "support/expectations.h"

namespace
{
struct SeverityCase
{
    int severity;
    const char* caption;
    long style;
};

// Only 0 and 1 have a look of their own. The values tried outside 0 to 2 (3, 5 and -1) share the
// caption and icon of 2.
const SeverityCase severityCases[] = {
    {0, "Information", wxOK | wxICON_INFORMATION},
    {1, "Warning", wxOK | wxICON_EXCLAMATION},
    {2, "Error", wxOK | wxICON_HAND},
    {3, "Error", wxOK | wxICON_HAND},
    {5, "Error", wxOK | wxICON_HAND},
    {-1, "Error", wxOK | wxICON_HAND},
};

} // namespace

TEST(ArveloException, CaptionAndStyleFollowSeverity)
{
    for (const SeverityCase& c : severityCases)
    {
        ArveloException error("text", c.severity);
        EXPECT_EQ(error.GetCaption(), c.caption) << "severity " << c.severity;
        EXPECT_EQ(error.GetStyle(), c.style) << "severity " << c.severity;
    }
}

TEST(ArveloException, MessageBoxRouteShowsTextCaptionStyleAndParent)
{
    wxFrame parent(nullptr, wxID_ANY, "owner");
    parent.Show(); // a box is only owned by a window on screen
    // Severity 3 is left out because reporting it aborts, as the death test below expects. By
    // contrast, 5 and -7 are out of range and still return normally from the box.
    for (int severity : {0, 1, 2, 5, -7})
    {
        ShownMessage shown;
        // The percent sequences must arrive unchanged. Text used as a format string would consume
        // arguments that were never passed.
        ArveloException error("Something 100%s wrong %d", severity);
        // A value that is not among the severities tried, so a report that never ran cannot pass.
        int returned = -100;
        wxTEST_DIALOG(returned = ReportException(error, &parent, false),
                      ExpectMessage(wxID_OK, &shown));
        EXPECT_EQ(returned, severity);
        EXPECT_EQ(shown.count, 1);
        EXPECT_EQ(shown.message, "Something 100%s wrong %d");
        EXPECT_EQ(shown.caption, error.GetCaption());
        // Masked to the OK button and the icon, so other style bits added to the box do not
        // matter.
        EXPECT_EQ(shown.style & (wxOK | wxICON_MASK), error.GetStyle());
        EXPECT_EQ(shown.parent, &parent);
    }
}

TEST(ArveloException, MessageBoxMayHaveNoParentAndEmptyText)
{
    ShownMessage shown;
    ArveloException error("", 0);
    wxTEST_DIALOG(ReportException(error, nullptr, false), ExpectMessage(wxID_OK, &shown));
    EXPECT_EQ(shown.count, 1);
    EXPECT_EQ(shown.message, "");
}

TEST(ArveloException, LogRouteUsesTheSeveritysLogFunctionWithLiteralText)
{
    struct Case
    {
        int severity;
        wxLogLevel level;
    } cases[] = {{0, wxLOG_Message}, {1, wxLOG_Warning}, {2, wxLOG_Error}};
    // Stops at severity 2, since 3 and 5 on this route end the program and are covered by the
    // death tests.
    for (const Case& c : cases)
    {
        CapturedLog capture;
        ArveloException error("disk 50% full: %s %d", c.severity);
        EXPECT_EQ(ReportException(error, nullptr, true), c.severity);
        const auto& entries = capture.Entries();
        ASSERT_EQ(entries.size(), 1u) << "severity " << c.severity;
        EXPECT_EQ(entries[0].level, c.level);
        EXPECT_EQ(entries[0].text, "disk 50% full: %s %d");
    }
}

// Reporting neither uses up nor alters the exception: the second call returns the same severity
// and logs its own entry.
TEST(ArveloException, ReportCanBeRepeated)
{
    CapturedLog capture;
    ArveloException error("twice", 1);
    EXPECT_EQ(ReportException(error, nullptr, true), 1);
    EXPECT_EQ(ReportException(error, nullptr, true), 1);
    EXPECT_EQ(capture.Entries().size(), 2u);
}

TEST(ArveloException, ThrownPointerIsOwnedByTheCatchSite)
{
    try
    {
        throw new ArveloException("Empty tree!", ArveloException::Information);
    }
    catch (ArveloException* raised)
    {
        // Takes ownership before the checks, so the object is freed however they turn out.
        std::unique_ptr<ArveloException> error(raised);
        EXPECT_EQ(error->GetMessage(), "Empty tree!");
        EXPECT_EQ(error->GetSeverity(), 0);
    }
}

using ArveloExceptionDeathTest = ::testing::Test;

// EXPECT_DEATH runs each statement in a child process and matches its standard error, so the abort
// does not end the test run.
TEST_F(ArveloExceptionDeathTest, FatalEndsTheProgramOnEveryRoute)
{
    // Never an "Error" box: the fatal log shows the text and aborts.
    EXPECT_DEATH(
        ReportException(ArveloException("Creation failed - CreateToolBar", 3), nullptr, false),
        "Fatal Error: Creation failed - CreateToolBar");
    EXPECT_DEATH(
        ReportException(ArveloException("Memory allocation error - ArveloCore", 3), nullptr, true),
        "Fatal Error: Memory allocation error - ArveloCore");
}

// The same severity 5 that a message box reports and returns from is fatal here, so the outcome
// depends on the route as well as the number.
TEST_F(ArveloExceptionDeathTest, OutOfRangeSeverityOnTheLogRouteIsFatal)
{
    EXPECT_DEATH(ReportException(ArveloException("odd 5% severity", 5), nullptr, true),
                 "Fatal Error: odd 5% severity");
}
