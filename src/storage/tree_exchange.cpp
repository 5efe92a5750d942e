/*
 * Picks the reader or writer for a format and carries the document between it and a path. An
 * export to a file runs from the format's writer through a buffering sink into a file writer,
 * which is committed last; a folder bypasses both. An import chooses by what the path is first,
 * then by its extension, and collects the reader's notices beside the document.
 */
#include "storage/tree_exchange.h"

#include <cerrno>

#include <wx/filename.h>

#include "storage/cherry_tree_format.h"
#include "storage/document_outline.h"
#include "storage/exception.h"
#include "storage/folder_format.h"
#include "storage/html_export.h"
#include "storage/import_source.h"
#include "storage/in_place_note.h"
#include "storage/markdown_format.h"
#include "storage/notes_document.h"
#include "storage/opml_format.h"
#include "storage/outline_text.h"
#include "storage/safe_file_writer.h"
#include "storage/text_sink.h"
#include "storage/zim_notebook.h"

bool TreeExchange::FormatNamed(const wxString& name, Format& format)
{
    static const struct
    {
        const char* name;
        Format format;
    } formats[] = {
        {"markdown", Markdown}, {"text", Text}, {"html", Html}, {"opml", Opml}, {"folder", Folder}};
    // The comparison is exact, case included, and format is left untouched when no name fits.
    for (const auto& f : formats)
        if (name == f.name)
        {
            format = f.format;
            return true;
        }
    return false;
}

// Relies on nodes coming parent first, so a branch is one unbroken run. With depths 0, 1, 2, 1, 0
// and index 1, top becomes 1, the node of depth 2 is added at 1, and the next of depth 1 ends the
// run. An index past the last node gives an empty document.
NotesDocument TreeExchange::Branch(const NotesDocument& document, std::size_t index)
{
    NotesDocument branch;
    std::size_t next = 0;
    std::size_t top = 0;
    bool ended = false;
    document.ForEach([&](std::size_t depth, const wxString& label, const NoteText* note) {
        const std::size_t at = next++;
        // The callback cannot stop the walk, so ended makes it pass over the rest; a later, deeper
        // node would otherwise be taken in.
        if (at < index || ended)
            return;
        if (at == index)
            top = depth;
        else if (depth <= top)
            ended = true;
        if (!ended)
            branch.Add({depth - top, label, note ? std::optional<NoteText>(*note) : std::nullopt});
    });
    return branch;
}

void TreeExchange::ExportTo(const NotesDocument& document, Format format, const wxString& title,
                            TextSink& out)
{
    switch (format)
    {
    case Markdown:
        MarkdownFormat::Write(document, out);
        break;
    case Text:
        DocumentOutline::Write(document, out);
        break;
    case Html:
        HtmlExport::Write(document, title, out);
        break;
    case Opml:
        OpmlFormat::Write(document, title, out);
        break;
    // A folder is no single stream of text, so nothing goes to out; Export handles it before
    // coming here.
    case Folder:
        break;
    }
}

void TreeExchange::Export(const NotesDocument& document, Format format, const wxString& target,
                          const wxString& title, int mode)
{
    if (format == Folder)
    {
        FolderFormat::Write(document, target, mode);
        return;
    }
    SafeFileWriter file(std::string(target.fn_str()), SafeFileWriter::Compression::None, mode,
                        mode);
    // The sink's output refers to file, so file must outlive it.
    TextSink out(
        [&file](std::string_view bytes) { return file.Write(bytes.data(), bytes.size()); });
    if (file.IsOk())
        ExportTo(document, format, title, out);
    // Only a file written whole is put in place; a failed one is removed.
    if (!out.Finish() || !file.Commit())
    {
        const wxString inPlace = InPlaceFailureNote(file);
        ThrowWarning(target + ": " + WriteFailureReason(file) +
                     (inPlace.empty() ? wxString() : "\n" + inPlace));
    }
}

TreeExchange::Imported TreeExchange::Import(const wxString& path)
{
    Imported imported;
    // Folders come before extensions, so one named "notes.opml" is still read as a folder.
    if (wxFileName::DirExists(path))
    {
        imported.document = ZimNotebook::IsNotebook(path)
                                ? ZimNotebook::Read(path, &imported.notices)
                                : FolderFormat::Read(path, &imported.notices);
        return imported;
    }
    const wxString extension = wxFileName(path).GetExt().Lower();
    if (extension == "opml")
    {
        imported.document = OpmlFormat::ReadFile(path);
        return imported;
    }
    if (extension == "ctd")
    {
        imported.document = CherryTreeFormat::ReadFile(path, &imported.notices);
        return imported;
    }
    const FileBytes bytes = ImportSource::ReadUnchecked(path);
    // Only a view: bytes must stay alive until the reader is done.
    const std::string_view text = bytes.View();
    if (extension == "txt" || extension == "taskpaper")
    {
        ImportSource::CheckText(path, text);
        imported.document =
            extension == "txt" ? DocumentOutline::Read(text) : DocumentOutline::ReadTaskPaper(text);
        return imported;
    }
    imported.document = MarkdownFormat::Read(text, path, &imported.notices);
    return imported;
}
