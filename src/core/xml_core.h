#pragma once

#include <wx/string.h>
#include <wx/treebase.h>

#include <libxml/xmlwriter.h>

class ArveloTreeCtrl;
struct ParsedNotes;

/// Reads a notes file into the note tree and writes the tree, or the part
/// below one node, back out.
class ArveloXMLCore
{
public:
    ArveloXMLCore();
    ~ArveloXMLCore();

    int SetTree(ArveloTreeCtrl* tree);
    /// Replaces the whole tree, and the editor's text, with the file's
    /// content. Failures are thrown before the tree is touched.
    int LoadXML(const wxString& fileName);
    /// Writes the children of parent, with their sub-trees, as a new file.
    int SaveXML(const wxString& fileName, const wxTreeItemId& parent, int fileType);

protected:
    ArveloTreeCtrl* m_tree;
    wxTreeItemId m_rootItem;

private:
    /// Moves the notes into the tree rather than copying them.
    void BuildTree(ParsedNotes& notes);
    wxTreeItemId AddRootElement(const wxString& label, bool ownRoot);
    void WriteNode(const wxTreeItemId& parent, xmlTextWriterPtr writer);
    void WriteStartNode(const wxTreeItemId& item, xmlTextWriterPtr writer);
};
