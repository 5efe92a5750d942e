#include "storage/tree_exchange.h"

#include <cerrno>

#include <wx/filename.h>

#include "storage/document_outline.h"
#include "storage/exception.h"
#include "storage/folder_format.h"
#include "storage/html_export.h"
#include "storage/import_source.h"
#include "storage/markdown_format.h"
#include "storage/notes_document.h"
#include "storage/outline_text.h"
#include "storage/safe_file_writer.h"

bool TreeExchange::FormatNamed(const wxString& name, Format& format)
{
    static const struct
    {
        const char* name;
        Format format;
    } formats[] = {{"markdown", Markdown}, {"text", Text}, {"html", Html}, {"folder", Folder}};
    for (const auto& f : formats)
        if (name == f.name)
        {
            format = f.format;
            return true;
        }
    return false;
}

NotesDocument TreeExchange::Branch(const NotesDocument& document, std::size_t index)
{
    NotesDocument branch;
    const auto& nodes = document.Nodes();
    if (index >= nodes.size())
        return branch;
    const std::size_t top = nodes[index].depth;
    for (std::size_t i = index; i < nodes.size() && (i == index || nodes[i].depth > top); ++i)
        branch.Add({nodes[i].depth - top, nodes[i].label, nodes[i].note});
    return branch;
}

std::string TreeExchange::ExportText(const NotesDocument& document, Format format,
                                     const wxString& title)
{
    switch (format)
    {
    case Markdown:
        return MarkdownFormat::Write(document);
    case Text:
        return OutlineText::Write(DocumentOutline::ToEntries(document));
    case Html:
        return HtmlExport::Write(document, title);
    case Folder:
        break;
    }
    return std::string();
}

void TreeExchange::Export(const NotesDocument& document, Format format, const wxString& target,
                          const wxString& title, int mode)
{
    if (format == Folder)
    {
        FolderFormat::Write(document, target);
        return;
    }
    const std::string text = ExportText(document, format, title);
    SafeFileWriter writer(std::string(target.fn_str()), SafeFileWriter::Compression::None, mode,
                          mode);
    if (!writer.Write(text.data(), text.size()) || !writer.Commit())
        ThrowWarning(target + ": " + SystemErrorText(writer.GetError() ? writer.GetError() : EIO));
}

NotesDocument TreeExchange::Import(const wxString& path)
{
    if (wxFileName::DirExists(path))
        return FolderFormat::Read(path);
    const std::string text = ImportSource::ReadText(path);
    if (wxFileName(path).GetExt().Lower() == "txt")
        return DocumentOutline::ToDocument(OutlineText::Read(text));
    return MarkdownFormat::Read(text, path);
}
