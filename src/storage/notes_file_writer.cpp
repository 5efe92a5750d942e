#include "storage/notes_file_writer.h"

#include <memory>
#include <string>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlwriter.h>

#include "storage/exception.h"
#include "storage/in_place_note.h"
#include "storage/notes_document.h"
#include "storage/quiet_library_errors.h"
#include "storage/safe_file_writer.h"
#include "storage/xml_text.h"

namespace
{
const xmlChar* const RootName = BAD_CAST "ARVr";
const xmlChar* const NodeName = BAD_CAST "ARVn";
const xmlChar* const NameAttribute = BAD_CAST "name";

// Freeing the writer also closes the output buffer it owns, so the output behind it must still
// exist then.
struct TextWriterFree
{
    void operator()(xmlTextWriterPtr writer) const { xmlFreeTextWriter(writer); }
};

// Thrown inside the write only; told once, with what the file itself reports.
struct WriteFailed
{
};

// The writer functions return a byte count or a negative value; 0 is a success, since text may
// still be waiting in the buffer.
void Check(int writerResult)
{
    if (writerResult < 0)
        throw WriteFailed();
}

// libxml2 takes a negative count as a failed write. The reason stays in the SafeFileWriter, where
// SaveFailureText picks it up.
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
    // There is no close callback, so freeing the writer never commits or closes the file; that
    // stays with the caller.
    xmlOutputBufferPtr buffer = xmlOutputBufferCreateIO(write, nullptr, output, nullptr);
    if (!buffer)
        return nullptr;
    // The writer owns the buffer only once it has been created; until then the buffer must be
    // closed here or it leaks.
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
        text += ": " + WriteFailureReason(file);
    const wxString inPlace = InPlaceFailureNote(file);
    if (!inPlace.empty())
        text += "\n" + inPlace;
    return text;
}

// The label becomes the element's name only when it reads back as the same
// label: a colon would be taken as a namespace prefix, and a character
// outside ISO-8859-1 cannot appear in a name in this file's encoding.
bool IsElementName(const XmlText& label)
{
    return label.IsLatin1() && xmlValidateName(label.Get(), 0) == 0 && !xmlStrchr(label.Get(), ':');
}

/// Calls its visitor with every node, the label ready for the writer.
using LabelVisitor =
    std::function<void(std::size_t depth, const XmlText& label, const NoteText* note)>;
using LabelSource = std::function<void(const LabelVisitor& visit)>;

LabelSource Labelled(const NotesFileWriter::NodeSource& nodes)
{
    return [&nodes](const LabelVisitor& visit) {
        nodes([&](std::size_t depth, const wxString& label, const NoteText* note) {
            visit(depth, XmlText(label), note);
        });
    };
}

// A document's labels go in as UTF-8: a label read from text is never
// widened to four bytes a character on its way.
LabelSource Labelled(const NotesDocument& document)
{
    return [&document](const LabelVisitor& visit) {
        document.ForEachUtf8([&](std::size_t depth, const std::string& label,
                                 const NoteText* note) { visit(depth, XmlText(label), note); });
    };
}

class DocumentWriter
{
public:
    DocumentWriter(xmlTextWriterPtr writer, std::vector<NotesFileWriter::Cleaned>& cleaned)
        : m_writer(writer), m_cleaned(cleaned)
    {
    }

    // Flat, so that no nesting depth a document may have can exhaust the stack.
    void Write(const LabelSource& nodes)
    {
        Check(xmlTextWriterSetIndent(m_writer, 0));
        Check(xmlTextWriterStartDocument(m_writer, nullptr, "ISO-8859-1", nullptr));
        Check(xmlTextWriterStartElement(m_writer, RootName));
        std::size_t open = 0;
        std::size_t index = 0;
        nodes([&](std::size_t depth, const XmlText& label, const NoteText* note) {
            for (; open > depth; --open)
                Check(xmlTextWriterEndElement(m_writer));
            WriteStartNode(index++, label, note);
            ++open;
        });
        for (; open > 0; --open)
            Check(xmlTextWriterEndElement(m_writer));
        Check(xmlTextWriterEndElement(m_writer));
        Check(xmlTextWriterEndDocument(m_writer));
        Check(xmlTextWriterFlush(m_writer));
    }

private:
    void WriteStartNode(std::size_t index, const XmlText& label, const NoteText* note)
    {
        if (label.GetDropped() > 0)
            m_cleaned.push_back({index, true, label.GetUtf8(), label.GetDropped()});
        if (IsElementName(label))
        {
            Check(xmlTextWriterStartElement(m_writer, label.Get()));
        }
        else
        {
            Check(xmlTextWriterStartElement(m_writer, NodeName));
            Check(xmlTextWriterWriteAttribute(m_writer, NameAttribute, label.Get()));
        }
        // A note record is written even when empty: like any character data it
        // closes the start tag, so a node that once held a note is written as
        // <a></a>, not <a/>, and files other copies wrote compare equal.
        if (note)
        {
            const XmlText written(*note);
            Check(xmlTextWriterWriteString(m_writer, written.Get()));
            if (written.GetDropped() > 0)
                m_cleaned.push_back({index, false, written.GetUtf8(), written.GetDropped()});
        }
    }

    xmlTextWriterPtr m_writer;
    std::vector<NotesFileWriter::Cleaned>& m_cleaned;
};

bool WriteWhole(const LabelSource& nodes, xmlOutputWriteCallback write, void* output,
                std::vector<NotesFileWriter::Cleaned>& cleaned)
{
    try
    {
        auto writer = NewTextWriter(write, output);
        if (!writer)
            return false;
        DocumentWriter(writer.get(), cleaned).Write(nodes);
    }
    catch (const WriteFailed&)
    {
        return false;
    }
    return true;
}

std::vector<NotesFileWriter::Cleaned> WriteFile(const LabelSource& nodes, const wxString& fileName,
                                                int fileType, int newFileMode, int modeLimit)
{
    if (fileType < FileTypePlain || fileType >= FileTypeCount)
        ThrowWarning("Invalid file type");
    QuietLibraryErrors quiet;
    const wxScopedCharBuffer path = fileName.fn_str();
    SafeFileWriter file(path.data() ? path.data() : "",
                        fileType == FileTypePlain ? SafeFileWriter::Compression::None
                                                  : SafeFileWriter::Compression::Gzip,
                        newFileMode, modeLimit);
    std::vector<NotesFileWriter::Cleaned> cleaned;
    if (!file.IsOk() || !WriteWhole(nodes, WriteToFile, &file, cleaned) || !file.Commit())
        ThrowWarning(SaveFailureText(fileName, file));
    return cleaned;
}

std::string WriteToString(const LabelSource& nodes, std::size_t* dropped)
{
    QuietLibraryErrors quiet;
    std::string out;
    std::vector<NotesFileWriter::Cleaned> cleaned;
    if (!WriteWhole(nodes, WriteToString, &out, cleaned))
        ThrowWarning("SaveXML error");
    if (dropped)
    {
        *dropped = 0;
        for (const NotesFileWriter::Cleaned& one : cleaned)
            *dropped += one.dropped;
    }
    return out;
}
} // namespace

std::vector<NotesFileWriter::Cleaned> NotesFileWriter::Write(const NotesDocument& document,
                                                             const wxString& fileName, int fileType,
                                                             int newFileMode, int modeLimit)
{
    return WriteFile(Labelled(document), fileName, fileType, newFileMode, modeLimit);
}

std::string NotesFileWriter::WriteToMemory(const NotesDocument& document, std::size_t* dropped)
{
    return WriteToString(Labelled(document), dropped);
}

std::vector<NotesFileWriter::Cleaned> NotesFileWriter::Write(const NodeSource& nodes,
                                                             const wxString& fileName, int fileType,
                                                             int newFileMode, int modeLimit)
{
    return WriteFile(Labelled(nodes), fileName, fileType, newFileMode, modeLimit);
}

std::string NotesFileWriter::WriteToMemory(const NodeSource& nodes, std::size_t* dropped)
{
    return WriteToString(Labelled(nodes), dropped);
}
