// Reads arbitrary bytes as a CherryTree document to import: it never
// crashes, what it reads is a tree (each node at most one level below the
// one before it) of well-formed UTF-8, and each notice says what was left out.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "storage/cherry_tree_format.h"
#include "storage/exception.h"
#include "storage/notes_document.h"
#include "storage/utf8.h"

namespace
{
[[noreturn]] void Fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "cherrytree_fuzzer: %s\n%s\n", what, detail.c_str());
    std::fflush(stderr);
    __builtin_trap();
}

void CheckUtf8(const char* what, const std::string& text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    if (FirstStrayByte(bytes, text.size()) != text.size())
        Fail(what, text);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    NotesDocument document;
    std::vector<wxString> notices;
    try
    {
        document = CherryTreeFormat::Read(bytes, "fuzz.ctd", &notices);
    }
    catch (ArveloException* raised)
    {
        delete raised;
        return 0;
    }
    std::size_t next = 0;
    document.ForEachUtf8([&](std::size_t depth, const std::string& label, const NoteText* note) {
        if (depth > next)
            Fail("a node more than one level below the one before",
                 std::to_string(depth) + " after room for " + std::to_string(next));
        next = depth + 1;
        CheckUtf8("a label that is not UTF-8", label);
        if (note)
            CheckUtf8("a note that is not UTF-8", note->Utf8());
    });
    for (const wxString& notice : notices)
        if (!notice.EndsWith(" left out"))
            Fail("a notice that does not tell what was left out", ToUtf8(notice));
    return 0;
}
