/*
 * Carries text between the program and libxml2, so that what goes out is UTF-8 that XML 1.0 allows
 * and what comes back is well-formed UTF-8. On the way out, borrowed UTF-8 that is already clean
 * is only pointed at; anything else is copied into a buffer the XmlText owns, with each omission
 * counted. On the way in, text ends at its first NUL, and stray bytes are converted rather than
 * dropped: a text without them passes as it is, one with them is rebuilt by Repaired. FormOf sorts
 * a text into these cases without building anything.
 */
#include "storage/xml_text.h"

#include <cstdint>
#include <cstring>

#include "storage/utf8.h"

namespace
{
// The Char production of XML 1.0: everything else would make the file unreadable.
bool IsXmlChar(std::uint32_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    // The gaps between the ranges are the surrogates U+D800 to U+DFFF and the two values U+FFFE
    // and U+FFFF.
    return (c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// True when a valid UTF-8 text holds only characters XML 1.0 can carry. In
// valid UTF-8 only control bytes and U+FFFE / U+FFFF (EF BF BE, EF BF BF) are not.
bool IsCleanUtf8(std::string_view utf8)
{
    const auto* text = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t size = utf8.size();
    for (std::size_t i = 0; i < size; ++i)
    {
        const unsigned char byte = text[i];
        if (byte < 0x20 && byte != 0x09 && byte != 0x0A && byte != 0x0D)
            return false;
        // In valid UTF-8 the byte EF only ever begins a three-byte sequence, so this cannot match
        // in the middle of another character. EF BF BD, the replacement character U+FFFD, still
        // passes.
        if (byte == 0xEF && i + 2 < size && text[i + 1] == 0xBF && text[i + 2] >= 0xBE)
            return false;
    }
    return true;
}

// Looks at bytes without decoding, which holds for valid UTF-8 only: U+0080 to U+00FF begin with
// C2 or C3, continuation bytes end at BF, and the next character, U+0100, is C4 80.
bool IsLatin1Utf8(const char* utf8)
{
    for (; *utf8; ++utf8)
        if (static_cast<unsigned char>(*utf8) > 0xC3)
            return false;
    return true;
}

// The text from its first stray byte on, each stray byte taken as ISO-8859-1.
std::string Repaired(const unsigned char* bytes, std::size_t size, std::size_t stray)
{
    std::string result;
    result.reserve(size + size / 8);
    result.append(reinterpret_cast<const char*>(bytes), stray);
    // Everything before start is already in result, and well-formed bytes are copied a run at a
    // time. For 61 E9 62 with stray 1, result begins as 61; E9 does not decode and is appended as
    // C3 A9, start becomes 2, and the last append adds 62.
    std::size_t start = stray;
    for (std::size_t i = stray; i < size;)
    {
        std::uint32_t c;
        // ASCII skips the decoder and leaves c unset; only the length is used here.
        const std::size_t length = bytes[i] < 0x80 ? 1 : DecodeUtf8(bytes + i, size - i, c);
        if (length > 0)
        {
            i += length;
            continue;
        }
        // A stray byte from a wrongly declared encoding: take it as ISO-8859-1.
        result.append(reinterpret_cast<const char*>(bytes + start), i - start);
        AppendUtf8(result, bytes[i]);
        start = ++i;
    }
    result.append(reinterpret_cast<const char*>(bytes + start), size - start);
    return result;
}
} // namespace

XmlText::XmlText(const wxString& text) : m_latin1(1), m_dropped(0)
{
    m_utf8.reserve(text.length());
    for (wxUniChar ch : text)
    {
        Keep(ch.GetValue());
    }
    // Taken after the last append, since a growing string may move its buffer.
    m_view = m_utf8.c_str();
}

XmlText::XmlText(const NoteText& note) : m_view(note.CStr()), m_latin1(1), m_dropped(0)
{
    if (note.IsLatin1())
    {
        m_utf8 = note.Utf8();
        if (!IsCleanUtf8(m_utf8))
        {
            // Only control characters can be unfit, and each is one byte.
            std::string kept;
            kept.reserve(m_utf8.size());
            for (const char byte : m_utf8)
            {
                // Testing single bytes does not break up longer sequences: their bytes are 0x80 or
                // more, which IsXmlChar accepts as numbers. Only control bytes fail, so 61 01 C3
                // A9 becomes 61 C3 A9 with one dropped.
                const auto c = static_cast<unsigned char>(byte);
                if (IsXmlChar(c))
                    kept += byte;
                else
                    ++m_dropped;
            }
            m_utf8 = std::move(kept);
        }
        m_view = m_utf8.c_str();
        return;
    }
    TakeUtf8(note.Bytes());
}

XmlText::XmlText(const std::string& utf8) : m_view(utf8.c_str()), m_latin1(1), m_dropped(0)
{
    TakeUtf8(utf8);
}

void XmlText::TakeUtf8(std::string_view utf8)
{
    // When clean, m_view stays on the borrowed text as the constructor set it. A NUL counts as
    // unfit, so it is dropped further down instead of cutting the text short for readers of
    // m_view.
    if (IsCleanUtf8(utf8))
    {
        m_latin1 = -1; // worked out only if asked: notes never are
        return;
    }
    const auto* text = reinterpret_cast<const unsigned char*>(utf8.data());
    m_utf8.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();)
    {
        std::uint32_t c;
        std::size_t length = DecodeUtf8(text + i, utf8.size() - i, c);
        if (length == 0)
        {
            ++i;
            ++m_dropped;
            continue;
        }
        i += length;
        Keep(c);
    }
    m_view = m_utf8.c_str();
}

void XmlText::Keep(std::uint32_t c)
{
    if (!IsXmlChar(c))
    {
        ++m_dropped;
        return;
    }
    // The constructors start m_latin1 at 1 and one kept character above U+00FF clears it for good.
    // Dropped characters have no say, as they are not written.
    if (c > 0xFF)
        m_latin1 = 0;
    AppendUtf8(m_utf8, c);
}

// Decoded as notes are, so that a label holds only what the writer can put
// back: the toolkit's own decoder lets UTF-8-encoded surrogates through.
wxString FromXmlText(const char* text)
{
    // Null has to be caught here, because a string_view cannot be made from a null pointer. The
    // xmlChar overload relies on this check too.
    return text ? FromXmlText(std::string_view(text)) : wxString();
}

wxString FromXmlText(std::string_view text)
{
    if (text.empty())
        return wxString();
    if (const void* end = std::memchr(text.data(), 0, text.size()))
        text =
            text.substr(0, static_cast<std::size_t>(static_cast<const char*>(end) - text.data()));
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    const std::size_t stray = FirstStrayByte(bytes, size);
    if (stray == size)
        return wxString::FromUTF8(text.data(), size);
    const std::string utf8 = Repaired(bytes, size, stray);
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

wxString FromXmlText(const xmlChar* text)
{
    return FromXmlText(reinterpret_cast<const char*>(text));
}

std::string Utf8FromXmlText(const xmlChar* text)
{
    if (!text)
        return std::string();
    const std::size_t size = std::strlen(reinterpret_cast<const char*>(text));
    const std::size_t stray = FirstStrayByte(text, size);
    if (stray == size)
        return std::string(reinterpret_cast<const char*>(text), size);
    return Repaired(text, size, stray);
}

std::string Utf8FromXmlText(std::string text)
{
    const std::size_t end = std::strlen(text.c_str());
    if (end < text.size())
        text.resize(end);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t stray = FirstStrayByte(bytes, text.size());
    if (stray == text.size())
        return text;
    return Repaired(bytes, text.size(), stray);
}

bool XmlText::IsLatin1() const
{
    if (m_latin1 < 0)
        m_latin1 = IsLatin1Utf8(m_view) ? 1 : 0;
    return m_latin1 == 1;
}

XmlTextForm FormOf(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    bool beyondAscii = false;
    bool beyondLatin1 = false;
    for (std::size_t i = 0; i < size;)
    {
        // Eight bytes are skipped only when they are all ASCII without a NUL. Of 20 plain bytes,
        // two words cover 16 and the last four go singly, as a word read there would pass the end.
        if (i + 8 <= size && !AnyBeyondAscii(bytes + i) && !AnyNul(bytes + i))
        {
            i += 8;
            continue;
        }
        const unsigned char byte = bytes[i];
        if (byte == 0)
            return XmlTextForm::Repair;
        if (byte < 0x80)
        {
            ++i;
            continue;
        }
        // U+0080 to U+00FF, most characters beyond ASCII in most notes, inline.
        if ((byte == 0xC2 || byte == 0xC3) && i + 1 < size && (bytes[i + 1] & 0xC0) == 0x80)
        {
            beyondAscii = true;
            i += 2;
            continue;
        }
        std::uint32_t c;
        const std::size_t length = DecodeUtf8(bytes + i, size - i, c);
        if (length == 0)
            return XmlTextForm::Repair;
        // Well-formed sequences led by C2 or C3 were taken above, so whatever decodes here is
        // U+0100 or higher.
        beyondLatin1 = true;
        i += length;
    }
    // Plain ASCII gives Utf8, since ISO-8859-1 would save it no bytes. C3 A9 alone gives Latin1;
    // with E2 82 AC after it, the text gives Utf8.
    return beyondAscii && !beyondLatin1 ? XmlTextForm::Latin1 : XmlTextForm::Utf8;
}
