// The documents the benchmark measures, made by its own generator, come back
// unchanged from every lossless export: many nodes, a megabyte note, a chain
// thousands deep.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/notes_document.h"
#include "storage/notes_file_reader.h"
#include "storage/tree_exchange.h"
#include "support/child_process.h"
#include "support/data_files.h"
#include "support/exchange_round_trip.h"
#include "support/notes_documents.h"
#include "support/raised.h"
#include "support/test_folder.h"

TEST(GeneratedDocuments, ComeBackFromEveryLosslessExport)
{
    const std::string folder = TestFolder();
    ASSERT_FALSE(folder.empty());
    const Ended generated =
        RunChild("/usr/bin/python3", {DataFile("../../bench/generate_documents.py"), folder});
    ASSERT_EQ(generated.status, 0) << generated.err;
    struct Case
    {
        const char* name;
        bool asFolder; // a file per node: not for the largest
    };
    const Case cases[] = {
        {"big.xml", false}, {"medium.xml", true}, {"bignote.xml", true}, {"chain.xml", true}};
    for (const Case& c : cases)
    {
        NotesDocument document;
        const auto failure = Raised([&] {
            document = NotesFileReader::Read(wxString::FromUTF8(folder + "/" + c.name)).document;
        });
        ASSERT_EQ(failure, nullptr) << c.name;
        ASSERT_GT(document.Size(), 20u) << c.name;
        const std::string shown = Shown(document);
        std::vector<TreeExchange::Format> formats{TreeExchange::Markdown, TreeExchange::Text,
                                                  TreeExchange::Opml};
        if (c.asFolder)
            formats.push_back(TreeExchange::Folder);
        for (TreeExchange::Format format : formats)
        {
            SCOPED_TRACE(std::string(c.name) + " as format " + std::to_string(format));
            const std::string place = FreshFolder("generated-round-trip");
            // Compared whole, and not printed whole: a failure would be megabytes.
            EXPECT_TRUE(Shown(ExportedAndImported(document, format, place, "export")) == shown);
        }
    }
}
