/*
 * Converts code points and wxString to UTF-8, decodes it, and finds where a text stops being well
 * formed. DecodeUtf8 holds the rules for a valid sequence, and FirstStrayByte calls it only for
 * bytes its faster tests do not settle. AppendUtf8 checks nothing, so ToUtf8 drops unfit code
 * points before calling it.
 */
#include "storage/utf8.h"

void AppendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80)
    {
        out += static_cast<char>(c);
    }
    else if (c < 0x800)
    {
        // U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::size_t DecodeUtf8(const unsigned char* text, std::size_t size, std::uint32_t& c)
{
    // Read before size is looked at, so size must be at least 1.
    const unsigned char lead = text[0];
    std::size_t length;
    std::uint32_t minimum;
    if (lead < 0x80)
    {
        c = lead;
        return 1;
    }
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        length = 2;
        minimum = 0x80;
        c = lead & 0x1F;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        minimum = 0x800;
        c = lead & 0x0F;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        minimum = 0x10000;
        c = lead & 0x07;
    }
    else
    {
        return 0;
    }
    if (size < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i)
    {
        if ((text[i] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (text[i] & 0x3F);
    }
    // Catches what the lead byte lets through: E0 80 AF decodes to 0x2F, below the minimum of
    // 0x800, and F4 90 80 80 to 0x110000. By now c has been overwritten, even when 0 is returned.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

std::string ToUtf8(const wxString& text)
{
    std::string out;
    ToUtf8(text, out);
    return out;
}

void ToUtf8(const wxString& text, std::string& out)
{
    out.clear();
    out.reserve(text.length());
    for (wxUniChar ch : text)
    {
        const wxUint32 c = ch.GetValue();
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            continue;
        AppendUtf8(out, c);
    }
}

std::size_t FirstStrayByte(const unsigned char* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size;)
    {
        // The bound is tested first, as AnyBeyondAscii reads eight bytes whatever is there.
        if (i + 8 <= size && !AnyBeyondAscii(bytes + i))
        {
            i += 8;
            continue;
        }
        const unsigned char lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        // Two bytes carry the letters of most languages written with accents:
        // they need no code point to be valid.
        if (lead >= 0xC2 && lead <= 0xDF && i + 1 < size && (bytes[i + 1] & 0xC0) == 0x80)
        {
            i += 2;
            continue;
        }
        std::uint32_t c;
        const std::size_t length = DecodeUtf8(bytes + i, size - i, c);
        if (length == 0)
            return i;
        i += length;
    }
    return size;
}
