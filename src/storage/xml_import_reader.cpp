#include "storage/xml_import_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include <sys/stat.h>
#include <unistd.h>

#include <libxml/SAX2.h>
#include <libxml/globals.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include "storage/exception.h"
#include "storage/import_source.h"
#include "storage/quiet_library_errors.h"
#include "storage/unpack_limit.h"
#include "storage/xml_text.h"

namespace
{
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

// The parser hands over references to XML's own entities and characters
// resolved, except that it keeps each "&" as "&#38;" for a tree builder
// to resolve: the one reference left, resolved here.
constexpr std::string_view Ampersand = "&#38;";
} // namespace

/// Where the parser takes its bytes from, a piece at a time as it asks:
/// bytes already read, or a file read as it goes, never held whole twice.
struct XmlImportReader::Source
{
    std::string_view bytes;
    std::size_t at = 0;
    int fd = -1;
    std::uint64_t read = 0;
    int error = 0;
    bool exceeded = false;

    static int Read(void* context, char* buffer, int size)
    {
        auto& self = *static_cast<Source*>(context);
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

/// One read: hands the parser's events to the reader and keeps the first fault.
class XmlImportReader::Session
{
public:
    Session(xmlParserCtxtPtr parser, XmlImportReader& reader) : m_parser(parser), m_reader(reader)
    {
        xmlSAXHandler& sax = *parser->sax;
        // No tree is built and no entity is looked up: only these come.
        sax = xmlSAXHandler{};
        sax.initialized = XML_SAX2_MAGIC;
        sax.startElementNs = OnStartElement;
        sax.endElementNs = OnEndElement;
        sax.characters = OnCharacters;
        sax.cdataBlock = OnCharacters;
        sax.internalSubset = OnDocumentType;
        sax.serror = OnError;
        parser->_private = this;
    }
    ~Session() { m_parser->_private = nullptr; }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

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

    void Refuse(const wxString& reason)
    {
        const int line = xmlSAX2GetLineNumber(m_parser);
        m_refusalLine = line > 0 ? static_cast<std::size_t>(line) : 1;
        m_refusal = reason;
        Stop();
    }

    static void OnError(void* context, xmlErrorPtr error)
    {
        Session* self = From(context);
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
    static Session* From(void* context)
    {
        auto* parser = static_cast<xmlParserCtxtPtr>(context);
        return parser ? static_cast<Session*>(parser->_private) : nullptr;
    }

    // No exception may cross libxml2's C frames.
    template <typename Work> static void Guarded(void* context, Work work)
    {
        Session* self = From(context);
        if (!self || self->m_stopped)
            return;
        try
        {
            work(self->m_reader);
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
        Guarded(context, [&](XmlImportReader& reader) {
            reader.StartElement(localName, prefix, attributeCount, attributes);
        });
    }
    static void OnEndElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        Guarded(context, [](XmlImportReader& reader) { reader.EndElement(); });
    }
    static void OnCharacters(void* context, const xmlChar* text, int length)
    {
        Guarded(context, [&](XmlImportReader& reader) {
            reader.Characters(std::string_view(reinterpret_cast<const char*>(text),
                                               static_cast<std::size_t>(std::max(length, 0))));
        });
    }
    // A document type could declare entities, and name files to fetch:
    // none of the formats read needs either, so none is read.
    static void OnDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        Guarded(context, [](XmlImportReader& reader) {
            reader.Refuse("declares a document type, which " + reader.What() +
                          " has no need of; not read");
        });
    }

    void Stop()
    {
        m_stopped = true;
        xmlStopParser(m_parser);
    }

    xmlParserCtxtPtr m_parser;
    XmlImportReader& m_reader;
    bool m_stopped = false;
    bool m_outOfMemory = false;
    wxString m_refusal;
    std::size_t m_refusalLine = 0;
    wxString m_error;
    std::size_t m_errorLine = 0;
};

void XmlImportReader::Refuse(const wxString& reason)
{
    if (m_session)
        m_session->Refuse(reason);
}

bool XmlImportReader::Named(const xmlChar* localName, const xmlChar* prefix, const char* name)
{
    return !prefix && xmlStrEqual(localName, BAD_CAST name);
}

std::string_view XmlImportReader::RawValue(const xmlChar** attribute)
{
    return std::string_view(reinterpret_cast<const char*>(attribute[3]),
                            static_cast<std::size_t>(attribute[4] - attribute[3]));
}

std::string XmlImportReader::Value(const xmlChar** attribute)
{
    const std::string_view value = RawValue(attribute);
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

void XmlImportReader::Parse(Source& source, const wxString& fileName)
{
    QuietLibraryErrors quiet;
    xmlInitParser();
    std::unique_ptr<xmlParserCtxt, ParserContextFree> parser(xmlNewParserCtxt());
    if (!parser)
        throw std::bad_alloc();
    Session session(parser.get(), *this);
    m_session = &session;
    const std::unique_ptr<Session*, void (*)(Session**)> forget(&m_session,
                                                                [](Session** s) { *s = nullptr; });
    // The parser is given no name it could open, only the bytes.
    xmlParserInputBufferPtr buffer =
        xmlParserInputBufferCreateIO(Source::Read, Source::Close, &source, XML_CHAR_ENCODING_NONE);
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
        const StructuredErrorsTo errors(parser.get(), Session::OnError);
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
    session.Check(fileName);
}

void XmlImportReader::Read(std::string_view bytes, const wxString& fileName)
{
    if (bytes.empty())
        ImportSource::Fail(fileName, 1, "empty, not " + m_what);
    Source source;
    source.bytes = bytes;
    Parse(source, fileName);
}

void XmlImportReader::ReadFile(const wxString& fileName)
{
    Source source;
    source.fd = ImportSource::OpenChecked(fileName);
    const std::unique_ptr<int, void (*)(int*)> closer(&source.fd, [](int* fd) { close(*fd); });
    struct stat info;
    if (fstat(source.fd, &info) == 0 && info.st_size == 0)
        ImportSource::Fail(fileName, 1, "empty, not " + m_what);
    Parse(source, fileName);
}
