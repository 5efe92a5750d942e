#include "core/xml_core.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <libxml/parser.h>
#include <libxml/xmlversion.h>

#include "storage/exception.h"
#include "storage/file_type.h"
#include "storage/notes_file_reader.h"
#include "storage/notes_file_writer.h"
#include "workspace/tree_ctrl.h"
#include "workspace/tree_walk.h"

namespace
{
// The branch below top as the writer takes it, top itself first unless it is
// the hidden root, walked in place: a save copies no label and no note before
// writing it. Fills items with the tree item of each node, in the order given.
NotesFileWriter::NodeSource BranchOf(ArveloTreeCtrl* tree, const wxTreeItemId& top,
                                     std::vector<wxTreeItemId>& items)
{
    return [tree, top, &items](const NotesFileWriter::NodeVisitor& visit) {
        auto add = [&](const wxTreeItemId& item, std::size_t depth) {
            const auto* data = dynamic_cast<ArveloTreeItemData*>(tree->GetItemData(item));
            visit(depth, tree->GetItemText(item), data ? &data->GetNoteText() : nullptr);
            items.push_back(item);
        };
        items.clear();
        const std::size_t below = tree->IsNode(top) ? 1 : 0;
        if (below)
            add(top, 0);
        ArveloTreeWalk walk(*tree, top);
        for (wxTreeItemId item = walk.Next(); item.IsOk(); item = walk.Next())
            add(item, walk.Depth() + below);
    };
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
    m_rootItem = notes.ownRoot ? m_tree->AddNode(wxTreeItemId(), notes.rootLabel, true)
                               : m_tree->AddRoot("ARVr");
    BuildNodes(notes.document, m_rootItem, std::nullopt);
    return 0;
}

std::vector<wxTreeItemId> ArveloXMLCore::InsertNodes(NotesDocument& document,
                                                     const wxTreeItemId& parent, size_t index)
{
    if (!m_tree || !parent.IsOk())
        ThrowWarning("InsertNodes error");
    return BuildNodes(document, parent, index);
}

// Appends at the end when no index is given, as a load does.
std::vector<wxTreeItemId> ArveloXMLCore::BuildNodes(NotesDocument& document,
                                                    const wxTreeItemId& parent,
                                                    std::optional<size_t> index)
{
    std::vector<wxTreeItemId> placed;
    // The last node added at each depth: a node's parent is the one above its own.
    std::vector<wxTreeItemId> parents{parent};
    // What has reached the tree is let go at once, so that the document is
    // not held twice while the tree grows.
    document.TakeEach([&](NotesDocument::Node&& node) {
        parents.resize(node.depth + 1);
        wxTreeItemId item;
        if (node.depth == 0 && index)
            item = m_tree->InsertNode(parent, (*index)++, node.label);
        else
            item = m_tree->AddNode(parents.back(), node.label, false);
        if (node.depth == 0)
            placed.push_back(item);
        if (node.note)
            m_tree->SetItemData(item,
                                ArveloTreeItemData::FromNote(std::move(*node.note)).release());
        parents.push_back(item);
    });
    return placed;
}

int ArveloXMLCore::SaveXML(const wxString& fileName, const wxTreeItemId& parent, int fileType,
                           int modeLimit)
{
    if (fileType < FileTypePlain || fileType >= FileTypeCount)
        ThrowWarning("Invalid file type");
    if (!m_tree || !parent.IsOk())
        ThrowWarning("SaveXML error");
    m_droppedCount = 0;
    m_droppedNodes.clear();
    m_cleaned.clear();

    m_tree->StoreNote(false);
    std::vector<wxTreeItemId> items;
    for (NotesFileWriter::Cleaned& cleaned : NotesFileWriter::Write(
             BranchOf(m_tree, parent, items), fileName, fileType, 0666, modeLimit))
    {
        NoteDropped(items[cleaned.node], cleaned.dropped);
        m_cleaned.push_back({items[cleaned.node], cleaned.label, std::move(cleaned.text)});
    }
    KeepWhatWasWritten();
    return 0;
}

std::string ArveloXMLCore::WriteBranch(const wxTreeItemId& item,
                                       std::optional<NotesDocument>* written)
{
    if (!m_tree || !m_tree->IsNode(item))
        ThrowWarning("SaveXML error");
    // A copy is no save: the tree, and what the last save had to leave out,
    // stay as they are.
    m_tree->StoreNote(false);
    std::vector<wxTreeItemId> items;
    const NotesFileWriter::NodeSource branch = BranchOf(m_tree, item, items);
    if (!written)
        return NotesFileWriter::WriteToMemory(branch);
    NotesDocument document;
    branch([&](std::size_t depth, const wxString& label, const NoteText* note) {
        document.Add({depth, label, note ? std::optional<NoteText>(*note) : std::nullopt});
    });
    std::size_t dropped = 0;
    std::string xml = NotesFileWriter::WriteToMemory(document, &dropped);
    written->reset();
    if (dropped == 0)
        *written = std::move(document);
    return xml;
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
