#pragma once

// Expectations for the modal dialogs the program shows, for use with
// wxTEST_DIALOG. Each one can record what the dialog showed.

#include <functional>

#include <wx/app.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textdlg.h>

#include "support/event_wait.h"
#include "support/wx_print.h"

/// What a message box showed.
struct ShownMessage
{
    wxString message;
    wxString caption;
    long style = 0;
    wxWindow* parent = nullptr;
    int count = 0;
};

/// A message box answered with `answer`, its contents kept in `shown`.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage>
{
public:
    explicit ExpectMessage(int answer, ShownMessage* shown = nullptr)
        : m_answer(answer), m_shown(shown)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        if (m_shown)
        {
            m_shown->message = dialog->GetMessage();
            m_shown->caption = dialog->GetCaption();
            m_shown->style = dialog->GetMessageDialogStyle();
            m_shown->parent = dialog->GetParent();
            ++m_shown->count;
        }
        return m_answer;
    }

private:
    int m_answer;
    ShownMessage* m_shown;
};

/// A file dialog confirmed with a path and a filter, or cancelled.
class ExpectFile : public wxExpectModalBase<wxFileDialog, ExpectFile>
{
public:
    ExpectFile(const wxString& path, int filterIndex = 0, int answer = wxID_OK,
               wxString* message = nullptr, long* style = nullptr)
        : m_path(path), m_filter(filterIndex), m_answer(answer), m_message(message),
          m_style(style)
    {
    }

protected:
    int OnInvoked(wxFileDialog* dialog) const override
    {
        if (m_message)
            *m_message = dialog->GetMessage();
        if (m_style)
            *m_style = dialog->GetWindowStyle();
        // The native chooser takes a path and a filter only once its own
        // file-system work is done; the user would see both before pressing OK.
        if (!m_path.empty())
        {
            dialog->SetPath(m_path);
            WaitFor([&] { return dialog->GetPath() == m_path; });
        }
        dialog->SetFilterIndex(m_filter);
        WaitFor([&] { return dialog->GetFilterIndex() == m_filter; });
        return m_answer;
    }

private:
    wxString m_path;
    int m_filter;
    int m_answer;
    wxString* m_message;
    long* m_style;
};

/// Any dialog of type T, handed to `act` before it is answered.
template <class T> class ExpectDialog : public wxExpectModalBase<T, ExpectDialog<T>>
{
public:
    ExpectDialog(int answer, std::function<void(T*)> act = {})
        : m_answer(answer), m_act(std::move(act))
    {
    }

protected:
    int OnInvoked(T* dialog) const override
    {
        if (m_act)
            m_act(dialog);
        return m_answer;
    }

private:
    int m_answer;
    std::function<void(T*)> m_act;
};

/// The text-entry dialog, filled with `text` (or left as offered) and answered.
class ExpectTextEntry : public wxExpectModalBase<wxTextEntryDialog, ExpectTextEntry>
{
public:
    ExpectTextEntry(int answer, const wxString* text = nullptr, wxString* offered = nullptr,
                    wxString* message = nullptr, wxString* caption = nullptr)
        : m_answer(answer), m_text(text), m_offered(offered), m_message(message),
          m_caption(caption)
    {
    }

protected:
    int OnInvoked(wxTextEntryDialog* dialog) const override
    {
        if (m_offered)
            *m_offered = dialog->GetValue();
        if (m_message)
            *m_message = StaticTexts(dialog);
        if (m_caption)
            *m_caption = dialog->GetTitle();
        if (m_text)
            dialog->SetValue(*m_text);
        return m_answer;
    }

private:
    // The dialog keeps its message only as static text children.
    static wxString StaticTexts(wxWindow* window)
    {
        wxString texts;
        for (wxWindow* child : window->GetChildren())
        {
            if (auto* label = dynamic_cast<wxStaticText*>(child))
                texts += label->GetLabel();
            texts += StaticTexts(child);
        }
        return texts;
    }

    int m_answer;
    const wxString* m_text;
    wxString* m_offered;
    wxString* m_message;
    wxString* m_caption;
};
