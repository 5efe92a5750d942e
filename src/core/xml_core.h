#pragma once

#include <string>
#include <vector>

#include <wx/string.h>
#include <wx/treebase.h>

#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

class ArveloTreeCtrl;
class SafeFileWriter;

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

    /// Characters the last save had to leave out (XML cannot hold them), and
    /// the labels of the nodes they were in; the tree now holds what was written.
    std::size_t GetDroppedCount() const { return m_droppedCount; }
    const std::vector<wxString>& GetDroppedNodes() const { return m_droppedNodes; }

    /// True when the last load had to rebuild what it could of a damaged file.
    bool WasDamaged() const { return m_damaged; }
    /// What the parser found wrong with the last file loaded, with line and column.
    const wxString& GetLoadProblem() const { return m_loadProblem; }

protected:
    ArveloTreeCtrl* m_tree;
    wxTreeItemId m_rootItem;
    bool m_damaged;
    wxString m_loadProblem;
    std::size_t m_droppedCount;
    std::vector<wxString> m_droppedNodes;

private:
    void ReadNode(xmlNodePtr first, wxTreeItemId& parent);
    wxTreeItemId ReadElement(xmlNodePtr element, const wxTreeItemId& parent);
    void ReadNote(xmlNodePtr text, const wxTreeItemId& parent);
    bool WriteDocument(SafeFileWriter& file, const wxTreeItemId& parent);
    void WriteNode(const wxTreeItemId& parent, xmlTextWriterPtr writer);
    void WriteStartNode(const wxTreeItemId& item, xmlTextWriterPtr writer);
    void NoteDropped(const wxTreeItemId& item, std::size_t count);
    void KeepWhatWasWritten();

    /// What the file will hold where the tree held characters XML cannot.
    struct Cleaned
    {
        wxTreeItemId item;
        bool label;
        std::string text;
    };
    std::vector<Cleaned> m_cleaned;
};
