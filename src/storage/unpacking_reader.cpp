/*
 * Reads a file as plain bytes whether it is stored plain, gzip or xz, told apart by its first
 * bytes rather than its name. The constructor picks the packing and sets up the decoder; Read then
 * hands out the next bytes, 0 at the end or -1 on failure. Unpacked output is counted against a
 * limit taken once at construction, and the first failure is kept in a flag that makes later reads
 * fail too.
 */
#include "storage/unpacking_reader.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <lzma.h>
#include <unistd.h>
#include <zlib.h>

#include "storage/unpack_limit.h"

namespace
{
constexpr unsigned char GzipMagic[] = {0x1f, 0x8b};
constexpr unsigned char XzMagic[] = {0xfd, '7', 'z', 'X', 'Z', 0x00};

template <std::size_t Size>
bool StartsWith(const unsigned char* head, std::size_t length, const unsigned char (&magic)[Size])
{
    return length >= Size && std::memcmp(head, magic, Size) == 0;
}

// The file's first bytes, read where they are without moving on.
std::size_t Head(int fd, unsigned char* head, std::size_t size)
{
    ssize_t got;
    do
        got = pread(fd, head, size, 0);
    while (got < 0 && errno == EINTR);
    // A failed read counts as no bytes, so the file is taken as plain and the error is left to
    // show in ReadPlain.
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}
} // namespace

struct UnpackingReader::Unpacker
{
    gzFile gzip = nullptr;
    lzma_stream xz = LZMA_STREAM_INIT;
    bool xzStarted = false;
    bool inputEnded = false;
    bool finished = false;
    std::array<std::uint8_t, 64 * 1024> input{};

    ~Unpacker()
    {
        if (gzip)
            gzclose(gzip);
        // Only a decoder that was set up is ended; gzip files leave xz at its initial value.
        if (xzStarted)
            lzma_end(&xz);
    }
};

UnpackingReader::UnpackingReader(LocalFile file) : m_file(std::move(file))
{
    unsigned char head[sizeof XzMagic] = {};
    const std::size_t length = Head(m_file.Descriptor(), head, sizeof head);
    if (StartsWith(head, length, GzipMagic))
        m_packing = Packing::Gzip;
    else if (StartsWith(head, length, XzMagic))
        m_packing = Packing::Xz;
    if (m_packing == Packing::None)
        return;
    m_limit = UnpackLimit::Bytes();
    m_unpacker = std::make_unique<Unpacker>();
    if (m_packing == Packing::Gzip)
    {
        // zlib closes the descriptor with the stream.
        const int fd = m_file.Release();
        m_unpacker->gzip = gzdopen(fd, "rb");
        // On failure zlib has not taken the descriptor, and m_file has already let go of it, so it
        // must be closed here.
        if (!m_unpacker->gzip)
        {
            close(fd);
            m_outOfMemory = true;
            return;
        }
        // zlib accepts a buffer size only before the first read.
        gzbuffer(m_unpacker->gzip, 128 * 1024);
        return;
    }
    // The dictionary a file asks for counts against the bound too.
    const lzma_ret started = lzma_stream_decoder(&m_unpacker->xz, m_limit, LZMA_CONCATENATED);
    m_unpacker->xzStarted = started == LZMA_OK;
    m_outOfMemory = !m_unpacker->xzStarted;
}

UnpackingReader::~UnpackingReader() = default;

int UnpackingReader::Read(char* buffer, int size)
{
    // Once it went wrong, the parser gets nothing more.
    if (m_exceeded || m_damaged || m_outOfMemory || m_readError != 0)
        return -1;
    switch (m_packing)
    {
    case Packing::Gzip:
        return Counted(ReadGzip(buffer, size));
    case Packing::Xz:
        return Counted(ReadXz(buffer, size));
    case Packing::None:
        break;
    }
    return ReadPlain(buffer, size);
}

int UnpackingReader::Counted(int count)
{
    // Reaching the limit exactly is allowed, one byte more is not. With a limit of 16777216, a
    // total of 16777216 passes and 16777217 gives -1, the bytes of that call being withheld.
    if (count > 0 && (m_unpacked += static_cast<std::uint64_t>(count)) > m_limit)
    {
        m_exceeded = true;
        return -1;
    }
    return count;
}

int UnpackingReader::ReadPlain(char* buffer, int size)
{
    ssize_t got;
    do
        got = read(m_file.Descriptor(), buffer, static_cast<std::size_t>(size));
    while (got < 0 && errno == EINTR);
    if (got < 0)
        m_readError = errno;
    return static_cast<int>(got);
}

int UnpackingReader::ReadGzip(char* buffer, int size)
{
    const int count = gzread(m_unpacker->gzip, buffer, static_cast<unsigned>(size));
    if (count > 0)
        return count;
    // A count of 0 may be the true end or a file cut short, which zlib reports as Z_BUF_ERROR;
    // asking for the error keeps a truncated file from passing as complete.
    int error = Z_OK;
    gzerror(m_unpacker->gzip, &error);
    if (error == Z_OK || error == Z_STREAM_END)
        return count;
    // m_readError must not be 0 here, since 0 means no error to Read; EIO stands in when errno
    // says nothing.
    if (error == Z_ERRNO)
        m_readError = errno != 0 ? errno : EIO;
    else if (error == Z_MEM_ERROR)
        m_outOfMemory = true;
    else
        m_damaged = true;
    return -1;
}

int UnpackingReader::ReadXz(char* buffer, int size)
{
    Unpacker& unpacker = *m_unpacker;
    lzma_stream& xz = unpacker.xz;
    xz.next_out = reinterpret_cast<std::uint8_t*>(buffer);
    xz.avail_out = static_cast<std::size_t>(size);
    // Goes on until the buffer is full or the stream ends, as one lzma_code call may give no
    // output yet. Once finished is set, later calls skip the loop and return 0.
    while (xz.avail_out > 0 && !unpacker.finished)
    {
        // Refilled only when the decoder has used up its input, as next_in points into that same
        // array.
        if (xz.avail_in == 0 && !unpacker.inputEnded)
        {
            const int got = ReadPlain(reinterpret_cast<char*>(unpacker.input.data()),
                                      static_cast<int>(unpacker.input.size()));
            if (got < 0)
                return -1;
            unpacker.inputEnded = got == 0;
            xz.next_in = unpacker.input.data();
            xz.avail_in = static_cast<std::size_t>(got);
        }
        // With LZMA_CONCATENATED the decoder reports its end only after LZMA_FINISH, since another
        // stream might follow. Input that stops midway ends in an error instead and counts as
        // damaged.
        const lzma_ret done = lzma_code(&xz, unpacker.inputEnded ? LZMA_FINISH : LZMA_RUN);
        if (done == LZMA_STREAM_END)
            unpacker.finished = true;
        else if (done == LZMA_MEM_ERROR)
            m_outOfMemory = true;
        else if (done == LZMA_MEMLIMIT_ERROR)
            m_exceeded = true;
        else if (done != LZMA_OK)
            m_damaged = true;
        if (m_outOfMemory || m_exceeded || m_damaged)
            return -1;
    }
    // What was filled is the size less the room left: 4096 asked with 1000 unused gives 3096.
    return size - static_cast<int>(xz.avail_out);
}
