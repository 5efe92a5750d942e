/*
 * Shows a single check box for a setting and copies it between the settings store and the screen.
 * OnPreferences runs the whole cycle: build the dialog, load the stored value, show it modally,
 * and save only after Ok. When there is no store the dialog stays without controls, and loading
 * and saving do nothing.
 */
#include "dialogs/preferences_dialog.h"

#include <memory>
#include <new>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "app/main_frame.h"
#include "core/failure_report.h"
#include "core/settings_keys.h"

namespace
{
// Top-level windows go through the toolkit's delayed destruction, also when
// the command is cut short.
struct DestroyWindow
{
    void operator()(wxWindow* window) const { window->Destroy(); }
};
} // namespace

ArveloPreferencesDialog::ArveloPreferencesDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Preferences", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU),
      m_saveOnExit(nullptr), m_config(wxConfigBase::Get())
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
    // The standard ids let wxDialog end the modal loop by itself, so neither button needs a
    // handler here.
    buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"), 0, wxALIGN_CENTER | wxALL, 5);
    buttons->Add(new wxButton(this, wxID_OK, "&Ok"), 0, wxALIGN_CENTER | wxALL, 5);
    outer->Add(general, 0, wxALIGN_CENTER | wxALL, 5);
    outer->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);

    outer->SetSizeHints(this);
    outer->Fit(this);
    SetSizer(outer);
}

ArveloPreferencesDialog::~ArveloPreferencesDialog() = default;

void ArveloPreferencesDialog::LoadPreferences()
{
    if (!m_config || !m_saveOnExit)
        return;
    // A missing key reads as 1, so the box starts out ticked. Any value other than 0 also ticks
    // it, and saving then writes plain 1.
    m_saveOnExit->SetValue(m_config->ReadLong(SettingsKey::SavePrefsOnExit, 1) != 0);
}

void ArveloPreferencesDialog::SavePreferences()
{
    if (!m_config || !m_saveOnExit)
        return;
    m_config->Write(SettingsKey::SavePrefsOnExit, m_saveOnExit->GetValue() ? 1L : 0L);
}

void ArveloMainFrame::OnPreferences(wxCommandEvent& WXUNUSED(event))
{
    ReportFailure(this, [&] {
        // The owner is in place before loading and showing, so an exception from either still
        // destroys the window. The nothrow form returns null only when the dialog object itself
        // cannot be allocated; the controls made in its constructor use plain new.
        std::unique_ptr<ArveloPreferencesDialog, DestroyWindow> dialog(
            new (std::nothrow) ArveloPreferencesDialog(this));
        if (!dialog)
            throw new ArveloException("Memory allocation error - ArveloPreferencesDialog",
                                      ArveloException::Fatal);
        dialog->LoadPreferences();
        // Any other way of closing leaves the store untouched.
        if (dialog->ShowModal() == wxID_OK)
            dialog->SavePreferences();
    });
}
