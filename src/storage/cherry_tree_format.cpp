/*
 * Builds a notes document from the parse events of a CherryTree file. StartElement, Characters and
 * EndElement gather the nodes in file order, with m_open holding the kind of each open element and
 * m_path the open nodes. Code boxes and tables are kept apart from a node's running text, together
 * with their offsets. Only when the reading has come to its end does Finish merge the two and add
 * the nodes to the document, so a read that throws adds none.
 */
#include "storage/cherry_tree_format.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "storage/notes_document.h"
#include "storage/xml_import_reader.h"
#include "storage/xml_text.h"

namespace
{
/// Something set into a node's text at a character offset.
struct Anchored
{
    // Counted in characters, not bytes, and including the objects anchored earlier in the same
    // node.
    std::size_t offset = 0;
    std::string text;
};

// A node as far as it has been read. Its objects wait in anchored until Finish, since their place
// can be found only once the whole text is there.
struct PendingNode
{
    std::size_t depth = 0;
    std::string label;
    std::string text;
    std::vector<Anchored> anchored;
};

// The byte at which the character at offset begins, or the end.
std::size_t ByteOfCharacter(const std::string& text, std::size_t from, std::size_t& counted,
                            std::size_t offset)
{
    // The scan resumes at from, with counted characters already behind it, so a run of ascending
    // offsets passes over the text once. Bytes of the form 10xxxxxx continue a UTF-8 character: in
    // "aéb", offset 2 is byte 3. An offset already passed returns from unchanged.
    std::size_t at = from;
    for (; at < text.size() && counted < offset; ++counted)
        do
            ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80);
    return at;
}

// CherryTree counts each anchored object as a character of the text, but
// keeps none there: an object's place in the runs' text is its offset less
// the objects before it.
std::string WithAnchored(const PendingNode& node)
{
    if (node.anchored.empty())
        return node.text;
    std::vector<Anchored> anchored = node.anchored;
    // The merge below moves only forward and needs ascending offsets; a stable sort leaves objects
    // with equal offsets in file order.
    std::stable_sort(anchored.begin(), anchored.end(),
                     [](const Anchored& a, const Anchored& b) { return a.offset < b.offset; });
    std::string text;
    std::size_t from = 0;
    std::size_t counted = 0;
    for (std::size_t i = 0; i < anchored.size(); ++i)
    {
        // With the text "abcdef" and objects at 3 and 4, both come out as 3 and stand one after
        // the other between "c" and "d". An offset smaller than the number of objects before it
        // becomes 0 instead of wrapping round.
        const std::size_t offset = anchored[i].offset >= i ? anchored[i].offset - i : 0;
        const std::size_t at = ByteOfCharacter(node.text, from, counted, offset);
        text.append(node.text, from, at - from);
        text += anchored[i].text;
        from = at;
    }
    // The rest of the text follows the last object; an object whose offset lies beyond the end has
    // been put at the end.
    text.append(node.text, from, std::string::npos);
    return text;
}

// Decides what an element means from the kind of its parent, the last entry of m_open.
class CherryTreeCollector : public XmlImportReader
{
public:
    CherryTreeCollector(NotesDocument& document, std::vector<wxString>& notices)
        : XmlImportReader("a CherryTree document"), m_document(document), m_notices(notices)
    {
    }

    /// Adds the nodes read, in their order, once the whole file has been.
    void Finish()
    {
        // A parent was stored when its element opened, so it is added before its children.
        for (const PendingNode& node : m_nodes)
        {
            std::string text = WithAnchored(node);
            std::optional<NoteText> note;
            // A node with neither text nor objects gets no note at all, rather than an empty one.
            if (!text.empty())
                note = NoteText(Utf8FromXmlText(std::move(text)));
            if (!m_document.AddUtf8(node.depth, Utf8FromXmlText(node.label), std::move(note)))
                throw std::bad_alloc();
        }
    }

private:
    enum class Kind
    {
        Root,
        Node,
        RichText,
        CodeBox,
        Table,
        Row,
        Cell,
        // Whatever is not recognised where it stands; its text and the elements within it are
        // passed over.
        Other
    };

    void StartElement(const xmlChar* localName, const xmlChar* prefix, int attributeCount,
                      const xmlChar** attributes) override
    {
        Kind kind = Kind::Other;
        const Kind within = m_open.empty() ? Kind::Other : m_open.back();
        if (m_open.empty())
        {
            if (!Named(localName, prefix, "cherrytree"))
            {
                Refuse("not a CherryTree document: the root element is <" + FromXmlText(localName) +
                       ">, not <cherrytree>");
                // Nothing is pushed here, so m_open stays empty and the text and end callbacks
                // return at once.
                return;
            }
            kind = Kind::Root;
        }
        else if ((within == Kind::Root || within == Kind::Node) && Named(localName, prefix, "node"))
        {
            kind = Kind::Node;
            PendingNode node;
            // Taken before the node itself joins m_path: a top-level node has depth 0, its child
            // 1.
            node.depth = m_path.size();
            node.label = Attribute(attributeCount, attributes, "name");
            // An index, not a pointer, because m_nodes may move its elements as it grows.
            m_path.push_back(m_nodes.size());
            m_nodes.push_back(std::move(node));
        }
        else if (within == Kind::Node)
            kind = Embedded(localName, prefix, attributeCount, attributes);
        else if (within == Kind::Table && Named(localName, prefix, "row"))
        {
            kind = Kind::Row;
            m_cells = 0;
            // The separator goes before every row but the first, as the tab does for cells, so a
            // table of two by two reads "a\tb\nc\td" with nothing trailing. The table's own entry
            // is the last in anchored, since no other object is added while it is open.
            if (m_rows++ > 0)
                Current().anchored.back().text += '\n';
        }
        else if (within == Kind::Row && Named(localName, prefix, "cell"))
        {
            kind = Kind::Cell;
            if (m_cells++ > 0)
                Current().anchored.back().text += '\t';
        }
        // Unrecognised elements are pushed too, so that each EndElement pops its own entry.
        m_open.push_back(kind);
    }

    Kind Embedded(const xmlChar* localName, const xmlChar* prefix, int attributeCount,
                  const xmlChar** attributes)
    {
        if (Named(localName, prefix, "rich_text"))
            return Kind::RichText;
        const bool code = Named(localName, prefix, "codebox");
        if (code || Named(localName, prefix, "table"))
        {
            // A missing or non-numeric offset reads as 0, which puts the object at the start of
            // the text.
            const std::string offset = Attribute(attributeCount, attributes, "char_offset");
            Current().anchored.push_back(
                {static_cast<std::size_t>(std::strtoull(offset.c_str(), nullptr, 10)), {}});
            m_rows = 0;
            return code ? Kind::CodeBox : Kind::Table;
        }
        wxString what;
        if (Named(localName, prefix, "encoded_png"))
        {
            const std::string file = Attribute(attributeCount, attributes, "filename");
            const std::string anchor = Attribute(attributeCount, attributes, "anchor");
            what = !file.empty()     ? "the attached file " + FromXmlText(file)
                   : !anchor.empty() ? "the anchor " + FromXmlText(anchor)
                                     : wxString("an image");
        }
        else
            what = "a <" + FromXmlText(localName) + "> element";
        m_notices.push_back(Path() + ": " + what + " left out");
        return Kind::Other;
    }

    void EndElement() override
    {
        if (m_open.empty())
            return;
        // m_path grows for nodes alone, so it shrinks for them alone.
        if (m_open.back() == Kind::Node)
            m_path.pop_back();
        m_open.pop_back();
    }

    void Characters(std::string_view text) override
    {
        if (m_open.empty())
            return;
        // Text is appended because the parser may hand over one run in several pieces. Text
        // directly inside a node, such as the indentation between elements, falls to the default
        // and is dropped.
        switch (m_open.back())
        {
        case Kind::RichText:
            Current().text.append(text);
            break;
        case Kind::CodeBox:
        case Kind::Cell:
            Current().anchored.back().text.append(text);
            break;
        default:
            break;
        }
    }

    // Valid only while a node is open; the reference lasts until the next node is added to
    // m_nodes.
    PendingNode& Current() { return m_nodes[m_path.back()]; }

    // The node's names from the top, as the notices show where it is.
    wxString Path() const
    {
        wxString path;
        for (const std::size_t index : m_path)
            path += (path.empty() ? "" : "/") + FromXmlText(m_nodes[index].label);
        return path;
    }

    static std::string Attribute(int attributeCount, const xmlChar** attributes, const char* name)
    {
        for (int i = 0; i < attributeCount; ++i)
        {
            // libxml2 passes five pointers for each attribute, the first two being its name and
            // prefix; a prefixed attribute does not match.
            const xmlChar** attribute = attributes + 5 * i;
            if (!attribute[1] && xmlStrEqual(attribute[0], BAD_CAST name))
                return Value(attribute);
        }
        return std::string();
    }

    NotesDocument& m_document;
    std::vector<wxString>& m_notices;
    std::vector<Kind> m_open;
    std::vector<PendingNode> m_nodes;
    std::vector<std::size_t> m_path; // the open nodes' indices in m_nodes
    std::size_t m_rows = 0;
    std::size_t m_cells = 0;
};

template <typename Read> NotesDocument ReadWith(std::vector<wxString>* notices, const Read& read)
{
    NotesDocument document;
    std::vector<wxString> told;
    // The collector needs a list to write to, so a caller without one gets a local list that is
    // thrown away.
    CherryTreeCollector collector(document, notices ? *notices : told);
    read(collector);
    collector.Finish();
    return document;
}
} // namespace

NotesDocument CherryTreeFormat::Read(std::string_view bytes, const wxString& fileName,
                                     std::vector<wxString>* notices)
{
    return ReadWith(notices,
                    [&](CherryTreeCollector& collector) { collector.Read(bytes, fileName); });
}

NotesDocument CherryTreeFormat::ReadFile(const wxString& fileName, std::vector<wxString>* notices)
{
    return ReadWith(notices, [&](CherryTreeCollector& collector) { collector.ReadFile(fileName); });
}
