/*
 * Searches labels and notes for a pattern while the reader streams each file, printing matches as
 * lines of text or JSON objects. RunFind turns the arguments into one TextMatcher shared by the
 * files, then gives each file a fresh Finder, which the reader calls with nodes and notes. Finder
 * keeps the chain of open nodes, from which a match gets its path. Unreadable files and searches
 * that hit the matcher's limit are remembered while the search goes on, and decide the exit status
 * at the end.
 */
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "storage/notes_file_reader.h"
#include "storage/text_matcher.h"
#include "storage/utf8.h"

namespace
{
// Both places are searched by default. --labels turns notes off and --notes turns labels off;
// RunFind refuses the two together, which would leave nothing to search.
struct FindOptions
{
    bool labels = true;
    bool notes = true;
    bool json = false;
};

void AppendJsonString(std::string& out, std::string_view text)
{
    static const char Hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            (out += '\\') += c;
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (byte < 0x20 || byte == 0x7f)
            ((out += "\\u00") += Hex[byte >> 4]) += Hex[byte & 15];
        else
            out += c;
    }
    out += '"';
}

std::string Utf8Of(const wxString& text)
{
    // The length is passed along so that a NUL inside the text does not cut it short.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

/// Matches each node as the reader hands it over, keeping nothing but the
/// labels of the nodes that are still open: memory stays flat whatever the
/// file's size.
class Finder : public NotesReceiver
{
public:
    Finder(const TextMatcher& matcher, const FindOptions& options, const wxString& file)
        : m_matcher(matcher), m_options(options), m_file(Utf8Of(file))
    {
    }

    std::size_t Matches() const { return m_matches; }
    /// The path of the first node the pattern reached its limits in; empty
    /// when it searched every one to its end.
    const std::string& FirstUnsearched() const { return m_unsearched; }

    // Each note is searched once and dropped: as read, not made smaller first.
    bool WantsCompactNotes() const override { return false; }

    void OnNode(std::size_t depth, const wxString& label) override
    {
        // Cutting the list to depth closes the nodes the new one does not lie under. With A / B /
        // C open, a node D at depth 1 leaves only A and makes the path A / D.
        m_open.resize(depth);
        m_open.push_back({m_next++, Utf8Of(label)});
        // This test comes after the bookkeeping on purpose: notes need the path and the running
        // index even when labels are not searched.
        if (!m_options.labels)
            return;
        const TextMatcher::Found found = m_matcher.FindNext(m_open.back().label);
        if (found)
            Print(m_open.size(), 1, m_open.back().label, "label");
        else if (found.limitReached)
            Unsearched(m_open.size());
    }

    // A note's node is still open: its path is the open nodes up to it.
    void OnNote(std::size_t index, NoteText note) override
    {
        if (!m_options.notes)
            return;
        // The search runs from the deepest open node upwards, as a note may belong to an ancestor
        // of the last node. With indexes 0, 3, 4 open, a note for 3 stops at depth 2, so its path
        // is the first two labels. Depth 0 means the node is not open, and the note is dropped.
        std::size_t depth = m_open.size();
        while (depth > 0 && m_open[depth - 1].index != index)
            --depth;
        if (depth == 0)
            return;
        if (m_matcher.GetOptions().regex)
            FindInEachLine(note, depth);
        else
            FindInWholeNote(note, depth);
    }

private:
    // One search over the note, each match then placed on its line: most
    // notes hold no match, and cost one scan.
    void FindInWholeNote(const NoteText& note, std::size_t depth)
    {
        const std::string_view bytes = note.Bytes();
        std::size_t line = 1;
        std::size_t lineStart = 0;
        std::size_t printedLine = 0;
        const bool whole = m_matcher.ForEach(note, [&](const TextMatcher::Match& match) {
            for (std::size_t end; (end = bytes.find('\n', lineStart)) < match.begin;
                 lineStart = end + 1)
                ++line;
            // A line with several matches is printed once, as grep does.
            if (line != printedLine)
            {
                printedLine = line;
                Print(depth, line, LineText(note, lineStart), "note");
            }
            return true;
        });
        if (!whole)
            Unsearched(depth);
    }

    // A pattern's ^ and $ stand for the ends of a line, as in grep.
    void FindInEachLine(const NoteText& note, std::size_t depth)
    {
        const std::string_view bytes = note.Bytes();
        std::size_t line = 1;
        // start may equal the size: an empty note is searched as one empty line, and "a\n" has an
        // empty second line at 2. A pattern such as ^$ can therefore match there.
        for (std::size_t start = 0; start <= bytes.size(); ++line)
        {
            const std::string text = LineText(note, start);
            const TextMatcher::Found found = m_matcher.FindNext(text);
            // A line that reaches the limit is noted, and the lines after it are still searched.
            if (found)
                Print(depth, line, text, "note");
            else if (found.limitReached)
                Unsearched(depth);
            const std::size_t end = bytes.find('\n', start);
            if (end == std::string_view::npos)
                break;
            start = end + 1;
        }
    }

    struct OpenNode
    {
        std::size_t index;
        std::string label;
    };

    static std::string LineText(const NoteText& note, std::size_t start)
    {
        const std::string_view bytes = note.Bytes();
        // start is the first byte of a line. On the last line find returns npos, and the count
        // then reaches past the end, which substr cuts to size.
        std::string_view text = bytes.substr(start, bytes.find('\n', start) - start);
        // In text with CRLF line ends the carriage return would otherwise be printed and would
        // keep a pattern's $ from matching at the visible end.
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        if (!note.IsLatin1())
            return std::string(text);
        std::string utf8;
        // Latin-1 bytes equal their code points, so each converts alone: 0xE9 becomes the two
        // bytes C3 A9. The cast keeps such bytes from turning negative.
        for (const char c : text)
            AppendUtf8(utf8, static_cast<unsigned char>(c));
        return utf8;
    }

    void Unsearched(std::size_t depth)
    {
        // Only the first place is kept, as the message at the end names just one.
        if (!m_unsearched.empty())
            return;
        for (std::size_t i = 0; i < depth; ++i)
            (m_unsearched += i > 0 ? " / " : "") += m_open[i].label;
        // A node without a label still has a place to be told.
        if (m_unsearched.empty())
            m_unsearched = "(no label)";
    }

    void Print(std::size_t depth, std::size_t line, const std::string& text, const char* in)
    {
        ++m_matches;
        m_out.clear();
        if (m_options.json)
        {
            m_out += "{\"file\":";
            AppendJsonString(m_out, m_file);
            m_out += ",\"path\":[";
            for (std::size_t i = 0; i < depth; ++i)
            {
                if (i > 0)
                    m_out += ',';
                AppendJsonString(m_out, m_open[i].label);
            }
            m_out += "],\"line\":" + std::to_string(line) + ",\"text\":";
            AppendJsonString(m_out, text);
            m_out += ",\"in\":\"" + std::string(in) + "\"}\n";
        }
        else
        {
            m_out += m_file + ": ";
            for (std::size_t i = 0; i < depth; ++i)
                (m_out += i > 0 ? " / " : "") += m_open[i].label;
            m_out += ": " + std::to_string(line) + ": " + text + "\n";
        }
        std::fwrite(m_out.data(), 1, m_out.size(), stdout);
    }

    // Both are held by reference, so the matcher and the options must outlive the Finder; RunFind
    // declares them before its loop.
    const TextMatcher& m_matcher;
    const FindOptions& m_options;
    const std::string m_file;
    // The entry at position i is the open node of depth i, so the list read in order is the path.
    std::vector<OpenNode> m_open;
    // Counts nodes in the order they arrive and must stay in step with the index the reader passes
    // to OnNote, or notes would be put under the wrong path.
    std::size_t m_next = 0;
    std::size_t m_matches = 0;
    std::string m_unsearched;
    std::string m_out;
};

int RunFind(const std::vector<std::string>& args)
{
    CliOptions options(FindCommand, args, {"-i", "-w", "-E", "--labels", "--notes", "--json"});
    if (!options.Ok())
        return options.Status();
    if (options.Operands().size() < 2)
        return CliUsageError(FindCommand, "give a pattern and at least one file");
    if (options.Has("--labels") && options.Has("--notes"))
        return CliUsageError(FindCommand, "--labels and --notes exclude each other");
    FindOptions find;
    find.labels = !options.Has("--notes");
    find.notes = !options.Has("--labels");
    find.json = options.Has("--json");
    TextMatcher::Options matching;
    matching.matchCase = !options.Has("-i");
    matching.wholeWord = options.Has("-w");
    matching.regex = options.Has("-E");
    const std::string& pattern = options.Operands().front();
    const TextMatcher matcher(pattern, matching);
    if (!matcher.Error().empty())
        return CliFail(CliFileName(pattern), wxString::FromUTF8(matcher.Error()));
    if (!matcher.CanMatch())
        return CliUsageError(FindCommand, "the pattern is empty");

    // The buffer must be set before anything is written to stdout, and it is static because stdout
    // goes on using it after this function returns, up to the flush at exit.
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    bool error = false;
    std::size_t matches = 0;
    // Told once, after every other note was searched: the first file and node.
    wxString unsearched;
    for (std::size_t i = 1; i < options.Operands().size(); ++i)
    {
        const wxString file = CliFileName(options.Operands()[i]);
        Finder finder(matcher, find, file);
        // A file that fails sets error and the loop goes on with the next. Damage that still lets
        // part of the file be read is only told: the lambda returns CliOk.
        error |= CliReportFailure(file, [&] {
                     const NotesFileFacts facts = NotesFileReader::Read(file, finder);
                     if (facts.recovered)
                         CliFail(file, "damaged, searched what could be read: " + facts.problem);
                     return static_cast<int>(CliOk);
                 }) == CliError;
        // The Finder lives outside the guarded lambda, so matches printed before a read failed are
        // counted too.
        matches += finder.Matches();
        if (unsearched.empty() && !finder.FirstUnsearched().empty())
            unsearched = file + ": " + wxString::FromUTF8(finder.FirstUnsearched());
    }
    // Sends the buffered matches out before the closing message goes to standard error.
    std::fflush(stdout);
    if (!unsearched.empty())
        return CliFail(CliFileName(pattern),
                       "the pattern is too complex to search every note; the first it could not "
                       "search: " +
                           unsearched);
    // An error outweighs matches: with one unreadable file and five matches in another the status
    // is 2, not 0.
    return error ? CliError : matches > 0 ? CliOk : CliNotFound;
}
} // namespace

const CliCommand FindCommand{
    "find", "print the labels and note lines that match a pattern",
    "Usage: arvelo-cli find [-i] [-w] [-E] [--labels|--notes] [--json] PATTERN FILE...\n"
    "Prints each label and each note line that matches PATTERN, as\n"
    "  FILE: Label / Child: LINE: text\n"
    "where Label / Child is the path of labels down to the node and LINE counts\n"
    "the note's lines from 1 (a label is line 1 of itself).\n"
    "  -i        ignore case\n"
    "  -w        match whole words only\n"
    "  -E        PATTERN is a regular expression (PCRE2 syntax)\n"
    "  --labels  search the labels only\n"
    "  --notes   search the notes only\n"
    "  --json    one JSON object a line: file, path (the labels), line, text,\n"
    "            in (\"label\" or \"note\")\n"
    "The file is read as it streams: no tree is built, whatever its size.\n"
    "Exit status: 0 something matched, 1 nothing did, 2 an error (a file could\n"
    "not be read, the pattern is wrong, or too complex to search a note: its\n"
    "matches in the other notes are printed all the same).\n",
    RunFind};
