#pragma once

#include <vector>

#include "storage/outline_text.h"

class NotesDocument;

/// The one crossing between a document and the indented-text outline.
class DocumentOutline
{
public:
    static std::vector<OutlineEntry> ToEntries(const NotesDocument& document);
    /// The outline's depths always make a tree, so every entry is kept.
    static NotesDocument ToDocument(const std::vector<OutlineEntry>& entries);
};
