#pragma once

#include <cstddef>
#include <string_view>

#include <wx/string.h>

#include "storage/notes_document.h"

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

/// What the reader found out about a notes file beside its nodes.
struct NotesFileFacts
{
    /// The root element is ARVr itself, standing for the hidden root; a root
    /// element from elsewhere is the one top-level node.
    bool ownRoot = false;
    /// The label our own root element carries.
    wxString rootLabel;

    /// The file was damaged and libxml2 rebuilt what it could.
    bool recovered = false;
    /// What the parser found wrong first, with line and column.
    wxString problem;
    /// ForeignContent flags of what the file held beyond the notes.
    unsigned foreign = 0;
};

/// A notes file as read, before any of it reaches a window.
struct ParsedNotes : NotesFileFacts
{
    NotesDocument document;
};

/// Takes a notes file's nodes as the reader finds them, for whoever needs
/// no tree: nothing is kept unless the receiver keeps it.
class NotesReceiver
{
public:
    virtual ~NotesReceiver() = default;
    /// The next node in pre-order; the first is number 0, depth 0 is the top level.
    virtual void OnNode(std::size_t depth, const wxString& label) = 0;
    /// The note of node number index, which is still open: the last node
    /// received is that node or below it. Comes once a node at most.
    virtual void OnNote(std::size_t index, NoteText note) = 0;
    /// Whether a note that ISO-8859-1 holds comes kept so, in fewer bytes,
    /// as a document held for long wants; else it comes as UTF-8, as read.
    virtual bool WantsCompactNotes() const { return true; }
};

/// Reads a notes file as libxml2 streams it, keeping only what becomes the
/// tree: element names or name attributes as labels, the first run of
/// character data of an element as its note.
class NotesFileReader
{
public:
    /// Reads the local file at fileName, a path even where it looks like a
    /// URL, plain or gzip or xz compressed. Throws an ArveloException
    /// (Warning) when the file cannot be read or is no regular file, holds
    /// no root element, unpacks beyond its bound or memory runs out; the
    /// message names the file and, where there is one, the system's reason.
    static ParsedNotes Read(const wxString& fileName);
    /// The same for a document that is written out at once, such as an
    /// export: its notes stay UTF-8, sparing a pass to narrow each of them
    /// and another to widen it again.
    static ParsedNotes ReadForExport(const wxString& fileName);
    /// Hands the nodes to receiver as they are read, throwing as Read does;
    /// an exception from the receiver ends the read as running out of memory does.
    static NotesFileFacts Read(const wxString& fileName, NotesReceiver& receiver);
    /// The same as Read for a notes file held in memory, such as the
    /// clipboard's, with the same bound on its size; name stands for it in
    /// the messages.
    static ParsedNotes ReadBytes(std::string_view bytes, const wxString& name);
};
