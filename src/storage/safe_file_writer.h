#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct z_stream_s;

/// Writes a file under a temporary name in the target's folder and puts it in
/// place by rename only once every byte is on disk, so a failed save never
/// harms the file it was meant to replace.
///
/// Where the folder takes no new file but the target may be written, or the
/// target has other names (hard links) that must see the new content, the
/// target is written in place instead, after a complete copy of it has been
/// kept in the user's cache folder ($XDG_CACHE_HOME/Arvelo). The copy is
/// removed once the new content is on disk; when the write fails (or the
/// writer goes without Commit) it is written back over the target and
/// removed, and kept only when even that fails.
class SafeFileWriter
{
public:
    enum class Compression
    {
        None,
        Gzip
    };

    /// target is the file's path in the file system's own bytes. A new file
    /// gets newFileMode, less the umask; a replaced one keeps its own mode.
    /// Either is left no permission outside modeLimit, before any byte of
    /// the new content is in it.
    SafeFileWriter(const std::string& target, Compression compression, int newFileMode = 0666,
                   int modeLimit = 07777);
    /// Removes the temporary file unless Commit succeeded.
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    /// False once opening or any write has failed.
    bool IsOk() const { return m_fd >= 0 && !m_failed; }
    bool Write(const char* data, std::size_t size);
    /// Finishes, syncs and closes the file, then renames it over the target.
    bool Commit();

    /// The system's error number of the first failure, 0 when there was none.
    int GetError() const { return m_error; }
    /// The copy of the old file kept after a failed write in place that could
    /// not be put back either, else empty.
    const std::string& GetBackupPath() const { return m_backupPath; }
    /// True once a failed write in place has put the old content back whole.
    bool WasPutBack() const { return m_putBack; }
    /// The file type bits (S_IFMT) of a target refused for being neither a
    /// regular file nor a folder, such as a named pipe; 0 for any other.
    unsigned GetRefusedType() const { return m_refusedType; }

private:
    bool Open(const std::string& target, Compression compression, int newFileMode);
    bool OpenInPlace(Compression compression, unsigned oldMode);
    bool StartCompression(Compression compression);
    bool Fail();
    bool Buffer(const char* data, std::size_t size);
    bool FlushPending();
    bool Pass(const char* data, std::size_t size);
    bool WriteToFile(const char* data, std::size_t size);
    bool Deflate(const char* data, std::size_t size, int flush);
    bool CommitInPlace();
    void PutBackInPlace();
    bool FinishFile();
    bool CloseFile();
    void Discard();

    std::string m_target;
    std::string m_tempPath;
    std::string m_backupPath;
    int m_fd;
    bool m_failed;
    bool m_inPlace;
    bool m_putBack;
    int m_error;
    unsigned m_modeLimit;
    unsigned m_refusedType = 0;
    std::unique_ptr<z_stream_s> m_zip;
    std::vector<char> m_zipOut;
    std::vector<char> m_pending;
};
