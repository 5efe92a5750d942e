#pragma once

#include <wx/string.h>
#include <wx/treebase.h>

#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

class ArveloTreeCtrl;

/// Reads a notes file into the note tree and writes the tree, or the part
/// below one node, back out.
class ArveloXMLCore
{
public:
    ArveloXMLCore();
    ~ArveloXMLCore();

    int SetTree(ArveloTreeCtrl* tree);
    /// Replaces the whole tree with the file's content; failures are thrown.
    int LoadXML(const wxString& fileName);
    /// Writes the children of parent, with their sub-trees, as a new file.
    int SaveXML(const wxString& fileName, const wxTreeItemId& parent, int fileType);

protected:
    ArveloTreeCtrl* m_tree;
    wxTreeItemId m_rootItem;

private:
    void ReadNode(xmlNodePtr first, wxTreeItemId& parent);
    wxTreeItemId ReadElement(xmlNodePtr element, const wxTreeItemId& parent);
    void ReadNote(xmlNodePtr text, const wxTreeItemId& parent);
    void WriteNode(const wxTreeItemId& parent, xmlTextWriterPtr writer);
    void WriteStartNode(const wxTreeItemId& item, xmlTextWriterPtr writer);
};
