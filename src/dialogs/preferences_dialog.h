#pragma once

#include <wx/dialog.h>

class wxCheckBox;
class wxConfigBase;
class wxFontPickerCtrl;
class wxSizer;
class FontSetting;

/// The user's preferences: whether the window geometry is stored at exit,
/// whether Markdown in notes is coloured, and the fonts of the editor and
/// the tree.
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
    wxFontPickerCtrl* GetEditorFont() const { return m_editorFont; }
    wxCheckBox* GetEditorDesktopFont() const { return m_editorDesktop; }
    wxFontPickerCtrl* GetTreeFont() const { return m_treeFont; }
    wxCheckBox* GetTreeDesktopFont() const { return m_treeDesktop; }
    wxCheckBox* GetMarkdownColours() const { return m_markdownColours; }

private:
    /// A row of the Fonts box: the picker and the box that gives it up for
    /// the desktop's font.
    void AddFontRow(wxWindow* box, wxSizer* rows, const wxString& label, wxFontPickerCtrl*& picker,
                    wxCheckBox*& desktop);
    void LoadFont(const FontSetting& setting, wxFontPickerCtrl* picker, wxCheckBox* desktop);
    void SaveFont(const FontSetting& setting, wxFontPickerCtrl* picker, wxCheckBox* desktop);
    void OnDesktopFont(wxCommandEvent& event);

    wxCheckBox* m_saveOnExit;
    wxFontPickerCtrl* m_editorFont;
    wxCheckBox* m_editorDesktop;
    wxFontPickerCtrl* m_treeFont;
    wxCheckBox* m_treeDesktop;
    wxCheckBox* m_markdownColours;
    wxConfigBase* m_config;
};
