#pragma once

/// What a change touched: only the text in the editor, or the tree itself.
enum class ArveloChange
{
    NoteText,
    Tree
};

/// Hears from the document core of every change to the document and of every
/// change of its modified state: the one road by which the title, the recovery
/// copy and any later listener learn of them.
class ArveloDocumentListener
{
public:
    virtual ~ArveloDocumentListener() = default;

    /// The document changed and is modified now.
    virtual void OnDocumentChanged(ArveloChange change) = 0;
    /// The document was marked modified or unmodified, or became a new one.
    virtual void OnModifiedChanged() {}
};
