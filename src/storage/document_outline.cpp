/*
 * Carries nodes between a NotesDocument and the outline one at a time, keeping each depth and
 * label and the difference between an empty note and none.
 */
#include "storage/document_outline.h"

#include "storage/notes_document.h"
#include "storage/utf8.h"

void DocumentOutline::Write(const NotesDocument& document, TextSink& out)
{
    std::string label;
    std::string note;
    document.ForEach([&](std::size_t depth, const wxString& text, const NoteText* noteText) {
        ToUtf8(text, label);
        // A node without a note passes nullopt, while an empty note passes an empty text.
        OutlineText::WriteNode(out, depth, label,
                               noteText ? std::optional<std::string_view>(noteText->Utf8(note))
                                        : std::nullopt);
    });
}

NotesDocument DocumentOutline::ToDocument(const std::vector<OutlineEntry>& entries)
{
    NotesDocument document;
    for (const OutlineEntry& entry : entries)
    {
        NotesDocument::Node node{
            entry.depth, wxString::FromUTF8(entry.label.data(), entry.label.size()), std::nullopt};
        // Tested by the flag, not by the text, so an empty note survives.
        if (entry.hasNote)
            node.note = NoteText(entry.note);
        document.Add(std::move(node));
    }
    return document;
}
