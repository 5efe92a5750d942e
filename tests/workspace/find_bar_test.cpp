#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <wx/splitter.h>

#include "app/main_frame.h"
#include "support/event_wait.h"
#include "support/frame_fixture.h"
#include "support/test_app.h"
#include "workspace/find_bar.h"

namespace
{
std::string Describe(const wxRect& rect)
{
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + " " +
           std::to_string(rect.width) + "x" + std::to_string(rect.height);
}

/// The bar's shown controls that are not wholly to be seen: empty, lying
/// past the bar's or the pane's edge, or over one another; each as
/// "name at x,y wxh" in the pane's coordinates.
std::string Hidden(const ArveloFindBar* bar)
{
    const wxWindow* pane = bar->GetParent();
    const wxRect visible = wxRect(pane->GetClientSize()).Intersect(bar->GetRect());
    std::vector<std::pair<std::string, wxRect>> shown;
    for (const wxWindow* child : bar->GetChildren())
        if (child->IsShown())
        {
            const wxString name = child->GetLabel().empty() ? child->GetName() : child->GetLabel();
            shown.emplace_back(name.utf8_str(),
                               wxRect(child->GetPosition() + bar->GetPosition(), child->GetSize()));
        }
    std::string hidden;
    for (std::size_t i = 0; i < shown.size(); ++i)
    {
        const auto& [name, rect] = shown[i];
        bool covered = false;
        for (std::size_t j = 0; j < shown.size(); ++j)
            covered = covered || (j != i && rect.Intersects(shown[j].second));
        if (rect.IsEmpty() || !visible.Contains(rect) || covered)
            hidden += (hidden.empty() ? "" : "; ") + name + " at " + Describe(rect);
    }
    return hidden.empty() ? hidden : "in " + Describe(visible) + ": " + hidden;
}
} // namespace

class FindBarLayout : public FrameTest
{
};

TEST_F(FindBarLayout, EveryControlLiesInsideThePaneAtTheDefaultSizeAndNarrower)
{
    // What a first start opens: the window's size, and the tree's share of it.
    ASSERT_EQ(frame->GetSize(), wxSize(500, 400));
    auto* splitter = dynamic_cast<wxSplitterWindow*>(frame->FindWindow("splitter"));
    ASSERT_NE(splitter, nullptr);
    ArveloFindBar* bar = frame->GetFindBar();

    struct Case
    {
        const char* what;
        int sashMove; // to the right of where a first start puts it
        bool replacing;
    };
    const Case cases[] = {
        {"find, at the default size", 0, false},
        {"find and replace, at the default size", 0, true},
        {"find and replace, in a pane narrower by 60", 60, true},
    };
    const int sash = splitter->GetSashPosition();
    const int paneWidth = bar->GetParent()->GetClientSize().x;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        splitter->SetSashPosition(sash + c.sashMove);
        Command(c.replacing ? ArveloMainFrame::ID_REPLACE : ArveloMainFrame::ID_FIND);
        ASSERT_TRUE(WaitFor([bar] { return bar->IsShown() && bar->GetSize().y > 0; }));
        PumpEvents();
        EXPECT_EQ(bar->IsReplacing(), c.replacing);
        EXPECT_EQ(bar->GetParent()->GetClientSize().x, paneWidth - c.sashMove);
        EXPECT_EQ(Hidden(bar), "");
        // The editor keeps some room above the bar.
        EXPECT_GT(bar->GetPosition().y, 0);
        bar->Close();
    }
}

// A wrapping row tells the height it had at the width it was last laid out
// at; the bar must not keep a narrow pane's height in a wide one.
TEST_F(FindBarLayout, TheBarTakesOnlyTheHeightItsRowsNeed)
{
    struct Case
    {
        const char* what;
        bool replacing;
        wxSize opened; // the window's size when the bar opens
        wxSize then;   // and the size it is given while the bar is open
    };
    const wxSize normal(500, 400);
    // What maximising gives on the test's display.
    const wxSize maximised(1280, 1000);
    const Case cases[] = {
        {"find, at the default size", false, normal, normal},
        {"find and replace, at the default size", true, normal, normal},
        {"find, then maximised", false, normal, maximised},
        {"find and replace, then maximised", true, normal, maximised},
        {"find and replace, maximised, then back", true, maximised, normal},
    };
    ArveloFindBar* bar = frame->GetFindBar();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        frame->SetSize(c.opened);
        ASSERT_TRUE(WaitFor([&] { return frame->GetSize() == c.opened; }));
        Command(c.replacing ? ArveloMainFrame::ID_REPLACE : ArveloMainFrame::ID_FIND);
        ASSERT_TRUE(WaitFor([bar] { return bar->IsShown() && bar->GetSize().y > 0; }));
        frame->SetSize(c.then);
        ASSERT_TRUE(WaitFor([&] { return frame->GetSize() == c.then; }));
        PumpEvents();
        int below = 0; // the lowest shown control's bottom edge
        for (const wxWindow* child : bar->GetChildren())
            if (child->IsShown())
                below = std::max(below, child->GetRect().GetBottom() + 1);
        // The rows' own margin below the last of them, and no more.
        EXPECT_GE(bar->GetSize().y, below);
        EXPECT_LE(bar->GetSize().y - below, 4) << "bar " << bar->GetSize().y << " high";
        EXPECT_EQ(Hidden(bar), "");
        bar->Close();
    }
}
