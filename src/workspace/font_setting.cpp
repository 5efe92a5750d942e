/*
 * Keeps a user's font as a native description string in the global wxConfig; each query reads the
 * store afresh, while the desktop font to fall back on is fixed at construction.
 */
#include "workspace/font_setting.h"

#include <utility>

#include <wx/config.h>
#include <wx/settings.h>

#include "core/settings_folder.h"
#include "core/settings_keys.h"
#include "workspace/text_ctrl.h"

namespace
{
// Empty both when there is no config object and when the key is missing, so callers need one test
// for "none kept".
wxString Stored(const char* key)
{
    wxConfigBase* config = wxConfigBase::Get();
    return config ? config->Read(key, wxString()) : wxString();
}
} // namespace

// The key's pointer is kept, not its text, so the string must outlive the object.
FontSetting::FontSetting(const char* key, wxFont desktop)
    : m_key(key), m_desktop(std::move(desktop))
{
}

FontSetting FontSetting::Editor()
{
    return FontSetting(SettingsKey::EditorFont, ArveloTextCtrl::DesktopFont());
}

FontSetting FontSetting::Tree()
{
    return FontSetting(SettingsKey::TreeFont, wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
}

bool FontSetting::IsChosen() const
{
    const wxString description = Stored(m_key);
    return !description.empty() && wxFont(description).IsOk();
}

wxFont FontSetting::Font() const
{
    const wxString description = Stored(m_key);
    if (description.empty())
        return m_desktop;
    const wxFont font(description);
    return font.IsOk() ? font : m_desktop;
}

void FontSetting::Store(const wxFont* font) const
{
    wxConfigBase* config = wxConfigBase::Get();
    if (!config)
        return;
    // An invalid font is treated like null: the entry goes, and Font() returns the desktop's
    // again.
    if (font && font->IsOk())
        config->Write(m_key, font->GetNativeFontInfoDesc());
    else
        config->DeleteEntry(m_key);
    // On disk at once: a crash keeps the choice.
    if (EnsureSettingsFolder())
        config->Flush();
}
