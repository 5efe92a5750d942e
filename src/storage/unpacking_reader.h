#pragma once

#include <cstdint>
#include <memory>

#include "storage/local_file.h"

/// The bytes of an open local file as the parser takes them: unpacked as
/// they are read when the file is gzip or xz compressed, as they are
/// otherwise. What a compressed file becomes is bounded by UnpackLimit; past
/// the bound nothing more is read.
class UnpackingReader
{
public:
    /// Takes over file, which is open.
    explicit UnpackingReader(LocalFile file);
    UnpackingReader(const UnpackingReader&) = delete;
    UnpackingReader& operator=(const UnpackingReader&) = delete;
    ~UnpackingReader();

    /// Up to size bytes into buffer: how many, 0 at the end, -1 when the
    /// read failed, the data is damaged or went past the bound.
    int Read(char* buffer, int size);

    /// Went past the bound, which Limit tells.
    bool Exceeded() const { return m_exceeded; }
    std::uint64_t Limit() const { return m_limit; }
    /// The compressed data is damaged or cut short.
    bool Damaged() const { return m_damaged; }
    /// The unpacker had no memory to work in.
    bool OutOfMemory() const { return m_outOfMemory; }
    /// The system's error number from reading the file; 0 when none.
    int ReadError() const { return m_readError; }

private:
    enum class Packing
    {
        None,
        Gzip,
        Xz
    };
    struct Unpacker;

    int ReadPlain(char* buffer, int size);
    int ReadGzip(char* buffer, int size);
    int ReadXz(char* buffer, int size);
    /// Counts what was unpacked against the bound.
    int Counted(int count);

    LocalFile m_file;
    Packing m_packing = Packing::None;
    std::unique_ptr<Unpacker> m_unpacker;
    std::uint64_t m_limit = 0;
    std::uint64_t m_unpacked = 0;
    bool m_exceeded = false;
    bool m_damaged = false;
    bool m_outOfMemory = false;
    int m_readError = 0;
};
