#include "app/arvelo_app.h"

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>

#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include "app/main_frame.h"
#include "app/recovery.h"
#include "core/failure_report.h"

namespace
{
// Called from the event loop, not in the signal's own context.
void KeepChangesAndEnd(int signal)
{
    if (auto* frame = dynamic_cast<ArveloMainFrame*>(wxTheApp->GetTopWindow()))
        if (ArveloRecovery* recovery = frame->GetRecovery())
            recovery->KeepForNextStart();
    // Not through the toolkit: it is walking its own table of handlers now.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Copies kept by an earlier run are offered before the file opens. A copy
// taken of this very file holds it already, with its unsaved changes:
// reading it again would only ask whether to drop them.
void OpenAfterRecovery(ArveloMainFrame* frame, const wxString& file)
{
    frame->GetRecovery()->OfferCopies();
    if (file.empty() || wxFileName(frame->GetFileName()).SameAs(wxFileName(file)))
        return;
    frame->OpenFile(file);
}

using Then = std::function<void()>;

#ifdef __WXGTK__
// Shown by the window manager, framed at the size the window asked for.
bool IsShownInFull(wxWindow* frame)
{
    GdkWindow* window = gtk_widget_get_window(frame->GetHandle());
    if (!window || !gdk_window_is_viewable(window))
        return false;
    GdkRectangle shown{};
    gdk_window_get_frame_extents(window, &shown);
    return wxSize(shown.width, shown.height) == frame->GetSize();
}

struct Waiting
{
    wxWindow* frame;
    Then then;
};

void RunOnceShown(GtkWidget* widget, gpointer data)
{
    auto* waiting = static_cast<Waiting*>(data);
    if (!IsShownInFull(waiting->frame))
        return;
    const Then later = waiting->then;
    // Frees data: nothing of it is used after this.
    g_signal_handlers_disconnect_matched(widget, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, data);
    // Out of GTK's layout: a modal question runs its own loop.
    wxTheApp->CallAfter(later);
}
#endif

// GTK centres a dialog on its parent as it is on the screen: the toolkit
// first shows the window small, then at its size once it knows the
// manager's frame, and a question asked before opens off the window.
void WhenShown(ArveloMainFrame* frame, Then then)
{
#ifdef __WXGTK__
    if (!IsShownInFull(frame))
    {
        GtkWidget* widget = frame->GetHandle();
        auto* data = new Waiting{frame, std::move(then)};
        g_signal_connect_data(
            widget, "map-event",
            G_CALLBACK(+[](GtkWidget* shown, GdkEvent*, gpointer data) -> gboolean {
                RunOnceShown(shown, data);
                return FALSE;
            }),
            data, nullptr, GConnectFlags(0));
        g_signal_connect_data(
            widget, "size-allocate", G_CALLBACK(+[](GtkWidget* laid, GdkRectangle*, gpointer data) {
                RunOnceShown(laid, data);
            }),
            data, [](gpointer data, GClosure*) { delete static_cast<Waiting*>(data); },
            GConnectFlags(0));
        return;
    }
#endif
    frame->CallAfter(then);
}

void PrintTo(FILE* stream, const wxString& text)
{
    std::fputs(text.utf8_str(), stream);
    std::fflush(stream);
}
} // namespace

void Arvelo::OnInitCmdLine(wxCmdLineParser& parser)
{
    static const wxCmdLineEntryDesc entries[] = {
        {wxCMD_LINE_SWITCH, "h", "help", "show this help and exit", wxCMD_LINE_VAL_NONE,
         wxCMD_LINE_OPTION_HELP},
        {wxCMD_LINE_SWITCH, nullptr, "version", "show the version and exit", wxCMD_LINE_VAL_NONE,
         0},
        {wxCMD_LINE_PARAM, nullptr, nullptr, "FILE", wxCMD_LINE_VAL_STRING,
         wxCMD_LINE_PARAM_OPTIONAL},
        wxCMD_LINE_DESC_END};
    parser.SetDesc(entries);
    parser.SetLogo("Arvelo keeps notes in a tree. With FILE, it opens that notes file.");
}

bool Arvelo::OnCmdLineParsed(wxCmdLineParser& parser)
{
    if (parser.Found("version"))
    {
        PrintTo(stdout, "Arvelo " ARVELO_VERSION "\n");
        m_answered = 0;
        return false;
    }
    if (parser.GetParamCount() > 0)
    {
        // The Open dialog and the recent list hold absolute paths.
        wxFileName file(parser.GetParam(0));
        file.MakeAbsolute();
        m_fileToOpen = file.GetFullPath();
    }
    return true;
}

bool Arvelo::OnCmdLineHelp(wxCmdLineParser& parser)
{
    PrintTo(stdout, parser.GetUsageString());
    m_answered = 0;
    return false;
}

bool Arvelo::OnCmdLineError(wxCmdLineParser& parser)
{
    // The parser has already said what was wrong on standard error.
    PrintTo(stderr, parser.GetUsageString());
    m_answered = 2;
    return false;
}

int Arvelo::OnRun()
{
    if (m_answered)
        return *m_answered;
    return wxApp::OnRun();
}

bool Arvelo::OnInit()
{
    try
    {
        try
        {
            m_fileToOpen.clear();
            m_answered.reset();
            if (!wxApp::OnInit())
                return m_answered.has_value();
            SetAppName("Arvelo");
            // The settings file belongs under the user's XDG config folder.
            wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);

            auto* frame = new (std::nothrow) ArveloMainFrame("Arvelo");
            if (!frame)
                throw new ArveloException("Creation failed - ArveloMainFrame",
                                          ArveloException::Fatal);
            frame->Show(true);
            SetTopWindow(frame);
            // The end of the desktop session reaches the program as SIGTERM,
            // or SIGHUP with its terminal, whatever dialog is open: unsaved
            // changes go to the recovery copy, then it ends as asked.
            for (const int signal : {SIGTERM, SIGHUP})
                SetSignalHandler(signal, KeepChangesAndEnd);
            // Asked once the window is up, with the loop running.
            WhenShown(frame, [frame, file = m_fileToOpen] { OpenAfterRecovery(frame, file); });
            return true;
        }
        catch (ArveloException* raised)
        {
            std::unique_ptr<ArveloException> error(raised);
            ReportException(*error, nullptr, true);
            return false;
        }
    }
    catch (...)
    {
        wxLogFatalError("Fatal error");
    }
    return false;
}
