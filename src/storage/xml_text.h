#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <wx/string.h>

#include <libxml/xmlstring.h>

#include "storage/note_text.h"

/// Text on its way into libxml2: UTF-8 without the characters XML 1.0 cannot
/// carry, so that whatever is written can be read back.
class XmlText
{
public:
    explicit XmlText(const wxString& text);
    /// Borrows a note and copies it only when it is kept as ISO-8859-1 or
    /// characters must be left out; the note must outlive this object.
    explicit XmlText(const NoteText& utf8);
    /// A temporary would be gone before the borrowed text is read.
    explicit XmlText(NoteText&&) = delete;
    /// Borrows valid UTF-8 in the same way; utf8 must outlive this object.
    explicit XmlText(const std::string& utf8);
    explicit XmlText(std::string&&) = delete;
    XmlText(const XmlText&) = delete;
    XmlText& operator=(const XmlText&) = delete;

    const xmlChar* Get() const { return reinterpret_cast<const xmlChar*>(m_view); }
    /// True when every character fits into a single ISO-8859-1 byte.
    bool IsLatin1() const;
    /// How many characters had to be left out.
    std::size_t GetDropped() const { return m_dropped; }
    /// The text as it goes into the file, as UTF-8.
    std::string GetUtf8() const { return m_view; }

private:
    /// Borrows utf8, valid UTF-8, or keeps what XML 1.0 can carry of it.
    void TakeUtf8(std::string_view utf8);
    /// Appends a character unless XML 1.0 cannot carry it.
    void Keep(std::uint32_t c);

    std::string m_utf8;
    const char* m_view;
    mutable int m_latin1; // 1 yes, 0 no, -1 not worked out yet
    std::size_t m_dropped;
};

/// Text coming out of libxml2. Its tree is UTF-8, except that recovery from a
/// wrongly declared encoding can leave stray bytes: those are taken as ISO-8859-1.
wxString FromXmlText(const xmlChar* text);
wxString FromXmlText(const char* text);
wxString FromXmlText(std::string_view text);
/// The same text kept as valid UTF-8, the form notes are held in.
std::string Utf8FromXmlText(const xmlChar* text);
/// The same for text gathered from the parser's pieces; it is handed back
/// untouched when it is valid already. Like libxml2's own strings it ends at a NUL.
std::string Utf8FromXmlText(std::string text);
/// How a text coming out of libxml2 is best kept.
enum class XmlTextForm
{
    Utf8,   ///< as it is: Utf8FromXmlText would hand it back untouched
    Latin1, ///< as it is, or in fewer bytes as ISO-8859-1, which holds all its characters
    Repair, ///< only through Utf8FromXmlText: it holds a NUL or a stray byte
};
XmlTextForm FormOf(std::string_view text);
