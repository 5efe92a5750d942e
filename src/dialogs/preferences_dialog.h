#pragma once

#include <wx/dialog.h>

class wxCheckBox;
class wxConfigBase;

/// The one user preference: whether the window geometry is stored at exit.
class ArveloPreferencesDialog : public wxDialog
{
public:
    explicit ArveloPreferencesDialog(wxWindow* parent);
    ~ArveloPreferencesDialog() override;

    /// Sets the check box from the settings store; does nothing without a store.
    void LoadPreferences();
    /// Writes the check box to the settings store; does nothing without a store.
    void SavePreferences();

    wxCheckBox* GetSaveOnExit() const { return m_saveOnExit; }

private:
    wxCheckBox* m_saveOnExit;
    wxConfigBase* m_config;
};
