/*
 * Stores a NotesDocument as a tree of folders, and reads such a tree or a folder made elsewhere
 * back into a document. A node becomes a text file named after its label, its children go into a
 * folder of the same name without the extension, and an index in each folder keeps the order, the
 * exact labels and which nodes have a note. FolderWriter walks the flat node list with one cursor
 * shared by all levels, while FolderReader descends the folders and adds parents before children.
 * Below the top folder, entries are opened relative to their folder's descriptor, and paths serve
 * only for messages.
 */
#include "storage/folder_format.h"

#include <algorithm>
#include <cerrno>
#include <cwctype>
#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/exception.h"
#include "storage/import_source.h"
#include "storage/notes_document.h"
#include "storage/utf8.h"

const char FolderFormat::IndexName[] = "arvelo-index.txt";

namespace
{
const char NoteExtension[] = ".md";
// Written at the top of each index and compared again by ReadIndexed, so replacing any of its
// words stops existing folders from being read.
const char IndexHeader[] = "# Arvelo folder: the nodes in order, as NAME<TAB>note|-<TAB>LABEL";
// Bytes: room for " (99999)" and ".md" within any file system's 255.
const std::size_t LongestName = 120;

// Owns one file descriptor and closes it at the end of the scope, also when an error is thrown. A
// negative value owns nothing. Copies are deleted because two owners would close the same number
// twice.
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
    int Release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Reads errno, so it must follow the failed call before anything else can set it.
[[noreturn]] void FailOn(const wxString& path)
{
    ThrowWarning(path + ": " + SystemErrorText(errno));
}

wxString Joined(const wxString& folder, const std::string& name)
{
    return folder + "/" + wxString::FromUTF8(name.data(), name.size());
}

bool IsReserved(const std::string& name)
{
    // Windows keeps these names for devices, whatever follows a dot.
    std::string stem = name.substr(0, name.find('.'));
    // Spaces before the dot do not count either, so "com1 .txt" has the stem "COM1".
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    std::transform(stem.begin(), stem.end(), stem.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    static const std::set<std::string> reserved = {"CON", "PRN", "AUX", "NUL"};
    if (reserved.count(stem))
        return true;
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
           std::isdigit(static_cast<unsigned char>(stem[3]));
}

std::string CutToLength(std::string name, std::size_t length)
{
    if (name.size() <= length)
        return name;
    std::size_t cut = length;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so that no character is split. With a
    // limit of 120 and a two-byte character at 119 and 120, the cut moves to 119 and the whole
    // character goes.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    name.resize(cut);
    return name;
}

// Makes a label usable as a file name: "a/b" becomes "a_b", ".." becomes "__" and "con.txt"
// becomes "_con.txt". Different labels can give the same result, which FileNames then tells apart.
// The label itself is not lost, since the index keeps it.
std::string SafeName(const std::string& label)
{
    std::string name;
    for (char c : label)
    {
        const auto byte = static_cast<unsigned char>(c);
        const bool unsafe = byte < 0x20 || byte == 0x7F ||
                            std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
        name += unsafe ? '_' : c;
    }
    // Cut before the ends are checked, because the cut can leave a space or dot as the new last
    // character.
    name = CutToLength(name, LongestName);
    // Hidden files, "." and "..", and the ends Windows drops.
    if (!name.empty() && name.front() == '.')
        name.front() = '_';
    if (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.back() = '_';
    if (name.empty())
        name = "_";
    if (IsReserved(name))
        name.insert(0, "_");
    return name;
}

// Folded as file systems that ignore case fold it, whatever the user's locale.
std::string Folded(const std::string& name)
{
    // Created once and kept for the life of the process. If the system lacks this locale the value
    // is null, and the loop falls back to the current locale.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    std::wstring wide = wxString::FromUTF8(name.data(), name.size()).ToStdWstring();
    for (wchar_t& c : wide)
        c = unicode ? static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), unicode))
                    : static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return ToUtf8(wxString(wide));
}

// Keeps a label on one index line and free of tabs, which separate the fields. The backslash is
// doubled as well, so a label holding a backslash followed by t does not come back as a tab.
void AppendEscaped(std::string& out, std::string_view text)
{
    for (char c : text)
    {
        switch (c)
        {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

std::string Unescaped(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // A backslash at the very end has nothing to escape and stays as it is.
        if (text[i] != '\\' || i + 1 == text.size())
        {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        // Any other character stands for itself, which turns a doubled backslash into one.
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

void WriteFile(int folder, const wxString& path, const std::string& name, std::string_view text)
{
    // O_EXCL makes an existing entry an error instead of overwriting it. The file is readable and
    // writable by its owner only.
    Descriptor fd(
        openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.Get() < 0)
        FailOn(path);
    while (!text.empty())
    {
        const ssize_t done = write(fd.Get(), text.data(), text.size());
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            FailOn(path);
        // write may accept only part of the text, so the loop goes on with the rest.
        text.remove_prefix(static_cast<std::size_t>(done));
    }
    // Some file systems report a failed write only at close, so the result is checked. Release
    // comes first, to keep the destructor from closing the number again.
    if (close(fd.Release()) != 0)
        FailOn(path);
}

int OpenFolder(int parent, const wxString& path, const char* name)
{
    // O_DIRECTORY refuses anything that is not a folder, and O_NOFOLLOW refuses a symbolic link as
    // the last part of the name.
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        FailOn(path);
    return fd;
}

// Writes the nodes in list order. m_next is the next node to write; the recursion through
// WriteNode and WriteLevel moves it past a whole branch, so on return it stands at the next
// sibling. This relies on a child being exactly one level deeper than its parent.
class FolderWriter
{
public:
    explicit FolderWriter(const NotesDocument& document) : m_nodes(document.Nodes()) {}

    /// Writes the siblings from m_next on at depth, with their branches.
    void WriteLevel(int folder, const wxString& path, std::size_t depth)
    {
        std::vector<std::size_t> siblings;
        std::vector<std::string> labels;
        // Collects the whole level before writing, because names can only be made distinct with
        // all siblings known. The scan passes over deeper nodes and ends at the first shallower
        // one, where the parent's branch ends.
        for (std::size_t i = m_next; i < m_nodes.size() && m_nodes[i].depth >= depth; ++i)
            if (m_nodes[i].depth == depth)
            {
                siblings.push_back(i);
                labels.push_back(ToUtf8(m_nodes[i].label));
            }
        const std::vector<std::string> names = FolderFormat::FileNames(labels);
        std::string index = std::string(IndexHeader) + "\n";
        for (std::size_t s = 0; s < siblings.size(); ++s)
        {
            WriteNode(folder, path, names[s], depth);
            index += names[s];
            index += m_nodes[siblings[s]].note ? "\tnote\t" : "\t-\t";
            AppendEscaped(index, labels[s]);
            index += '\n';
        }
        // Written last, so a level that failed midway has no index.
        WriteFile(folder, Joined(path, FolderFormat::IndexName), FolderFormat::IndexName, index);
    }

private:
    void WriteNode(int folder, const wxString& path, const std::string& name, std::size_t depth)
    {
        const NotesDocument::Node& node = m_nodes[m_next++];
        const std::string fileName = name + NoteExtension;
        // A node without a note still gets an empty file; the "-" in the index tells it from an
        // empty note.
        WriteFile(folder, Joined(path, fileName), fileName,
                  node.note ? node.note->Utf8() : std::string());
        // The list holds a branch directly after its parent, so a next node that is no deeper
        // means there are no children and no folder is made.
        if (m_next == m_nodes.size() || m_nodes[m_next].depth <= depth)
            return;
        // Built before mkdirat, so that no string work comes between a failure and the reading of
        // errno.
        const wxString branchPath = Joined(path, name);
        if (mkdirat(folder, name.c_str(), 0700) != 0)
            FailOn(branchPath);
        const Descriptor branch(OpenFolder(folder, branchPath, name.c_str()));
        WriteLevel(branch.Get(), branchPath, depth + 1);
    }

    const std::vector<NotesDocument::Node> m_nodes;
    std::size_t m_next = 0;
};

enum class EntryKind
{
    None,
    File,
    Folder,
    Other
};

// Looks at the entry itself, so a symbolic link is Other and is not followed. None covers every
// failed lookup, not just a missing entry.
EntryKind KindOf(int folder, const std::string& name)
{
    struct stat info;
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return EntryKind::None;
    if (S_ISREG(info.st_mode))
        return EntryKind::File;
    return S_ISDIR(info.st_mode) ? EntryKind::Folder : EntryKind::Other;
}

std::string ReadFileIn(int folder, const wxString& path, const std::string& name)
{
    const int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        FailOn(path);
    return ImportSource::ReadText(path, fd);
}

// Splits at the last dot and ignores the case of the extension: "Plan.MD" gives the stem "Plan".
// The stem is meaningful only when the result is true.
bool HasTextExtension(const std::string& name, std::string& stem)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return false;
    std::string extension = name.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    stem = name.substr(0, dot);
    return extension == ".md" || extension == ".txt";
}

std::vector<std::string> FolderEntries(int folder, const wxString& path)
{
    // closedir also closes the descriptor it was given, so it gets a duplicate and the caller's
    // stays open. The two share one read position, so a second listing through folder would start
    // where this one ended.
    DIR* dir = fdopendir(dup(folder));
    if (!dir)
        FailOn(path);
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.')
            names.emplace_back(entry->d_name);
    closedir(dir);
    // readdir promises no order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

bool IsEmptyFolder(int folder, const wxString& path)
{
    DIR* dir = fdopendir(dup(folder));
    if (!dir)
        FailOn(path);
    bool empty = true;
    // Hidden files count as content here, although FolderEntries skips them.
    while (const dirent* entry = readdir(dir))
        empty = empty &&
                (std::string_view(entry->d_name) == "." || std::string_view(entry->d_name) == "..");
    closedir(dir);
    return empty;
}

class FolderReader
{
public:
    NotesDocument Take() { return std::move(m_document); }

    void ReadLevel(int folder, const wxString& path, std::size_t depth)
    {
        // Decided anew for each folder, so an indexed tree may contain a folder without an index,
        // and the reverse.
        if (KindOf(folder, FolderFormat::IndexName) == EntryKind::File)
            ReadIndexed(folder, path, depth);
        else
            ReadForeign(folder, path, depth);
    }

private:
    void ReadIndexed(int folder, const wxString& path, std::size_t depth)
    {
        const wxString indexPath = Joined(path, FolderFormat::IndexName);
        const std::string index = ReadFileIn(folder, indexPath, FolderFormat::IndexName);
        std::size_t lineNumber = 0;
        for (std::size_t start = 0; start < index.size();)
        {
            std::size_t end = index.find('\n', start);
            // The last line may lack its newline. Then start ends up one past the size and the
            // loop stops.
            if (end == std::string::npos)
                end = index.size();
            const std::string_view line(index.data() + start, end - start);
            ++lineNumber;
            start = end + 1;
            if (lineNumber == 1 && line != std::string_view(IndexHeader).substr(0, line.size()))
                ImportSource::Fail(indexPath, 1, "not the first line of an index");
            if (lineNumber > 1 && !line.empty())
                ReadIndexLine(folder, path, depth, line, {indexPath, lineNumber});
        }
    }

    struct Place
    {
        // Refers to the path held by ReadIndexed, which outlives the calls that use it.
        const wxString& file;
        std::size_t line;
    };

    void ReadIndexLine(int folder, const wxString& path, std::size_t depth, std::string_view line,
                       const Place& at)
    {
        const std::size_t first = line.find('\t');
        // In "Plan<TAB>note<TAB>My plan" the tabs are at 4 and 9, so the kind is the four
        // characters from 5. Without a first tab the search for a second is skipped and the line
        // is refused.
        const std::size_t second =
            first == std::string_view::npos ? first : line.find('\t', first + 1);
        if (second == std::string_view::npos)
            ImportSource::Fail(at.file, at.line, "not NAME, note or -, and LABEL between tabs");
        const std::string name(line.substr(0, first));
        const std::string_view kind = line.substr(first + 1, second - first - 1);
        // The name is used to open entries, so it must stay within this folder: no slash, and no
        // leading dot, which also rules out "..".
        if (name.empty() || name.front() == '.' || name.find('/') != std::string::npos)
            ImportSource::Fail(at.file, at.line, "not a file name of this folder");
        if (kind != "note" && kind != "-")
            ImportSource::Fail(at.file, at.line, "neither \"note\" nor \"-\"");
        const std::string label = Unescaped(line.substr(second + 1));
        NotesDocument::Node node{depth, wxString::FromUTF8(label.data(), label.size()),
                                 std::nullopt};
        const std::string fileName = name + NoteExtension;
        if (kind == "note")
        {
            if (KindOf(folder, fileName) != EntryKind::File)
                ImportSource::Fail(at.file, at.line, "no file " + wxString::FromUTF8(fileName));
            node.note = NoteText(ReadFileIn(folder, Joined(path, fileName), fileName));
        }
        // Added before its branch is read, because a node's depth places it under the nodes
        // already added.
        m_document.Add(std::move(node));
        ReadBranch(folder, path, name, depth, &at);
    }

    void ReadBranch(int folder, const wxString& path, const std::string& name, std::size_t depth,
                    const Place* at)
    {
        const EntryKind kind = KindOf(folder, name);
        // No folder of that name means a node without children.
        if (kind == EntryKind::None)
            return;
        if (kind != EntryKind::Folder)
        {
            // Only an index entry has a place to report; for a folder without an index, at is null
            // and the entry is passed over.
            if (at)
                ImportSource::Fail(at->file, at->line,
                                   "\"" + wxString::FromUTF8(name) + "\" is not a folder");
            return;
        }
        const wxString branchPath = Joined(path, name);
        const Descriptor branch(OpenFolder(folder, branchPath, name.c_str()));
        ReadLevel(branch.Get(), branchPath, depth + 1);
    }

    // A folder from elsewhere: a file and a folder of one name are one node.
    void ReadForeign(int folder, const wxString& path, std::size_t depth)
    {
        // Maps a stem to its files, since "a.md" and "a.txt" share the stem "a".
        std::map<std::string, std::vector<std::string>> files;
        std::set<std::string> folders;
        for (const std::string& name : FolderEntries(folder, path))
        {
            std::string stem;
            const EntryKind kind = KindOf(folder, name);
            if (kind == EntryKind::Folder)
                folders.insert(name);
            else if (kind == EntryKind::File && HasTextExtension(name, stem))
                files[stem].push_back(name);
        }
        // A set merges a folder and a file of the same name into one label and gives the labels in
        // byte order.
        std::set<std::string> labels(folders);
        for (const auto& [stem, names] : files)
            labels.insert(stem);
        for (const std::string& label : labels)
        {
            const std::vector<std::string>& texts = files[label];
            // Runs at least once, so a folder with no text file still gives a node. With "a.md"
            // and "a.txt" it gives two nodes labelled "a", and a folder "a" then hangs under the
            // second.
            for (std::size_t i = 0; i < std::max<std::size_t>(texts.size(), 1); ++i)
            {
                NotesDocument::Node node{depth, wxString::FromUTF8(label.data(), label.size()),
                                         std::nullopt};
                if (i < texts.size())
                    node.note = NoteText(ReadFileIn(folder, Joined(path, texts[i]), texts[i]));
                m_document.Add(std::move(node));
            }
            if (folders.count(label))
                ReadBranch(folder, path, label, depth, nullptr);
        }
    }

    NotesDocument m_document;
};
} // namespace

// Gives each sibling a name that is unique even where case is ignored, in the order of the labels.
// "Plan", "plan" and "plan.md" become "Plan", "plan (2)" and "plan.md (2)", the last because the
// first node's file already uses "plan.md".
std::vector<std::string> FolderFormat::FileNames(const std::vector<std::string>& labels)
{
    // Reserves the index's own name, so no node's file or folder can take it.
    std::set<std::string> taken = {Folded(IndexName)};
    std::vector<std::string> names;
    names.reserve(labels.size());
    for (const std::string& label : labels)
    {
        const std::string safe = SafeName(label);
        std::string name = safe;
        // Both forms must be free, as the bare name may become a folder and the extended one a
        // file. The number is added to safe, not to the last attempt, so numbers do not pile up.
        for (int n = 2; taken.count(Folded(name)) || taken.count(Folded(name + NoteExtension)); ++n)
            name = safe + " (" + std::to_string(n) + ")";
        taken.insert(Folded(name));
        taken.insert(Folded(name + NoteExtension));
        names.push_back(name);
    }
    return names;
}

void FolderFormat::Write(const NotesDocument& document, const wxString& folder)
{
    const wxScopedCharBuffer path = folder.fn_str();
    // An existing entry is accepted at first; OpenFolder then refuses it if it is not a folder,
    // and the check below if it has content.
    if (mkdir(path, 0700) != 0 && errno != EEXIST)
        FailOn(folder);
    const Descriptor top(OpenFolder(AT_FDCWD, folder, path));
    if (!IsEmptyFolder(top.Get(), folder))
        ThrowWarning(folder + ": not an empty folder");
    FolderWriter(document).WriteLevel(top.Get(), folder, 0);
}

NotesDocument FolderFormat::Read(const wxString& folder)
{
    const Descriptor top(OpenFolder(AT_FDCWD, folder, folder.fn_str()));
    FolderReader reader;
    reader.ReadLevel(top.Get(), folder, 0);
    // Moves the document out of the reader, which is not used again.
    return reader.Take();
}
