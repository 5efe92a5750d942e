#pragma once

#include <string>

#include <wx/string.h>

#include <libxml/xmlstring.h>

/// Text on its way into libxml2: UTF-8 without the characters XML 1.0 cannot
/// carry, so that whatever is written can be read back.
class XmlText
{
public:
    explicit XmlText(const wxString& text);

    const xmlChar* Get() const { return reinterpret_cast<const xmlChar*>(m_utf8.c_str()); }
    bool IsEmpty() const { return m_utf8.empty(); }
    /// True when every character fits into a single ISO-8859-1 byte.
    bool IsLatin1() const { return m_latin1; }

private:
    std::string m_utf8;
    bool m_latin1;
};

/// Text coming out of libxml2. Its tree is UTF-8, except that recovery from a
/// wrongly declared encoding can leave stray bytes: those are taken as ISO-8859-1.
wxString FromXmlText(const xmlChar* text);
wxString FromXmlText(const char* text);
