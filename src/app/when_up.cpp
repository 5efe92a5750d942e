#include "app/when_up.h"

#include <cstring>
#include <utility>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "app/main_frame.h"

namespace
{
// Long enough for a busy machine's manager, short enough that a manager
// which never gives the window the focus does not keep the program waiting.
constexpr int LongestWaitMs = 3000;

bool UnderAWindowManager()
{
    GdkScreen* screen = gdk_screen_get_default();
    return screen && GDK_IS_X11_SCREEN(screen) &&
           std::strcmp(gdk_x11_screen_get_window_manager_name(screen), "unknown") != 0;
}

// The toolkit first shows the window small, then at its size once it knows
// the manager's frame: GTK centres a dialog on the window as it is then.
bool IsFramedAtItsSize(GtkWidget* window, const wxSize& size)
{
    GdkWindow* shown = gtk_widget_get_window(window);
    if (!shown || !gdk_window_is_viewable(shown))
        return false;
    GdkRectangle framed{};
    gdk_window_get_frame_extents(shown, &framed);
    return wxSize(framed.width, framed.height) == size;
}

void OnActiveChanged(GObject* WXUNUSED(window), GParamSpec* WXUNUSED(property), gpointer whenUp)
{
    static_cast<ArveloWhenUp*>(whenUp)->Check();
}

gboolean OnWindowEvent(GtkWidget* WXUNUSED(window), GdkEvent* WXUNUSED(event), gpointer whenUp)
{
    static_cast<ArveloWhenUp*>(whenUp)->Check();
    return FALSE;
}
} // namespace

ArveloWhenUp::ArveloWhenUp(ArveloMainFrame* frame, std::function<void()> action)
    : m_frame(frame), m_action(std::move(action))
{
    if (!UnderAWindowManager())
    {
        Run();
        return;
    }
    // Shown before the manager has the window at its place, a dialog comes up
    // where the window was mapped first or without the focus.
    GtkWidget* window = m_frame->GetHandle();
    g_signal_connect(window, "map-event", G_CALLBACK(OnWindowEvent), this);
    g_signal_connect(window, "configure-event", G_CALLBACK(OnWindowEvent), this);
    g_signal_connect(window, "notify::is-active", G_CALLBACK(OnActiveChanged), this);
    m_watching = true;
    m_longest.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Run(); });
    m_longest.StartOnce(LongestWaitMs);
    Check();
}

ArveloWhenUp::~ArveloWhenUp()
{
    StopWatching();
}

void ArveloWhenUp::Check()
{
    if (m_watching && IsUp())
        Run();
}

bool ArveloWhenUp::IsUp() const
{
    GtkWidget* window = m_frame->GetHandle();
    return gtk_widget_get_mapped(window) && gtk_window_is_active(GTK_WINDOW(window)) &&
           m_frame->PlaceOnScreen() == m_frame->GetStartupGeometry().GetPosition() &&
           IsFramedAtItsSize(window, m_frame->GetSize());
}

void ArveloWhenUp::Run()
{
    StopWatching();
    if (m_action)
        m_frame->CallAfter(std::exchange(m_action, {}));
}

void ArveloWhenUp::StopWatching()
{
    if (!m_watching)
        return;
    m_watching = false;
    m_longest.Stop();
    g_signal_handlers_disconnect_by_data(m_frame->GetHandle(), this);
}
