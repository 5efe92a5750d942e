#include "core/branch_clipboard.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include <wx/clipbrd.h>

#include "core/xml_core.h"
#include "storage/document_outline.h"
#include "storage/exception.h"
#include "storage/unpack_limit.h"
#include "storage/utf8.h"
#include "workspace/tree_ctrl.h"

namespace
{
const char* const NotesFormatName = "application/x-arvelo-notes";
const char* const ClipboardText = "The clipboard's text";

/// Why text is no text; empty when it is.
wxString TextRefusal(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t at = 0; at < text.size();)
    {
        if (bytes[at] == 0)
            return "The clipboard holds binary data, not text: nothing was pasted.";
        if (bytes[at] < 0x80)
        {
            ++at;
            continue;
        }
        std::uint32_t c = 0;
        const std::size_t length = DecodeUtf8(bytes + at, text.size() - at, c);
        if (length == 0)
            return "The clipboard's text is not valid UTF-8: nothing was pasted.";
        at += length;
    }
    return wxString();
}

void CheckSize(std::size_t size)
{
    const std::uint64_t limit = UnpackLimit::Bytes();
    if (size > limit)
        ThrowWarning(wxString("The clipboard holds more than ") +
                     wxString::Format("%llu", static_cast<unsigned long long>(limit / 1000000)) +
                     " MB: too large for the memory available. Nothing was pasted.");
}

/// Refuses what a paste must not take in; a file may load with the same
/// faults, but a paste would slip them into a document unseen.
void CheckPasteable(const ParsedNotes& notes, const wxString& name)
{
    if (notes.recovered)
        ThrowWarning(name + " is not well-formed XML: nothing was pasted.\n" + notes.problem);
    if (notes.foreign & (ForeignEntityReferences | ForeignDocumentType))
        ThrowWarning(name +
                     " declares or refers to entities, which a paste cannot keep: nothing was "
                     "pasted.");
    if (notes.document.Empty())
        ThrowWarning(name + " holds no nodes: nothing was pasted.");
    // Counted from the root element, ours or not.
    const std::size_t rootDepth = notes.ownRoot ? 1 : 0;
    std::size_t deepest = 0;
    for (std::size_t index = 0; index < notes.document.Size(); ++index)
        deepest = std::max(deepest, notes.document.Depth(index) + rootDepth);
    if (deepest > ArveloBranchClipboard::MaxDepth)
        ThrowWarning(name + wxString::Format(" nests nodes more than %zu levels deep: "
                                             "nothing was pasted.",
                                             ArveloBranchClipboard::MaxDepth));
}

bool StartsWithAnyOf(std::string_view text, std::initializer_list<std::string_view> starts)
{
    return std::any_of(starts.begin(), starts.end(),
                       [text](std::string_view start) { return text.starts_with(start); });
}

/// Text is read as a notes file only when it begins as one: with an XML
/// declaration, a document type or the root element this program writes.
/// Text that merely begins with "<", as "<TODO> buy milk" does, is text.
bool IsNotesDocument(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return false;
    text.remove_prefix(first);
    return StartsWithAnyOf(text, {"<?xml ", "<?xml\t", "<?xml\r", "<?xml\n", "<!DOCTYPE", "<ARVr>",
                                  "<ARVr/", "<ARVr ", "<ARVr\t", "<ARVr\r", "<ARVr\n"});
}

/// The nodes this program last put on the clipboard, for as long as the
/// clipboard holds them: a paste takes them as they are instead of reading
/// back, at length, what was written of them. The clipboard lets go of its
/// data when anything else is put on it, here or in another program.
struct KeptBranch
{
    const void* holder = nullptr; // the clipboard's data that carries them
    std::size_t bytes = 0;        // of the XML written
    NotesDocument document;
};

KeptBranch& Kept()
{
    static KeptBranch kept;
    return kept;
}

class KeptNotesObject : public wxCustomDataObject
{
public:
    using wxCustomDataObject::wxCustomDataObject;
    ~KeptNotesObject() override
    {
        if (Kept().holder == this)
            Kept() = KeptBranch();
    }
};

/// The kept nodes as reading what was written of them gives them.
ParsedNotes KeptNotes()
{
    CheckSize(Kept().bytes);
    ParsedNotes notes;
    notes.ownRoot = true;
    // A copy: the same nodes may be pasted again.
    notes.document = Kept().document;
    CheckPasteable(notes, "The clipboard's nodes");
    return notes;
}
} // namespace

wxDataFormat ArveloBranchClipboard::NotesFormat()
{
    return wxDataFormat(NotesFormatName);
}

std::vector<OutlineEntry> ArveloBranchClipboard::OutlineOf(const ArveloTreeCtrl& tree,
                                                           const wxTreeItemId& item)
{
    std::vector<OutlineEntry> entries;
    // Item and the nodes below it, depth first, without recursion: a branch may be thousands deep.
    std::vector<std::pair<wxTreeItemId, std::size_t>> pending{{item, 0}};
    while (!pending.empty())
    {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        OutlineEntry entry;
        entry.depth = depth;
        entry.label = ToUtf8(tree.GetItemText(node));
        if (auto* data = dynamic_cast<ArveloTreeItemData*>(tree.GetItemData(node)))
        {
            entry.hasNote = true;
            entry.note = data->GetNoteUtf8();
        }
        entries.push_back(std::move(entry));
        const std::size_t firstChild = pending.size();
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree.GetFirstChild(node, cookie); child.IsOk();
             child = tree.GetNextChild(node, cookie))
            pending.emplace_back(child, depth + 1);
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(firstChild), pending.end());
    }
    return entries;
}

void ArveloBranchClipboard::Put(ArveloXMLCore& core, const ArveloTreeCtrl& tree,
                                const wxTreeItemId& item)
{
    std::optional<NotesDocument> written;
    const std::string xml = core.WriteBranch(item, &written);
    const std::string text = OutlineText::Write(OutlineOf(tree, item));
    auto both = std::make_unique<wxDataObjectComposite>();
    auto notes = std::make_unique<KeptNotesObject>(NotesFormat());
    notes->SetData(xml.size(), xml.data());
    const void* holder = notes.get();
    both->Add(notes.release(), true);
    both->Add(new wxTextDataObject(wxString::FromUTF8(text.data(), text.size())));
    wxClipboardLocker open;
    if (!open || !wxTheClipboard->SetData(both.get()))
        ThrowWarning("The clipboard cannot be opened: nothing was copied.");
    // The clipboard owns it now.
    both.release();
    if (written)
        Kept() = KeptBranch{holder, xml.size(), std::move(*written)};
}

ParsedNotes ArveloBranchClipboard::Take()
{
    wxClipboardLocker open;
    if (!open)
        ThrowWarning("The clipboard cannot be opened: nothing was pasted.");
    if (Kept().holder)
        return KeptNotes();
    if (wxTheClipboard->IsSupported(NotesFormat()))
    {
        wxCustomDataObject notes(NotesFormat());
        if (wxTheClipboard->GetData(notes))
            return FromNotes(
                std::string_view(static_cast<const char*>(notes.GetData()), notes.GetSize()),
                "The clipboard's nodes");
    }
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT))
    {
        wxTextDataObject text;
        if (wxTheClipboard->GetData(text))
            return FromText(ToUtf8(text.GetText()));
    }
    ThrowWarning("The clipboard holds no nodes and no text: nothing was pasted.");
}

ParsedNotes ArveloBranchClipboard::FromNotes(std::string_view xml, const wxString& name)
{
    CheckSize(xml.size());
    ParsedNotes notes = NotesFileReader::ReadBytes(xml, name);
    CheckPasteable(notes, name);
    return notes;
}

ParsedNotes ArveloBranchClipboard::FromText(std::string_view utf8)
{
    CheckSize(utf8.size());
    if (const wxString refusal = TextRefusal(utf8); !refusal.empty())
        ThrowWarning(refusal);
    if (IsNotesDocument(utf8))
        return FromNotes(utf8, ClipboardText);
    ParsedNotes notes;
    notes.ownRoot = true;
    notes.document = DocumentOutline::Read(utf8);
    CheckPasteable(notes, ClipboardText);
    return notes;
}

ParsedNotes ArveloBranchClipboard::FromOutline(const std::vector<OutlineEntry>& entries)
{
    ParsedNotes notes;
    notes.ownRoot = true;
    notes.document = DocumentOutline::ToDocument(entries);
    return notes;
}
