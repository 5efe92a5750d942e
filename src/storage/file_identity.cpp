/*
 * Takes a snapshot of a file's stat data and compares it with a later one, to tell whether the
 * path still leads to the same unchanged file. An unknown identity reports neither a change nor a
 * loss. The snapshot can be kept as a line of text and restored from it.
 */
#include "storage/file_identity.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <sys/stat.h>

ArveloFileIdentity ArveloFileIdentity::Of(const wxString& path)
{
    ArveloFileIdentity identity;
    struct stat info;
    const wxCharBuffer name = path.fn_str();
    // Failure leaves the default identity, which is unknown. stat follows symbolic links, so the
    // file described is the link's target.
    if (!name.data() || stat(name.data(), &info) != 0)
        return identity;
    identity.m_known = true;
    identity.m_device = static_cast<std::uint64_t>(info.st_dev);
    identity.m_inode = static_cast<std::uint64_t>(info.st_ino);
    identity.m_size = static_cast<std::int64_t>(info.st_size);
    identity.m_seconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    identity.m_nanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    return identity;
}

bool ArveloFileIdentity::ChangedAt(const wxString& path) const
{
    if (!m_known)
        return false;
    // A file that is gone holds nothing a save could overwrite.
    const ArveloFileIdentity now = Of(path);
    return now.m_known && now != *this;
}

bool ArveloFileIdentity::GoneFrom(const wxString& path) const
{
    if (!m_known)
        return false;
    struct stat info;
    const wxCharBuffer name = path.fn_str();
    // A file that cannot be looked at may still be there; only a missing one is gone.
    return name.data() && stat(name.data(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

std::string ArveloFileIdentity::ToText() const
{
    if (!m_known)
        return "none";
    // Five numbers of at most 20 characters, four spaces and the final null need 105 bytes.
    char text[128];
    std::snprintf(text, sizeof text, "%" PRIu64 " %" PRIu64 " %" PRId64 " %" PRId64 " %" PRId64,
                  m_device, m_inode, m_size, m_seconds, m_nanoseconds);
    return text;
}

ArveloFileIdentity ArveloFileIdentity::FromText(const std::string& text)
{
    ArveloFileIdentity identity;
    int used = 0;
    // %n is not counted among the five results. It stores the characters consumed, so "1 2 3 4 5x"
    // stops at 9 of 10 and is refused.
    if (std::sscanf(text.c_str(), "%" SCNu64 " %" SCNu64 " %" SCNd64 " %" SCNd64 " %" SCNd64 "%n",
                    &identity.m_device, &identity.m_inode, &identity.m_size, &identity.m_seconds,
                    &identity.m_nanoseconds, &used) == 5 &&
        static_cast<std::size_t>(used) == text.size())
        identity.m_known = true;
    else
        identity = ArveloFileIdentity();
    return identity;
}
