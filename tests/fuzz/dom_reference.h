#pragma once

// The reader as it was before it streamed: libxml2 built the whole document
// tree of the file's bytes and the reader walked it. Kept as the measure of what the streaming
// reader must find in any file; shared by the fuzzer and the core tests.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>

#include "storage/local_file.h"
#include "storage/quiet_library_errors.h"
#include "storage/unpack_limit.h"
#include "storage/unpacking_reader.h"
#include "storage/xml_text.h"
#include "support/tree_walk.h"
#include "workspace/tree_ctrl.h"

namespace dom_reference
{
/// One node below the hidden root, in document order; the depth fixes the nesting.
struct Node
{
    // The root's children have depth 1 in Flatten; WalkTree has to count the same way for the
    // comparison to hold.
    std::size_t depth;
    std::string label;
    // Part of the equality, so a node with an empty note differs from one without a note.
    bool hasNote;
    std::string note;

    bool operator==(const Node&) const = default;
};

/// A load: the tree it gave, or the message it failed with.
struct Result
{
    bool loaded = false;
    std::string message;
    std::string rootLabel;
    std::vector<Node> nodes;
};

namespace detail
{
// RECOVER keeps what could be parsed of a malformed file, so a load fails for lack of a root
// element and not for an error as such. HUGE lifts the parser's built-in limits, which is why the
// unpacked size is counted beforehand.
constexpr int ParseOptions =
    XML_PARSE_RECOVER | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE | XML_PARSE_NONET;

// Keeps an entity declared but empties its text, so a reference to it adds nothing and nested
// entities cannot grow. Null content is passed on as null.
inline void DeclareEntityWithoutText(void* context, const xmlChar* name, int type,
                                     const xmlChar* publicId, const xmlChar* systemId,
                                     xmlChar* content)
{
    static xmlChar noText[] = "";
    xmlSAX2EntityDecl(context, name, type, publicId, systemId, content ? noText : nullptr);
}

inline std::string LastErrorText()
{
    const xmlError* error = xmlGetLastError();
    std::string text = error && error->message ? Utf8FromXmlText(BAD_CAST error->message) : "";
    // libxml2 ends its messages with a newline. Without it the text can equal the single line that
    // FirstDifference cuts from the other message.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\t' ||
                             text.back() == '\r'))
        text.pop_back();
    return text.empty() ? "LoadXML error" : text;
}

// The bytes are the reader's own, unpacked the way it unpacks them: what is
// measured here is how the parser's events become the tree.
inline int ReadBytes(void* file, char* buffer, int size)
{
    return static_cast<UnpackingReader*>(file)->Read(buffer, size);
}

inline int CloseBytes(void*)
{
    return 0;
}

/// How a file unpacks, found in a pass of its own before parsing.
struct Unpacked
{
    bool opened = false;
    bool exceeded = false;
    bool damaged = false;
};

inline Unpacked Unpack(const char* path)
{
    Unpacked unpacked;
    LocalFile file(path);
    if (!file.IsOpen())
        return unpacked;
    unpacked.opened = true;
    UnpackingReader bytes(std::move(file));
    std::vector<char> chunk(128 * 1024);
    while (bytes.Read(chunk.data(), static_cast<int>(chunk.size())) > 0)
        continue;
    unpacked.exceeded = bytes.Exceeded();
    unpacked.damaged = bytes.Damaged();
    return unpacked;
}

inline xmlDocPtr Parse(xmlParserCtxtPtr context, const char* path)
{
    LocalFile file(path);
    if (!file.IsOpen())
        return nullptr;
    UnpackingReader bytes(std::move(file));
    return xmlCtxtReadIO(context, ReadBytes, CloseBytes, &bytes, nullptr, nullptr, ParseOptions);
}

struct Item
{
    std::string label;
    bool hasNote = false;
    std::string note;
    // Indices into Walk's m_items and not pointers, since that vector moves its items as it grows.
    std::vector<std::size_t> children;
};

// Copies the document into items linked by index, then lists them in document order. The root
// passed in must not be null: without an element m_root stays None and Flatten would index with
// it.
class Walk
{
public:
    explicit Walk(xmlNodePtr root) { Read(root); }

    void Flatten(Result& result) const
    {
        result.rootLabel = m_items[m_root].label;
        struct Level
        {
            std::size_t item;
            std::size_t next;
        };
        // A stack of its own instead of recursion, so nesting depth in the file does not use up
        // the call stack.
        std::vector<Level> levels{{m_root, 0}};
        while (!levels.empty())
        {
            Level& level = levels.back();
            if (level.next == m_items[level.item].children.size())
            {
                levels.pop_back();
                continue;
            }
            // The child is taken and the position advanced before the push below, which may move
            // the vector and leave the reference level dangling.
            const std::size_t child = m_items[level.item].children[level.next++];
            const Item& item = m_items[child];
            // With just the root on the stack the size is 1, the depth of its children; their
            // children are listed with two levels and get 2.
            result.nodes.push_back({levels.size(), item.label, item.hasNote, item.note});
            levels.push_back({child, 0});
        }
    }

private:
    static constexpr std::size_t None = SIZE_MAX;

    std::size_t Add(std::size_t parent, const std::string& label)
    {
        m_items.push_back({label, false, {}, {}});
        if (parent != None)
            m_items[parent].children.push_back(m_items.size() - 1);
        return m_items.size() - 1;
    }

    static std::string Label(xmlNodePtr element)
    {
        xmlChar* name = xmlGetProp(element, BAD_CAST "name");
        // An attribute that is present but empty still wins over the element name and gives an
        // empty label. xmlGetProp returns a copy, which is freed here.
        std::string label = Utf8FromXmlText(name ? name : element->name);
        xmlFree(name);
        return label;
    }

    std::size_t Element(xmlNodePtr element, std::size_t parent)
    {
        const std::string label = Label(element);
        if (parent != None)
            return Add(parent, label);
        // Tests the element's name and not its label, so a name attribute does not stop it from
        // being the root. A document element "book" instead gets a made-up root "ARVr" and becomes
        // its first child.
        if (xmlStrEqual(element->name, BAD_CAST "ARVr"))
            return m_root = Add(None, label);
        m_root = Add(None, "ARVr");
        return Add(m_root, label);
    }

    void Read(xmlNodePtr first)
    {
        struct Level
        {
            xmlNodePtr next;
            std::size_t parent;
        };
        std::vector<Level> levels{{first, None}};
        while (!levels.empty())
        {
            xmlNodePtr node = levels.back().next;
            if (!node)
            {
                levels.pop_back();
                continue;
            }
            // Moves on to the sibling before the children are pushed, so the walk resumes there
            // once they are done.
            levels.back().next = node->next;
            const std::size_t parent = levels.back().parent;
            if (node->type == XML_ELEMENT_NODE)
            {
                levels.push_back({node->children, Element(node, parent)});
            }
            else if (node->type == XML_TEXT_NODE && parent != None && parent != m_root &&
                     !m_items[parent].hasNote)
            {
                // The first text child alone becomes the note: in <a>x<b/>y</a> the note of a is
                // "x" and "y" is dropped. Indentation before the first child element counts as
                // such text too. CDATA sections have a node type of their own and are passed over.
                m_items[parent].hasNote = true;
                m_items[parent].note = Utf8FromXmlText(node->content);
            }
        }
    }

    std::vector<Item> m_items;
    std::size_t m_root = None;
};
} // namespace detail

/// Reads the file as the reader did before it streamed.
inline Result Read(const std::string& path)
{
    Result result;
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context)
    {
        result.message = "Memory allocation error - xmlNewParserCtxt";
        return result;
    }
    context->sax->entityDecl = detail::DeclareEntityWithoutText;
    xmlResetLastError();
    xmlDocPtr doc = nullptr;
    detail::Unpacked unpacked;
    {
        QuietLibraryErrors quiet;
        unpacked = detail::Unpack(path.c_str());
        if (unpacked.opened && !unpacked.exceeded)
            doc = detail::Parse(context, path.c_str());
    }
    xmlNodePtr root = doc ? xmlDocGetRootElement(doc) : nullptr;
    if (unpacked.exceeded)
        result.message = std::string(UnpackLimit::Refusal(UnpackLimit::Bytes()).utf8_str());
    else if (!root)
        result.message = unpacked.damaged
                             ? "The compressed data of this file is damaged or cut short."
                             : detail::LastErrorText();
    // An outline to import, which the reader stops at; "x:opml" with a prefix
    // nothing declares is a name from elsewhere like any other.
    else if (xmlStrEqual(root->name, BAD_CAST "opml") && (!root->ns || !root->ns->prefix))
        result.message = "The file is an OPML outline, not a notes file.";
    else
    {
        result.loaded = true;
        detail::Walk(root).Flatten(result);
    }
    xmlFreeDoc(doc);
    xmlFreeParserCtxt(context);
    return result;
}

/// What a load left in the tree.
inline Result FromTree(const ArveloTreeCtrl& tree)
{
    Result result;
    const wxTreeItemId root = tree.GetRootItem();
    result.loaded = root.IsOk();
    if (!root.IsOk())
        return result;
    result.rootLabel = std::string(tree.GetItemText(root).utf8_str());
    WalkTree(tree, root, [&](const wxTreeItemId& item, std::size_t depth) {
        Node node{depth, std::string(tree.GetItemText(item).utf8_str()), false, {}};
        // An item with this data counts as having a note even if the text is empty, to match
        // hasNote in Walk.
        if (auto* data = dynamic_cast<ArveloTreeItemData*>(tree.GetItemData(item)))
        {
            node.hasNote = true;
            node.note = data->GetNoteUtf8();
        }
        result.nodes.push_back(std::move(node));
    });
    return result;
}

inline std::string Shown(const std::string& text)
{
    return Escaped(text, 200);
}

inline std::string Describe(const Node& node)
{
    return "depth " + std::to_string(node.depth) + " label \"" + Shown(node.label) + "\" " +
           (node.hasNote ? "note \"" + Shown(node.note) + "\"" : "no note");
}

/// Empty when both loads agree, else where they part. A failed load is
/// compared by libxml2's words, the first line of the message, which now goes
/// on to name the file: the tree it leaves is not the reader's concern.
inline std::string FirstDifference(const Result& expected, const Result& actual)
{
    const std::string words = actual.message.substr(0, actual.message.find('\n'));
    if (expected.loaded != actual.loaded || (!expected.loaded && expected.message != words))
        return "expected " +
               (expected.loaded ? std::string("a tree") : "\"" + expected.message + "\"") +
               ", got " + (actual.loaded ? std::string("a tree") : "\"" + actual.message + "\"");
    if (!expected.loaded)
        return std::string();
    if (expected.rootLabel != actual.rootLabel)
        return "root label \"" + Shown(expected.rootLabel) + "\" became \"" +
               Shown(actual.rootLabel) + "\"";
    // Compares the part both lists share, so the first differing node is named before a mere
    // difference in length. Three nodes against five with the first three equal falls through to
    // the counts.
    for (std::size_t i = 0; i < expected.nodes.size() && i < actual.nodes.size(); ++i)
        if (!(expected.nodes[i] == actual.nodes[i]))
            return "node " + std::to_string(i) + "\n expected: " + Describe(expected.nodes[i]) +
                   "\n actual:   " + Describe(actual.nodes[i]);
    if (expected.nodes.size() != actual.nodes.size())
        return "expected " + std::to_string(expected.nodes.size()) + " nodes, got " +
               std::to_string(actual.nodes.size());
    return std::string();
}
} // namespace dom_reference
