#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include <wx/string.h>

#include "core/document_snapshot.h"
#include "storage/file_identity.h"

class SafeFileWriter;

/// A recovery copy: the document with unsaved changes and where it belongs,
/// its file's name, type and identity, and when it was taken. Its own plain
/// format keeps every label and note exactly, and ends with a checksum, so
/// that a copy cut short or damaged is never taken for a whole one.
class ArveloRecoveryCopy
{
public:
    ArveloRecoveryCopy() = default;
    ArveloRecoveryCopy(const wxString& fileName, int fileType, const ArveloFileIdentity& identity,
                       std::int64_t time, ArveloDocumentSnapshot document);

    /// Empty for a document that has no file yet.
    wxString GetFileName() const;
    int GetFileType() const { return m_fileType; }
    const ArveloFileIdentity& GetIdentity() const { return m_identity; }
    /// Seconds since the epoch when the snapshot was taken.
    std::int64_t GetTime() const { return m_time; }
    const ArveloDocumentSnapshot& GetDocument() const { return m_document; }

    /// Writes the whole copy to the file at path (created 0600) by the safe
    /// save; false, leaving what was there, when a write failed or cancelled
    /// turned true on the way. Any thread: touches no window.
    bool WriteTo(const std::string& path, const std::atomic<bool>& cancelled) const;

    enum class Read
    {
        Whole,
        HeaderOnly
    };
    /// Reads a copy back; false when the file cannot be read or is not a
    /// whole copy (nothing of it is kept then).
    bool ReadFrom(const std::string& path, Read what = Read::Whole);

private:
    bool Write(SafeFileWriter& file, const std::atomic<bool>& cancelled) const;

    std::string m_fileName;
    int m_fileType = 0;
    ArveloFileIdentity m_identity;
    std::int64_t m_time = 0;
    ArveloDocumentSnapshot m_document;
};
