#pragma once

// A document exported in one of the exchange formats and imported again.

#include <gtest/gtest.h>

#include <string>

#include "storage/notes_document.h"
#include "storage/tree_exchange.h"
#include "support/raised.h"

/// Exports document in format to a new place in folder and imports it.
inline NotesDocument ExportedAndImported(const NotesDocument& document,
                                         TreeExchange::Format format, const std::string& folder,
                                         const std::string& name)
{
    static const char* const extensions[] = {".md", ".txt", ".html", ".opml", ""};
    const wxString target = wxString::FromUTF8(folder + "/" + name + extensions[format]);
    NotesDocument read;
    const auto failure = Raised([&] {
        TreeExchange::Export(document, format, target, "title");
        read = TreeExchange::Import(target).document;
    });
    EXPECT_EQ(failure, nullptr) << (failure ? failure->GetMessage() : wxString());
    return read;
}
