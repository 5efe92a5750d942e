#pragma once

// Shared by the command tests: the outline of a tree or of a written notes
// file, and captured toolkit log output.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/log.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "support/files.h"
#include "workspace/tree_ctrl.h"

/// "label(child,child),label" for the children of item.
inline wxString Outline(ArveloTreeCtrl* tree, const wxTreeItemId& item)
{
    wxString text;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
         child = tree->GetNextChild(item, cookie))
    {
        if (!text.empty())
            text += ",";
        text += tree->GetItemText(child);
        if (tree->ItemHasChildren(child))
            text += "(" + Outline(tree, child) + ")";
    }
    return text;
}

namespace outline_detail
{
inline wxString Label(xmlNodePtr element)
{
    const char* name = reinterpret_cast<const char*>(element->name);
    if (std::string(name) != "ARVn")
        return wxString::FromUTF8(name);
    xmlChar* attribute = xmlGetProp(element, reinterpret_cast<const xmlChar*>("name"));
    const wxString label = wxString::FromUTF8(reinterpret_cast<const char*>(attribute));
    xmlFree(attribute);
    return label;
}

inline wxString Children(xmlNodePtr parent)
{
    wxString text;
    for (xmlNodePtr child = parent->children; child; child = child->next)
    {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (!text.empty())
            text += ",";
        text += Label(child);
        const wxString below = Children(child);
        if (!below.empty())
            text += "(" + below + ")";
    }
    return text;
}
} // namespace outline_detail

/// The root element's name and the outline below it in a notes file, as the
/// XML library reads it; "<unreadable>" when it cannot.
inline wxString FileOutline(const wxString& path)
{
    xmlDocPtr doc = xmlReadFile(path.fn_str(), nullptr, XML_PARSE_NONET);
    if (!doc)
        return "<unreadable>";
    xmlNodePtr root = xmlDocGetRootElement(doc);
    wxString text = root ? wxString::FromUTF8(reinterpret_cast<const char*>(root->name)) + ":" +
                               outline_detail::Children(root)
                         : wxString("<no root>");
    xmlFreeDoc(doc);
    return text;
}

/// Catches what the toolkit logs while it lives, instead of the test
/// program's own stderr target.
class CapturedLog : public wxLog
{
public:
    CapturedLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~CapturedLog() override { wxLog::SetActiveTarget(m_previous); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    const std::vector<wxString>& Errors() const { return m_errors; }

protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override
    {
        if (level <= wxLOG_Error)
            m_errors.push_back(text);
    }

private:
    wxLog* m_previous;
    std::vector<wxString> m_errors;
};
