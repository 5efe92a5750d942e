#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

/// A note's text, shared and never changed, followed by a NUL for libxml2.
/// It is UTF-8, or ISO-8859-1 when that holds it in fewer bytes, as it does
/// most texts in the files this program writes. Texts read from a file lie
/// side by side in large blocks: a document of many small notes then costs
/// neither an allocation per note nor the allocator's overhead on each, and
/// a block goes with its last text. Copies share the text; they may be let
/// go on any thread.
class NoteText
{
    struct Block;

public:
    NoteText() noexcept = default;
    /// A text of its own, such as the editor's, kept as UTF-8.
    explicit NoteText(std::string_view utf8);
    NoteText(const NoteText& other) noexcept;
    NoteText(NoteText&& other) noexcept;
    NoteText& operator=(NoteText other) noexcept;
    ~NoteText();

    /// The bytes as kept: UTF-8, or ISO-8859-1 when IsLatin1.
    std::string_view Bytes() const noexcept;
    const char* CStr() const noexcept;
    bool IsLatin1() const noexcept;
    /// Length in bytes as kept.
    std::size_t Size() const noexcept;
    bool Empty() const noexcept { return Size() == 0; }
    /// Length in characters, as the user counts them.
    std::size_t Characters() const noexcept;
    /// True when both are the very same text, not merely equal ones.
    bool Shares(const NoteText& other) const noexcept { return m_record == other.m_record; }
    /// The text as UTF-8, whichever way it is kept.
    std::string Utf8() const;
    /// The same without a copy of its own: the bytes as kept when they are
    /// UTF-8, else converted into scratch, whose memory is used again.
    std::string_view Utf8(std::string& scratch) const;

    /// Gathers texts one after another into shared blocks, each from as many
    /// pieces as it comes in. A long text is gathered apart, in memory that
    /// grows in place and then becomes its block: it is never held twice.
    class Builder
    {
    public:
        Builder() = default;
        ~Builder();
        Builder(const Builder&) = delete;
        Builder& operator=(const Builder&) = delete;

        /// Adds to the text being gathered.
        void Append(std::string_view bytes);
        /// The text gathered since the last one; the next one starts empty.
        NoteText Finish();
        /// Keeps the text this builder finished last in a shared block as
        /// ISO-8859-1. It must be valid UTF-8 of characters that ISO-8859-1 holds.
        void NarrowToLatin1(NoteText& last);

    private:
        char* OpenText() const;
        void MoveOpenTextToNewBlock();
        void AppendLong(std::string_view bytes);
        void GrowLong(std::size_t capacity);
        NoteText FinishLong();

        Block* m_block = nullptr; // the builder holds one reference
        std::size_t m_used = 0;   // taken by finished texts
        std::size_t m_open = 0;   // bytes of the open text, when in m_block
        char* m_long = nullptr;   // a long open text, with room before it for its block's headers
        std::size_t m_longSize = 0;
        std::size_t m_longCapacity = 0;
    };

private:
    friend class Builder;
    /// Takes over one reference to the record's block.
    explicit NoteText(char* record) noexcept : m_record(record) {}

    char* m_record = nullptr;
};
