/*
 * Reads a Zim notebook folder into a NotesDocument, one entry for each page, with sub-pages a
 * level deeper. Each folder is handled in two passes: the first sorts its names into pages and
 * things left out, the second adds each page and then descends into its folder. Below the top,
 * files and folders are opened relative to the descriptor of the folder that holds them, and links
 * are not followed. What is left out ends up as a notice, while a system call reported through
 * FailOn ends the whole read with a warning.
 */
#include "storage/zim_notebook.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/exception.h"
#include "storage/import_source.h"
#include "storage/local_file.h"
#include "storage/notes_document.h"

const char ZimNotebook::MarkerName[] = "notebook.zim";

namespace
{
const std::string_view PageExtension = ".txt";

// Closes its descriptor at the end of the scope, also when a warning thrown deeper in the
// recursion passes through. A negative value is accepted, so the result of an open can be wrapped
// first and checked after.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

[[noreturn]] void FailOn(const wxString& path)
{
    // Copied before the message is put together, as the string work could overwrite errno.
    const int error = errno;
    ThrowWarning(path + ": " + SystemErrorText(error));
}

// Line ends as the program's own notes keep them: Zim on Windows writes "\r\n".
std::string WithFeeds(std::string text)
{
    // Compacts in place; kept never overtakes at. A "\r" before "\n" is dropped and the "\n"
    // copied on the next turn, while a lone "\r" becomes a feed: "a\r\nb\rc" turns into "a\nb\nc".
    std::size_t kept = 0;
    for (std::size_t at = 0; at < text.size(); ++at)
    {
        if (text[at] != '\r')
            text[kept++] = text[at];
        else if (at + 1 == text.size() || text[at + 1] != '\n')
            text[kept++] = '\n';
    }
    text.resize(kept);
    return text;
}

// The page's text less the header Zim writes first ("Content-Type:
// text/x-zim-wiki", "Wiki-Format:", "Creation-Date:") and the blank line
// that ends it.
std::string WithoutHeader(std::string text)
{
    if (text.rfind("Content-Type:", 0) != 0)
        return text;
    // The first blank line ends the header, and later ones belong to the page. Without one the
    // whole text counts as header and the page has no text.
    const std::size_t end = text.find("\n\n");
    return end == std::string::npos ? std::string() : text.substr(end + 2);
}

std::string Label(std::string name)
{
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

/// A page as the folder holds it: its text file, its folder of sub-pages, or both.
struct Page
{
    bool file = false;
    bool folder = false;
};

class NotebookReader
{
public:
    NotebookReader(const wxString& top, NotesDocument& document, std::vector<wxString>& notices)
        : m_top(top), m_document(document), m_notices(notices)
    {
    }

    void Read()
    {
        const int fd = open(m_top.fn_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            FailOn(m_top);
        const Descriptor folder(fd);
        ReadFolder(folder.Get(), std::string(), 0);
    }

private:
    wxString Full(const std::string& inside) const
    {
        return m_top + "/" + wxString::FromUTF8(inside);
    }

    void LeftOut(const std::string& inside, const wxString& why)
    {
        m_notices.push_back(wxString::FromUTF8(inside) + ": " + why + ", left out");
    }

    void ReadFolder(int folder, const std::string& inside, std::size_t depth)
    {
        const std::string prefix = inside.empty() ? std::string() : inside + "/";
        // Keyed by page name without the extension, so that "Home.txt" and the folder "Home" meet
        // in one entry. The map also sets the order in which pages are added: by the bytes of
        // their names.
        std::map<std::string, Page> pages;
        for (const std::string& name : Names(folder, inside))
        {
            struct stat info;
            // Describes a link itself and not its target; otherwise the test for links below would
            // never be true.
            if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
                FailOn(Full(prefix + name));
            const bool page = name.size() > PageExtension.size() &&
                              name.compare(name.size() - PageExtension.size(), PageExtension.size(),
                                           PageExtension) == 0;
            if (S_ISDIR(info.st_mode))
                pages[name].folder = true;
            else if (S_ISREG(info.st_mode) && page)
                pages[name.substr(0, name.size() - PageExtension.size())].file = true;
            else if (S_ISREG(info.st_mode))
            {
                // The marker is passed over silently only in the top folder; a file of that name
                // further down is reported like any other.
                if (!(depth == 0 && name == ZimNotebook::MarkerName))
                    LeftOut(prefix + name, "not a page");
            }
            else if (S_ISLNK(info.st_mode))
                LeftOut(prefix + name, "a link, which is not followed");
            else
                LeftOut(prefix + name, LocalFile::NotRegular(info.st_mode));
        }
        for (const auto& [name, page] : pages)
        {
            std::optional<NoteText> note;
            if (page.file)
            {
                // Line ends are converted first, because WithoutHeader looks for "\n\n" and would
                // not find the blank line in "\r\n" text.
                std::string text =
                    WithoutHeader(WithFeeds(PageText(folder, prefix + name + ".txt")));
                if (!text.empty())
                    note = NoteText(std::move(text));
            }
            // Added before its sub-pages, so that a parent precedes its children in the document.
            // A page with only a folder, or with no text after its header, is added without a
            // note.
            if (!m_document.AddUtf8(depth, Label(name), std::move(note)))
                throw std::bad_alloc();
            if (page.folder)
            {
                // O_NOFOLLOW makes this fail if the folder was replaced by a link since it was
                // looked at. One descriptor stays open for each level being read.
                const Descriptor below(
                    openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                if (below.Get() < 0)
                    FailOn(Full(prefix + name));
                ReadFolder(below.Get(), prefix + name, depth + 1);
            }
        }
    }

    std::string PageText(int folder, const std::string& inside)
    {
        // The file is opened by its last name alone, relative to folder; the longer path serves
        // for messages.
        const std::string name = inside.substr(inside.rfind('/') + 1);
        const int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            FailOn(Full(inside));
        return ImportSource::ReadText(Full(inside), fd);
    }

    // Hidden names, such as Zim's own cache, are passed over.
    std::vector<std::string> Names(int folder, const std::string& inside) const
    {
        // closedir closes the descriptor it was given, so it gets a duplicate: the caller still
        // needs folder to open the pages.
        DIR* dir = fdopendir(dup(folder));
        if (!dir)
            FailOn(inside.empty() ? m_top : Full(inside));
        std::vector<std::string> names;
        while (const dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.emplace_back(entry->d_name);
        closedir(dir);
        // readdir promises no order; sorting keeps the notices in the same order from one read to
        // the next.
        std::sort(names.begin(), names.end());
        return names;
    }

    const wxString m_top;
    NotesDocument& m_document;
    std::vector<wxString>& m_notices;
};
} // namespace

bool ZimNotebook::IsNotebook(const wxString& folder)
{
    struct stat info;
    const wxString marker = folder + "/" + MarkerName;
    // lstat does not follow links, so a link with the marker's name does not make a folder a
    // notebook.
    return lstat(marker.fn_str(), &info) == 0 && S_ISREG(info.st_mode);
}

NotesDocument ZimNotebook::Read(const wxString& folder, std::vector<wxString>* notices)
{
    NotesDocument document;
    std::vector<wxString> told;
    // Without a list from the caller, the notices go into told and are discarded on return.
    NotebookReader(folder, document, notices ? *notices : told).Read();
    return document;
}
