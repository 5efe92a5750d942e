// Reads arbitrary bytes as an OPML outline to import: it never crashes, and
// what it read, written as OPML by our own export, reads back the same.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "fuzz/document_compare.h"
#include "storage/exception.h"
#include "storage/notes_document.h"
#include "storage/opml_format.h"

namespace
{
[[noreturn]] void Fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "opml_fuzzer: %s\n%s\n", what, detail.c_str());
    std::fflush(stderr);
    __builtin_trap();
}

// Null when the reader refused the bytes, as it may.
std::unique_ptr<NotesDocument> Read(std::string_view bytes)
{
    try
    {
        return std::make_unique<NotesDocument>(OpmlFormat::Read(bytes, "fuzz.opml"));
    }
    catch (ArveloException* raised)
    {
        delete raised;
        return nullptr;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::unique_ptr<NotesDocument> first = Read(bytes);
    if (!first)
        return 0;
    const std::string written = OpmlFormat::Write(*first, "fuzz");
    const std::unique_ptr<NotesDocument> second = Read(written);
    if (!second)
        Fail("our own OPML was refused", written);
    const std::string difference = document_compare::FirstDifference(*first, *second);
    if (!difference.empty())
        Fail("our own OPML read back otherwise", difference + "\n" + written);
    if (OpmlFormat::Write(*second, "fuzz") != written)
        Fail("writing what was read back gave other OPML", written);
    return 0;
}
