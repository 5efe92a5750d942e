#pragma once

#include <string_view>
#include <vector>

#include "storage/outline_text.h"

class NotesDocument;
class TextSink;

/// The one crossing between a document and the indented-text outline.
class DocumentOutline
{
public:
    /// Writes the document as the outline to out, with no copy of its labels or notes.
    static void Write(const NotesDocument& document, TextSink& out);
    /// The nodes of an outline's UTF-8 text, read as OutlineText reads them.
    static NotesDocument Read(std::string_view text);
    /// The nodes of a TaskPaper file's UTF-8 text, read as TaskPaper reads them.
    static NotesDocument ReadTaskPaper(std::string_view text);
    /// The outline's depths always make a tree, so every entry is kept.
    static NotesDocument ToDocument(const std::vector<OutlineEntry>& entries);
};
