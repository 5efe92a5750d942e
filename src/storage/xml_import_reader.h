#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <wx/string.h>

#include <libxml/parser.h>

/// An XML file from another program read as warily as a notes file: from
/// bytes we opened ourselves, with no document type (and so no entity but
/// XML's own), nothing fetched, held to the unpack bound, and any fault
/// refused with the file and line. A reader of one format takes the
/// elements and their text as they come; no tree is built.
class XmlImportReader
{
public:
    /// what names the format in messages, as in "an OPML outline".
    explicit XmlImportReader(wxString what) : m_what(std::move(what)) {}
    virtual ~XmlImportReader() = default;
    XmlImportReader(const XmlImportReader&) = delete;
    XmlImportReader& operator=(const XmlImportReader&) = delete;

    /// Throws a Warning "fileName:line: reason" when bytes are empty,
    /// damaged, declare a document type or are refused by the format.
    void Read(std::string_view bytes, const wxString& fileName);
    /// The same for the local file fileName, read as it is parsed, refused
    /// as any import is (no regular file, beyond the bound) before any read.
    void ReadFile(const wxString& fileName);

protected:
    /// Each attribute: local name, prefix, namespace, value, end of value.
    virtual void StartElement(const xmlChar* localName, const xmlChar* prefix, int attributeCount,
                              const xmlChar** attributes) = 0;
    virtual void EndElement() = 0;
    /// Text inside an element, XML's own references resolved; in pieces.
    virtual void Characters(std::string_view) {}

    /// Ends the read; it fails with reason at the line the parser is on.
    void Refuse(const wxString& reason);
    const wxString& What() const { return m_what; }

    static bool Named(const xmlChar* localName, const xmlChar* prefix, const char* name);
    /// The value of the attribute at attribute, as StartElement hands it over.
    static std::string_view RawValue(const xmlChar** attribute);
    /// The same with its references resolved.
    static std::string Value(const xmlChar** attribute);

private:
    struct Source;
    class Session;
    void Parse(Source& source, const wxString& fileName);

    wxString m_what;
    Session* m_session = nullptr;
};
