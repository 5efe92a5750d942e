#pragma once

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

// While it lives, this process may map only `headroom` bytes beyond what it
// has mapped now: a large allocation fails as on a machine out of memory,
// while the small ones a message box needs still succeed.
class AddressSpaceCap
{
public:
    explicit AddressSpaceCap(rlim_t headroom)
    {
        getrlimit(RLIMIT_AS, &m_old);
        struct rlimit limit = m_old;
        limit.rlim_cur = MappedNow() + headroom;
        m_set = MappedNow() > 0 && setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~AddressSpaceCap() { setrlimit(RLIMIT_AS, &m_old); }
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;
    bool IsSet() const { return m_set; }

private:
    static rlim_t MappedNow()
    {
        unsigned long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r"))
        {
            if (std::fscanf(statm, "%lu", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    }

    struct rlimit m_old;
    bool m_set;
};
