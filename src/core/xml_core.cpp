#include "core/xml_core.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sys/stat.h>
#include <vector>

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlversion.h>

#include "core/exception.h"
#include "core/safe_file_writer.h"
#include "core/xml_text.h"
#include "workspace/tree_ctrl.h"

namespace
{
// HUGE lifts the limits on text size and nesting depth: whatever the writer
// produced must load back whole. NONET: nothing a file names is fetched.
constexpr int ParseOptions =
    XML_PARSE_RECOVER | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE | XML_PARSE_NONET;

const xmlChar* const RootName = BAD_CAST "ARVr";
const xmlChar* const NodeName = BAD_CAST "ARVn";
const xmlChar* const NameAttribute = BAD_CAST "name";

struct ParserContextFree
{
    void operator()(xmlParserCtxtPtr context) const { xmlFreeParserCtxt(context); }
};
struct DocFree
{
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
struct XmlFree
{
    void operator()(xmlChar* text) const { xmlFree(text); }
};
struct TextWriterFree
{
    void operator()(xmlTextWriterPtr writer) const { xmlFreeTextWriter(writer); }
};

[[noreturn]] void ThrowWarning(const wxString& message)
{
    throw new ArveloException(message, ArveloException::Warning);
}

[[noreturn]] void ThrowSaveError()
{
    ThrowWarning("SaveXML error");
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
};

void KeepFirstError(void* userData, xmlErrorPtr error)
{
    auto* context = static_cast<xmlParserCtxtPtr>(userData);
    auto* first = static_cast<FirstParseError*>(context->_private);
    if (!first || first->seen || !error || error->level < XML_ERR_ERROR)
        return;
    first->seen = true;
    first->text = ErrorText(error);
    if (error->line > 0)
        first->text += wxString::Format(" (line %d, column %d)", error->line, error->int2);
}

void IgnoreMessage(void*, const char*, ...) {}

// File-level I/O problems bypass the parser's quiet options, and a failed
// write is reported by the writer too: both would go to stderr. They still
// reach the last-error record; the user hears of them through our own message.
class QuietLibraryErrors
{
public:
    QuietLibraryErrors() : m_handler(xmlGenericError), m_context(xmlGenericErrorContext)
    {
        xmlSetGenericErrorFunc(nullptr, IgnoreMessage);
    }
    ~QuietLibraryErrors() { xmlSetGenericErrorFunc(m_context, m_handler); }
    QuietLibraryErrors(const QuietLibraryErrors&) = delete;
    QuietLibraryErrors& operator=(const QuietLibraryErrors&) = delete;

private:
    xmlGenericErrorFunc m_handler;
    void* m_context;
};

// Entities are never substituted, yet HUGE also turns off libxml2's guard
// against their expansion, which it still performs to check a reference in an
// attribute: a file of a few lines could make it build gigabytes. An entity
// is therefore declared without its replacement text; a reference still
// parses as one and adds nothing, as before.
void DeclareEntityWithoutText(void* context, const xmlChar* name, int type, const xmlChar* publicId,
                              const xmlChar* systemId, xmlChar* content)
{
    static xmlChar noText[] = "";
    xmlSAX2EntityDecl(context, name, type, publicId, systemId, content ? noText : nullptr);
}

// libxml2 unpacks a compressed file (gzip or xz) as it reads, without a
// limit. Unpacked, a compressed file may stand for this many times its own
// size, or for the floor when that is more. The writer's level 1 packs
// nothing tighter than about 230 to 1, so every file it wrote loads back; a
// bomb packs a thousand to one and more, a few megabytes standing for gigabytes.
constexpr std::uint64_t MaxExpansion = 256;
constexpr std::uint64_t ExpansionFloor = 16 * 1024 * 1024;
constexpr int UnpackChunk = 128 * 1024;

struct InputBufferFree
{
    void operator()(xmlParserInputBufferPtr input) const { xmlFreeParserInputBuffer(input); }
};

// Unpacks a compressed file once, only counting, through libxml2's own
// readers, so that what is counted is what the parser would get. A file that
// cannot be read is left for the parser to report.
bool UnpacksWithinBounds(const char* path)
{
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return true;
    std::unique_ptr<xmlParserInputBuffer, InputBufferFree> input(
        xmlParserInputBufferCreateFilename(path, XML_CHAR_ENCODING_NONE));
    if (!input || input->compressed == 0 || !input->readcallback)
        return true;
    const std::uint64_t limit =
        std::max(ExpansionFloor, MaxExpansion * static_cast<std::uint64_t>(info.st_size));
    std::vector<char> chunk(UnpackChunk);
    std::uint64_t total = 0;
    int count;
    while ((count = input->readcallback(input->context, chunk.data(), UnpackChunk)) > 0)
    {
        total += static_cast<std::uint64_t>(count);
        if (total > limit)
            return false;
    }
    return true;
}

int WriteToFile(void* context, const char* buffer, int length)
{
    auto* file = static_cast<SafeFileWriter*>(context);
    return file->Write(buffer, static_cast<std::size_t>(length)) ? length : -1;
}

// The writer goes through our own file so that every failed write is seen.
std::unique_ptr<xmlTextWriter, TextWriterFree> NewTextWriter(SafeFileWriter& file)
{
    xmlOutputBufferPtr output = xmlOutputBufferCreateIO(WriteToFile, nullptr, &file, nullptr);
    if (!output)
        return nullptr;
    xmlTextWriterPtr writer = xmlNewTextWriter(output);
    if (!writer)
        xmlOutputBufferClose(output);
    return std::unique_ptr<xmlTextWriter, TextWriterFree>(writer);
}

wxString SaveFailureText(const SafeFileWriter& file)
{
    wxString text = "SaveXML error";
    if (!file.GetBackupPath().empty())
        text += "\nThe file could only be written in place and may now be incomplete. Its "
                "previous content is kept in " +
                wxString(file.GetBackupPath().c_str(), *wxConvFileName);
    return text;
}

void Check(int writerResult)
{
    if (writerResult < 0)
        ThrowSaveError();
}

// The label becomes the element's name only when it reads back as the same
// label: a colon would be taken as a namespace prefix, and a character
// outside ISO-8859-1 cannot appear in a name in this file's encoding.
bool IsElementName(const XmlText& label)
{
    return label.IsLatin1() && xmlValidateName(label.Get(), 0) == 0 && !xmlStrchr(label.Get(), ':');
}

wxString ElementLabel(xmlNodePtr element)
{
    std::unique_ptr<xmlChar, XmlFree> name(xmlGetProp(element, NameAttribute));
    return FromXmlText(name ? name.get() : element->name);
}
} // namespace

ArveloXMLCore::ArveloXMLCore() : m_tree(nullptr), m_damaged(false), m_droppedCount(0)
{
    xmlCheckVersion(20615);
}

ArveloXMLCore::~ArveloXMLCore()
{
    xmlCleanupParser();
}

int ArveloXMLCore::SetTree(ArveloTreeCtrl* tree)
{
    m_tree = tree;
    return 0;
}

int ArveloXMLCore::LoadXML(const wxString& fileName)
{
    if (!m_tree)
        ThrowWarning("LoadXML error");

    std::unique_ptr<xmlParserCtxt, ParserContextFree> context(xmlNewParserCtxt());
    if (!context)
        ThrowWarning("Memory allocation error - xmlNewParserCtxt");
    context->sax->entityDecl = DeclareEntityWithoutText;
    FirstParseError firstError;
    context->_private = &firstError;
    context->sax->serror = KeepFirstError;

    // An error left over from an earlier call must not be taken for this one's.
    xmlResetLastError();
    std::unique_ptr<xmlDoc, DocFree> doc;
    {
        QuietLibraryErrors quiet;
        if (!UnpacksWithinBounds(fileName.fn_str()))
            ThrowWarning(wxString::Format("Compressed file unpacks to more than %d times its size",
                                          static_cast<int>(MaxExpansion)));
        doc.reset(xmlCtxtReadFile(context.get(), fileName.fn_str(), nullptr, ParseOptions));
    }
    if (!doc)
        ThrowWarning(LastErrorText());
    // Nothing of the document is touched before the file has shown a root
    // element: a failed load leaves the user's notes as they were.
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    if (!root)
        ThrowWarning(LastErrorText());

    m_damaged = context->wellFormed == 0;
    m_loadProblem = firstError.text;
    m_tree->Clear();
    m_rootItem = wxTreeItemId();
    wxTreeItemId noParent;
    ReadNode(root, noParent);
    return 0;
}

// Walks the parsed document with a stack of its own rather than by
// recursion, so that no nesting depth a file may have can exhaust the stack.
void ArveloXMLCore::ReadNode(xmlNodePtr first, wxTreeItemId& parent)
{
    struct Level
    {
        xmlNodePtr next;
        wxTreeItemId parent;
    };
    std::vector<Level> levels{{first, parent}};
    while (!levels.empty())
    {
        xmlNodePtr node = levels.back().next;
        if (!node)
        {
            levels.pop_back();
            continue;
        }
        levels.back().next = node->next;
        const wxTreeItemId nodeParent = levels.back().parent;
        if (node->type == XML_ELEMENT_NODE)
            levels.push_back({node->children, ReadElement(node, nodeParent)});
        else if (node->type == XML_TEXT_NODE)
            ReadNote(node, nodeParent);
        // Nothing else adds to the tree. The children of an entity reference
        // are its declaration, shared with every other use and linked to the
        // rest of the DTD; walking them would multiply a small file without end.
    }
}

wxTreeItemId ArveloXMLCore::ReadElement(xmlNodePtr element, const wxTreeItemId& parent)
{
    const wxString label = ElementLabel(element);
    if (parent.IsOk())
        return m_tree->AddNode(parent, label, false);
    if (xmlStrEqual(element->name, RootName))
    {
        m_rootItem = m_tree->AddNode(m_rootItem, label, true);
        return m_rootItem;
    }
    // A root from elsewhere becomes the one top-level node below our own root.
    m_rootItem = m_tree->AddRoot("ARVr");
    return m_tree->AddNode(m_rootItem, label, false);
}

void ArveloXMLCore::ReadNote(xmlNodePtr text, const wxTreeItemId& parent)
{
    if (!parent.IsOk() || parent == m_rootItem || m_tree->GetItemData(parent))
        return;
    m_tree->SetItemData(parent, ArveloTreeItemData::FromUtf8(Utf8FromXmlText(text->content)));
    // The note now lives in the tree; letting the parsed copy go at once keeps
    // a large document from being held twice in memory.
    xmlNodeSetContent(text, nullptr);
}

int ArveloXMLCore::SaveXML(const wxString& fileName, const wxTreeItemId& parent, int fileType)
{
    if (fileType < 0 || fileType > 2)
        ThrowWarning("Invalid file type");
    if (!m_tree || !parent.IsOk())
        ThrowSaveError();
    m_droppedCount = 0;
    m_droppedNodes.clear();
    m_cleaned.clear();

    QuietLibraryErrors quiet;
    SafeFileWriter file(fileName, fileType == 0 ? SafeFileWriter::Compression::None
                                                : SafeFileWriter::Compression::Gzip);
    if (!file.IsOk() || !WriteDocument(file, parent))
    {
        m_cleaned.clear();
        ThrowWarning(SaveFailureText(file));
    }
    KeepWhatWasWritten();
    return 0;
}

bool ArveloXMLCore::WriteDocument(SafeFileWriter& file, const wxTreeItemId& parent)
{
    try
    {
        auto writer = NewTextWriter(file);
        if (!writer)
            return false;
        Check(xmlTextWriterSetIndent(writer.get(), 0));
        Check(xmlTextWriterStartDocument(writer.get(), nullptr, "ISO-8859-1", nullptr));
        m_tree->StoreNote(false);
        Check(xmlTextWriterStartElement(writer.get(), RootName));
        WriteNode(parent, writer.get());
        Check(xmlTextWriterEndElement(writer.get()));
        Check(xmlTextWriterEndDocument(writer.get()));
        Check(xmlTextWriterFlush(writer.get()));
    }
    catch (ArveloException* raised)
    {
        // Told once, by SaveXML, with what the file itself reports.
        std::unique_ptr<ArveloException> told(raised);
        return false;
    }
    return file.Commit();
}

void ArveloXMLCore::NoteDropped(const wxTreeItemId& item, std::size_t count)
{
    if (m_droppedNodes.empty() || m_droppedNodes.back() != m_tree->GetItemText(item))
        m_droppedNodes.push_back(m_tree->GetItemText(item));
    m_droppedCount += count;
}

// Once saved, the document is what the file holds: a note showing characters
// the file lacks would count as saved and lose them unseen at the next load.
void ArveloXMLCore::KeepWhatWasWritten()
{
    for (Cleaned& cleaned : m_cleaned)
    {
        if (cleaned.label)
        {
            m_tree->SetItemText(cleaned.item,
                                wxString::FromUTF8(cleaned.text.data(), cleaned.text.size()));
            continue;
        }
        // The toolkit's tree does not free the data it replaces.
        std::unique_ptr<wxTreeItemData> previous(m_tree->GetItemData(cleaned.item));
        m_tree->SetItemData(cleaned.item, ArveloTreeItemData::FromUtf8(std::move(cleaned.text)));
        if (cleaned.item == m_tree->GetSelection())
            m_tree->ReloadNote();
    }
    m_cleaned.clear();
}

// Iterative for the same reason as ReadNode.
void ArveloXMLCore::WriteNode(const wxTreeItemId& parent, xmlTextWriterPtr writer)
{
    struct Level
    {
        wxTreeItemId parent;
        wxTreeItemIdValue cookie;
        wxTreeItemId next;
    };
    std::vector<Level> levels(1);
    levels.back().parent = parent;
    levels.back().next = m_tree->GetFirstChild(parent, levels.back().cookie);
    while (!levels.empty())
    {
        Level& level = levels.back();
        const wxTreeItemId item = level.next;
        if (!item.IsOk())
        {
            levels.pop_back();
            // Every level above the first stands for an element still open.
            if (!levels.empty())
                Check(xmlTextWriterEndElement(writer));
            continue;
        }
        level.next = m_tree->GetNextChild(level.parent, level.cookie);
        WriteStartNode(item, writer);
        Level child;
        child.parent = item;
        child.next = m_tree->GetFirstChild(item, child.cookie);
        levels.push_back(child);
    }
}

void ArveloXMLCore::WriteStartNode(const wxTreeItemId& item, xmlTextWriterPtr writer)
{
    const XmlText label(m_tree->GetItemText(item));
    if (label.GetDropped() > 0)
    {
        NoteDropped(item, label.GetDropped());
        m_cleaned.push_back({item, true, label.GetUtf8()});
    }
    if (IsElementName(label))
    {
        Check(xmlTextWriterStartElement(writer, label.Get()));
    }
    else
    {
        Check(xmlTextWriterStartElement(writer, NodeName));
        Check(xmlTextWriterWriteAttribute(writer, NameAttribute, label.Get()));
    }
    // A note record is written even when empty: like any character data it
    // closes the start tag, which keeps the bytes what they always were.
    if (auto* data = dynamic_cast<ArveloTreeItemData*>(m_tree->GetItemData(item)))
    {
        const XmlText note(data->GetNoteUtf8());
        Check(xmlTextWriterWriteString(writer, note.Get()));
        if (note.GetDropped() > 0)
        {
            NoteDropped(item, note.GetDropped());
            m_cleaned.push_back({item, false, note.GetUtf8()});
        }
    }
}
