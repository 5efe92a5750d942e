#pragma once

#include <wx/font.h>

/// A font the user may choose, kept in the settings store under its key;
/// none kept means the desktop's, which follows the desktop.
class FontSetting
{
public:
    FontSetting(const char* key, wxFont desktop);

    static FontSetting Editor();
    static FontSetting Tree();

    /// True when a font of the user's own is kept.
    bool IsChosen() const;
    /// The font kept, or the desktop's when none or an unreadable one is.
    wxFont Font() const;
    const wxFont& Desktop() const { return m_desktop; }
    /// Keeps font, on disk at once; the desktop's when font is null.
    void Store(const wxFont* font) const;

private:
    const char* m_key;
    wxFont m_desktop;
};
