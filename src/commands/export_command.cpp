#include <wx/log.h>
#include <wx/textbuf.h>

#include <langinfo.h>
#include <locale.h>

#include "app/main_frame.h"
#include "commands/file_commands.h"
#include "core/failure_report.h"
#include "storage/in_place_note.h"
#include "storage/safe_file_writer.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
// The program itself runs in the C locale; an export follows the character
// encoding of the user's environment instead (the C locale when that names
// none the system has). Switching only this thread's locale, and only for
// the conversion, leaves the rest of the program untouched.
class UserCharacterEncoding
{
public:
    UserCharacterEncoding()
        : m_locale(newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))),
          m_previous(m_locale ? uselocale(m_locale) : nullptr)
    {
    }
    ~UserCharacterEncoding()
    {
        if (m_locale)
        {
            uselocale(m_previous);
            freelocale(m_locale);
        }
    }
    UserCharacterEncoding(const UserCharacterEncoding&) = delete;
    UserCharacterEncoding& operator=(const UserCharacterEncoding&) = delete;

    wxString GetName() const { return wxString::FromAscii(nl_langinfo(CODESET)); }

    /// The text in this encoding, or nothing when a character has no place in it.
    wxCharBuffer Encode(const wxString& text) const { return text.mb_str(wxConvLibc); }

private:
    locale_t m_locale;
    locale_t m_previous;
};

// Converts the whole text before the file is touched, and writes it under a
// temporary name until every byte is down, so a failed export never leaves a
// file with part of the note or with characters silently dropped.
bool ExportText(const wxString& text, const wxString& path, int modeLimit)
{
    const wxString lines = wxTextBuffer::Translate(text, wxTextBuffer::typeDefault);
    wxCharBuffer bytes;
    {
        UserCharacterEncoding encoding;
        bytes = encoding.Encode(lines);
        if (bytes.length() == 0 && !lines.empty())
        {
            wxLogError("Can't export the note to '%s': it holds characters that the system's "
                       "character encoding (%s) cannot represent.",
                       path, encoding.GetName());
            return false;
        }
    }
    const wxScopedCharBuffer target = path.fn_str();
    SafeFileWriter file(target.data() ? target.data() : "", SafeFileWriter::Compression::None, 0666,
                        modeLimit);
    if (file.Write(bytes.data(), bytes.length()) && file.Commit())
        return true;
    const wxString inPlace = InPlaceFailureNote(file);
    wxLogError("Can't write the note to the file '%s'.\n%s%s", path,
               file.GetError() != 0 ? WriteFailureReason(file) : wxString(),
               inPlace.empty() ? wxString() : "\n" + inPlace);
    return false;
}
} // namespace

void ArveloMainFrame::OnExportNote(wxCommandEvent& WXUNUSED(event))
{
    ReportFailure(this, [&] {
        m_editor->CheckNotEmpty();
        int filter = 0;
        const wxTreeItemId node = m_tree->GetSelection();
        const wxString name =
            SuggestedName(m_tree->IsNode(node) ? m_tree->GetItemText(node) : wxString()) + ".txt";
        const wxString path = AskSavePath(this, "Export note", "Text files (*.txt)|*.txt", filter,
                                          BesideDocument(name), m_documentFile);
        if (path.empty())
            return;
        // Not the editor's own save: that writes UTF-8 whatever the locale,
        // empties the file before it finds a character it cannot write, and
        // clears the editor's modified flag, though an export saves nothing.
        if (ExportText(m_editor->GetValue(), path, CopyModeLimit()))
            SetStatusText("<ExportNote> " + path, 0);
    });
}
