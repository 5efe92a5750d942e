#include "storage/notes_file_reader.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <libxml/SAX2.h>
#include <libxml/dict.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>

#include <wx/filename.h>

#include "storage/exception.h"
#include "storage/local_file.h"
#include "storage/quiet_library_errors.h"
#include "storage/unpack_limit.h"
#include "storage/unpacking_reader.h"
#include "storage/xml_text.h"

namespace
{
// HUGE lifts the limits on text size and nesting depth: whatever the writer
// produced must load back whole. NONET: nothing a file names is fetched.
constexpr int ParseOptions =
    XML_PARSE_RECOVER | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE | XML_PARSE_NONET;

const xmlChar* const RootName = BAD_CAST "ARVr";
const xmlChar* const NodeName = BAD_CAST "ARVn";
const xmlChar* const NameAttribute = BAD_CAST "name";
const xmlChar* const OutlineRoot = BAD_CAST "opml";

struct ParserContextFree
{
    void operator()(xmlParserCtxtPtr context) const { xmlFreeParserCtxt(context); }
};
struct DocFree
{
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
struct NodeFree
{
    void operator()(xmlNodePtr node) const { xmlFreeNode(node); }
};
struct NodeListFree
{
    void operator()(xmlNodePtr list) const { xmlFreeNodeList(list); }
};
struct XmlFree
{
    void operator()(xmlChar* text) const { xmlFree(text); }
};

[[noreturn]] void ThrowOutOfMemory()
{
    throw ArveloException::OutOfMemory("Memory allocation error - LoadXML");
}

// libxml2's words for what went wrong, without the line end it adds for a console.
wxString ErrorText(const xmlError* error)
{
    if (!error || !error->message)
        return "LoadXML error";
    wxString text = FromXmlText(error->message);
    text.Trim();
    return text.empty() ? wxString("LoadXML error") : text;
}

wxString LastErrorText()
{
    return ErrorText(xmlGetLastError());
}

// Where a damaged file first goes wrong: later errors are mostly echoes of it.
struct FirstParseError
{
    bool seen = false;
    wxString text;
    int line = 0;
    int column = 0;

    void Keep(const xmlError* error)
    {
        if (seen || !error || error->level < XML_ERR_ERROR)
            return;
        seen = true;
        text = ErrorText(error);
        line = error->line;
        column = error->int2;
    }
    wxString Where() const
    {
        return line > 0 ? wxString::Format("line %d, column %d", line, column) : wxString();
    }
    wxString Described() const { return line > 0 ? text + " (" + Where() + ")" : text; }
};

const char* const DamagedText = "The compressed data of this file is damaged or cut short.";

// The program's own words for a file the system would not hand over, or
// would not let be read whole, then the file and the system's reason.
[[noreturn]] void ThrowRefused(const wxString& heading, const wxString& fileName,
                               const wxString& reason)
{
    ThrowWarning(heading + "\n" + fileName + ": " + reason);
}

// Entities are never substituted, yet HUGE also turns off libxml2's guard
// against their expansion, which it still performs to check a reference in an
// attribute: a file of a few lines could make it build gigabytes. An entity
// is therefore declared without its replacement text; a reference still
// parses as one and adds nothing to the tree, since entity text is never kept.
void DeclareEntityWithoutText(void* context, const xmlChar* name, int type, const xmlChar* publicId,
                              const xmlChar* systemId, xmlChar* content)
{
    static xmlChar noText[] = "";
    xmlSAX2EntityDecl(context, name, type, publicId, systemId, content ? noText : nullptr);
}

/// Keeps of the parser's events what the tree needs, exactly as the reader
/// used to find it in the document libxml2's tree builder made of the same
/// events: any element is a node, labelled by the first attribute called
/// name (in whatever namespace) or by a default the document's DTD gives it,
/// else by its name; its note is its first text node. The tree builder made
/// a text node of each run of character data, however many pieces the parser
/// handed over, and ended the run at any other child: an element, a comment,
/// a processing instruction, a CDATA section or an entity reference.
class NotesCollector
{
public:
    /// input is what the file is read through, null for bytes in memory.
    /// refusesOutlines: an <opml> root stops the read, for a file opened
    /// as notes that is an outline to import.
    NotesCollector(xmlParserCtxtPtr parser, const UnpackingReader* input, bool refusesOutlines,
                   NotesFileFacts& out, NotesReceiver& receiver)
        : m_parser(parser), m_input(input), m_refusesOutlines(refusesOutlines), m_out(out),
          m_receiver(receiver), m_placeholder(xmlNewNode(nullptr, BAD_CAST "node"))
    {
        if (!m_placeholder)
            throw std::bad_alloc();
        xmlSAXHandler& sax = *parser->sax;
        sax.startElementNs = OnStartElement;
        sax.endElementNs = OnEndElement;
        // One handler for both: libxml2 then never asks whether blanks matter.
        sax.characters = OnCharacters;
        sax.ignorableWhitespace = OnCharacters;
        sax.cdataBlock = OnCData;
        sax.reference = OnReference;
        sax.comment = OnComment;
        sax.processingInstruction = OnProcessingInstruction;
        sax.entityDecl = DeclareEntityWithoutText;
        sax.serror = OnError;
        parser->_private = this;
    }
    ~NotesCollector() { m_parser->_private = nullptr; }
    NotesCollector(const NotesCollector&) = delete;
    NotesCollector& operator=(const NotesCollector&) = delete;

    /// Keeps the text run the file ended in.
    void Finish()
    {
        if (m_failed)
            return;
        EndTextRun();
    }

    bool Failed() const { return m_failed; }
    bool SawRoot() const { return m_rootSeen; }
    /// The root was <opml>: an outline to import, whose reading stopped there.
    bool SawOutlineRoot() const { return m_outlineRoot; }
    const FirstParseError& FirstError() const { return m_firstError; }

private:
    static constexpr std::uint32_t Detached = UINT32_MAX;
    static constexpr std::uint32_t HiddenRoot = UINT32_MAX - 1;

    struct Level
    {
        std::uint32_t node; // index into the document, HiddenRoot for ARVr itself,
                            // Detached below an element that is no node
        bool textSeen;      // the element's first text node has begun
    };

    // Entity text is parsed with a context of its own; none of it is kept.
    static NotesCollector* From(void* context)
    {
        auto* parser = static_cast<xmlParserCtxtPtr>(context);
        auto* self = parser ? static_cast<NotesCollector*>(parser->_private) : nullptr;
        if (!self || self->m_parser != parser || self->m_failed)
            return nullptr;
        if (self->m_input && self->m_input->Exceeded())
        {
            xmlStopParser(parser);
            return nullptr;
        }
        return self;
    }

    // No exception may cross libxml2's C frames.
    template <typename Work> static void Guarded(void* context, Work work)
    {
        NotesCollector* self = From(context);
        if (!self)
            return;
        try
        {
            work(*self);
        }
        catch (...)
        {
            self->m_failed = true;
            xmlStopParser(self->m_parser);
        }
    }

    // Entity text parsed apart reports here too, as it did to the tree builder.
    static void OnError(void* context, xmlErrorPtr error)
    {
        auto* parser = static_cast<xmlParserCtxtPtr>(context);
        if (auto* self = parser ? static_cast<NotesCollector*>(parser->_private) : nullptr)
            self->m_firstError.Keep(error);
    }

    static void OnStartElement(void* context, const xmlChar* localName, const xmlChar* prefix,
                               const xmlChar* uri, int namespaceCount, const xmlChar**,
                               int attributeCount, int defaultedCount, const xmlChar** attributes)
    {
        Guarded(context, [&](NotesCollector& self) {
            if (namespaceCount > 0)
                self.m_out.foreign |= ForeignNamespaces;
            self.StartElement(localName, prefix, uri, attributeCount - defaultedCount, attributes);
        });
    }
    static void OnEndElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        Guarded(context, [](NotesCollector& self) { self.EndElement(); });
    }
    static void OnCharacters(void* context, const xmlChar* text, int length)
    {
        Guarded(context, [&](NotesCollector& self) { self.AddText(text, length); });
    }
    static void OnCData(void* context, const xmlChar*, int)
    {
        Guarded(context, [](NotesCollector& self) {
            self.m_out.foreign |= ForeignCData;
            self.AddOtherChild();
        });
    }
    static void OnReference(void* context, const xmlChar*)
    {
        Guarded(context, [](NotesCollector& self) {
            self.m_out.foreign |= ForeignEntityReferences;
            self.AddOtherChild();
        });
    }
    // Outside the elements they go where the tree builder put them.
    static void OnComment(void* context, const xmlChar* text)
    {
        Guarded(context, [&](NotesCollector& self) {
            self.m_out.foreign |= ForeignComments;
            if (!self.AddOtherChild())
                xmlSAX2Comment(context, text);
        });
    }
    static void OnProcessingInstruction(void* context, const xmlChar* target, const xmlChar* data)
    {
        Guarded(context, [&](NotesCollector& self) {
            self.m_out.foreign |= ForeignProcessingInstructions;
            if (!self.AddOtherChild())
                xmlSAX2ProcessingInstruction(context, target, data);
        });
    }

    // A start tag the parser could not finish ends its element without an
    // end event; the parser then drops it from its own stack of open elements.
    void CloseUnfinishedElements()
    {
        const auto open = static_cast<std::size_t>(std::max(m_parser->nodeNr, 0));
        while (m_levels.size() > open)
        {
            EndTextRun();
            m_levels.pop_back();
        }
    }

    void StartElement(const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                      int attributeCount, const xmlChar** attributes)
    {
        CloseUnfinishedElements();
        EndTextRun();
        if (!WrittenBack(localName, prefix, attributeCount, attributes))
            m_out.foreign |= ForeignAttributes;
        Level level{Detached, false};
        // The parser reads one root element; anything else outside it is no node.
        const bool root = m_levels.empty() && !m_rootSeen;
        if (root && m_refusesOutlines && !prefix && xmlStrEqual(localName, OutlineRoot))
        {
            m_rootSeen = true;
            m_outlineRoot = true;
            xmlStopParser(m_parser);
            return;
        }
        if (root || (!m_levels.empty() && m_levels.back().node != Detached))
            level = AddNode(ElementName(localName, prefix, uri), root, attributeCount, attributes);
        m_levels.push_back(level);
        // The parser pops this itself after a start tag it cannot finish.
        if (nodePush(m_parser, m_placeholder.get()) < 0)
            throw std::bad_alloc();
    }

    Level AddNode(const xmlChar* name, bool root, int attributeCount, const xmlChar** attributes)
    {
        wxString label = LabelOf(name, attributeCount, attributes);
        if (root)
        {
            m_rootSeen = true;
            m_out.ownRoot = xmlStrEqual(name, RootName);
            if (m_out.ownRoot)
            {
                m_out.rootLabel = std::move(label);
                // Text directly inside our own root belongs to no node.
                return Level{HiddenRoot, true};
            }
        }
        if (m_nodeCount >= HiddenRoot)
            throw std::bad_alloc();
        // Every open element holds a node, or is our own root.
        m_receiver.OnNode(m_levels.size() - (m_out.ownRoot ? 1 : 0), label);
        return Level{m_nodeCount++, false};
    }

    void EndElement()
    {
        CloseUnfinishedElements();
        EndTextRun();
        if (m_levels.empty())
            return;
        m_levels.pop_back();
        nodePop(m_parser);
    }

    void AddText(const xmlChar* text, int length)
    {
        CloseUnfinishedElements();
        if (m_levels.empty())
            return;
        const auto* bytes = reinterpret_cast<const char*>(text);
        const auto size = static_cast<std::size_t>(std::max(length, 0));
        if (!m_runOpen)
        {
            Level& top = m_levels.back();
            if (top.textSeen)
            {
                NoteDroppedText(std::string_view(bytes, size));
                return;
            }
            top.textSeen = true;
            if (top.node == Detached)
                return;
            m_runOpen = true;
        }
        m_notes.Append(std::string_view(bytes, size));
    }

    // The writer puts a name attribute on ARVn alone, and no other attribute anywhere.
    static bool WrittenBack(const xmlChar* localName, const xmlChar* prefix, int attributeCount,
                            const xmlChar** attributes)
    {
        if (attributeCount == 0)
            return true;
        return attributeCount == 1 && !prefix && xmlStrEqual(localName, NodeName) &&
               xmlStrEqual(attributes[0], NameAttribute) && !attributes[1];
    }

    // Only the first run of text of an element is its note. Blanks between
    // elements are how files from elsewhere are indented, not content.
    void NoteDroppedText(std::string_view text)
    {
        if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
            return;
        const bool inOwnRoot = m_out.ownRoot && m_levels.size() == 1;
        m_out.foreign |= inOwnRoot ? ForeignTextInRoot : ForeignTextAfterChild;
    }

    // A child that is no text ends the run of text before it. False outside the elements.
    bool AddOtherChild()
    {
        CloseUnfinishedElements();
        EndTextRun();
        return !m_levels.empty() && m_parser->inSubset == 0;
    }

    void EndTextRun()
    {
        if (!m_runOpen)
            return;
        m_runOpen = false;
        NoteText note = m_notes.Finish();
        switch (FormOf(note.Bytes()))
        {
        case XmlTextForm::Repair:
            note = NoteText(Utf8FromXmlText(std::string(note.Bytes())));
            break;
        case XmlTextForm::Latin1:
            if (m_receiver.WantsCompactNotes())
                m_notes.NarrowToLatin1(note);
            break;
        case XmlTextForm::Utf8:
            break;
        }
        m_receiver.OnNote(m_levels.back().node, std::move(note));
    }

    // The name the tree builder gave the element: with a prefix no namespace
    // declares, the prefix stays part of it.
    const xmlChar* ElementName(const xmlChar* localName, const xmlChar* prefix,
                               const xmlChar* uri) const
    {
        if (prefix && !uri)
            if (const xmlChar* name = xmlDictQLookup(m_parser->dict, prefix, localName))
                return name;
        return localName;
    }

    wxString LabelOf(const xmlChar* name, int attributeCount, const xmlChar** attributes)
    {
        // Each attribute: local name, prefix, namespace, value, end of value.
        for (int i = 0; i < attributeCount; ++i)
        {
            const xmlChar** attribute = attributes + 5 * i;
            const bool undeclaredPrefix = attribute[1] && !attribute[2];
            if (!undeclaredPrefix && xmlStrEqual(attribute[0], NameAttribute))
                return AddLabel(AttributeValue(attribute[3], attribute[4]));
        }
        if (const xmlChar* fromDtd = DefaultName(name))
            return AddLabel(Interned(fromDtd, -1));
        return AddLabel(name);
    }

    const xmlChar* Interned(const xmlChar* text, int length)
    {
        const xmlChar* interned = xmlDictLookup(m_parser->dict, text, length);
        if (!interned)
            throw std::bad_alloc();
        return interned;
    }

    // Every label is in the parser's dictionary, so one text is one pointer
    // there: sibling elements of one name, common in files from elsewhere,
    // are turned into the tree's text once.
    const wxString& AddLabel(const xmlChar* label)
    {
        auto& recent =
            m_recentLabels[(reinterpret_cast<std::uintptr_t>(label) >> 4) % m_recentLabels.size()];
        if (recent.first != label)
            recent = {label, FromXmlText(label)};
        return recent.second;
    }

    // A value the parser had to rewrite holds references, which the tree
    // builder kept as nodes; reading them back gives the value libxml2 gives.
    const xmlChar* AttributeValue(const xmlChar* value, const xmlChar* end)
    {
        if (*end != 0)
            return Interned(value, static_cast<int>(end - value));
        std::unique_ptr<xmlNode, NodeListFree> list(
            xmlStringLenGetNodeList(m_parser->myDoc, value, static_cast<int>(end - value)));
        if (!list)
            return Interned(BAD_CAST "", 0);
        if (!list->next && (list->type == XML_TEXT_NODE || list->type == XML_CDATA_SECTION_NODE))
            return Interned(list->content ? list->content : BAD_CAST "", -1);
        std::unique_ptr<xmlChar, XmlFree> text(
            xmlNodeListGetString(m_parser->myDoc, list.get(), 1));
        return Interned(text ? text.get() : BAD_CAST "", -1);
    }

    // A name attribute the document's own declarations give the element by default.
    const xmlChar* DefaultName(const xmlChar* element) const
    {
        const xmlDocPtr doc = m_parser->myDoc;
        if (!doc || !doc->intSubset)
            return nullptr;
        xmlAttributePtr declared = xmlGetDtdAttrDesc(doc->intSubset, element, NameAttribute);
        if (!declared && doc->extSubset)
            declared = xmlGetDtdAttrDesc(doc->extSubset, element, NameAttribute);
        return declared ? declared->defaultValue : nullptr;
    }

    xmlParserCtxtPtr m_parser;
    const UnpackingReader* m_input;
    bool m_refusesOutlines;
    NotesFileFacts& m_out;
    NotesReceiver& m_receiver;
    std::uint32_t m_nodeCount = 0;
    // What the parser's stack of open elements holds, as the tree builder's nodes did.
    std::unique_ptr<xmlNode, NodeFree> m_placeholder;
    std::vector<Level> m_levels;
    std::array<std::pair<const xmlChar*, wxString>, 256> m_recentLabels{};
    NoteText::Builder m_notes;
    bool m_runOpen = false;
    bool m_failed = false;
    bool m_rootSeen = false;
    bool m_outlineRoot = false;
    FirstParseError m_firstError;
};

// Keeps every node, in the order read.
class DocumentReceiver : public NotesReceiver
{
public:
    DocumentReceiver(NotesDocument& document, bool compactNotes)
        : m_document(document), m_compactNotes(compactNotes)
    {
    }

    void OnNode(std::size_t depth, const wxString& label) override
    {
        m_document.Add({depth, label, std::nullopt});
    }
    void OnNote(std::size_t index, NoteText note) override
    {
        m_document.SetNote(index, std::move(note));
    }
    bool WantsCompactNotes() const override { return m_compactNotes; }

private:
    NotesDocument& m_document;
    bool m_compactNotes;
};

/// Where a read takes its bytes from, and how it tells why nothing came of them.
struct Source
{
    /// The bytes for the parser; null when there was no memory for them.
    std::function<xmlParserInputBufferPtr()> open;
    /// What a file is read through; null for bytes in memory.
    const UnpackingReader* file = nullptr;
    std::function<void(const FirstParseError&)> refuse; // throws
    /// What went wrong first, told apart for XML that was damaged.
    std::function<wxString(bool damaged, const FirstParseError&)> problem;
};

// A file that could not be read through is refused whatever the parser made
// of the part it got.
void CheckReadThrough(const UnpackingReader* file, const wxString& name)
{
    if (!file)
        return;
    if (file->Exceeded())
        ThrowWarning(UnpackLimit::Refusal(file->Limit()) + "\n" + name);
    if (file->OutOfMemory())
        ThrowOutOfMemory();
    if (file->ReadError() != 0)
        ThrowRefused("The file cannot be read.", name, SystemErrorText(file->ReadError()));
}

NotesFileFacts ReadFrom(const Source& source, const wxString& name, NotesReceiver& receiver)
{
    std::unique_ptr<xmlParserCtxt, ParserContextFree> context(xmlNewParserCtxt());
    if (!context)
        throw ArveloException::OutOfMemory("Memory allocation error - xmlNewParserCtxt");
    NotesFileFacts notes;
    // Bytes in memory, the clipboard's, are XML from elsewhere like any other.
    NotesCollector collector(context.get(), source.file, source.file != nullptr, notes, receiver);
    // An error left over from an earlier call must not be taken for this one's.
    xmlResetLastError();
    std::unique_ptr<xmlDoc, DocFree> doc;
    {
        QuietLibraryErrors quiet;
        // What xmlCtxtReadFile does, with bytes the parser never opens itself.
        xmlInitParser();
        xmlCtxtReset(context.get());
        xmlParserInputBufferPtr buffer = source.open();
        if (!buffer)
            ThrowOutOfMemory();
        xmlParserInputPtr input =
            xmlNewIOInputStream(context.get(), buffer, XML_CHAR_ENCODING_NONE);
        if (!input)
        {
            xmlFreeParserInputBuffer(buffer);
            ThrowOutOfMemory();
        }
        if (inputPush(context.get(), input) < 0)
            ThrowOutOfMemory();
        xmlCtxtUseOptions(context.get(), ParseOptions);
        xmlParseDocument(context.get());
        doc.reset(context->myDoc);
        context->myDoc = nullptr;
        if (collector.SawOutlineRoot())
            ThrowRefused("The file is an OPML outline, not a notes file.", name,
                         "import it with Tree > Import, or arvelo-cli import");
        // Refused before the last run of text is kept: it may be the bomb itself.
        CheckReadThrough(source.file, name);
        collector.Finish();
        if (collector.Failed() || context->errNo == XML_ERR_NO_MEMORY)
            ThrowOutOfMemory();
    }
    if (!doc || !collector.SawRoot())
        source.refuse(collector.FirstError());
    notes.recovered = context->wellFormed == 0;
    notes.problem = source.problem(notes.recovered, collector.FirstError());
    if (doc->intSubset || doc->extSubset)
        notes.foreign |= ForeignDocumentType;
    return notes;
}

int ReadFileBytes(void* file, char* buffer, int size)
{
    return static_cast<UnpackingReader*>(file)->Read(buffer, size);
}

int CloseFileBytes(void*)
{
    return 0;
}

// The parser is handed the bytes of the local file by that name: a name that
// looks like a URL is a path like any other.
NotesFileFacts ReadFile(const wxString& fileName, NotesReceiver& receiver)
{
    LocalFile local(fileName.fn_str());
    if (!local.IsOpen())
        ThrowRefused(local.IsMissing() ? "The file does not exist." : "The file cannot be opened.",
                     fileName, local.Reason());
    // Outlives the parser's input, which goes with the context.
    UnpackingReader bytes(std::move(local));
    Source file;
    file.open = [&] {
        return xmlParserInputBufferCreateIO(ReadFileBytes, CloseFileBytes, &bytes,
                                            XML_CHAR_ENCODING_NONE);
    };
    file.file = &bytes;
    file.refuse = [&](const FirstParseError& parse) {
        if (bytes.Damaged())
            ThrowWarning(wxString(DamagedText) + "\n" + fileName);
        ThrowWarning(LastErrorText() + "\n" +
                     (parse.line > 0 ? fileName + ", " + parse.Where() : fileName));
    };
    file.problem = [&](bool damaged, const FirstParseError& parse) {
        return damaged && bytes.Damaged() ? wxString(DamagedText) : parse.Described();
    };
    return ReadFrom(file, fileName, receiver);
}

NotesFileFacts ReadMemory(std::string_view bytes, const wxString& name, NotesReceiver& receiver)
{
    const std::uint64_t limit = UnpackLimit::Bytes();
    if (bytes.size() > limit)
        ThrowWarning(
            name + " holds more than " +
            wxFileName::GetHumanReadableSize(wxULongLong(limit), "0 B", 1, wxSIZE_CONV_SI) +
            ": too large for the memory available");
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        ThrowOutOfMemory();
    Source memory;
    memory.open = [&] {
        return xmlParserInputBufferCreateMem(bytes.data(), static_cast<int>(bytes.size()),
                                             XML_CHAR_ENCODING_NONE);
    };
    memory.refuse = [&](const FirstParseError& parse) {
        ThrowWarning(LastErrorText() + "\n" +
                     (parse.line > 0 ? name + ", " + parse.Where() : name));
    };
    memory.problem = [](bool, const FirstParseError& parse) { return parse.Described(); };
    return ReadFrom(memory, name, receiver);
}
} // namespace

NotesFileFacts NotesFileReader::Read(const wxString& fileName, NotesReceiver& receiver)
{
    try
    {
        return ReadFile(fileName, receiver);
    }
    catch (const std::bad_alloc&)
    {
        ThrowOutOfMemory();
    }
}

ParsedNotes NotesFileReader::Read(const wxString& fileName)
{
    ParsedNotes notes;
    DocumentReceiver receiver(notes.document, true);
    static_cast<NotesFileFacts&>(notes) = Read(fileName, receiver);
    return notes;
}

ParsedNotes NotesFileReader::ReadForExport(const wxString& fileName)
{
    ParsedNotes notes;
    DocumentReceiver receiver(notes.document, false);
    static_cast<NotesFileFacts&>(notes) = Read(fileName, receiver);
    return notes;
}

ParsedNotes NotesFileReader::ReadBytes(std::string_view bytes, const wxString& name)
{
    try
    {
        ParsedNotes notes;
        DocumentReceiver receiver(notes.document, true);
        static_cast<NotesFileFacts&>(notes) = ReadMemory(bytes, name, receiver);
        return notes;
    }
    catch (const std::bad_alloc&)
    {
        ThrowOutOfMemory();
    }
}
