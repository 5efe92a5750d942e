/*
 * Turns a document into OPML text and OPML text back into a document. Writing is one pass over the
 * nodes, each start tag left unfinished until the next node's depth shows whether it has children.
 * Reading goes through OutlineCollector, whose stack of open elements decides which elements
 * become nodes and whose depth decides where they hang.
 */
#include "storage/opml_format.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <libxml/parser.h>

#include "storage/notes_document.h"
#include "storage/text_sink.h"
#include "storage/xml_import_reader.h"
#include "storage/xml_text.h"

namespace
{
// What stands for c in an attribute or element text, or null where c stands
// for itself. Line breaks and tabs go as references: an attribute value's
// own are read back as spaces.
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
    case '\n':
        return "&#10;";
    case '\r':
        return "&#13;";
    case '\t':
        return "&#9;";
    default:
        return nullptr;
    }
}

// Plain runs go out whole, and plain marks where the unwritten one starts: for "a<b" the loop puts
// "a" and "&lt;", sets plain to 2, and the last Put adds "b". Replacements are not scanned again,
// so a label's own "&lt;" becomes "&amp;lt;".
void PutEscaped(TextSink& out, std::string_view text)
{
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (const char* replacement = Replacement(text[i]))
        {
            out.Put(text.substr(plain, i - plain));
            out.Put(replacement);
            plain = i + 1;
        }
    out.Put(text.substr(plain));
}

// The head and body sit one tab in, the top-level outlines two.
void PutIndent(TextSink& out, std::size_t depth)
{
    out.Put(depth + 2, '\t');
}

/// Makes nodes of the outline elements inside the body, nested as they are;
/// everything else in the file is passed over.
class OutlineCollector : public XmlImportReader
{
public:
    explicit OutlineCollector(NotesDocument& document)
        : XmlImportReader("an OPML outline"), m_document(document)
    {
    }

private:
    // What an open element means for those inside it. An outline counts only directly below Body
    // or Outline, so one in the head, or in an unknown element within the body, is Other and makes
    // no node.
    enum class Kind
    {
        Root,
        Body,
        Outline,
        Other
    };

    void StartElement(const xmlChar* localName, const xmlChar* prefix, int attributeCount,
                      const xmlChar** attributes) override
    {
        Kind kind = Kind::Other;
        if (m_open.empty())
        {
            if (!Named(localName, prefix, "opml"))
            {
                // Nothing is pushed here, so an end tag that still arrives finds m_open empty,
                // which EndElement lets pass.
                Refuse("not an OPML outline: the root element is <" + FromXmlText(localName) +
                       ">, not <opml>");
                return;
            }
            kind = Kind::Root;
        }
        else if (m_open.back() == Kind::Root && Named(localName, prefix, "body"))
            kind = Kind::Body;
        else if ((m_open.back() == Kind::Body || m_open.back() == Kind::Outline) &&
                 Named(localName, prefix, "outline"))
            kind = Kind::Outline;
        m_open.push_back(kind);
        if (kind == Kind::Outline)
            AddOutline(attributeCount, attributes);
    }

    void EndElement() override
    {
        if (m_open.empty())
            return;
        if (m_open.back() == Kind::Outline)
            --m_depth;
        m_open.pop_back();
    }

    void AddOutline(int attributeCount, const xmlChar** attributes)
    {
        std::string label;
        // Stays unset without a _note attribute, so a missing note differs from an empty one.
        std::optional<NoteText> note;
        for (int i = 0; i < attributeCount; ++i)
        {
            // libxml2 hands over each attribute as five pointers: local name, prefix, namespace,
            // and the value's start and end.
            const xmlChar** attribute = attributes + 5 * i;
            if (attribute[1])
                continue;
            const std::string_view value = RawValue(attribute);
            // Most values hold no reference: taken as they are, never copied twice.
            const bool plain = value.find('&') == std::string_view::npos;
            if (xmlStrEqual(attribute[0], BAD_CAST "text"))
                label = plain ? std::string(value) : Value(attribute);
            else if (xmlStrEqual(attribute[0], BAD_CAST "_note"))
                note = plain ? NoteText(value) : NoteText(Value(attribute));
        }
        if (!m_document.AddUtf8(m_depth, std::move(label), std::move(note)))
            throw std::bad_alloc();
        // Raised only after the node is added, as it counts the outlines around the next one: an
        // outline directly in the body gets 0, one inside it 1.
        ++m_depth;
    }

    NotesDocument& m_document;
    std::vector<Kind> m_open;
    std::size_t m_depth = 0;
};
} // namespace

void OpmlFormat::Write(const NotesDocument& document, const wxString& title, TextSink& out)
{
    out.Put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<opml version=\"2.0\">\n\t<head>\n"
            "\t\t<title>");
    const XmlText shownTitle(title);
    PutEscaped(out, shownTitle.GetUtf8());
    out.Put("</title>\n\t</head>\n\t<body>\n");
    // An outline is closed by "/>" or left open for children once the next
    // node tells which.
    std::size_t open = 0;
    std::optional<std::size_t> pending;
    // For nodes at depths 0, 1, 0 the second call ends the first tag with ">" and sets open to 1;
    // the third ends the second tag with "/>" and writes one closing tag, which brings open back
    // to 0. Depths must deepen by at most one level at a time, since open is taken from the
    // pending depth alone.
    const auto closeDownTo = [&](std::size_t depth) {
        if (pending)
        {
            if (depth > *pending)
            {
                out.Put(">\n");
                open = *pending + 1;
            }
            else
                out.Put("/>\n");
        }
        for (; open > depth; --open)
        {
            PutIndent(out, open - 1);
            out.Put("</outline>\n");
        }
    };
    document.ForEachUtf8([&](std::size_t depth, const std::string& label, const NoteText* note) {
        closeDownTo(depth);
        PutIndent(out, depth);
        out.Put("<outline text=\"");
        PutEscaped(out, XmlText(label).GetUtf8());
        out.Put('"');
        if (note)
        {
            out.Put(" _note=\"");
            PutEscaped(out, XmlText(*note).GetUtf8());
            out.Put('"');
        }
        pending = depth;
    });
    // Ends the last start tag and closes the outlines still open; for a document without nodes it
    // writes nothing.
    closeDownTo(0);
    out.Put("\t</body>\n</opml>\n");
}

std::string OpmlFormat::Write(const NotesDocument& document, const wxString& title)
{
    std::string text;
    TextSink out(TextSink::AppendTo(text));
    Write(document, title, out);
    out.Finish();
    return text;
}

NotesDocument OpmlFormat::Read(std::string_view bytes, const wxString& fileName)
{
    NotesDocument document;
    OutlineCollector(document).Read(bytes, fileName);
    return document;
}

NotesDocument OpmlFormat::ReadFile(const wxString& fileName)
{
    NotesDocument document;
    OutlineCollector(document).ReadFile(fileName);
    return document;
}
