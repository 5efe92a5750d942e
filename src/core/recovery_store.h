#pragma once

#include <chrono>
#include <string>
#include <vector>

/// The program's folder of recovery copies in the XDG state directory. A
/// running program takes a slot of its own there, held by a lock on a file of
/// its own for as long as it runs: no two programs ever write or take the
/// same copy, and a copy whose lock is free was left by one that is gone.
class ArveloRecoveryStore
{
public:
    /// $XDG_STATE_HOME/Arvelo, or ~/.local/state/Arvelo when that is unset or relative.
    static std::string DefaultFolder();

    explicit ArveloRecoveryStore(std::string folder = DefaultFolder());
    /// Gives up the slot; a copy written into it stays for a later start.
    ~ArveloRecoveryStore();
    ArveloRecoveryStore(const ArveloRecoveryStore&) = delete;
    ArveloRecoveryStore& operator=(const ArveloRecoveryStore&) = delete;

    const std::string& GetFolder() const { return m_folder; }
    /// Where this program's copy goes. The first call makes the folder if
    /// needed and takes the slot; empty when the folder cannot be used.
    std::string OwnCopyPath();
    void RemoveOwnCopy();

    /// A copy left by a program no longer running, held for this one until it
    /// is taken, removed, put aside or let go of with this object.
    class Orphan
    {
    public:
        Orphan(std::string folder, std::string id, int lock);
        ~Orphan();
        Orphan(Orphan&& other) noexcept;
        Orphan& operator=(Orphan&& other) noexcept;

        const std::string& GetPath() const { return m_path; }

    private:
        friend class ArveloRecoveryStore;
        void Release();

        std::string m_folder;
        std::string m_id;
        std::string m_path;
        int m_lock;
    };

    /// Takes hold of every copy whose program is gone, and clears away what
    /// such programs left half-written.
    std::vector<Orphan> ClaimOrphans();
    /// Makes the orphan this program's own copy; false when it cannot.
    bool Adopt(Orphan& orphan);
    void Remove(Orphan& orphan);
    /// Renames the orphan so that it is never offered again; its new path,
    /// empty when it could not be moved.
    std::string SetAside(Orphan& orphan);
    /// Keeps a copy the user turned down as "<id>.declined", never offered
    /// again, its time set to now; its new path, empty when it could not be moved.
    std::string Decline(Orphan& orphan);
    /// Removes the declined copies whose time lies further back than KeepDeclined.
    void RemoveOldDeclined();

    /// How long a declined copy stays: a slip of the keyboard must not lose the work.
    static constexpr std::chrono::hours KeepDeclined{24 * 14};

private:
    std::string PathOf(const std::string& id, const char* suffix) const;
    bool TakeSlot();
    std::string MoveAside(Orphan& orphan, const char* suffix);

    std::string m_folder;
    std::string m_id;
    int m_lock;
};
