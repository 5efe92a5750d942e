/*
 * Turns a notes tree into one HTML page, written front to back into a TextSink. The public Write
 * puts out the head, then walks the document twice through a PageWriter: Contents for the nested
 * list of links, Sections for the headings and notes. Both walks number the nodes from zero in
 * ForEach order, and the links work only while those numbers agree. Labels, notes and the title go
 * through PutEscaped, so markup typed in them shows as text.
 */
#include "storage/html_export.h"

#include <algorithm>
#include <string_view>

#include <wx/wxcrt.h>

#include "storage/notes_document.h"
#include "storage/text_sink.h"
#include "storage/utf8.h"

namespace
{
const char Style[] = "body{font-family:sans-serif;max-width:50em;margin:auto;padding:1em}"
                     "pre{white-space:pre-wrap;font-family:inherit}"
                     "section section{margin-left:1.5em}"
                     ".untitled{font-style:italic;color:#777}";

// What stands for c in a page, or null where c stands for itself.
const char* Replacement(char c)
{
    switch (c)
    {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    case '\r':
        // A page keeps line breaks as "\n"; a lone return breaks the line too.
        return "\n";
    case '\n':
    case '\t':
        return nullptr;
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and would
    // be replaced as control characters.
    default:
        // HTML takes no other control character.
        return static_cast<unsigned char>(c) < 0x20 ? "\xEF\xBF\xBD" : nullptr;
    }
}

// Runs of plain text, most of a note, go out whole.
void PutEscaped(TextSink& out, std::string_view text)
{
    // The first byte not yet written. For "a<b" the loop puts "a" and the entity and moves plain
    // to 2; the Put after the loop sends "b".
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (const char* replacement = Replacement(text[i]))
        {
            out.Put(text.substr(plain, i - plain));
            out.Put(replacement);
            plain = i + 1;
        }
    }
    out.Put(text.substr(plain));
}

// Blank as the toolkit's Strip sees it, without the copy: white space below 127 alone.
bool IsBlank(const wxString& label)
{
    // An empty label counts as blank too, since all_of holds over nothing.
    return std::all_of(label.begin(), label.end(),
                       [](wxUniChar c) { return c.GetValue() < 127 && wxIsspace(c); });
}

class PageWriter
{
public:
    explicit PageWriter(TextSink& out) : m_out(out) {}

    void Label(const wxString& label)
    {
        if (IsBlank(label))
        {
            m_out.Put("<span class=\"untitled\">(untitled)</span>");
            return;
        }
        ToUtf8(label, m_scratch);
        PutEscaped(m_out, m_scratch);
    }

    // Writes the bare id, "n1" for index 0, so that Contents can put it after a "#" and Sections
    // into an id attribute.
    void Anchor(std::size_t index)
    {
        m_out.Put('n');
        m_out.Put(std::to_string(index + 1));
    }

    // Nested lists: a list opens under the entry before a deeper one.
    void Contents(const NotesDocument& document)
    {
        m_out.Put("<nav aria-label=\"Contents\">\n<h1>Contents</h1>\n");
        // Counts the lists now open. For depths 0, 1, 0 the second entry opens a list inside the
        // first one's unclosed item; the third closes its predecessor's item, then the inner list
        // and the item around it, which leaves open at 1. Only one list is opened per entry, so a
        // depth may exceed the one before by one at most.
        std::size_t open = 0;
        std::size_t index = 0;
        document.ForEach([&](std::size_t depth, const wxString& label, const NoteText*) {
            if (depth + 1 > open)
                m_out.Put("\n<ul>\n");
            else
                m_out.Put("</li>\n");
            for (; open > depth + 1; --open)
                m_out.Put("</ul>\n</li>\n");
            open = depth + 1;
            m_out.Put("<li><a href=\"#");
            Anchor(index++);
            m_out.Put("\">");
            Label(label);
            m_out.Put("</a>");
        });
        for (; open > 0; --open)
            m_out.Put("</li>\n</ul>\n");
        m_out.Put("</nav>\n");
    }

    void Sections(const NotesDocument& document)
    {
        std::size_t open = 0;
        std::size_t index = 0;
        document.ForEach([&](std::size_t depth, const wxString& label, const NoteText* note) {
            // A section stays open to hold its children, so only those at this depth or deeper are
            // closed here: going from depth 2 to depth 1 closes two.
            for (; open > depth; --open)
                m_out.Put("</section>\n");
            m_out.Put("<section id=\"");
            Anchor(index++);
            m_out.Put("\">\n");
            ++open;
            Heading(depth, label);
            if (note && !note->Empty())
            {
                m_out.Put("<pre>");
                PutEscaped(m_out, note->Utf8(m_scratch));
                m_out.Put("</pre>\n");
            }
        });
        for (; open > 0; --open)
            m_out.Put("</section>\n");
    }

private:
    void Heading(std::size_t depth, const wxString& label)
    {
        // The contents take h1: the top level of the tree begins at h2.
        const std::size_t level = depth + 2;
        const std::string tag = std::to_string(std::min<std::size_t>(level, 6));
        m_out.Put("<h");
        m_out.Put(tag);
        // Depth 4 gives level 6, a plain h6; depth 5 gives level 7, still an h6 but with
        // aria-level 7.
        if (level > 6)
        {
            m_out.Put(" aria-level=\"");
            m_out.Put(std::to_string(level));
            m_out.Put('"');
        }
        m_out.Put('>');
        Label(label);
        m_out.Put("</h");
        m_out.Put(tag);
        m_out.Put(">\n");
    }

    TextSink& m_out;
    // Shared by Label and the note text in Sections: what one leaves here must be written out
    // before the other runs.
    std::string m_scratch;
};
} // namespace

std::string HtmlExport::Write(const NotesDocument& document, const wxString& title)
{
    std::string text;
    TextSink out(TextSink::AppendTo(text));
    Write(document, title, out);
    out.Finish();
    return text;
}

void HtmlExport::Write(const NotesDocument& document, const wxString& title, TextSink& out)
{
    out.Put("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width\">\n<title>");
    PutEscaped(out, title.empty() ? std::string("Notes") : ToUtf8(title));
    out.Put("</title>\n<style>");
    out.Put(Style);
    out.Put("</style>\n</head>\n<body>\n");
    PageWriter page(out);
    if (!document.Empty())
        page.Contents(document);
    out.Put("<main>\n");
    if (document.Empty())
        out.Put("<p>No notes.</p>\n");
    page.Sections(document);
    out.Put("</main>\n</body>\n</html>\n");
}
