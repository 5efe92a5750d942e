/*
 * Provides one writable block for a file's bytes, from the heap when small and from an anonymous
 * mapping when large. The caller fills Data(), then marks the text with Keep(), and until then
 * View() is empty.
 */
#include "storage/file_bytes.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace
{
// Below this the heap serves; above, a mapping of its own aligned to the
// system's large page.
constexpr std::size_t LargeBuffer = std::size_t{4} << 20;
constexpr std::size_t LargePage = std::size_t{2} << 20;
} // namespace

FileBytes::FileBytes(std::size_t capacity) : m_capacity(capacity)
{
    if (capacity < LargeBuffer)
    {
        m_heap = std::make_unique_for_overwrite<char[]>(capacity + 1);
        m_data = m_heap.get();
        return;
    }
    // The extra large page leaves room to move the start up to a boundary.
    m_mappedSize = capacity + LargePage;
    m_mapped = mmap(nullptr, m_mappedSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                    -1, 0);
    if (m_mapped == MAP_FAILED)
    {
        m_mapped = nullptr;
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<std::uintptr_t>(m_mapped);
    // Rounds up to a multiple of 2 MiB: a start of 0x201000 becomes 0x400000.
    const std::uintptr_t aligned = (start + LargePage - 1) & ~std::uintptr_t{LargePage - 1};
    m_data = reinterpret_cast<char*>(aligned);
    // Only a hint: without large pages the buffer works the same.
    madvise(m_data, (capacity + LargePage - 1) & ~(LargePage - 1), MADV_HUGEPAGE);
}

FileBytes::FileBytes(FileBytes&& other) noexcept
    : m_heap(std::move(other.m_heap)), m_mapped(std::exchange(other.m_mapped, nullptr)),
      m_mappedSize(std::exchange(other.m_mappedSize, 0)),
      m_data(std::exchange(other.m_data, nullptr)), m_capacity(std::exchange(other.m_capacity, 0)),
      m_begin(std::exchange(other.m_begin, 0)), m_end(std::exchange(other.m_end, 0))
{
}

FileBytes::~FileBytes()
{
    // Unmaps from m_mapped, not m_data, which may lie further inside the mapping.
    if (m_mapped)
        munmap(m_mapped, m_mappedSize);
}

void FileBytes::Keep(std::size_t begin, std::size_t end)
{
    // Needs begin <= end <= Capacity(), because View() subtracts them as unsigned numbers.
    m_begin = begin;
    m_end = end;
}
