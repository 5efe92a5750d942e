#include "core/xml_core.h"

#include "core/exception.h"
#include "workspace/tree_ctrl.h"

// Not built yet: the notes file reader and writer.
ArveloXMLCore::ArveloXMLCore() : m_tree(nullptr) {}
ArveloXMLCore::~ArveloXMLCore() = default;

int ArveloXMLCore::SetTree(ArveloTreeCtrl* tree)
{
    m_tree = tree;
    return 0;
}

int ArveloXMLCore::LoadXML(const wxString&)
{
    throw new ArveloException("LoadXML error", ArveloException::Warning);
}

int ArveloXMLCore::SaveXML(const wxString&, const wxTreeItemId&, int)
{
    throw new ArveloException("SaveXML error", ArveloException::Warning);
}

void ArveloXMLCore::ReadNode(xmlNodePtr, wxTreeItemId&) {}
void ArveloXMLCore::WriteNode(const wxTreeItemId&, xmlTextWriterPtr) {}
