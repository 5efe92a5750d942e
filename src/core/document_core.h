#pragma once

#include "core/xml_core.h"

class wxConfigBase;
class wxFrame;
class ArveloMenu;
class ArveloTextCtrl;
class ArveloTreeCtrl;

/// The document side of the main window: load, save, modified state,
/// the recent-file hand-off and the window geometry in the settings store.
class ArveloCore : public ArveloXMLCore
{
public:
    explicit ArveloCore(wxFrame* parent);
    ~ArveloCore();

    int Attach(ArveloMenu* menu, ArveloTreeCtrl* tree, ArveloTextCtrl* editor);
    int SaveWindowSettings(int x, int y, int width, int height);
    int LoadWindowSettings(int* x, int* y, int* width, int* height);
    void NewDocument();
    int LoadDocument(const wxString& fileName);
    int SaveDocument(const wxString& fileName, const wxTreeItemId& item, int fileType);
    /// True when the document may be dropped: unmodified, or the user said Yes.
    bool ConfirmDiscard();
    void SetModified(bool flag);

private:
    /// How many of the nodes that lost characters a save names.
    static constexpr std::size_t MaxNamedNodes = 5;

    void ReportDropped();

    ArveloMenu* m_menu;
    ArveloTreeCtrl* m_treeCtrl;
    ArveloTextCtrl* m_editor;
    wxFrame* m_parent;
    wxConfigBase* m_config;
};
