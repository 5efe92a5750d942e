#include "core/recovery_store.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <random>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char* const CopySuffix = ".recovery";
const char* const LockSuffix = ".lock";
const char* const AsideSuffix = ".damaged";
const char* const DeclinedSuffix = ".declined";
constexpr int MaxSlotTries = 100;

bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() > suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir)
        return user->pw_dir;
    return "";
}

// Only the owner may look into the folder: the copies hold the user's notes.
bool MakeFolder(const std::string& folder)
{
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1))
    {
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    struct stat info;
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The id a name in the folder belongs to: "<id>.recovery", "<id>.lock", or
// the safe save's ".<id>.recovery.<random>.tmp"; empty for anything else.
std::string IdOf(const std::string& name)
{
    for (const char* suffix : {CopySuffix, LockSuffix})
        if (EndsWith(name, suffix))
            return name.substr(0, name.size() - std::string(suffix).size());
    if (name.size() > 1 && name[0] == '.' && EndsWith(name, ".tmp"))
    {
        const std::size_t copy = name.find(CopySuffix);
        if (copy != std::string::npos && copy > 1)
            return name.substr(1, copy - 1);
    }
    return "";
}

// A lock file is removed only while it is held. A lock taken on one opened
// just before that is a lock on a file that no longer has the name, and
// does not count.
bool Lock(int fd, const std::string& path)
{
    struct stat held, named;
    return flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 &&
           lstat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
           held.st_dev == named.st_dev;
}

// The lock of an id, or -1 when a running program holds it.
int TryLock(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0 && !Lock(fd, path))
    {
        close(fd);
        return -1;
    }
    return fd;
}

bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}
} // namespace

std::string ArveloRecoveryStore::DefaultFolder()
{
    // The XDG rule: a relative path in the variable is to be ignored.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return std::string(state) + "/Arvelo";
    return HomeFolder() + "/.local/state/Arvelo";
}

ArveloRecoveryStore::ArveloRecoveryStore(std::string folder)
    : m_folder(std::move(folder)), m_lock(-1)
{
}

ArveloRecoveryStore::~ArveloRecoveryStore()
{
    if (m_lock < 0)
        return;
    unlink(PathOf(m_id, LockSuffix).c_str());
    close(m_lock);
}

std::string ArveloRecoveryStore::PathOf(const std::string& id, const char* suffix) const
{
    return m_folder + "/" + id + suffix;
}

bool ArveloRecoveryStore::TakeSlot()
{
    if (m_lock >= 0)
        return true;
    if (m_folder.empty() || m_folder[0] != '/' || !MakeFolder(m_folder))
        return false;
    std::minstd_rand random(
        static_cast<unsigned>(getpid()) ^
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < MaxSlotTries; ++attempt)
    {
        char id[48];
        std::snprintf(id, sizeof id, "%ld-%08lx", static_cast<long>(getpid()),
                      static_cast<unsigned long>(random()));
        const std::string path = PathOf(id, LockSuffix);
        // A fresh name, so that the copy beside it can only be ours.
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return false;
        }
        // Another program clearing the folder may have seen the name first.
        if (!Lock(fd, path) || Exists(PathOf(id, CopySuffix)))
        {
            close(fd);
            continue;
        }
        m_id = id;
        m_lock = fd;
        return true;
    }
    return false;
}

std::string ArveloRecoveryStore::OwnCopyPath()
{
    return TakeSlot() ? PathOf(m_id, CopySuffix) : std::string();
}

void ArveloRecoveryStore::RemoveOwnCopy()
{
    if (m_lock >= 0)
        unlink(PathOf(m_id, CopySuffix).c_str());
}

std::vector<ArveloRecoveryStore::Orphan> ArveloRecoveryStore::ClaimOrphans()
{
    std::set<std::string> ids;
    std::vector<std::string> temporaries;
    if (DIR* dir = opendir(m_folder.c_str()))
    {
        while (const dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            const std::string id = IdOf(name);
            if (id.empty() || id == m_id)
                continue;
            ids.insert(id);
            if (name[0] == '.')
                temporaries.push_back(name);
        }
        closedir(dir);
    }

    std::vector<Orphan> orphans;
    for (const std::string& id : ids)
    {
        const int lock = TryLock(PathOf(id, LockSuffix));
        if (lock < 0)
            continue;
        const std::string own = "." + id + CopySuffix + ".";
        for (const std::string& name : temporaries)
            if (name.compare(0, own.size(), own) == 0)
                unlink((m_folder + "/" + name).c_str());
        // Released at once, lock file and all, when there is no copy.
        Orphan orphan(m_folder, id, lock);
        if (Exists(orphan.GetPath()))
            orphans.push_back(std::move(orphan));
    }
    return orphans;
}

bool ArveloRecoveryStore::Adopt(Orphan& orphan)
{
    const std::string own = OwnCopyPath();
    if (own.empty() || orphan.m_lock < 0 || rename(orphan.m_path.c_str(), own.c_str()) != 0)
        return false;
    orphan.Release();
    return true;
}

void ArveloRecoveryStore::Remove(Orphan& orphan)
{
    if (orphan.m_lock < 0)
        return;
    unlink(orphan.m_path.c_str());
    orphan.Release();
}

std::string ArveloRecoveryStore::SetAside(Orphan& orphan)
{
    return MoveAside(orphan, AsideSuffix);
}

std::string ArveloRecoveryStore::Decline(Orphan& orphan)
{
    const std::string declined = MoveAside(orphan, DeclinedSuffix);
    // Its days are counted from the answer, not from when it was written.
    if (!declined.empty())
        utimensat(AT_FDCWD, declined.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
    return declined;
}

std::string ArveloRecoveryStore::MoveAside(Orphan& orphan, const char* suffix)
{
    if (orphan.m_lock < 0)
        return "";
    const std::string aside = PathOf(orphan.m_id, suffix);
    const bool moved = rename(orphan.m_path.c_str(), aside.c_str()) == 0;
    orphan.Release();
    return moved ? aside : std::string();
}

void ArveloRecoveryStore::RemoveOldDeclined()
{
    DIR* dir = opendir(m_folder.c_str());
    if (!dir)
        return;
    const std::time_t oldest =
        std::time(nullptr) - std::chrono::duration_cast<std::chrono::seconds>(KeepDeclined).count();
    while (const dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        struct stat info;
        const std::string path = m_folder + "/" + name;
        if (EndsWith(name, DeclinedSuffix) && lstat(path.c_str(), &info) == 0 &&
            S_ISREG(info.st_mode) && info.st_mtime < oldest)
            unlink(path.c_str());
    }
    closedir(dir);
}

ArveloRecoveryStore::Orphan::Orphan(std::string folder, std::string id, int lock)
    : m_folder(std::move(folder)), m_id(std::move(id)), m_path(m_folder + "/" + m_id + CopySuffix),
      m_lock(lock)
{
}

ArveloRecoveryStore::Orphan::~Orphan()
{
    Release();
}

ArveloRecoveryStore::Orphan::Orphan(Orphan&& other) noexcept
    : m_folder(std::move(other.m_folder)), m_id(std::move(other.m_id)),
      m_path(std::move(other.m_path)), m_lock(other.m_lock)
{
    other.m_lock = -1;
}

ArveloRecoveryStore::Orphan& ArveloRecoveryStore::Orphan::operator=(Orphan&& other) noexcept
{
    if (this != &other)
    {
        Release();
        m_folder = std::move(other.m_folder);
        m_id = std::move(other.m_id);
        m_path = std::move(other.m_path);
        m_lock = other.m_lock;
        other.m_lock = -1;
    }
    return *this;
}

// The lock file goes while still held, so that no one else can take a lock
// on it that still counts (see TryLock).
void ArveloRecoveryStore::Orphan::Release()
{
    if (m_lock < 0)
        return;
    unlink((m_folder + "/" + m_id + LockSuffix).c_str());
    close(m_lock);
    m_lock = -1;
}
