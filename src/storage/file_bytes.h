#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

/// A buffer for a whole file's bytes. A large one gets memory of its own,
/// which the system may back with large pages: filling a fresh buffer a
/// small page at a time costs more than the read itself.
class FileBytes
{
public:
    explicit FileBytes(std::size_t capacity);
    FileBytes(FileBytes&& other) noexcept;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    FileBytes& operator=(FileBytes&&) = delete;
    ~FileBytes();

    char* Data() { return m_data; }
    std::size_t Capacity() const { return m_capacity; }
    /// The bytes [begin, end) of the buffer are the text.
    void Keep(std::size_t begin, std::size_t end);
    std::string_view View() const { return {m_data + m_begin, m_end - m_begin}; }

private:
    std::unique_ptr<char[]> m_heap;
    void* m_mapped = nullptr;
    std::size_t m_mappedSize = 0;
    char* m_data = nullptr;
    std::size_t m_capacity = 0;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
};
