// Reads arbitrary bytes as a Markdown file to import: it never crashes, and
// what it read, written as Markdown by our own export, reads back the same.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/document_compare.h"
#include "storage/exception.h"
#include "storage/markdown_format.h"
#include "storage/notes_document.h"

namespace
{
[[noreturn]] void Fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "markdown_fuzzer: %s\n%s\n", what, detail.c_str());
    std::fflush(stderr);
    __builtin_trap();
}

// Null when the reader refused the text, as it may.
std::unique_ptr<NotesDocument> Read(std::string_view text)
{
    try
    {
        return std::make_unique<NotesDocument>(MarkdownFormat::Read(text, "fuzz.md"));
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
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::unique_ptr<NotesDocument> first = Read(text);
    if (!first)
        return 0;
    const std::string written = MarkdownFormat::Write(*first);
    const std::unique_ptr<NotesDocument> second = Read(written);
    if (!second)
        Fail("our own Markdown was refused", written);
    const std::string difference = document_compare::FirstDifference(*first, *second);
    if (!difference.empty())
        Fail("our own Markdown read back otherwise", difference + "\n" + written);
    if (MarkdownFormat::Write(*second) != written)
        Fail("writing what was read back gave other Markdown", written);
    return 0;
}
