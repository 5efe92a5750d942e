/*
 * Stores a tree of nodes as nested folders and reads such folders back. Writing builds the whole
 * tree in a temporary folder beside the target and renames it at the end; a failure removes that
 * folder and passes the error on. Reading takes each folder's nodes from its index, then the rest
 * by name, and adds them depth first. The writing, reading and removing walks each use a stack of
 * levels instead of recursion, with one open descriptor and a FolderPath. These three must step
 * down and up together, because names are resolved relative to the open descriptor.
 */
#include "storage/folder_format.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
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
#include "storage/local_file.h"
#include "storage/notes_document.h"
#include "storage/utf8.h"

const char FolderFormat::IndexName[] = "arvelo-index.txt";

namespace
{
const char NoteExtension[] = ".md";
// The writer puts this on the first line and the reader compares with it. Text added at the end
// still lets existing indexes read, since a shorter line that matches the start is accepted;
// another change makes them fail.
const char IndexHeader[] = "# Arvelo folder: the nodes in order, as NAME<TAB>note|-<TAB>LABEL";
// Bytes: room for " (99999)" and ".md" within any file system's 255.
const std::size_t LongestName = 120;
// Bytes of the target's name in the temporary folder's, within any file system's 255.
const std::size_t MaxBaseInTemporary = 200;

// Sole owner of a file descriptor, closed on destruction; a negative value means none. Copying is
// deleted because two owners would close one number twice, and the second close could hit a file
// opened in between.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { Reset(-1); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    // The caller must close what it gets; the destructor then finds -1 and does nothing.
    int Release() { return std::exchange(m_fd, -1); }
    // The argument is evaluated before the old descriptor is closed. Enter and Leave depend on
    // that: they open the new folder relative to the old one.
    void Reset(int fd)
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// Characters of a path a message shows: a folder thousands of levels deep
// still makes one short line.
const std::size_t ShownHead = 80;
const std::size_t ShownTail = 119;

// A file name may hold a line break or another control character, so each becomes '?' to keep a
// message on one line.
wxString OneLine(wxString text)
{
    for (auto c = text.begin(); c != text.end(); ++c)
        if (*c < 0x20 || *c == 0x7F)
            *c = '?';
    return text;
}

wxString Shortened(const wxString& path)
{
    // The longest result is 80 + 1 + 119 = 200 characters: a path of 200 stays whole, one of 201
    // loses two from its middle. Shortening a result again therefore cuts nothing more.
    if (path.length() <= ShownHead + ShownTail + 1)
        return OneLine(path);
    return OneLine(path.Left(ShownHead) + wxString::FromUTF8("\u2026") + path.Right(ShownTail));
}

/// The folder being walked, as the names below the top one, for messages:
/// no path is made unless one is shown, and a long one is cut in the middle.
class FolderPath
{
public:
    explicit FolderPath(const wxString& top) : m_top(top) {}

    void Push(const std::string& name) { m_names.push_back(name); }
    // Needs a name pushed before, as Last does; the walks call Leave only for a folder they
    // entered.
    void Pop() { m_names.pop_back(); }
    const std::string& Last() const { return m_names.back(); }

    /// The path of name in the folder walked now.
    wxString Of(const std::string& name) const
    {
        wxString head = m_top;
        std::size_t first = 0;
        const std::size_t count = m_names.size() + 1;
        // Adds names from the top until the head is past 200 characters or the names run out.
        // first then counts the names used, and if that is all of them the path is complete.
        for (; first < count && head.length() <= ShownHead + ShownTail + 1; ++first)
            head += "/" + Name(first, name);
        if (first == count)
            return Shortened(head);
        wxString tail;
        // Built from the deepest name upward, stopping once it is past 119 characters, so the
        // names between head and tail are never converted. It ends at first, so no name is used
        // twice.
        for (std::size_t last = count; last > first && tail.length() <= ShownTail; --last)
            tail = "/" + Name(last - 1, name) + tail;
        return Shortened(head.Left(ShownHead) + wxString::FromUTF8("\u2026") +
                         tail.Right(ShownTail));
    }

private:
    wxString Name(std::size_t at, const std::string& name) const
    {
        // The position just past the pushed names stands for the name asked about, the last part
        // of the path.
        const std::string& part = at < m_names.size() ? m_names[at] : name;
        return wxString::FromUTF8(part.data(), part.size());
    }

    wxString m_top;
    std::vector<std::string> m_names;
};

[[noreturn]] void FailOn(const wxString& path)
{
    // Copied before the message is built, since the calls that build it may change errno.
    const int error = errno;
    ThrowWarning(Shortened(path) + ": " + SystemErrorText(error));
}

// Judges the part before the first dot, without trailing spaces and in upper case: "con.txt" gives
// CON and "com1 .x" gives COM1, both reserved, while "COM10" has five characters and is not.
bool IsReserved(const std::string& name)
{
    // Windows keeps these names for devices, whatever follows a dot.
    std::string stem = name.substr(0, name.find('.'));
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
    // A byte of the form 10xxxxxx continues a UTF-8 character, and cutting in front of it would
    // split that character. With length 120 and a two-byte character at bytes 119 and 120,
    // name[120] is such a byte, so the cut moves back to 119.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    name.resize(cut);
    return name;
}

// The order of the steps matters. The ends are checked after the cut, which may leave a space or
// dot last, and the reserved names after the ends are replaced. "a/b: c" becomes "a_b_ c", ".."
// becomes "__", an empty label "_", and "con.txt" becomes "_con.txt". Different labels can give
// one name; FileNames tells them apart.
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
    // Made once and kept while the program runs. If it cannot be made, the loop below falls back
    // to the process's current locale.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    std::wstring wide = wxString::FromUTF8(name.data(), name.size()).ToStdWstring();
    for (wchar_t& c : wide)
        c = unicode ? static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), unicode))
                    : static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return ToUtf8(wxString(wide));
}

// Keeps a label within its line and its field of the index: a raw line break would end the line
// early. The backslash is doubled so that a label which already holds a backslash and an n reads
// back as those two characters. Unescaped must know each escape added here.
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
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size())
        {
            out += text[i];
            continue;
        }
        // Takes both characters of the pair at once, so in backslash, backslash, n the second
        // backslash does not start an escape of its own. After a backslash, a character other than
        // t, n and r stands for itself.
        const char next = text[++i];
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

void WriteFile(int folder, const FolderPath& at, const std::string& name, std::string_view text,
               mode_t mode)
{
    // With O_EXCL a name that exists already, even as a link, is an error: nothing is overwritten
    // or written through a link.
    Descriptor fd(
        openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd.Get() < 0)
        FailOn(at.Of(name));
    while (!text.empty())
    {
        const ssize_t done = write(fd.Get(), text.data(), text.size());
        // A call interrupted before it wrote anything is tried again. A call that took only part
        // of the text is followed by another for the rest.
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            FailOn(at.Of(name));
        text.remove_prefix(static_cast<std::size_t>(done));
    }
    // Closed by hand because some file systems report a failed write only here. Release comes
    // first, so the destructor does not close the same number again.
    if (close(fd.Release()) != 0)
        FailOn(at.Of(name));
}

int OpenFolder(int parent, const wxString& path, const char* name)
{
    // A link or a plain file as the last part of name is an error here. The caller owns the
    // descriptor returned, and path serves only for the message.
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        FailOn(path);
    return fd;
}

// One descriptor for the whole walk, however deep: a folder's parent is
// opened again through "..", which, in a folder opened without following
// links, is the folder it was opened from.
void Enter(Descriptor& current, FolderPath& at, const std::string& name)
{
    // The name is pushed only after the folder has opened, so when this throws, descriptor and
    // path still agree.
    current.Reset(OpenFolder(current.Get(), at.Of(name), name.c_str()));
    at.Push(name);
}

/// Back to the parent folder; returns the name of the one left.
std::string Leave(Descriptor& current, FolderPath& at)
{
    // A copy, because Pop destroys the string that Last refers to.
    std::string left = at.Last();
    at.Pop();
    current.Reset(OpenFolder(current.Get(), at.Of(left), ".."));
    return left;
}

class FolderWriter
{
public:
    // Links each node to its next sibling in one pass, so that a level can be listed without
    // scanning the subtrees between. Expects the nodes in depth-first order, a parent before its
    // children. Of the mode only read and write bits are kept.
    FolderWriter(const NotesDocument& document, int mode)
        : m_nodes(document.Nodes()), m_nextSibling(m_nodes.size(), NoSibling),
          m_mode(static_cast<mode_t>(mode) & 0666)
    {
        std::vector<std::size_t> lastAt;
        for (std::size_t i = 0; i < m_nodes.size(); ++i)
        {
            const std::size_t depth = m_nodes[i].depth;
            if (depth < lastAt.size() && lastAt[depth] != NoSibling)
                m_nextSibling[lastAt[depth]] = i;
            // Shrinking forgets the deeper nodes, so children of different parents are not linked.
            // With depths 0, 1, 0, 1 the third node drops the second from lastAt: the first links
            // to the third, and the fourth starts a chain of its own.
            lastAt.resize(depth + 1, NoSibling);
            lastAt[depth] = i;
        }
    }

    /// Writes every node below the open folder top, depth first, without
    /// recursion.
    void Write(int top, const wxString& shown)
    {
        // A duplicate, because the walk closes its descriptor at each step while the caller still
        // owns top.
        Descriptor current(dup(top));
        if (current.Get() < 0)
            FailOn(shown);
        FolderPath at(shown);
        std::vector<Level> levels;
        // An empty document still gets one level without nodes, so the folder holds an index with
        // just its first line.
        levels.push_back(LevelFrom(m_nodes.empty() ? NoSibling : 0));
        while (!levels.empty())
        {
            Level& level = levels.back();
            if (level.next == level.nodes.size())
            {
                // The index is written last in each folder, when its nodes and all their
                // subfolders are done, and while the descriptor is still on that folder.
                WriteFile(current.Get(), at, FolderFormat::IndexName, level.index, m_mode);
                levels.pop_back();
                if (!levels.empty())
                    Leave(current, at);
                continue;
            }
            const std::size_t s = level.next++;
            const std::size_t node = level.nodes[s];
            const std::string name = level.names[s];
            WriteNode(current.Get(), at, level, s);
            // In depth-first order a deeper node right after this one is its first child. A node
            // without children gets no folder.
            if (node + 1 < m_nodes.size() && m_nodes[node + 1].depth > m_nodes[node].depth)
            {
                if (mkdirat(current.Get(), name.c_str(), 0700) != 0)
                    FailOn(at.Of(name));
                Enter(current, at, name);
                // May move the levels in memory, so the reference level must not be used after
                // this.
                levels.push_back(LevelFrom(node + 1));
            }
        }
    }

private:
    static constexpr std::size_t NoSibling = static_cast<std::size_t>(-1);

    struct Level
    {
        std::vector<std::size_t> nodes;
        std::vector<std::string> names;
        std::size_t next = 0;
        std::string index;
    };

    Level LevelFrom(std::size_t first) const
    {
        Level level;
        std::vector<std::string> labels;
        for (std::size_t i = first; i != NoSibling; i = m_nextSibling[i])
        {
            level.nodes.push_back(i);
            labels.push_back(ToUtf8(m_nodes[i].label));
        }
        // Named all together, since each name must differ from those of its siblings.
        level.names = FolderFormat::FileNames(labels);
        level.index = std::string(IndexHeader) + "\n";
        return level;
    }

    void WriteNode(int folder, const FolderPath& at, Level& level, std::size_t s) const
    {
        const NotesDocument::Node& node = m_nodes[level.nodes[s]];
        const std::string fileName = level.names[s] + NoteExtension;
        // A node without a note gets an empty file too. Only the "note" or "-" in the index tells
        // it from a node whose note is empty.
        WriteFile(folder, at, fileName, node.note ? node.note->Utf8() : std::string(), m_mode);
        level.index += level.names[s];
        level.index += node.note ? "\tnote\t" : "\t-\t";
        AppendEscaped(level.index, ToUtf8(node.label));
        level.index += '\n';
    }

    const std::vector<NotesDocument::Node> m_nodes;
    std::vector<std::size_t> m_nextSibling;
    const mode_t m_mode;
};

enum class EntryKind
{
    None,
    File,
    Folder,
    Other
};

// Judges the entry itself and not what a link leads to, so a link is Other. None also stands for
// an entry that could not be examined, whatever the reason.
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

// Compares the last extension without regard to case: "Notes.MD" gives the stem "Notes", "a.b.txt"
// gives "a.b". A name whose only dot is its first character has no extension. Use stem only when
// the result is true, as it is set for other extensions too.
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

/// The names in a folder; hidden ones too when asked.
std::vector<std::string> FolderEntries(int folder, const wxString& path, bool hidden = false)
{
    // closedir closes the duplicate and leaves the caller's descriptor open. Both share one read
    // position, so a second listing through the same descriptor would start at the end; callers
    // list a folder once after opening it.
    DIR* dir = fdopendir(dup(folder));
    if (!dir)
        FailOn(path);
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir))
    {
        const std::string_view name = entry->d_name;
        if (name != "." && name != ".." && (hidden || name.front() != '.'))
            names.emplace_back(name);
    }
    closedir(dir);
    // readdir promises no order; sorting by bytes makes an import give the same nodes in the same
    // order each time.
    std::sort(names.begin(), names.end());
    return names;
}

// Removes what a failed export wrote, as deep as it went, through one descriptor.
void RemoveTree(const std::string& top)
{
    Descriptor current(open(top.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (current.Get() < 0)
        return;
    FolderPath at(wxString::FromUTF8(top));
    // Empties the open folder of everything but its subfolders and returns those for the walk to
    // enter. A link is unlinked itself and its target left alone.
    const auto clear = [&current, &at] {
        std::vector<std::string> folders;
        for (const std::string& name : FolderEntries(current.Get(), at.Of("."), true))
            if (KindOf(current.Get(), name) == EntryKind::Folder)
                folders.push_back(name);
            else
                unlinkat(current.Get(), name.c_str(), 0);
        return folders;
    };
    try
    {
        std::vector<std::vector<std::string>> levels{clear()};
        while (!levels.empty())
        {
            if (levels.back().empty())
            {
                levels.pop_back();
                if (levels.empty())
                    break;
                const std::string left = Leave(current, at);
                // Removed from its parent, after the walk has left it: by then its own files and
                // subfolders have been dealt with.
                unlinkat(current.Get(), left.c_str(), AT_REMOVEDIR);
                continue;
            }
            const std::string name = std::move(levels.back().back());
            levels.back().pop_back();
            Enter(current, at, name);
            levels.push_back(clear());
        }
    }
    catch (ArveloException* raised)
    {
        // Left behind under a hidden name; the failure being told matters more.
        delete raised;
    }
    current.Reset(-1);
    rmdir(top.c_str());
}

/// One node of a folder being read, as its index or its names give it.
struct Entry
{
    std::string label;
    std::string noteFile;   // empty: none
    bool noteNamed = false; // an empty file is still an empty note
    std::string branch;     // the folder of its children; empty: none
};

// Why an entry that could be a node's, but is neither a regular file nor a
// folder, is left out; empty for one that could be nobody's node. Links are
// never followed, but one that leads to a folder is told all the same.
wxString LeftOutReason(int folder, const std::string& name)
{
    struct stat info;
    std::string stem;
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return wxString();
    struct stat led;
    // Goes on only for a name ending in .md or .txt, or for a link whose target is a folder; the
    // second fstatat follows the link to find out. A link "photo.png" to a picture is thus passed
    // over without a notice.
    if (!HasTextExtension(name, stem) &&
        !(S_ISLNK(info.st_mode) && fstatat(folder, name.c_str(), &led, 0) == 0 &&
          S_ISDIR(led.st_mode)))
        return wxString();
    return LocalFile::NotRegular(info.st_mode);
}

// Serves a single Read: the document gathers in a member and is moved out at the end. Notices go
// into the caller's vector, which must outlive the reader.
class FolderReader
{
public:
    explicit FolderReader(std::vector<wxString>& notices) : m_notices(notices) {}

    NotesDocument Read(const wxString& folder)
    {
        Descriptor current(OpenFolder(AT_FDCWD, folder, folder.fn_str()));
        FolderPath at(folder);
        m_top = folder;
        std::vector<Level> levels;
        levels.push_back({Entries(current.Get(), at), 0});
        while (!levels.empty())
        {
            Level& level = levels.back();
            if (level.next == level.entries.size())
            {
                levels.pop_back();
                if (!levels.empty())
                    Leave(current, at);
                continue;
            }
            // Moved out of the level, because the push_back below may move the levels while entry
            // is still in scope.
            const Entry entry = std::move(level.entries[level.next++]);
            // The number of open levels less one is the depth: nodes of the top folder get 0,
            // those in its subfolders 1.
            AddNode(current.Get(), at, levels.size() - 1, entry);
            if (!entry.branch.empty())
            {
                Enter(current, at, entry.branch);
                levels.push_back({Entries(current.Get(), at), 0});
            }
        }
        return std::move(m_document);
    }

private:
    struct Level
    {
        std::vector<Entry> entries;
        std::size_t next;
    };

    void AddNode(int folder, const FolderPath& at, std::size_t depth, const Entry& entry)
    {
        NotesDocument::Node node{depth, wxString::FromUTF8(entry.label.data(), entry.label.size()),
                                 std::nullopt};
        if (!entry.noteFile.empty())
        {
            std::string text = ReadFileIn(folder, at.Of(entry.noteFile), entry.noteFile);
            // A file that is empty and marked "-" gives no note. If text was put into it after the
            // export, it is read as a note despite the "-".
            if (entry.noteNamed || !text.empty())
                node.note = NoteText(std::move(text));
        }
        m_document.Add(std::move(node));
    }

    /// The nodes of the open folder in order: those its index names, then
    /// every other one by name, each told as not in the index.
    std::vector<Entry> Entries(int folder, const FolderPath& at)
    {
        std::vector<Entry> entries;
        // Claimed from the start, or the index, a .txt file itself, would be imported as a node.
        std::set<std::string> claimed = {FolderFormat::IndexName};
        const bool indexed = KindOf(folder, FolderFormat::IndexName) == EntryKind::File;
        if (indexed)
            ReadIndex(folder, at, entries, claimed);
        AddUnnamed(folder, at, entries, claimed, indexed);
        return entries;
    }

    void ReadIndex(int folder, const FolderPath& at, std::vector<Entry>& entries,
                   std::set<std::string>& claimed)
    {
        const wxString indexPath = at.Of(FolderFormat::IndexName);
        const std::string index = ReadFileIn(folder, indexPath, FolderFormat::IndexName);
        std::size_t lineNumber = 0;
        for (std::size_t start = 0; start < index.size();)
        {
            std::size_t end = index.find('\n', start);
            if (end == std::string::npos)
                end = index.size();
            const std::string_view line(index.data() + start, end - start);
            ++lineNumber;
            start = end + 1;
            // Compared only as far as the line goes, so a first line cut short passes, while a
            // longer or different one stops the import.
            if (lineNumber == 1 && line != std::string_view(IndexHeader).substr(0, line.size()))
                ImportSource::Fail(indexPath, 1, "not the first line of an index");
            if (lineNumber > 1 && !line.empty())
                ReadIndexLine(folder, line, {indexPath, lineNumber}, entries, claimed);
        }
    }

    struct Place
    {
        const wxString& file;
        std::size_t line;
    };

    void ReadIndexLine(int folder, std::string_view line, const Place& at,
                       std::vector<Entry>& entries, std::set<std::string>& claimed)
    {
        const std::size_t first = line.find('\t');
        // Only the first two tabs divide the line; the label is everything after the second.
        const std::size_t second =
            first == std::string_view::npos ? first : line.find('\t', first + 1);
        if (second == std::string_view::npos)
            ImportSource::Fail(at.file, at.line, "not NAME, note or -, and LABEL between tabs");
        const std::string name(line.substr(0, first));
        const std::string_view kind = line.substr(first + 1, second - first - 1);
        // A slash would lead out of this folder, and a leading dot covers ".", ".." and hidden
        // names. SafeName makes none of these, so an exported index passes.
        if (name.empty() || name.front() == '.' || name.find('/') != std::string::npos)
            ImportSource::Fail(at.file, at.line, "not a file name of this folder");
        if (kind != "note" && kind != "-")
            ImportSource::Fail(at.file, at.line, "neither \"note\" nor \"-\"");
        const std::string fileName = name + NoteExtension;
        const EntryKind file = KindOf(folder, fileName);
        const EntryKind branch = KindOf(folder, name);
        if (file == EntryKind::Other)
            ImportSource::Fail(at.file, at.line, "no file " + wxString::FromUTF8(fileName));
        if (branch != EntryKind::None && branch != EntryKind::Folder)
            ImportSource::Fail(at.file, at.line,
                               "\"" + wxString::FromUTF8(name) + "\" is not a folder");
        // An entry with neither file nor folder is skipped with a notice, so an import survives
        // files deleted since the export. An entry of the wrong kind, such as a link in place of
        // the file, stops it.
        if (file == EntryKind::None && branch == EntryKind::None)
        {
            Tell(at.file + ":" + std::to_string(at.line) + ": no " + wxString::FromUTF8(fileName) +
                 " here; skipped");
            return;
        }
        // The first line for a name counts and a repeated one adds no node. Claiming both names
        // also keeps AddUnnamed from importing them again.
        if (!claimed.insert(fileName).second || !claimed.insert(name).second)
            return;
        Entry entry{Unescaped(line.substr(second + 1)), std::string(), kind == "note",
                    std::string()};
        if (file == EntryKind::File)
            entry.noteFile = fileName;
        else if (entry.noteNamed)
            Tell(at.file + ":" + std::to_string(at.line) + ": no " + wxString::FromUTF8(fileName) +
                 " here; imported without its note");
        if (branch == EntryKind::Folder)
            entry.branch = name;
        entries.push_back(std::move(entry));
    }

    // The .md and .txt files and the folders the index does not name, by
    // name: a file and a folder of one name are one node.
    void AddUnnamed(int folder, const FolderPath& at, std::vector<Entry>& entries,
                    const std::set<std::string>& claimed, bool indexed)
    {
        std::map<std::string, std::vector<std::string>> files;
        std::set<std::string> folders;
        for (const std::string& name : FolderEntries(folder, at.Of(".")))
        {
            std::string stem;
            // A claimed name is treated as None, so it falls through to the last branch and is
            // passed over without a notice.
            const EntryKind kind = claimed.count(name) ? EntryKind::None : KindOf(folder, name);
            if (kind == EntryKind::Folder)
                folders.insert(name);
            else if (kind == EntryKind::File && HasTextExtension(name, stem))
                files[stem].push_back(name);
            else
            {
                if (const wxString reason =
                        kind == EntryKind::Other ? LeftOutReason(folder, name) : wxString();
                    !reason.empty())
                    Tell(at.Of(name) + ": " + reason + "; left out");
                continue;
            }
            if (indexed)
                Tell(at.Of(name) + ": not in " + FolderFormat::IndexName +
                     "; imported after the nodes it names");
        }
        // The set merges folder names and file stems, so a folder "a" and a file "a.md" meet under
        // one label, in sorted order.
        std::set<std::string> labels(folders);
        for (const auto& [stem, names] : files)
            labels.insert(stem);
        for (const std::string& label : labels)
        {
            const std::vector<std::string>& texts = files[label];
            const std::size_t count = std::max<std::size_t>(texts.size(), 1);
            // Each file becomes a node and the last one gets the folder's children. With "a.md",
            // "a.txt" and a folder "a", the first node has the note of a.md and no children, the
            // second the note of a.txt and the children. A folder without a file still makes one
            // pass, with no note.
            for (std::size_t i = 0; i < count; ++i)
                entries.push_back({label, i < texts.size() ? texts[i] : std::string(), true,
                                   i + 1 == count && folders.count(label) ? label : std::string()});
        }
    }

    // Named from the folder imported, as its reader sees it.
    void Tell(const wxString& notice)
    {
        wxString inside;
        // Drops the path of the imported folder where the notice starts with it; otherwise the
        // notice is shown whole.
        m_notices.push_back(OneLine(notice.StartsWith(m_top + "/", &inside) ? inside : notice));
    }

    std::vector<wxString>& m_notices;
    wxString m_top;
    NotesDocument m_document;
};
} // namespace

// Result i belongs to label i, and earlier labels get the plainer names. For "Plan", "plan" and
// "Plan" the result is "Plan", "plan (2)" and "Plan (3)", since the comparison uses folded names
// while the result keeps its case.
std::vector<std::string> FolderFormat::FileNames(const std::vector<std::string>& labels)
{
    std::set<std::string> taken = {Folded(IndexName)};
    // The number to try next after each name, folded: n siblings of one label
    // cost n tries, not n * n / 2.
    std::map<std::string, int> nextNumber;
    std::vector<std::string> names;
    names.reserve(labels.size());
    const auto isTaken = [&taken](const std::string& folded) {
        // Both forms must be free, because a node uses NAME for its folder and NAME.md for its
        // file. After "a.md", the label "a" would need a.md for its file and so becomes "a (2)".
        return taken.count(folded) || taken.count(folded + NoteExtension);
    };
    for (const std::string& label : labels)
    {
        const std::string safe = SafeName(label);
        const std::string folded = Folded(safe);
        std::string foldedName = folded;
        std::string name = safe;
        if (isTaken(foldedName))
        {
            // Numbering starts at 2 and n refers to the stored number, so the next sibling of this
            // name goes on from there instead of from 2.
            int& n = nextNumber.try_emplace(folded, 2).first->second;
            for (;; ++n)
            {
                const std::string number = " (" + std::to_string(n) + ")";
                foldedName = folded + number;
                if (!isTaken(foldedName))
                {
                    name = safe + number;
                    break;
                }
            }
        }
        taken.insert(foldedName);
        taken.insert(foldedName + NoteExtension);
        names.push_back(name);
    }
    return names;
}

void FolderFormat::Write(const NotesDocument& document, const wxString& folder, int mode)
{
    std::string target(folder.fn_str());
    // With a slash at the end lstat would follow a link, and the split into parent and base below
    // would give an empty base. The root "/" keeps its slash.
    while (target.size() > 1 && target.back() == '/')
        target.pop_back();
    const wxString shown = wxString(target.c_str(), *wxConvFileName);
    struct stat info;
    // A link stays a link, as for a file written: the folder it leads to
    // takes the export.
    if (lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
    {
        // If the link leads nowhere, target stays the link and is turned down below as not a
        // folder.
        if (char* real = realpath(target.c_str(), nullptr))
        {
            target = real;
            std::free(real);
        }
    }
    if (lstat(target.c_str(), &info) == 0)
    {
        if (!S_ISDIR(info.st_mode))
        {
            errno = ENOTDIR;
            FailOn(shown);
        }
        const Descriptor existing(OpenFolder(AT_FDCWD, shown, target.c_str()));
        // Hidden entries count too, so a folder that only looks empty is refused.
        if (!FolderEntries(existing.Get(), shown, true).empty())
            ThrowWarning(Shortened(shown) + ": not an empty folder");
    }
    else if (errno != ENOENT)
        FailOn(shown);
    // Written whole under a hidden name beside it, then renamed into place:
    // the target's name never holds part of an export.
    const std::size_t slash = target.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : target.substr(0, slash);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // In the same parent, so the rename stays within one file system. "/home/docs" gives
    // "/home/.docs.XXXXXX"; mkdtemp replaces the X's in place and creates the folder for its owner
    // alone.
    std::string temporary = parent + "/." + base.substr(0, MaxBaseInTemporary) + ".XXXXXX";
    if (!mkdtemp(temporary.data()))
        FailOn(shown);
    try
    {
        const Descriptor top(OpenFolder(AT_FDCWD, shown, temporary.c_str()));
        FolderWriter(document, mode).Write(top.Get(), shown);
        // Takes the place of an empty folder, but fails if something was put into it since the
        // check above.
        if (rename(temporary.c_str(), target.c_str()) != 0)
            FailOn(shown);
    }
    catch (...)
    {
        // Handles its own failures, so the throw after it passes on the error that stopped the
        // export.
        RemoveTree(temporary);
        throw;
    }
}

NotesDocument FolderFormat::Read(const wxString& folder, std::vector<wxString>* notices)
{
    std::vector<wxString> told;
    // Without a vector from the caller, the notices go into a local one and are dropped.
    NotesDocument document = FolderReader(notices ? *notices : told).Read(folder);
    return document;
}
