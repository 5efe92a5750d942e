/*
 * Carries nodes between a document and its text forms. Both readers drive a DocumentBuilder, which
 * adds a node as its label arrives and gathers the note lines after it until the next node or the
 * end. Writing goes the other way, handing the nodes one by one to OutlineText.
 */
#include "storage/document_outline.h"

#include "storage/notes_document.h"
#include "storage/task_paper.h"

namespace
{
/// Builds the document as the outline is read: notes gathered into shared
/// blocks, labels kept as UTF-8, and nothing of either copied twice.
class DocumentBuilder : public OutlineReceiver
{
public:
    void OnNode(std::size_t depth, std::string label) override
    {
        // The note must be closed first: EndNote gives it to the last node added.
        EndNote();
        m_document.AddUtf8(depth, std::move(label), std::nullopt);
    }

    void OnNoteLine(std::string_view line) override
    {
        // Line breaks go between lines only. The flag, not the text, marks a note as begun, so an
        // empty first line counts.
        if (m_inNote)
            m_notes.Append("\n");
        m_notes.Append(line);
        m_inNote = true;
    }

    NotesDocument Finish()
    {
        EndNote();
        // The document is moved out, so a builder serves for one reading.
        return std::move(m_document);
    }

private:
    void EndNote()
    {
        if (m_inNote)
            m_document.SetNote(m_document.Size() - 1, m_notes.Finish());
        m_inNote = false;
    }

    NotesDocument m_document;
    NoteText::Builder m_notes;
    bool m_inNote = false;
};
} // namespace

void DocumentOutline::Write(const NotesDocument& document, TextSink& out)
{
    // One buffer serves all the notes, so its space can be reused from node to node.
    std::string note;
    document.ForEachUtf8(
        [&](std::size_t depth, const std::string& label, const NoteText* noteText) {
            OutlineText::WriteNode(out, depth, label,
                                   noteText ? std::optional<std::string_view>(noteText->Utf8(note))
                                            : std::nullopt);
        });
}

NotesDocument DocumentOutline::Read(std::string_view text)
{
    DocumentBuilder builder;
    OutlineText::Read(text, builder);
    return builder.Finish();
}

NotesDocument DocumentOutline::ReadTaskPaper(std::string_view text)
{
    DocumentBuilder builder;
    TaskPaper::Read(text, builder);
    return builder.Finish();
}

NotesDocument DocumentOutline::ToDocument(const std::vector<OutlineEntry>& entries)
{
    NotesDocument document;
    for (const OutlineEntry& entry : entries)
        document.AddUtf8(entry.depth, entry.label,
                         entry.hasNote ? std::optional<NoteText>(NoteText(entry.note))
                                       : std::nullopt);
    return document;
}
