// Text on its way into and out of libxml2, and the UTF-8 underneath it.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "storage/utf8.h"
#include "storage/xml_text.h"

// Checks UTF-8 at three levels: AppendUtf8 and DecodeUtf8 on single code points, FirstStrayByte on
// whole runs of bytes, and the XmlText functions built around such text. XmlText covers the way
// out, leaving out and counting characters XML cannot hold. FormOf and Utf8FromXmlText cover the
// way in, where FormOf picks the form to keep and the repair turns stray bytes into UTF-8. Most
// tests are tables of bytes with the expected result beside them.
TEST(Utf8, EveryCodePointLengthRoundTrips)
{
    // The values lie at or near the edges where the length changes: 0x7FF is the last of two
    // bytes, 0x800 the first of three, 0x10000 the first of four, and 0x10FFFF the last code point
    // there is.
    for (std::uint32_t c : {0x41u, 0xE9u, 0x7FFu, 0x800u, 0x20ACu, 0xFFFDu, 0x10000u, 0x10FFFFu})
    {
        SCOPED_TRACE(c);
        std::string bytes;
        AppendUtf8(bytes, c);
        std::uint32_t back = 0;
        EXPECT_EQ(
            DecodeUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), back),
            bytes.size());
        EXPECT_EQ(back, c);
    }
}

TEST(Utf8, MalformedSequencesAreNotDecoded)
{
    // Decoded without checks, C0 AF would give 0x2F, a plain slash; ED A0 80 would give 0xD800,
    // and F4 90 80 80 would give 0x110000.
    const std::string cases[] = {
        "\x80",             // a continuation byte alone
        "\xC3",             // cut short
        "\xC0\xAF",         // overlong
        "\xED\xA0\x80",     // a surrogate
        "\xF4\x90\x80\x80", // past U+10FFFF
    };
    for (const std::string& bytes : cases)
    {
        std::uint32_t c = 0;
        EXPECT_EQ(DecodeUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), c),
                  0u)
            << testing::PrintToString(bytes);
    }
}

// Where the scan stops: at the first byte of the first sequence that is not
// UTF-8, or at the end; runs of ASCII longer than a word around it.
TEST(Utf8, FirstStrayByteFindsTheFirstSequenceThatIsNotUtf8)
{
    // These 35 bytes put the sequence under test beyond the first eight-byte word and off a word
    // boundary.
    const std::string ascii = "a run of ascii, longer than a word ";
    struct Case
    {
        std::string bytes;
        std::size_t stray;
    };
    // The position is that of the sequence's first byte: for C3 followed by a bracket it is 35,
    // not 36 where the continuation is missing. With a whole letter before it, the surrogate is
    // found at 37.
    const Case cases[] = {
        {ascii + "caf\xC3\xA9 \xDF\xBF \xC2\x80 \xE2\x82\xAC \xF0\x9F\x98\x80" + ascii,
         std::string::npos},
        {ascii + "\xC3", ascii.size()},                       // cut short at the end
        {ascii + "\xC3(" + ascii, ascii.size()},              // no continuation
        {ascii + "\xC1\xBF" + ascii, ascii.size()},          // overlong two bytes
        {ascii + "\xC0\x80", ascii.size()},                  // overlong NUL
        {ascii + "\x80" + ascii, ascii.size()},               // a continuation byte alone
        {ascii + "\xC3\xA9\xED\xA0\x80", ascii.size() + 2}, // a surrogate after a letter
        {ascii + "\xC3\xA9\xC3\xA9\xFF", ascii.size() + 4},
    };
    for (const Case& c : cases)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
        // npos in the table stands for no stray byte, which the scan reports as the length of the
        // text.
        EXPECT_EQ(FirstStrayByte(bytes, c.bytes.size()),
                  c.stray == std::string::npos ? c.bytes.size() : c.stray)
            << testing::PrintToString(c.bytes);
    }
}

TEST(XmlText, LeavesOutAndCountsWhatXmlCannotCarry)
{
    struct Case
    {
        std::string utf8;
        std::string written;
        std::size_t dropped;
        bool latin1;
    };
    // Dropped counts characters, not bytes: U+FFFE takes three bytes and counts once. Of the
    // escape sequence only the escape character goes, and "[0m" stays. The literal after \x01 is
    // split because the hex escape would otherwise take in the letters "caf" as digits.
    const Case cases[] = {
        {"plain", "plain", 0, true},
        {"tab\tline\ncr\r", "tab\tline\ncr\r", 0, true},
        {"page\fone\x1b[0m\a", "pageone[0m", 3, true},
        {"caf\xC3\xA9", "caf\xC3\xA9", 0, true},
        {"\x01""caf\xC3\xA9 \xC2\x80\x1f", "caf\xC3\xA9 \xC2\x80", 2, true},
        {"\xE2\x82\xAC and \xEF\xBF\xBE", "\xE2\x82\xAC and ", 1, false},
        {"", "", 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.utf8));
        const NoteText note(c.utf8);
        const XmlText fromUtf8(note);
        EXPECT_EQ(fromUtf8.GetUtf8(), c.written);
        EXPECT_EQ(fromUtf8.GetDropped(), c.dropped);
        EXPECT_EQ(fromUtf8.IsLatin1(), c.latin1);

        // A note read from a file may be kept as ISO-8859-1.
        NoteText::Builder builder;
        builder.Append(c.utf8);
        NoteText narrowed = builder.Finish();
        // Only a text FormOf calls Latin1 may be narrowed; the euro sign, for one, has no place in
        // ISO-8859-1. The other notes go through unchanged as UTF-8.
        if (FormOf(c.utf8) == XmlTextForm::Latin1)
            builder.NarrowToLatin1(narrowed);
        const XmlText fromNarrowed(narrowed);
        EXPECT_EQ(fromNarrowed.GetUtf8(), c.written);
        EXPECT_EQ(fromNarrowed.GetDropped(), c.dropped);
        EXPECT_EQ(fromNarrowed.IsLatin1(), c.latin1);

        const XmlText fromText(wxString::FromUTF8(c.utf8.data(), c.utf8.size()));
        EXPECT_EQ(fromText.GetUtf8(), c.written);
        EXPECT_EQ(fromText.GetDropped(), c.dropped);
    }
}

TEST(XmlText, StrayBytesFromTheLibraryAreTakenAsLatin1)
{
    // E9 would open a three-byte sequence, but a space follows, so it alone is read as U+00E9 and
    // becomes C3 A9. The valid pair later in the same text is kept, not converted a second time.
    const auto* text = reinterpret_cast<const xmlChar*>("caf\xE9 ok \xC3\xA9");
    EXPECT_EQ(Utf8FromXmlText(text), "caf\xC3\xA9 ok \xC3\xA9");
    EXPECT_EQ(FromXmlText(text), wxString::FromUTF8("caf\xC3\xA9 ok \xC3\xA9"));
    EXPECT_EQ(Utf8FromXmlText(nullptr), "");
}

TEST(XmlText, FormOfTellsHowATextFromTheLibraryIsKept)
{
    using namespace std::string_literals;
    struct Case
    {
        std::string text;
        XmlTextForm form;
    };
    // Latin1 needs at least one character beyond ASCII and none above U+00FF, so plain ASCII stays
    // Utf8. C2 80 and C3 BF are the two ends of that range. The s suffix keeps the NUL inside the
    // string, which would otherwise end there; "1234567\0"s puts it in the last byte of an
    // eight-byte word.
    const Case cases[] = {
        {"", XmlTextForm::Utf8},
        {"plain ASCII, longer than a word", XmlTextForm::Utf8},
        {"caf\xC3\xA9", XmlTextForm::Latin1},
        {"12345678\xC2\x80\xC3\xBF", XmlTextForm::Latin1},
        {"\xC3\xA9 and the euro \xE2\x82\xAC", XmlTextForm::Utf8},
        {"\xF0\x9F\x98\x80", XmlTextForm::Utf8},
        {"\xC3\xA9 then a stray byte \xE9", XmlTextForm::Repair},
        {"cut short \xC3", XmlTextForm::Repair},
        {"surrogate \xED\xA0\x80", XmlTextForm::Repair},
        {"overlong \xC1\xA9", XmlTextForm::Repair},
        {"a NUL\0 inside a word"s, XmlTextForm::Repair},
        {"1234567\0"s, XmlTextForm::Repair},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.text));
        // This holds both ways: a text marked Repair must also come out changed.
        EXPECT_EQ(FormOf(c.text), c.form);
        // Whatever is kept as it is must be what the repair would give.
        EXPECT_EQ(c.form != XmlTextForm::Repair, Utf8FromXmlText(c.text) == c.text);
    }
}
