#include "storage/safe_file_writer.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace
{
constexpr int GzipLevel = 1;
// zlib's window bits plus 16 asks for a gzip header and trailer.
constexpr int GzipWindowBits = 15 + 16;
constexpr int GzipMemLevel = 8;
constexpr std::size_t ZipChunk = 64 * 1024;
constexpr std::size_t WriteChunk = 256 * 1024;
constexpr int MaxLinkHops = 40;
constexpr int MaxNameTries = 100;
constexpr std::size_t MaxBaseNameInTemp = 200;

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A link stays a link: the file it points to, even a missing one, is what gets replaced.
bool ResolveLinks(std::string& path)
{
    for (int hop = 0; hop < MaxLinkHops; ++hop)
    {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true;
        std::string link(PATH_MAX, '\0');
        const ssize_t size = readlink(path.c_str(), link.data(), link.size());
        if (size <= 0 || static_cast<std::size_t>(size) >= link.size())
        {
            if (size > 0)
                errno = ENAMETOOLONG;
            return false;
        }
        link.resize(static_cast<std::size_t>(size));
        path = link.front() == '/' ? link : FolderOf(path) + "/" + link;
    }
    errno = ELOOP;
    return false;
}

int OpenUniqueTemp(const std::string& target, std::string& tempPath, int mode)
{
    std::minstd_rand random(
        static_cast<unsigned>(getpid()) ^
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // Shortened, so that the temporary name fits wherever the target's name does.
    const std::string prefix =
        FolderOf(target) + "/." + BaseNameOf(target).substr(0, MaxBaseNameInTemp) + ".";
    for (int attempt = 0; attempt < MaxNameTries; ++attempt)
    {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08lx", static_cast<unsigned long>(random()));
        tempPath = prefix + suffix + ".tmp";
        const int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                            static_cast<mode_t>(mode));
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            break;
    }
    // Whatever that name is, it is not ours to remove.
    tempPath.clear();
    return -1;
}

// The user's cache folder for this program, made on first use: only the user may enter it.
std::string BackupFolder()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::string folder;
    if (cache && *cache == '/')
        folder = cache;
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        folder = std::string(home) + "/.cache";
    else
        return std::string();
    mkdir(folder.c_str(), 0700);
    folder += "/Arvelo";
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    return folder;
}

bool CopyAll(int from, int to)
{
    std::vector<char> buffer(WriteChunk);
    for (;;)
    {
        const ssize_t count = read(from, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            return true;
        for (ssize_t done = 0; done < count;)
        {
            const ssize_t written = write(to, buffer.data() + done, count - done);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            done += written;
        }
    }
}

// A complete copy of the file about to be overwritten, private to the user,
// on disk before the first byte of the file changes. Empty when there is none.
std::string KeepBackup(const std::string& target)
{
    const std::string folder = BackupFolder();
    if (folder.empty())
        return std::string();
    const int from = open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return std::string();
    std::minstd_rand random(static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(time(nullptr)));
    std::string path;
    int to = -1;
    for (int attempt = 0; attempt < MaxNameTries && to < 0; ++attempt)
    {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08lx", static_cast<unsigned long>(random()));
        path = folder + "/" + BaseNameOf(target).substr(0, MaxBaseNameInTemp) + "." + suffix +
               ".backup";
        to = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (to < 0 && errno != EEXIST)
            break;
    }
    if (to < 0)
    {
        close(from);
        return std::string();
    }
    const bool copied = CopyAll(from, to) && fsync(to) == 0;
    close(from);
    if (close(to) != 0 || !copied)
    {
        unlink(path.c_str());
        return std::string();
    }
    return path;
}

// A replaced file keeps its owner and mode, within the limit; where the file
// system cannot keep them the save still goes on.
void TakeOverAttributes(int fd, const struct stat& old, unsigned modeLimit)
{
    if (fchown(fd, old.st_uid, old.st_gid) != 0)
    {
        // Only root may give a file away; the mode below still applies.
    }
    fchmod(fd, old.st_mode & 07777 & modeLimit);
}
} // namespace

SafeFileWriter::SafeFileWriter(const std::string& target, Compression compression, int newFileMode,
                               int modeLimit)
    : m_fd(-1), m_failed(false), m_inPlace(false), m_putBack(false), m_error(0),
      m_modeLimit(static_cast<unsigned>(modeLimit) & 07777)
{
    m_failed = !Open(target, compression, newFileMode);
}

SafeFileWriter::~SafeFileWriter()
{
    Discard();
}

bool SafeFileWriter::Open(const std::string& target, Compression compression, int newFileMode)
{
    if (target.empty())
    {
        errno = ENOENT;
        return Fail();
    }
    m_target = target;
    if (!ResolveLinks(m_target))
        return Fail();

    struct stat old;
    const bool replacing = stat(m_target.c_str(), &old) == 0;
    // Only a regular file is ever replaced, and only one we could have
    // written in place.
    if (replacing && !S_ISREG(old.st_mode))
    {
        if (!S_ISDIR(old.st_mode))
            m_refusedType = old.st_mode & S_IFMT;
        errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        return Fail();
    }
    if (replacing && access(m_target.c_str(), W_OK) != 0)
        return Fail();
    // A new file would take this name only: the file's other names would keep the old text.
    if (replacing && old.st_nlink > 1)
    {
        errno = 0;
        return OpenInPlace(compression, old.st_mode);
    }

    m_fd = OpenUniqueTemp(m_target, m_tempPath, newFileMode & static_cast<int>(m_modeLimit));
    if (m_fd < 0)
    {
        // A folder the user may not add to can still hold a file the user may write.
        if (replacing && (errno == EACCES || errno == EPERM))
            return OpenInPlace(compression, old.st_mode);
        return Fail();
    }
    if (replacing)
        TakeOverAttributes(m_fd, old, m_modeLimit);
    return StartCompression(compression);
}

bool SafeFileWriter::StartCompression(Compression compression)
{
    if (compression == Compression::Gzip)
    {
        m_zip = std::make_unique<z_stream>();
        m_zipOut.resize(ZipChunk);
        if (deflateInit2(m_zip.get(), GzipLevel, Z_DEFLATED, GzipWindowBits, GzipMemLevel,
                         Z_DEFAULT_STRATEGY) != Z_OK)
        {
            m_zip.reset();
            errno = ENOMEM;
            return Fail();
        }
    }
    return true;
}

bool SafeFileWriter::OpenInPlace(Compression compression, unsigned oldMode)
{
    const int refused = errno;
    m_backupPath = KeepBackup(m_target);
    if (m_backupPath.empty())
    {
        errno = refused != 0 ? refused : errno;
        return Fail();
    }
    m_fd = open(m_target.c_str(), O_WRONLY | O_CLOEXEC);
    // Made no more readable than allowed while it still holds what it held.
    const bool tooOpen = (oldMode & 07777 & ~m_modeLimit) != 0;
    if (m_fd >= 0 &&
        ((tooOpen && fchmod(m_fd, oldMode & m_modeLimit) != 0) || ftruncate(m_fd, 0) != 0))
    {
        const int error = errno;
        close(m_fd);
        m_fd = -1;
        errno = error;
    }
    if (m_fd < 0)
    {
        const int error = errno;
        unlink(m_backupPath.c_str());
        m_backupPath.clear();
        errno = error;
        return Fail();
    }
    m_inPlace = true;
    return StartCompression(compression);
}

bool SafeFileWriter::Fail()
{
    if (m_error == 0)
        m_error = errno != 0 ? errno : EIO;
    return false;
}

bool SafeFileWriter::Write(const char* data, std::size_t size)
{
    if (!IsOk())
        return false;
    const bool written = Buffer(data, size);
    m_failed = !written;
    if (!written)
        PutBackInPlace();
    return written;
}

// The XML writer hands over a few kilobytes at a time; gathering them saves
// most of the system calls, and compression calls, a large document would
// otherwise cost.
bool SafeFileWriter::Buffer(const char* data, std::size_t size)
{
    if (m_pending.size() + size > WriteChunk && !FlushPending())
        return false;
    if (size >= WriteChunk)
        return Pass(data, size);
    m_pending.insert(m_pending.end(), data, data + size);
    return true;
}

bool SafeFileWriter::FlushPending()
{
    const bool written = m_pending.empty() || Pass(m_pending.data(), m_pending.size());
    m_pending.clear();
    return written;
}

bool SafeFileWriter::Pass(const char* data, std::size_t size)
{
    return m_zip ? Deflate(data, size, Z_NO_FLUSH) : WriteToFile(data, size);
}

bool SafeFileWriter::WriteToFile(const char* data, std::size_t size)
{
    while (size > 0)
    {
        const ssize_t count = write(m_fd, data, size);
        if (count < 0 && errno == EINTR)
            continue;
        if (count == 0)
            errno = ENOSPC;
        if (count <= 0)
            return Fail();
        data += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

bool SafeFileWriter::Deflate(const char* data, std::size_t size, int flush)
{
    // zlib counts input in uInt; a larger block goes in slices.
    do
    {
        const std::size_t slice = size > ZipChunk ? ZipChunk : size;
        m_zip->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        m_zip->avail_in = static_cast<uInt>(slice);
        data += slice;
        size -= slice;
        const int mode = size == 0 ? flush : Z_NO_FLUSH;
        int result;
        do
        {
            m_zip->next_out = reinterpret_cast<Bytef*>(m_zipOut.data());
            m_zip->avail_out = static_cast<uInt>(m_zipOut.size());
            result = deflate(m_zip.get(), mode);
            if (result == Z_STREAM_ERROR)
            {
                errno = EIO;
                return Fail();
            }
            if (!WriteToFile(m_zipOut.data(), m_zipOut.size() - m_zip->avail_out))
                return false;
        } while (m_zip->avail_out == 0 || (mode == Z_FINISH && result == Z_OK));
        if (mode == Z_FINISH && result != Z_STREAM_END)
            return false;
    } while (size > 0);
    return true;
}

bool SafeFileWriter::Commit()
{
    if (m_inPlace)
        return CommitInPlace();
    if (!IsOk() || !FinishFile() || rename(m_tempPath.c_str(), m_target.c_str()) != 0)
    {
        Fail();
        m_failed = true;
        return false;
    }
    // The data reached the disk before the rename, so after a crash the
    // target is the old document or the new one, whole. Syncing the folder
    // as well would only make the rename itself durable sooner, at a cost
    // that outweighs writing a small document.
    m_tempPath.clear();
    return true;
}

bool SafeFileWriter::CommitInPlace()
{
    if (!IsOk() || !FinishFile())
    {
        Fail();
        m_failed = true;
        PutBackInPlace();
        return false;
    }
    unlink(m_backupPath.c_str());
    m_backupPath.clear();
    m_inPlace = false;
    return true;
}

// What made the write fail (a full disk, mostly) was the new content: the
// old one fit before and, the file emptied again, fits again.
void SafeFileWriter::PutBackInPlace()
{
    if (!m_inPlace || m_backupPath.empty())
        return;
    m_inPlace = false;
    if (m_zip)
    {
        deflateEnd(m_zip.get());
        m_zip.reset();
    }
    if (m_fd >= 0)
        CloseFile();
    const int from = open(m_backupPath.c_str(), O_RDONLY | O_CLOEXEC);
    const int to = open(m_target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool back = from >= 0 && to >= 0 && CopyAll(from, to) && fdatasync(to) == 0;
    if (from >= 0)
        close(from);
    if (to >= 0)
        back = close(to) == 0 && back;
    if (!back)
        return;
    unlink(m_backupPath.c_str());
    m_backupPath.clear();
    m_putBack = true;
}

bool SafeFileWriter::FinishFile()
{
    if (!FlushPending())
        return false;
    if (m_zip)
    {
        const bool finished = Deflate(nullptr, 0, Z_FINISH);
        deflateEnd(m_zip.get());
        m_zip.reset();
        if (!finished)
            return false;
    }
    if (fdatasync(m_fd) != 0)
    {
        Fail();
        CloseFile();
        return false;
    }
    return CloseFile() || Fail();
}

bool SafeFileWriter::CloseFile()
{
    const int fd = m_fd;
    m_fd = -1;
    // Linux releases the descriptor even when close reports an error.
    return close(fd) == 0;
}

void SafeFileWriter::Discard()
{
    PutBackInPlace();
    if (m_zip)
    {
        deflateEnd(m_zip.get());
        m_zip.reset();
    }
    if (m_fd >= 0)
        CloseFile();
    if (!m_tempPath.empty())
    {
        unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
}
