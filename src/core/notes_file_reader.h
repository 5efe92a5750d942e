#pragma once

#include <cstdint>
#include <deque>
#include <string_view>
#include <utility>

#include <wx/string.h>

#include "core/note_text.h"

/// What a file held that the writer would not write back: saving over it
/// would lose it.
enum ForeignContent : unsigned
{
    ForeignAttributes = 1u << 0,
    ForeignComments = 1u << 1,
    ForeignProcessingInstructions = 1u << 2,
    ForeignCData = 1u << 3,
    ForeignTextAfterChild = 1u << 4,
    ForeignTextInRoot = 1u << 5,
    ForeignNamespaces = 1u << 6,
    ForeignDocumentType = 1u << 7,
    ForeignEntityReferences = 1u << 8,
};

/// A notes file as read, before any of it reaches the tree: its elements in
/// document order, the root element first.
struct ParsedNotes
{
    static constexpr std::uint32_t NoParent = UINT32_MAX;

    struct Node
    {
        std::uint32_t parent; // index of the enclosing element, NoParent for the root
        std::uint32_t label;  // index into labels
    };
    struct Label
    {
        /// As the parser gave it; FromXmlText makes it the tree's text.
        NoteText text;
        /// The last node that carries it: sibling elements of one name,
        /// common in files from elsewhere, share one label.
        std::uint32_t lastUse;
    };

    /// Deques grow without moving what they hold: a large document never
    /// needs twice its lists at once.
    std::deque<Node> nodes;
    std::deque<Label> labels;
    /// (node index, note), by ascending node index; only nodes that have a note.
    std::deque<std::pair<std::uint32_t, NoteText>> notes;
    /// The root element is ARVr itself, standing for the hidden root.
    bool ownRoot = false;

    /// The file was damaged and libxml2 rebuilt what it could.
    bool recovered = false;
    /// What the parser found wrong first, with line and column.
    wxString problem;
    /// ForeignContent flags of what the file held beyond the notes.
    unsigned foreign = 0;
};

/// Reads a notes file as libxml2 streams it, keeping only what becomes the
/// tree: element names or name attributes as labels, the first run of
/// character data of an element as its note.
class NotesFileReader
{
public:
    /// Throws an ArveloException (Warning) when the file cannot be read, holds
    /// no root element, unpacks beyond its bound or memory runs out; the
    /// message names the file and, where there is one, the system's reason.
    static ParsedNotes Read(const wxString& fileName);
    /// The same for a notes file held in memory, such as the clipboard's, with
    /// the same bound on its size; name stands for it in the messages.
    static ParsedNotes ReadBytes(std::string_view bytes, const wxString& name);
};
