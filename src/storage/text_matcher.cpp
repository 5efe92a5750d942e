#include "storage/text_matcher.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "storage/note_text.h"
#include "storage/utf8.h"

namespace
{
using Match = TextMatcher::Match;
using Found = TextMatcher::Found;

Found At(Match match)
{
    Found found;
    found.match = match;
    return found;
}

Found LimitReached()
{
    Found found;
    found.limitReached = true;
    return found;
}

// Letters, digits and underscore in any script: what a word is made of.
constexpr std::string_view WordStart = "(?<![\\p{L}\\p{N}_])(?:";
// \E first: a \Q left open in the user's pattern must not swallow the rest.
constexpr std::string_view WordEnd = "\\E)(?![\\p{L}\\p{N}_])";

bool IsContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

std::size_t ToCharacterBoundary(std::string_view utf8, std::size_t at)
{
    while (at < utf8.size() && IsContinuation(utf8[at]))
        ++at;
    return at;
}

// Every byte but ASCII letters and digits behind a backslash: PCRE2 takes
// that as the character itself, and bytes beyond ASCII stay as they are.
std::string Escaped(std::string_view text)
{
    std::string escaped;
    escaped.reserve(2 * text.size());
    for (const char byte : text)
    {
        const auto c = static_cast<unsigned char>(byte);
        const bool plain =
            c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!plain)
            escaped += '\\';
        escaped += byte;
    }
    return escaped;
}

// The pattern in ISO-8859-1, or nothing when one of its characters has no place there.
std::optional<std::string> ToLatin1(std::string_view utf8)
{
    std::string latin1;
    latin1.reserve(utf8.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    for (std::size_t i = 0; i < utf8.size();)
    {
        std::uint32_t c = 0;
        const std::size_t length = DecodeUtf8(bytes + i, utf8.size() - i, c);
        if (length == 0 || c > 0xFF)
            return std::nullopt;
        latin1 += static_cast<char>(c);
        i += length;
    }
    return latin1;
}

std::string ErrorText(int code)
{
    PCRE2_UCHAR buffer[256];
    if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0)
        return "the pattern cannot be used";
    return reinterpret_cast<const char*>(buffer);
}

struct MatchDataDeleter
{
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

// One per thread, so that a search over many notes allocates nothing per note.
pcre2_match_data* ThreadMatchData()
{
    thread_local std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
        pcre2_match_data_create(1, nullptr));
    return data.get();
}

Found RunPattern(const pcre2_code* code, std::string_view text, std::size_t from,
                 std::uint32_t options)
{
    pcre2_match_data* data = ThreadMatchData();
    if (!data)
        return LimitReached();
    const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from,
                               options | PCRE2_NOTEMPTY, data, nullptr);
    if (rc == PCRE2_ERROR_NOMATCH)
        return {};
    // Past its limits on steps, depth or memory the pattern stops rather than
    // hang, and what lies further in the text is unknown: never "no match".
    if (rc < 0)
        return LimitReached();
    const PCRE2_SIZE* found = pcre2_get_ovector_pointer(data);
    return At(Match{found[0], found[1]});
}

// A Latin-1 text as UTF-8, for a regular expression whose characters do not
// all fit in Latin-1, with the way back to the kept offsets.
class Widened
{
public:
    explicit Widened(std::string_view latin1)
    {
        m_utf8.reserve(2 * latin1.size());
        for (const char byte : latin1)
            AppendUtf8(m_utf8, static_cast<unsigned char>(byte));
    }
    std::string_view Utf8() const { return m_utf8; }
    std::size_t ToUtf8(std::size_t kept) const
    {
        std::size_t at = 0;
        for (std::size_t i = 0; i < kept && at < m_utf8.size(); ++i)
            at += static_cast<unsigned char>(m_utf8[at]) < 0x80 ? 1 : 2;
        return at;
    }
    std::size_t ToKept(std::size_t utf8) const
    {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < utf8 && i < m_utf8.size(); ++i)
            kept += IsContinuation(m_utf8[i]) ? 0 : 1;
        return kept;
    }

private:
    std::string m_utf8;
};
} // namespace

struct TextMatcher::Compiled
{
    pcre2_code* code = nullptr;
    /// Case-sensitive plain text: found by memmem, and only confirmed by the
    /// pattern when whole words are asked for.
    std::string literal;
    bool utf = false;

    Compiled() = default;
    Compiled(const Compiled&) = delete;
    Compiled& operator=(const Compiled&) = delete;
    ~Compiled() { pcre2_code_free(code); }

    Found Find(std::string_view text, std::size_t from) const
    {
        if (utf)
            from = ToCharacterBoundary(text, from);
        if (from > text.size())
            return {};
        if (literal.empty())
            return RunPattern(code, text, from, 0);
        while (from + literal.size() <= text.size())
        {
            const void* at =
                memmem(text.data() + from, text.size() - from, literal.data(), literal.size());
            if (!at)
                return {};
            const auto begin = static_cast<std::size_t>(static_cast<const char*>(at) - text.data());
            if (!code)
                return At(Match{begin, begin + literal.size()});
            const Found confirmed = RunPattern(code, text, begin, PCRE2_ANCHORED);
            if (confirmed)
                return At(Match{begin, begin + literal.size()});
            if (confirmed.limitReached)
                return confirmed;
            from = begin + 1;
        }
        return {};
    }
};

namespace
{
std::size_t CharacterAt(std::string_view utf8, std::size_t offset)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < offset && i < utf8.size(); ++i)
        characters += IsContinuation(utf8[i]) ? 0 : 1;
    return characters;
}

pcre2_code* CompileCode(std::string_view pattern, std::uint32_t flags, std::string& error,
                        pcre2_compile_context* context = nullptr)
{
    int code = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()),
                                         pattern.size(), flags, &code, &offset, context);
    if (!compiled)
    {
        const bool utf = (flags & PCRE2_UTF) != 0;
        error = ErrorText(code) + " at character " +
                std::to_string((utf ? CharacterAt(pattern, offset) : offset) + 1);
        return nullptr;
    }
    // Without JIT the interpreter still matches, only slower.
    pcre2_jit_compile(compiled, PCRE2_JIT_COMPLETE);
    return compiled;
}

pcre2_code* CompileWholeWords(const std::string& body, std::uint32_t flags, std::string& error)
{
    std::string ignored;
    const std::string wrapped = std::string(WordStart) + body + std::string(WordEnd);
    if (pcre2_code* code = CompileCode(wrapped, flags, ignored))
        return code;
    // A comment in an extended pattern runs to its end and would take the
    // closing words with it: the library's own word option then serves.
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    pcre2_set_compile_extra_options(context, PCRE2_EXTRA_MATCH_WORD);
    pcre2_code* code = CompileCode(body, flags, error, context);
    pcre2_compile_context_free(context);
    return code;
}

} // namespace

// pattern is in the form the texts are kept in: UTF-8 when utf, else Latin-1.
std::unique_ptr<TextMatcher::Compiled>
TextMatcher::Compile(std::string_view pattern, const Options& options, bool utf, std::string& error)
{
    auto compiled = std::make_unique<TextMatcher::Compiled>();
    compiled->utf = utf;
    // \C matches one byte, which in UTF-8 may be half a character, and would
    // match otherwise in a note kept one byte a character. A (*UTF) at the
    // pattern's start fails the ISO-8859-1 form: those texts are then widened.
    std::uint32_t flags = PCRE2_UCP | PCRE2_NEVER_BACKSLASH_C;
    if (utf)
        flags |= PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    else
        flags |= PCRE2_NEVER_UTF;
    if (!options.matchCase)
        flags |= PCRE2_CASELESS;
    if (!options.regex && options.matchCase)
        compiled->literal = pattern;
    const std::string body = options.regex ? std::string(pattern) : Escaped(pattern);
    if (options.regex)
    {
        // The user's pattern is checked on its own, so that the words put
        // around it neither hide nor cause a mistake in it.
        pcre2_code* bare = CompileCode(body, flags, error);
        if (!bare)
            return nullptr;
        if (!options.wholeWord)
        {
            compiled->code = bare;
            return compiled;
        }
        pcre2_code_free(bare);
    }
    if (options.wholeWord)
        compiled->code = CompileWholeWords(body, flags, error);
    else if (compiled->literal.empty())
        compiled->code = CompileCode(body, flags, error);
    else
        return compiled;
    return compiled->code ? std::move(compiled) : nullptr;
}

TextMatcher::TextMatcher(std::string_view pattern, Options options) : m_options(options)
{
    if (pattern.empty())
        return;
    // Found byte for byte, a stray byte would match half of a character.
    const std::size_t stray =
        FirstStrayByte(reinterpret_cast<const unsigned char*>(pattern.data()), pattern.size());
    if (stray < pattern.size())
    {
        m_error = "the pattern is not UTF-8 text at character " +
                  std::to_string(CharacterAt(pattern, stray) + 1);
        return;
    }
    m_utf8 = Compile(pattern, options, true, m_error);
    if (!m_utf8)
        return;
    std::string ignored;
    if (const std::optional<std::string> latin1 = ToLatin1(pattern))
        m_latin1 = Compile(*latin1, options, false, ignored);
    // Only text of the very characters can match plain text in its case; in
    // any case a character beyond ISO-8859-1 may have its other case there
    // (Å¸ and Ã¿), and a regular expression may match other characters.
    m_widenLatin1 = !m_latin1 && (options.regex || !options.matchCase);
}

TextMatcher::TextMatcher(TextMatcher&&) noexcept = default;
TextMatcher& TextMatcher::operator=(TextMatcher&&) noexcept = default;
TextMatcher::~TextMatcher() = default;

bool TextMatcher::CanMatch() const
{
    return m_utf8 != nullptr;
}

Found TextMatcher::Next(std::string_view text, bool latin1, std::size_t from) const
{
    if (!m_utf8)
        return {};
    if (!latin1)
        return m_utf8->Find(text, from);
    if (m_latin1)
        return m_latin1->Find(text, from);
    if (!m_widenLatin1)
        return {};
    const Widened widened(text);
    const Found found = m_utf8->Find(widened.Utf8(), widened.ToUtf8(from));
    if (!found)
        return found;
    return At(Match{widened.ToKept(found->begin), widened.ToKept(found->end)});
}

Found TextMatcher::Previous(std::string_view text, bool latin1, std::size_t before) const
{
    // One of the matches ForEach gives, so that going back visits the very
    // matches going forward does and marks, not others overlapping them.
    Found last;
    const bool whole = ForEachIn(text, latin1, [&last, before](const Match& m) {
        if (m.begin >= before)
            return false;
        last.match = m;
        return true;
    });
    // A later one may lie between where the pattern stopped and before.
    return whole ? last : LimitReached();
}

bool TextMatcher::ForEachIn(std::string_view text, bool latin1,
                            const std::function<bool(const Match&)>& found) const
{
    if (latin1 && !m_latin1 && m_widenLatin1 && m_utf8)
    {
        // Widened once for the whole text, not once per match.
        const Widened widened(text);
        std::size_t utf8At = 0;
        std::size_t keptAt = 0;
        const auto toKept = [&](std::size_t utf8) {
            for (; utf8At < utf8; ++utf8At)
                keptAt += IsContinuation(widened.Utf8()[utf8At]) ? 0 : 1;
            return keptAt;
        };
        for (Found m = m_utf8->Find(widened.Utf8(), 0);; m = m_utf8->Find(widened.Utf8(), m->end))
        {
            if (!m)
                return !m.limitReached;
            const std::size_t begin = toKept(m->begin);
            if (!found(Match{begin, toKept(m->end)}))
                return true;
        }
    }
    for (Found m = Next(text, latin1, 0);; m = Next(text, latin1, m->end))
    {
        if (!m)
            return !m.limitReached;
        if (!found(*m))
            return true;
    }
}

Found TextMatcher::FindNext(std::string_view utf8, std::size_t from) const
{
    return Next(utf8, false, from);
}

Found TextMatcher::FindPrevious(std::string_view utf8, std::size_t before) const
{
    return Previous(utf8, false, before);
}

Found TextMatcher::FindNext(const NoteText& note, std::size_t from) const
{
    return Next(note.Bytes(), note.IsLatin1(), from);
}

Found TextMatcher::FindPrevious(const NoteText& note, std::size_t before) const
{
    return Previous(note.Bytes(), note.IsLatin1(), before);
}

bool TextMatcher::ForEach(std::string_view utf8,
                          const std::function<bool(const Match&)>& found) const
{
    return ForEachIn(utf8, false, found);
}

bool TextMatcher::ForEach(const NoteText& note,
                          const std::function<bool(const Match&)>& found) const
{
    return ForEachIn(note.Bytes(), note.IsLatin1(), found);
}

std::size_t TextMatcher::Utf8Offset(const NoteText& note, std::size_t kept)
{
    if (!note.IsLatin1())
        return kept;
    const std::string_view bytes = note.Bytes().substr(0, kept);
    std::size_t wide = 0;
    for (const char byte : bytes)
        wide += static_cast<unsigned char>(byte) >= 0x80 ? 1 : 0;
    return kept + wide;
}
