#include "storage/opml_format.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <libxml/SAX2.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include "storage/exception.h"
#include "storage/import_source.h"
#include "storage/notes_document.h"
#include "storage/quiet_library_errors.h"
#include "storage/text_sink.h"
#include "storage/unpack_limit.h"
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

struct ParserContextFree
{
    void operator()(xmlParserCtxtPtr context) const { xmlFreeParserCtxt(context); }
};

/// While it lives, errors from outside the parser go to handler as well.
class StructuredErrorsTo
{
public:
    StructuredErrorsTo(void* context, xmlStructuredErrorFunc handler)
        : m_handler(xmlStructuredError), m_context(xmlStructuredErrorContext)
    {
        xmlSetStructuredErrorFunc(context, handler);
    }
    ~StructuredErrorsTo() { xmlSetStructuredErrorFunc(m_context, m_handler); }
    StructuredErrorsTo(const StructuredErrorsTo&) = delete;
    StructuredErrorsTo& operator=(const StructuredErrorsTo&) = delete;

private:
    xmlStructuredErrorFunc m_handler;
    void* m_context;
};

/// Where the parser takes its bytes from, a piece at a time as it asks:
/// bytes already read, or a file read as it goes, never held whole twice.
struct ByteSource
{
    std::string_view bytes;
    std::size_t at = 0;
    int fd = -1;
    std::uint64_t read = 0;
    int error = 0;
    bool exceeded = false;

    static int Read(void* context, char* buffer, int size)
    {
        auto& self = *static_cast<ByteSource*>(context);
        const auto wanted = static_cast<std::size_t>(std::max(size, 0));
        if (self.fd < 0)
        {
            const std::size_t count = std::min(wanted, self.bytes.size() - self.at);
            std::memcpy(buffer, self.bytes.data() + self.at, count);
            self.at += count;
            return static_cast<int>(count);
        }
        for (;;)
        {
            const ssize_t got = ::read(self.fd, buffer, wanted);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
            {
                self.error = errno;
                return -1;
            }
            // A file that grew since its size was checked is held to the bound still.
            self.read += static_cast<std::uint64_t>(got);
            if (self.read > UnpackLimit::Bytes())
            {
                self.exceeded = true;
                return -1;
            }
            return static_cast<int>(got);
        }
    }
    static int Close(void*) { return 0; }
};

/// Makes nodes of the outline elements inside the body, nested as they are;
/// everything else in the file is passed over.
class OutlineCollector
{
public:
    OutlineCollector(xmlParserCtxtPtr parser, NotesDocument& document)
        : m_parser(parser), m_document(document)
    {
        xmlSAXHandler& sax = *parser->sax;
        // No tree is built and no entity is looked up: only these come.
        sax = xmlSAXHandler{};
        sax.initialized = XML_SAX2_MAGIC;
        sax.startElementNs = OnStartElement;
        sax.endElementNs = OnEndElement;
        sax.internalSubset = OnDocumentType;
        sax.serror = OnError;
        parser->_private = this;
    }
    ~OutlineCollector() { m_parser->_private = nullptr; }
    OutlineCollector(const OutlineCollector&) = delete;
    OutlineCollector& operator=(const OutlineCollector&) = delete;

    /// Throws what went wrong, if anything did: the first fault found.
    void Check(const wxString& fileName) const
    {
        if (m_outOfMemory || m_parser->errNo == XML_ERR_NO_MEMORY)
            throw std::bad_alloc();
        if (!m_refusal.empty())
            ImportSource::Fail(fileName, m_refusalLine, m_refusal);
        // A namespace fault leaves the file well-formed, but the read was stopped.
        if (m_errorLine != 0 || !m_parser->wellFormed)
            ImportSource::Fail(fileName, m_errorLine > 0 ? m_errorLine : 1,
                               m_error.empty() ? wxString("not well-formed XML") : m_error);
    }

private:
    enum class Kind
    {
        Root,
        Body,
        Outline,
        Other
    };

    static OutlineCollector* From(void* context)
    {
        auto* parser = static_cast<xmlParserCtxtPtr>(context);
        return parser ? static_cast<OutlineCollector*>(parser->_private) : nullptr;
    }

    // No exception may cross libxml2's C frames.
    template <typename Work> static void Guarded(void* context, Work work)
    {
        OutlineCollector* self = From(context);
        if (!self || self->m_stopped)
            return;
        try
        {
            work(*self);
        }
        catch (const std::bad_alloc&)
        {
            self->m_outOfMemory = true;
            self->Stop();
        }
    }

    static void OnStartElement(void* context, const xmlChar* localName, const xmlChar* prefix,
                               const xmlChar*, int, const xmlChar**, int attributeCount, int,
                               const xmlChar** attributes)
    {
        Guarded(context, [&](OutlineCollector& self) {
            self.StartElement(localName, prefix, attributeCount, attributes);
        });
    }
    static void OnEndElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        Guarded(context, [](OutlineCollector& self) { self.EndElement(); });
    }
    // A document type could declare entities, and name files to fetch:
    // an outline needs neither, so none is read.
    static void OnDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        Guarded(context, [](OutlineCollector& self) {
            self.Refuse("declares a document type, which an OPML outline has no need of; "
                        "not read");
        });
    }

public:
    static void OnError(void* context, xmlErrorPtr error)
    {
        OutlineCollector* self = From(context);
        if (!self || !error || error->level < XML_ERR_ERROR || self->m_errorLine != 0)
            return;
        if (error->code == XML_ERR_NO_MEMORY)
            self->m_outOfMemory = true;
        self->m_errorLine = error->line > 0 ? static_cast<std::size_t>(error->line) : 1;
        self->m_error = error->message ? FromXmlText(error->message) : wxString();
        self->m_error.Trim();
        // libxml2 would read on to find more faults, through a document type
        // too, even expanding its entities: the first fault ends the read.
        // Not by stopping the parser, which frees the input its caller is
        // still reading: marked as at its end, it returns at the next check.
        self->m_stopped = true;
        self->m_parser->disableSAX = 1;
        self->m_parser->instate = XML_PARSER_EOF;
    }

private:
    void Stop()
    {
        m_stopped = true;
        xmlStopParser(m_parser);
    }

    void Refuse(const wxString& reason)
    {
        const int line = xmlSAX2GetLineNumber(m_parser);
        m_refusalLine = line > 0 ? static_cast<std::size_t>(line) : 1;
        m_refusal = reason;
        Stop();
    }

    static bool Named(const xmlChar* localName, const xmlChar* prefix, const char* name)
    {
        return !prefix && xmlStrEqual(localName, BAD_CAST name);
    }

    void StartElement(const xmlChar* localName, const xmlChar* prefix, int attributeCount,
                      const xmlChar** attributes)
    {
        Kind kind = Kind::Other;
        if (m_open.empty())
        {
            if (!Named(localName, prefix, "opml"))
            {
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

    void EndElement()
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
        std::optional<NoteText> note;
        // Each attribute: local name, prefix, namespace, value, end of value.
        for (int i = 0; i < attributeCount; ++i)
        {
            const xmlChar** attribute = attributes + 5 * i;
            if (attribute[1])
                continue;
            const std::string_view value(reinterpret_cast<const char*>(attribute[3]),
                                         static_cast<std::size_t>(attribute[4] - attribute[3]));
            // Most values hold no reference: taken as they are, never copied twice.
            const bool plain = value.find(Ampersand) == std::string_view::npos;
            if (xmlStrEqual(attribute[0], BAD_CAST "text"))
                label = plain ? std::string(value) : Resolved(value);
            else if (xmlStrEqual(attribute[0], BAD_CAST "_note"))
                note = plain ? NoteText(value) : NoteText(Resolved(value));
        }
        if (!m_document.AddUtf8(m_depth, std::move(label), std::move(note)))
            throw std::bad_alloc();
        ++m_depth;
    }

    // The parser hands over references to XML's own entities and characters
    // resolved, except that it keeps each "&" as "&#38;" for a tree builder
    // to resolve: the one reference left, resolved here.
    static constexpr std::string_view Ampersand = "&#38;";

    static std::string Resolved(std::string_view value)
    {
        std::string text;
        text.reserve(value.size());
        for (std::size_t at = 0;;)
        {
            const std::size_t found = value.find(Ampersand, at);
            text.append(value.substr(at, found - at));
            if (found == std::string_view::npos)
                return text;
            text += '&';
            at = found + Ampersand.size();
        }
    }

    xmlParserCtxtPtr m_parser;
    NotesDocument& m_document;
    std::vector<Kind> m_open;
    std::size_t m_depth = 0;
    bool m_stopped = false;
    bool m_outOfMemory = false;
    wxString m_refusal;
    std::size_t m_refusalLine = 0;
    wxString m_error;
    std::size_t m_errorLine = 0;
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

namespace
{
NotesDocument Parse(ByteSource& source, const wxString& fileName)
{
    NotesDocument document;
    QuietLibraryErrors quiet;
    xmlInitParser();
    std::unique_ptr<xmlParserCtxt, ParserContextFree> parser(xmlNewParserCtxt());
    if (!parser)
        throw std::bad_alloc();
    OutlineCollector collector(parser.get(), document);
    // The parser is given no name it could open, only the bytes.
    xmlParserInputBufferPtr buffer = xmlParserInputBufferCreateIO(
        ByteSource::Read, ByteSource::Close, &source, XML_CHAR_ENCODING_NONE);
    if (!buffer)
        throw std::bad_alloc();
    xmlParserInputPtr input = xmlNewIOInputStream(parser.get(), buffer, XML_CHAR_ENCODING_NONE);
    if (!input)
    {
        xmlFreeParserInputBuffer(buffer);
        throw std::bad_alloc();
    }
    if (inputPush(parser.get(), input) < 0)
        throw std::bad_alloc();
    // HUGE: a tree nested as deep as the program's own files still reads;
    // without a document type there is no entity it could let grow. NONET:
    // nothing is ever fetched. Entities are not substituted.
    xmlCtxtUseOptions(parser.get(),
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    {
        // Memory the parser's buffers cannot get is told to the structured
        // handler, not to the parser's own.
        const StructuredErrorsTo errors(parser.get(), OutlineCollector::OnError);
        xmlParseDocument(parser.get());
    }
    // No tree is built, but libxml2 makes a document of its own for any
    // entity declared before the read was stopped.
    xmlFreeDoc(parser->myDoc);
    parser->myDoc = nullptr;
    if (source.error != 0)
        ThrowWarning(fileName + ": " + SystemErrorText(source.error));
    if (source.exceeded)
        ThrowWarning(UnpackLimit::Refusal(UnpackLimit::Bytes()) + "\n" + fileName);
    collector.Check(fileName);
    return document;
}
} // namespace

NotesDocument OpmlFormat::Read(std::string_view bytes, const wxString& fileName)
{
    if (bytes.empty())
        ImportSource::Fail(fileName, 1, "empty, not an OPML outline");
    ByteSource source;
    source.bytes = bytes;
    return Parse(source, fileName);
}

NotesDocument OpmlFormat::ReadFile(const wxString& fileName)
{
    ByteSource source;
    source.fd = ImportSource::OpenChecked(fileName);
    const std::unique_ptr<int, void (*)(int*)> closer(&source.fd, [](int* fd) { close(*fd); });
    struct stat info;
    if (fstat(source.fd, &info) == 0 && info.st_size == 0)
        ImportSource::Fail(fileName, 1, "empty, not an OPML outline");
    return Parse(source, fileName);
}
