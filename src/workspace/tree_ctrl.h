#pragma once

#include <wx/treectrl.h>

class ArveloTextCtrl;

/// The data of one node: its note.
class ArveloTreeItemData : public wxTreeItemData
{
public:
    explicit ArveloTreeItemData(const wxString& note);
    ~ArveloTreeItemData() override;

    const wxString& GetNote() const { return m_note; }

private:
    wxString m_note;
};

/// The note tree: named nodes under a hidden root, each holding a note that
/// moves to and from the editor as the selection changes.
class ArveloTreeCtrl : public wxTreeCtrl
{
public:
    static constexpr wxWindowID Id = 1501;
    static constexpr int ImageSize = 15;

    ArveloTreeCtrl(wxWindow* parent, ArveloTextCtrl* editor);
    ~ArveloTreeCtrl() override;

    wxTreeItemId AddNode(const wxTreeItemId& parent, const wxString& name, bool asRoot);
    /// Throws "Empty tree!" when there is no node besides the hidden root.
    void CheckNotEmpty() const;
    /// Empties the tree, root included, and the editor.
    void Clear();
    /// The selected node, else the hidden root; throws "Invalid tree" without either.
    wxTreeItemId GetCurrentNode() const;
    void DeleteNode(const wxTreeItemId& item);
    /// Moves the editor's text into the selected node.
    void StoreNote(bool checkModified);

    /// The document's own modified flag; the editor keeps the other half.
    bool m_modified;

private:
    void OnSelChanging(wxTreeEvent& event);
    void OnSelChanged(wxTreeEvent& event);
    void BuildImageList();
    void ShowInEditor(const wxString& note);

    ArveloTextCtrl* m_editor;
    wxImageList* m_imageList;

    wxDECLARE_EVENT_TABLE();
};
