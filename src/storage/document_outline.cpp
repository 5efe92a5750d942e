#include "storage/document_outline.h"

#include "storage/notes_document.h"
#include "storage/utf8.h"

std::vector<OutlineEntry> DocumentOutline::ToEntries(const NotesDocument& document)
{
    std::vector<OutlineEntry> entries;
    entries.reserve(document.Size());
    for (const NotesDocument::Node& node : document.Nodes())
        entries.push_back(OutlineEntry{node.depth, ToUtf8(node.label), node.note.has_value(),
                                       node.note ? node.note->Utf8() : std::string()});
    return entries;
}

NotesDocument DocumentOutline::ToDocument(const std::vector<OutlineEntry>& entries)
{
    NotesDocument document;
    for (const OutlineEntry& entry : entries)
    {
        NotesDocument::Node node{
            entry.depth, wxString::FromUTF8(entry.label.data(), entry.label.size()), std::nullopt};
        if (entry.hasNote)
            node.note = NoteText(entry.note);
        document.Add(std::move(node));
    }
    return document;
}
