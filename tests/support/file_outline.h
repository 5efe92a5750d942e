#pragma once

// The tree a written notes file holds, in the same one-line form as Outline.

#include <string>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <wx/string.h>

namespace file_outline_detail
{
inline std::string Label(xmlNodePtr element)
{
    const std::string name = reinterpret_cast<const char*>(element->name);
    if (name != "ARVn")
        return name;
    xmlChar* attribute = xmlGetProp(element, reinterpret_cast<const xmlChar*>("name"));
    const std::string label = attribute ? reinterpret_cast<const char*>(attribute) : "";
    xmlFree(attribute);
    return label;
}

// The element's own text, that is its note.
inline std::string Note(xmlNodePtr element)
{
    std::string note;
    for (xmlNodePtr child = element->children; child; child = child->next)
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
            note += reinterpret_cast<const char*>(child->content);
    return note;
}

inline std::string Children(xmlNodePtr parent, bool notes = false)
{
    std::string text;
    for (xmlNodePtr child = parent->children; child; child = child->next)
    {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (!text.empty())
            text += ", ";
        text += Label(child);
        if (notes && !Note(child).empty())
            text += "=\"" + Note(child) + "\"";
        const std::string below = Children(child, notes);
        if (!below.empty())
            text += " {" + below + "}";
    }
    return text;
}
} // namespace file_outline_detail

/// The root element's name, a colon, and the element names (the label of a
/// named node) below it, as the XML library reads the file; "<unreadable>"
/// when it cannot. With notes, a node's note follows its label as ="note"
/// when it has one.
inline std::string FileOutline(const wxString& path, bool notes = false)
{
    xmlDocPtr doc = xmlReadFile(path.fn_str(), nullptr, XML_PARSE_NONET);
    if (!doc)
        return "<unreadable>";
    xmlNodePtr root = xmlDocGetRootElement(doc);
    std::string text = root ? reinterpret_cast<const char*>(root->name) + std::string(":") +
                                  file_outline_detail::Children(root, notes)
                            : std::string("<no root>");
    xmlFreeDoc(doc);
    return text;
}
