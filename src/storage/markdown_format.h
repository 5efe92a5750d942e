#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

class NotesDocument;
class TextSink;

/// A document as Markdown: each node a heading, one "#" per level, its note
/// the text below. It reads naturally in any Markdown viewer, and reads back
/// as exactly the tree it was written from:
///
///     # Groceries            depth 0: "#", a space, the label
///                            a blank line after every heading
///     Buy on Friday          the note, one line per line of it, then a
///                            blank line; a node without a note has neither
///     ## Apples              depth 1; depth 6 and deeper keep adding "#"
///     ##                     a blank label: the hashes alone
///
/// Where a heading would read back otherwise, the label is escaped as
/// Markdown itself escapes: "\\" for "\", "\#" for a final "#", "\&" for a
/// "&" before "#", and "&#32;" "&#9;" "&#10;" "&#13;" for the spaces and
/// tabs at either end and for line breaks. A note line that begins with "#"
/// or "\" or holds a carriage return is written after a "\", with "\\" for
/// "\" and "\r" for a carriage return in it. So the note's lines are one
/// more than its line breaks: an empty note is a single blank line between
/// the two blank lines.
///
/// Read leniently, so that Markdown from elsewhere becomes nodes: "\r\n"
/// and "\r" line ends, a closing run of "#", a heading more than one level
/// deeper than the one before (taken one level deeper), blank lines around a
/// note, and text before the first heading (a node with a blank label).
class MarkdownFormat
{
public:
    static std::string Write(const NotesDocument& document);
    /// Writes to out as it goes; out's Finish tells whether all of it was written.
    static void Write(const NotesDocument& document, TextSink& out);
    /// Text that is not UTF-8 is read as ImportSource::AsUtf8 reads it,
    /// its notice added to notices when given. Throws a Warning naming
    /// fileName and the line when text holds a NUL or is broken UTF-16.
    static NotesDocument Read(std::string_view text, const wxString& fileName,
                              std::vector<wxString>* notices = nullptr);
};
