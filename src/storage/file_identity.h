#pragma once

#include <cstdint>
#include <string>

#include <wx/string.h>

/// Which file a path named when the document last read or wrote it: device,
/// inode, size and modification time. Another program that writes the file,
/// or puts a new one in its place, changes at least one of them.
class ArveloFileIdentity
{
public:
    /// Unknown: nothing is remembered, so no change can be seen.
    ArveloFileIdentity() = default;

    /// The file at path as it is now; unknown when there is none.
    static ArveloFileIdentity Of(const wxString& path);

    bool IsKnown() const { return m_known; }
    /// True when both are known and are one file (device and inode), whatever
    /// names, links or changes led to it.
    bool IsSameFile(const ArveloFileIdentity& other) const
    {
        return m_known && other.m_known && m_device == other.m_device && m_inode == other.m_inode;
    }
    /// True when a file is at path and it is not the one remembered.
    bool ChangedAt(const wxString& path) const;
    /// True when a file was remembered and nothing is at path any more.
    bool GoneFrom(const wxString& path) const;

    /// One line of plain numbers, "none" when unknown; FromText reads it back.
    std::string ToText() const;
    /// Unknown when the text is not one ToText wrote.
    static ArveloFileIdentity FromText(const std::string& text);

    bool operator==(const ArveloFileIdentity& other) const = default;

private:
    bool m_known = false;
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
    std::int64_t m_size = 0;
    std::int64_t m_seconds = 0;
    std::int64_t m_nanoseconds = 0;
};
