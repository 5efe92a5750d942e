#include "storage/html_export.h"

#include <algorithm>

#include "storage/notes_document.h"
#include "storage/utf8.h"

namespace
{
const char Style[] = "body{font-family:sans-serif;max-width:50em;margin:auto;padding:1em}"
                     "pre{white-space:pre-wrap;font-family:inherit}"
                     "section section{margin-left:1.5em}"
                     ".untitled{font-style:italic;color:#777}";

void AppendEscaped(std::string& out, std::string_view text)
{
    for (char c : text)
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\r':
            // A page keeps line breaks as "\n"; a lone return breaks the line too.
            out += '\n';
            break;
        default:
            // HTML takes no other control character.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t')
                out += "\xEF\xBF\xBD";
            else
                out += c;
        }
    }
}

void AppendLabel(std::string& out, const wxString& label)
{
    if (label.Strip(wxString::both).empty())
        out += "<span class=\"untitled\">(untitled)</span>";
    else
        AppendEscaped(out, ToUtf8(label));
}

std::string Anchor(std::size_t index)
{
    return "n" + std::to_string(index + 1);
}

// Nested lists: a list opens under the entry before a deeper one.
void AppendContents(std::string& out, const NotesDocument& document)
{
    out += "<nav aria-label=\"Contents\">\n<h1>Contents</h1>\n";
    std::size_t open = 0;
    std::size_t index = 0;
    for (const NotesDocument::Node& node : document.Nodes())
    {
        if (node.depth + 1 > open)
            out += "\n<ul>\n";
        else
            out += "</li>\n";
        for (; open > node.depth + 1; --open)
            out += "</ul>\n</li>\n";
        open = node.depth + 1;
        out += "<li><a href=\"#" + Anchor(index++) + "\">";
        AppendLabel(out, node.label);
        out += "</a>";
    }
    for (; open > 0; --open)
        out += "</li>\n</ul>\n";
    out += "</nav>\n";
}

void AppendHeading(std::string& out, const NotesDocument::Node& node)
{
    // The contents take h1: the top level of the tree begins at h2.
    const std::size_t level = node.depth + 2;
    const std::string tag = "h" + std::to_string(std::min<std::size_t>(level, 6));
    out += "<" + tag;
    if (level > 6)
        out += " aria-level=\"" + std::to_string(level) + "\"";
    out += ">";
    AppendLabel(out, node.label);
    out += "</" + tag + ">\n";
}

void AppendSections(std::string& out, const NotesDocument& document)
{
    std::size_t open = 0;
    std::size_t index = 0;
    for (const NotesDocument::Node& node : document.Nodes())
    {
        for (; open > node.depth; --open)
            out += "</section>\n";
        out += "<section id=\"" + Anchor(index++) + "\">\n";
        ++open;
        AppendHeading(out, node);
        if (node.note && !node.note->Empty())
        {
            out += "<pre>";
            AppendEscaped(out, node.note->Utf8());
            out += "</pre>\n";
        }
    }
    for (; open > 0; --open)
        out += "</section>\n";
}
} // namespace

std::string HtmlExport::Write(const NotesDocument& document, const wxString& title)
{
    std::string out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                      "<meta name=\"viewport\" content=\"width=device-width\">\n<title>";
    AppendEscaped(out, title.empty() ? std::string("Notes") : ToUtf8(title));
    out += "</title>\n<style>";
    out += Style;
    out += "</style>\n</head>\n<body>\n";
    if (!document.Empty())
        AppendContents(out, document);
    out += "<main>\n";
    if (document.Empty())
        out += "<p>No notes.</p>\n";
    AppendSections(out, document);
    out += "</main>\n</body>\n</html>\n";
    return out;
}
