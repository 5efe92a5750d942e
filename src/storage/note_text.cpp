#include "storage/note_text.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "storage/utf8.h"

// A text is kept as a record: where its block begins (bytes before the
// record) with a flag for ISO-8859-1, its length, the bytes and a NUL. One
// length field tells every length apart but the largest: those are in the
// block made for the text.
namespace
{
constexpr std::size_t RecordHeader = 2 * sizeof(std::uint32_t);
constexpr std::uint32_t Latin1Flag = UINT32_C(1) << 31;
constexpr std::uint32_t LengthInBlock = UINT32_MAX;
constexpr std::size_t BlockSize = std::size_t(1) << 20;
// A longer text goes into a block of its own rather than fill a shared one.
constexpr std::size_t LongText = std::size_t(64) << 10;

std::uint32_t ReadField(const char* at)
{
    std::uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void WriteField(char* at, std::uint32_t value)
{
    std::memcpy(at, &value, sizeof value);
}
} // namespace

struct NoteText::Block
{
    std::atomic<std::size_t> refs;
    std::size_t length; // of the one text of a block made for it, when too long for its record

    char* Payload() { return reinterpret_cast<char*>(this + 1); }

    static Block* New(std::size_t payload)
    {
        static_assert(sizeof(Block) == sizeof(std::atomic<std::size_t>) + sizeof(std::size_t));
        void* memory = std::malloc(sizeof(Block) + payload);
        if (!memory)
            throw std::bad_alloc();
        return new (memory) Block{{1}, 0};
    }

    static void Release(Block* block) noexcept
    {
        if (block && block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            block->~Block();
            std::free(block);
        }
    }

    static Block* Of(char* record)
    {
        return reinterpret_cast<Block*>(record - (ReadField(record) & ~Latin1Flag));
    }

    // The text must already be in place after the record's header.
    static void Seal(Block* block, char* record, std::size_t length)
    {
        WriteField(record, static_cast<std::uint32_t>(record - reinterpret_cast<char*>(block)));
        if (length >= LengthInBlock)
            block->length = length;
        WriteField(record + sizeof(std::uint32_t),
                   static_cast<std::uint32_t>(std::min<std::size_t>(length, LengthInBlock)));
        record[RecordHeader + length] = '\0';
    }
};

namespace
{
constexpr std::size_t BlockCapacity =
    BlockSize - sizeof(std::atomic<std::size_t>) - sizeof(std::size_t);
// Where a long text's bytes lie in the memory that becomes its block.
constexpr std::size_t LongTextOffset =
    sizeof(std::atomic<std::size_t>) + sizeof(std::size_t) + RecordHeader;
} // namespace

NoteText::NoteText(std::string_view utf8)
{
    if (utf8.empty())
        return;
    Block* block = Block::New(RecordHeader + utf8.size() + 1);
    char* record = block->Payload();
    std::memcpy(record + RecordHeader, utf8.data(), utf8.size());
    Block::Seal(block, record, utf8.size());
    m_record = record;
}

NoteText::NoteText(const NoteText& other) noexcept : m_record(other.m_record)
{
    if (m_record)
        Block::Of(m_record)->refs.fetch_add(1, std::memory_order_relaxed);
}

NoteText::NoteText(NoteText&& other) noexcept : m_record(std::exchange(other.m_record, nullptr)) {}

NoteText& NoteText::operator=(NoteText other) noexcept
{
    std::swap(m_record, other.m_record);
    return *this;
}

NoteText::~NoteText()
{
    if (m_record)
        Block::Release(Block::Of(m_record));
}

std::size_t NoteText::Size() const noexcept
{
    if (!m_record)
        return 0;
    const std::uint32_t length = ReadField(m_record + sizeof(std::uint32_t));
    return length == LengthInBlock ? Block::Of(m_record)->length : length;
}

bool NoteText::IsLatin1() const noexcept
{
    return m_record && (ReadField(m_record) & Latin1Flag) != 0;
}

std::size_t NoteText::Characters() const noexcept
{
    if (IsLatin1())
        return Size();
    std::size_t count = 0;
    for (unsigned char byte : Bytes())
        count += (byte & 0xC0) != 0x80;
    return count;
}

std::string NoteText::Utf8() const
{
    if (!IsLatin1())
        return std::string(Bytes());
    std::string utf8;
    Utf8(utf8);
    return utf8;
}

std::string_view NoteText::Utf8(std::string& scratch) const
{
    const std::string_view bytes = Bytes();
    if (!IsLatin1())
        return bytes;
    scratch.resize(2 * bytes.size());
    char* out = scratch.data();
    for (std::size_t i = 0; i < bytes.size();)
    {
        // Most of a note is ASCII, the same in both: a word at a time.
        if (i + 8 <= bytes.size() && !AnyBeyondAscii(bytes.data() + i))
        {
            std::memcpy(out, bytes.data() + i, 8);
            out += 8;
            i += 8;
            continue;
        }
        const auto c = static_cast<unsigned char>(bytes[i++]);
        if (c < 0x80)
        {
            *out++ = static_cast<char>(c);
            continue;
        }
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    scratch.resize(static_cast<std::size_t>(out - scratch.data()));
    return scratch;
}

std::string_view NoteText::Bytes() const noexcept
{
    // Never a null pointer, not even for an empty text: C's string functions take it.
    return std::string_view(CStr(), Size());
}

const char* NoteText::CStr() const noexcept
{
    return m_record ? m_record + RecordHeader : "";
}

NoteText::Builder::~Builder()
{
    Block::Release(m_block);
    std::free(m_long);
}

char* NoteText::Builder::OpenText() const
{
    return m_block->Payload() + m_used + RecordHeader;
}

void NoteText::Builder::Append(std::string_view bytes)
{
    if (bytes.empty())
        return;
    if (m_long)
        return AppendLong(bytes);
    const std::size_t open = m_open + bytes.size();
    // Moved out as soon as it is long, so that a long text never fills a
    // shared block only to be copied out of it.
    if (open > LongText)
    {
        GrowLong(std::max(open, 2 * LongText));
        if (m_open > 0)
            std::memcpy(m_long + LongTextOffset, OpenText(), m_open);
        m_longSize = m_open;
        m_open = 0;
        return AppendLong(bytes);
    }
    if (!m_block || m_used + RecordHeader + open + 1 > BlockCapacity)
        MoveOpenTextToNewBlock();
    std::memcpy(OpenText() + m_open, bytes.data(), bytes.size());
    m_open = open;
}

void NoteText::Builder::MoveOpenTextToNewBlock()
{
    Block* fresh = Block::New(BlockCapacity);
    if (m_open > 0)
        std::memcpy(fresh->Payload() + RecordHeader, OpenText(), m_open);
    Block::Release(m_block);
    m_block = fresh;
    m_used = 0;
}

void NoteText::Builder::AppendLong(std::string_view bytes)
{
    const std::size_t size = m_longSize + bytes.size();
    if (size > m_longCapacity)
        GrowLong(std::max(size, 2 * m_longCapacity));
    std::memcpy(m_long + LongTextOffset + m_longSize, bytes.data(), bytes.size());
    m_longSize = size;
}

void NoteText::Builder::GrowLong(std::size_t capacity)
{
    // Memory this large is mapped: growing it moves pages instead of copying
    // bytes, and pages never written to take no memory. Where an allocator
    // copies all the same, doubling copies each byte once on average.
    void* grown = std::realloc(m_long, LongTextOffset + capacity + 1);
    if (!grown)
    {
        // Started over, as after a text finished.
        std::free(m_long);
        m_long = nullptr;
        m_longSize = m_longCapacity = 0;
        throw std::bad_alloc();
    }
    m_long = static_cast<char*>(grown);
    m_longCapacity = capacity;
}

NoteText NoteText::Builder::Finish()
{
    if (m_long)
        return FinishLong();
    if (m_open == 0)
        return NoteText();
    char* record = m_block->Payload() + m_used;
    Block::Seal(m_block, record, m_open);
    m_used += RecordHeader + m_open + 1;
    m_open = 0;
    m_block->refs.fetch_add(1, std::memory_order_relaxed);
    return NoteText(record);
}

NoteText NoteText::Builder::FinishLong()
{
    const std::size_t length = m_longSize;
    if (void* fitted = std::realloc(m_long, LongTextOffset + length + 1))
        m_long = static_cast<char*>(fitted);
    Block* block = new (m_long) Block{{1}, 0};
    m_long = nullptr;
    m_longSize = m_longCapacity = 0;
    char* record = block->Payload();
    Block::Seal(block, record, length);
    return NoteText(record);
}

void NoteText::Builder::NarrowToLatin1(NoteText& last)
{
    char* record = last.m_record;
    // A long text in a block of its own stays as it is: the block could not
    // give the bytes back, and a pass over megabytes would buy nothing.
    if (!record || last.IsLatin1() || Block::Of(record) != m_block)
        return;
    const std::size_t size = last.Size();
    char* text = record + RecordHeader;
    std::size_t length = 0;
    for (std::size_t i = 0; i < size;)
    {
        if (i + 8 <= size && !AnyBeyondAscii(text + i))
        {
            std::memmove(text + length, text + i, 8);
            i += 8;
            length += 8;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80)
        {
            text[length++] = text[i++];
            continue;
        }
        text[length++] = static_cast<char>(((c & 0x1F) << 6) | (text[i + 1] & 0x3F));
        i += 2;
    }
    Block* block = Block::Of(record);
    Block::Seal(block, record, length);
    WriteField(record, ReadField(record) | Latin1Flag);
    // The bytes saved go back to the shared block when the text is its last.
    if (text + size + 1 == m_block->Payload() + m_used)
        m_used -= size - length;
}
