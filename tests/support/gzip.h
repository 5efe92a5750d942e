#pragma once

// Gzip in memory for tests and the fuzzer: no toolkit, no test framework.

#include <optional>
#include <string>

#include <zlib.h>

/// The bytes as one gzip stream, or nothing when zlib refuses.
inline std::string Gzip(const std::string& bytes, int level = 6)
{
    z_stream zip{};
    std::string out;
    if (deflateInit2(&zip, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return out;
    out.resize(deflateBound(&zip, bytes.size()) + 32);
    zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zip.avail_in = static_cast<uInt>(bytes.size());
    zip.next_out = reinterpret_cast<Bytef*>(out.data());
    zip.avail_out = static_cast<uInt>(out.size());
    const bool finished = deflate(&zip, Z_FINISH) == Z_STREAM_END;
    out.resize(finished ? zip.total_out : 0);
    deflateEnd(&zip);
    return out;
}

/// What one complete gzip stream unpacks to; nothing when the bytes are not
/// exactly one (cut short, damaged, or followed by more).
inline std::optional<std::string> Gunzip(const std::string& bytes)
{
    z_stream zip{};
    if (inflateInit2(&zip, 15 + 16) != Z_OK)
        return std::nullopt;
    std::string out;
    char buffer[65536];
    zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zip.avail_in = static_cast<uInt>(bytes.size());
    int result;
    do
    {
        zip.next_out = reinterpret_cast<Bytef*>(buffer);
        zip.avail_out = sizeof buffer;
        result = inflate(&zip, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - zip.avail_out);
    } while (result == Z_OK);
    const bool whole = result == Z_STREAM_END && zip.avail_in == 0;
    inflateEnd(&zip);
    return whole ? std::optional<std::string>(out) : std::nullopt;
}

/// Whether the bytes start as a gzip stream does.
inline bool IsGzip(const std::string& bytes)
{
    return bytes.size() > 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
           static_cast<unsigned char>(bytes[1]) == 0x8b;
}
