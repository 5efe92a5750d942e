#pragma once

// Documents of the storage layer built and compared in tests, and trees made
// at random with the characters every format has to escape.

#include <random>
#include <string>
#include <vector>

#include "storage/notes_document.h"
#include "storage/utf8.h"

/// A node as a test writes it: no note unless one is given.
struct DocumentNode
{
    DocumentNode(std::size_t depth, std::string label) : depth(depth), label(std::move(label)) {}
    DocumentNode(std::size_t depth, std::string label, bool hasNote, std::string note)
        : depth(depth), label(std::move(label)), hasNote(hasNote), note(std::move(note))
    {
    }

    std::size_t depth;
    std::string label;
    bool hasNote = false;
    std::string note;
};

inline NotesDocument MakeDocument(const std::vector<DocumentNode>& nodes)
{
    NotesDocument document;
    for (const DocumentNode& n : nodes)
    {
        NotesDocument::Node node{n.depth, wxString::FromUTF8(n.label.data(), n.label.size()),
                                 std::nullopt};
        if (n.hasNote)
            node.note = NoteText(n.note);
        document.Add(std::move(node));
    }
    return document;
}

/// One line per node, escaped so that what differs shows in a failure.
inline std::string Shown(const NotesDocument& document)
{
    const auto visible = [](const std::string& text) {
        std::string out;
        for (char c : text)
            out += c == '\n'   ? std::string("\\n")
                   : c == '\r' ? std::string("\\r")
                   : c == '\t' ? std::string("\\t")
                               : std::string(1, c);
        return out;
    };
    std::string text;
    for (const NotesDocument::Node& node : document.Nodes())
        text += std::to_string(node.depth) + " [" + visible(ToUtf8(node.label)) + "]" +
                (node.note ? " = [" + visible(node.note->Utf8()) + "]" : std::string()) + "\n";
    return text;
}

/// A tree of up to size nodes whose labels and notes are made of the pieces
/// that trip formats up: heading marks, escapes, entities, line breaks,
/// blanks at either end, names file systems refuse, non-ASCII letters.
inline NotesDocument RandomDocument(std::mt19937& random, std::size_t size)
{
    static const char* const pieces[] = {"",     " ",     "\t", "#",   "##",  "\\",   "\r", "\n",
                                         "\r\n", "&#32;", "&",  "a",   "Ab",  "é",    "Ä",  "ä",
                                         "日本", "/",     ":",  "..",  ".",   "CON",  "x ", " # ",
                                         "|",    "===",   "*",  "```", "<b>", "&amp;"};
    const auto text = [&](std::size_t most) {
        std::string out;
        for (std::size_t n = random() % (most + 1); n > 0; --n)
            out += pieces[random() % std::size(pieces)];
        return out;
    };
    std::vector<DocumentNode> nodes;
    std::size_t depth = 0;
    for (std::size_t n = random() % (size + 1); n > 0; --n)
    {
        depth = nodes.empty() ? 0 : random() % (depth + 2);
        DocumentNode node{depth, text(4)};
        node.hasNote = random() % 3 != 0;
        if (node.hasNote)
            node.note = text(8);
        nodes.push_back(node);
    }
    return MakeDocument(nodes);
}
