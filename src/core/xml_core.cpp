#include "core/xml_core.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlversion.h>

#include "core/exception.h"
#include "core/file_type.h"
#include "core/notes_file_reader.h"
#include "core/quiet_library_errors.h"
#include "core/safe_file_writer.h"
#include "core/xml_text.h"
#include "workspace/tree_ctrl.h"

namespace
{
const xmlChar* const RootName = BAD_CAST "ARVr";
const xmlChar* const NodeName = BAD_CAST "ARVn";
const xmlChar* const NameAttribute = BAD_CAST "name";

struct TextWriterFree
{
    void operator()(xmlTextWriterPtr writer) const { xmlFreeTextWriter(writer); }
};

[[noreturn]] void ThrowSaveError()
{
    ThrowWarning("SaveXML error");
}

int WriteToFile(void* context, const char* buffer, int length)
{
    auto* file = static_cast<SafeFileWriter*>(context);
    return file->Write(buffer, static_cast<std::size_t>(length)) ? length : -1;
}

int WriteToString(void* context, const char* buffer, int length)
{
    static_cast<std::string*>(context)->append(buffer, static_cast<std::size_t>(length));
    return length;
}

// The writer goes through our own output so that every failed write is seen.
std::unique_ptr<xmlTextWriter, TextWriterFree> NewTextWriter(xmlOutputWriteCallback write,
                                                             void* output)
{
    xmlOutputBufferPtr buffer = xmlOutputBufferCreateIO(write, nullptr, output, nullptr);
    if (!buffer)
        return nullptr;
    xmlTextWriterPtr writer = xmlNewTextWriter(buffer);
    if (!writer)
        xmlOutputBufferClose(buffer);
    return std::unique_ptr<xmlTextWriter, TextWriterFree>(writer);
}

wxString SaveFailureText(const wxString& fileName, const SafeFileWriter& file)
{
    wxString text = "SaveXML error";
    if (!fileName.empty())
        text += "\n" + fileName;
    if (!fileName.empty() && file.GetError() != 0)
        text += ": " + SystemErrorText(file.GetError());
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
// A label's text, let go with its last node.
wxString TakeLabel(ParsedNotes& notes, std::uint32_t label, std::uint32_t node)
{
    ParsedNotes::Label& kept = notes.labels[label];
    const wxString text = FromXmlText(kept.text.Bytes());
    if (kept.lastUse == node)
        kept.text = NoteText();
    return text;
}
} // namespace

ArveloXMLCore::ArveloXMLCore() : m_tree(nullptr), m_damaged(false), m_foreign(0), m_droppedCount(0)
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
    ParsedNotes notes = NotesFileReader::Read(fileName);
    // Only a file read whole, with a root element, touches the document.
    m_damaged = notes.recovered;
    m_loadProblem = notes.problem;
    m_foreign = notes.foreign;
    m_tree->Clear();
    // A root from elsewhere becomes the one top-level node below our own root.
    const NoteText& rootLabel = notes.labels[notes.nodes.front().label].text;
    m_rootItem = notes.ownRoot
                     ? m_tree->AddNode(wxTreeItemId(), FromXmlText(rootLabel.Bytes()), true)
                     : m_tree->AddRoot("ARVr");
    InsertNodes(notes, m_rootItem, 0);
    return 0;
}

std::vector<wxTreeItemId> ArveloXMLCore::InsertNodes(ParsedNotes& notes, const wxTreeItemId& parent,
                                                     size_t index)
{
    std::vector<wxTreeItemId> placed;
    // The path from the root to the node added last, by node index: the
    // nodes come in document order, so a node's parent is on it.
    std::vector<std::pair<std::uint32_t, wxTreeItemId>> path;
    // What has reached the tree is let go at once, so that the document is
    // not held twice while the tree grows.
    std::uint32_t labelsGone = 0;
    for (std::uint32_t at = 0; !notes.nodes.empty(); ++at)
    {
        const ParsedNotes::Node node = notes.nodes.front();
        notes.nodes.pop_front();
        const wxString label = TakeLabel(notes, node.label - labelsGone, at);
        for (; !notes.labels.empty() && notes.labels.front().lastUse <= at; ++labelsGone)
            notes.labels.pop_front();
        // Our own root stands for parent itself; a root from elsewhere is a node.
        const bool root = node.parent == ParsedNotes::NoParent;
        if (root && notes.ownRoot)
        {
            path.emplace_back(at, parent);
            continue;
        }
        wxTreeItemId item;
        if (root || (node.parent == 0 && notes.ownRoot))
        {
            item = m_tree->InsertNode(parent, index++, label);
            placed.push_back(item);
        }
        else
        {
            while (path.back().first != node.parent)
                path.pop_back();
            item = m_tree->AddNode(path.back().second, label, false);
        }
        path.emplace_back(at, item);
        if (!notes.notes.empty() && notes.notes.front().first == at)
        {
            m_tree->SetItemData(
                item,
                ArveloTreeItemData::FromNote(std::move(notes.notes.front().second)).release());
            notes.notes.pop_front();
        }
    }
    return placed;
}

int ArveloXMLCore::SaveXML(const wxString& fileName, const wxTreeItemId& parent, int fileType)
{
    if (fileType < FileTypePlain || fileType >= FileTypeCount)
        ThrowWarning("Invalid file type");
    if (!m_tree || !parent.IsOk())
        ThrowSaveError();
    m_droppedCount = 0;
    m_droppedNodes.clear();
    m_cleaned.clear();

    QuietLibraryErrors quiet;
    const wxScopedCharBuffer path = fileName.fn_str();
    SafeFileWriter file(path.data() ? path.data() : "", fileType == FileTypePlain
                                                            ? SafeFileWriter::Compression::None
                                                            : SafeFileWriter::Compression::Gzip);
    if (!file.IsOk() || !WriteDocument(file, parent))
    {
        m_cleaned.clear();
        ThrowWarning(SaveFailureText(fileName, file));
    }
    KeepWhatWasWritten();
    return 0;
}

std::string ArveloXMLCore::WriteBranch(const wxTreeItemId& item)
{
    if (!m_tree || !m_tree->IsNode(item))
        ThrowSaveError();
    // A copy is no save: the tree, and what the last save had to leave out,
    // stay as they are.
    const std::size_t droppedCount = m_droppedCount;
    std::vector<wxString> droppedNodes = std::move(m_droppedNodes);
    std::string out;
    QuietLibraryErrors quiet;
    const bool written = WriteXML(WriteToString, &out, item);
    m_cleaned.clear();
    m_droppedCount = droppedCount;
    m_droppedNodes = std::move(droppedNodes);
    if (!written)
        ThrowSaveError();
    return out;
}

bool ArveloXMLCore::WriteDocument(SafeFileWriter& file, const wxTreeItemId& parent)
{
    return WriteXML(WriteToFile, &file, parent) && file.Commit();
}

bool ArveloXMLCore::WriteXML(xmlOutputWriteCallback write, void* output, const wxTreeItemId& parent)
{
    try
    {
        auto writer = NewTextWriter(write, output);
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
        // Told once, by the caller, with what the output itself reports.
        std::unique_ptr<ArveloException> told(raised);
        return false;
    }
    return true;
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
        m_tree->SetItemData(cleaned.item, ArveloTreeItemData::FromUtf8(cleaned.text).release());
        if (cleaned.item == m_tree->GetSelection())
            m_tree->ReloadNote();
    }
    m_cleaned.clear();
}

// Iterative, so that no nesting depth a file may have can exhaust the stack.
// A branch starts with its own node, so that the file opens with that node at
// the top; the hidden root stands for the whole document and is not written.
void ArveloXMLCore::WriteNode(const wxTreeItemId& top, xmlTextWriterPtr writer)
{
    struct Level
    {
        wxTreeItemId parent;
        wxTreeItemIdValue cookie;
        wxTreeItemId next;
    };
    const bool topIsNode = m_tree->IsNode(top);
    if (topIsNode)
        WriteStartNode(top, writer);
    std::vector<Level> levels(1);
    levels.back().parent = top;
    levels.back().next = m_tree->GetFirstChild(top, levels.back().cookie);
    while (!levels.empty())
    {
        Level& level = levels.back();
        const wxTreeItemId item = level.next;
        if (!item.IsOk())
        {
            levels.pop_back();
            // Every level above the first stands for an element still open,
            // and so does the first when it holds the branch's own node.
            if (!levels.empty() || topIsNode)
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
    // closes the start tag, so a node that once held a note is written as
    // <a></a>, not <a/>, and files other copies wrote compare equal.
    if (auto* data = dynamic_cast<ArveloTreeItemData*>(m_tree->GetItemData(item)))
    {
        const XmlText note(data->GetNoteText());
        Check(xmlTextWriterWriteString(writer, note.Get()));
        if (note.GetDropped() > 0)
        {
            NoteDropped(item, note.GetDropped());
            m_cleaned.push_back({item, false, note.GetUtf8()});
        }
    }
}
