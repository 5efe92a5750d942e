/*
 * Restores fonts, Markdown colours, zoom and word wrap from the settings, and carries out the
 * commands that change the last two. ApplyViewSettings sets up the controls and binds the editor's
 * zoom event. From then on a zoom by menu, key or wheel ends in that one handler, which stores the
 * new level. Word wrap has no such event, so its command stores the choice itself.
 */
#include <algorithm>

#include <wx/config.h>

#include "app/main_frame.h"
#include "commands/menu.h"
#include "core/settings_folder.h"
#include "core/settings_keys.h"
#include "workspace/font_setting.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
// The component's own bounds for its zoom keys and wheel.
constexpr int SmallestZoom = -10;
constexpr int LargestZoom = 20;

// On disk at once, as the recent files are: a crash keeps the choice.
void Store(const char* key, long value)
{
    wxConfigBase* config = wxConfigBase::Get();
    // An absent key reads as value + 1, which differs from value, so a first choice gets written:
    // storing 0 with no key compares 1 with 0 and goes on. An unchanged value returns before any
    // write.
    if (!config || config->ReadLong(key, value + 1) == value)
        return;
    config->Write(key, value);
    if (EnsureSettingsFolder())
        config->Flush();
}

void ShowWrapped(ArveloTextCtrl* editor, bool wrapped)
{
    editor->SetWrapMode(wrapped ? wxSTC_WRAP_WORD : wxSTC_WRAP_NONE);
    editor->SetUseHorizontalScrollBar(!wrapped);
}
} // namespace

void ArveloMainFrame::ApplyFonts()
{
    m_editor->SetTextFont(FontSetting::Editor().Font());
    m_tree->SetFont(FontSetting::Tree().Font());
}

void ArveloMainFrame::ApplyMarkdownColours()
{
    const wxConfigBase* config = wxConfigBase::Get();
    m_editor->SetMarkdownColours(config && config->ReadLong(SettingsKey::MarkdownColours, 0) == 1);
}

// Meant to run once, since each call binds a further zoom handler. The stored zoom is set before
// the binding, so restoring it does not store it again.
void ArveloMainFrame::ApplyViewSettings()
{
    ApplyFonts();
    ApplyMarkdownColours();
    if (wxConfigBase* config = wxConfigBase::Get())
    {
        const long zoom = config->ReadLong(SettingsKey::EditorZoom, 0);
        // Clamped while still a long, so that a huge stored number cannot change in the cast: 500
        // becomes 20.
        m_editor->SetZoom(static_cast<int>(std::clamp<long>(zoom, SmallestZoom, LargestZoom)));
        const bool wrapped = config->ReadLong(SettingsKey::WordWrap, 1) != 0;
        ShowWrapped(m_editor, wrapped);
        m_menu->Check(ID_WORD_WRAP, wrapped);
    }
    // Ctrl+wheel zooms in the component itself; each way is kept alike.
    m_editor->Bind(wxEVT_STC_ZOOM, [this](wxStyledTextEvent& event) {
        event.Skip();
        Store(SettingsKey::EditorZoom, m_editor->GetZoom());
    });
}

void ArveloMainFrame::OnZoom(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case ID_ZOOM_IN:
        m_editor->SetZoom(std::min(m_editor->GetZoom() + 1, LargestZoom));
        break;
    case ID_ZOOM_OUT:
        m_editor->SetZoom(std::max(m_editor->GetZoom() - 1, SmallestZoom));
        break;
    default:
        m_editor->SetZoom(0);
        break;
    }
}

void ArveloMainFrame::OnUpdateZoom(wxUpdateUIEvent& event)
{
    const int zoom = m_editor->GetZoom();
    switch (event.GetId())
    {
    case ID_ZOOM_IN:
        event.Enable(zoom < LargestZoom);
        break;
    case ID_ZOOM_OUT:
        event.Enable(zoom > SmallestZoom);
        break;
    default:
        event.Enable(zoom != 0);
        break;
    }
}

void ArveloMainFrame::OnWordWrap(wxCommandEvent& event)
{
    const bool wrapped = event.IsChecked();
    ShowWrapped(m_editor, wrapped);
    Store(SettingsKey::WordWrap, wrapped ? 1 : 0);
}
