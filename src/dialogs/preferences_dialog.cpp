/*
 * Lets the user edit settings kept in the wxWidgets configuration store: two switches, and a font
 * each for the editor and the tree. The constructor builds the controls, LoadPreferences fills
 * them and SavePreferences writes them back, so the dialog has to be loaded before it is shown.
 * The controls write nothing to the store themselves; the menu handler at the end saves only after
 * OK, then has the main frame apply the result. Each font is either a chosen one or the desktop's,
 * and a picker and a check box together hold that state.
 */
#include "dialogs/preferences_dialog.h"

#include <memory>
#include <new>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/fontpicker.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "app/main_frame.h"
#include "core/failure_report.h"
#include "core/settings_keys.h"
#include "workspace/font_setting.h"

namespace
{
// Top-level windows go through the toolkit's delayed destruction, also when
// the command is cut short.
struct DestroyWindow
{
    void operator()(wxWindow* window) const { window->Destroy(); }
};
} // namespace

// The store is borrowed from wxConfigBase and not deleted here. If it is null, the control
// pointers stay null and so do the getters' results.
ArveloPreferencesDialog::ArveloPreferencesDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Preferences", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU),
      m_saveOnExit(nullptr), m_editorFont(nullptr), m_editorDesktop(nullptr), m_treeFont(nullptr),
      m_treeDesktop(nullptr), m_markdownColours(nullptr), m_config(wxConfigBase::Get())
{
    // Without a settings store there is nothing to show or change.
    if (!m_config)
        return;

    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* box = new wxStaticBox(this, wxID_ANY, "General", wxDefaultPosition, wxDefaultSize, 0);
    auto* general = new wxStaticBoxSizer(box, wxHORIZONTAL);
    SetAutoLayout(true);

    m_saveOnExit = new wxCheckBox(box, wxID_ANY, "Save preferences on exit", wxDefaultPosition,
                                  wxDefaultSize, 0);
    general->Add(m_saveOnExit, 0, wxEXPAND | wxALL, 5);
    m_markdownColours = new wxCheckBox(box, wxID_ANY, "Colour &Markdown in notes");
    general->Add(m_markdownColours, 0, wxEXPAND | wxALL, 5);
    // Below the general box, ahead of the buttons in the keyboard order too.
    auto* fontBox = new wxStaticBox(this, wxID_ANY, "Fonts");
    auto* fonts = new wxStaticBoxSizer(fontBox, wxVERTICAL);
    auto* rows = new wxFlexGridSizer(3, 5, 5);
    // The last two arguments are passed by reference, so the call itself fills in the member
    // pointers.
    AddFontRow(fontBox, rows, "E&ditor:", m_editorFont, m_editorDesktop);
    AddFontRow(fontBox, rows, "&Tree:", m_treeFont, m_treeDesktop);
    fonts->Add(rows, 0, wxEXPAND | wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"), 0, wxALIGN_CENTER | wxALL, 5);
    buttons->Add(new wxButton(this, wxID_OK, "&Ok"), 0, wxALIGN_CENTER | wxALL, 5);
    outer->Add(general, 0, wxALIGN_CENTER | wxALL, 5);
    outer->Add(fonts, 0, wxEXPAND | wxALL, 5);
    outer->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);

    outer->SetSizeHints(this);
    outer->Fit(this);
    SetSizer(outer);
}

ArveloPreferencesDialog::~ArveloPreferencesDialog() = default;

// Adds three cells, which is one full row of the three-column grid; adding another control here
// means changing the column count too.
void ArveloPreferencesDialog::AddFontRow(wxWindow* box, wxSizer* rows, const wxString& label,
                                         wxFontPickerCtrl*& picker, wxCheckBox*& desktop)
{
    rows->Add(new wxStaticText(box, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    picker = new wxFontPickerCtrl(box, wxID_ANY);
    // Wide enough for a font's name and size, which GTK cuts short otherwise.
    picker->SetMinSize(wxSize(FromDIP(240), -1));
    rows->Add(picker, 1, wxEXPAND);
    desktop = new wxCheckBox(box, wxID_ANY, "Use the desktop's font");
    rows->Add(desktop, 0, wxALIGN_CENTER_VERTICAL);
    desktop->Bind(wxEVT_CHECKBOX, &ArveloPreferencesDialog::OnDesktopFont, this);
}

// Serves both desktop check boxes and tells them apart by the sender. Unticking only enables the
// picker: it goes on showing the desktop's font, and that font is stored as a chosen one if the
// user presses OK without picking another.
void ArveloPreferencesDialog::OnDesktopFont(wxCommandEvent& event)
{
    const bool editor = event.GetEventObject() == m_editorDesktop;
    wxFontPickerCtrl* picker = editor ? m_editorFont : m_treeFont;
    // Given up, the picker shows what the desktop's font is.
    if (event.IsChecked())
        picker->SetSelectedFont(editor ? FontSetting::Editor().Desktop()
                                       : FontSetting::Tree().Desktop());
    picker->Enable(!event.IsChecked());
}

// SetValue on a check box sends no wxEVT_CHECKBOX, so OnDesktopFont does not run here and the
// picker has to be enabled or disabled explicitly.
void ArveloPreferencesDialog::LoadFont(const FontSetting& setting, wxFontPickerCtrl* picker,
                                       wxCheckBox* desktop)
{
    picker->SetSelectedFont(setting.Font());
    desktop->SetValue(!setting.IsChosen());
    picker->Enable(setting.IsChosen());
}

void ArveloPreferencesDialog::SaveFont(const FontSetting& setting, wxFontPickerCtrl* picker,
                                       wxCheckBox* desktop)
{
    const wxFont chosen = picker->GetSelectedFont();
    // A null pointer records that no font is chosen, so the picker's font is ignored while the
    // desktop box is ticked.
    setting.Store(desktop->GetValue() ? nullptr : &chosen);
}

void ArveloPreferencesDialog::LoadPreferences()
{
    // The constructor creates either all the controls or none, so testing one pointer covers the
    // others.
    if (!m_config || !m_saveOnExit)
        return;
    // With nothing stored, saving on exit counts as on and Markdown colouring as off. The tests
    // differ as well: a stored 2 would tick the first box but not the second.
    m_saveOnExit->SetValue(m_config->ReadLong(SettingsKey::SavePrefsOnExit, 1) != 0);
    m_markdownColours->SetValue(m_config->ReadLong(SettingsKey::MarkdownColours, 0) == 1);
    LoadFont(FontSetting::Editor(), m_editorFont, m_editorDesktop);
    LoadFont(FontSetting::Tree(), m_treeFont, m_treeDesktop);
}

void ArveloPreferencesDialog::SavePreferences()
{
    if (!m_config || !m_saveOnExit)
        return;
    m_config->Write(SettingsKey::SavePrefsOnExit, m_saveOnExit->GetValue() ? 1L : 0L);
    m_config->Write(SettingsKey::MarkdownColours, m_markdownColours->GetValue() ? 1L : 0L);
    SaveFont(FontSetting::Editor(), m_editorFont, m_editorDesktop);
    SaveFont(FontSetting::Tree(), m_treeFont, m_treeDesktop);
}

void ArveloMainFrame::OnPreferences(wxCommandEvent& WXUNUSED(event))
{
    ReportFailure(this, [&] {
        std::unique_ptr<ArveloPreferencesDialog, DestroyWindow> dialog(
            new (std::nothrow) ArveloPreferencesDialog(this));
        // The nothrow form gives null only when the dialog object itself cannot be allocated;
        // exceptions from its constructor still reach ReportFailure.
        if (!dialog)
            throw new ArveloException("Memory allocation error - ArveloPreferencesDialog",
                                      ArveloException::Fatal);
        dialog->LoadPreferences();
        if (dialog->ShowModal() == wxID_OK)
        {
            // Saving comes first because the two calls after it are not handed the new values.
            dialog->SavePreferences();
            ApplyFonts();
            ApplyMarkdownColours();
        }
    });
}
