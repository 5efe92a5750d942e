/*
 * Walks two documents in step and returns a sentence for the first mismatch, or an empty string
 * when they agree.
 */
#pragma once

// The first place two documents differ, in words, for the fuzzers' reports.

#include <string>
#include <vector>

#include "storage/notes_document.h"

namespace document_compare
{
inline std::string FirstDifference(const NotesDocument& a, const NotesDocument& b)
{
    const std::vector<NotesDocument::Node> left = a.Nodes();
    const std::vector<NotesDocument::Node> right = b.Nodes();
    // Stops at the end of the shorter list. The counts are compared only afterwards, so three
    // nodes against the first two of them give "3 nodes then 2".
    for (std::size_t i = 0; i < left.size() && i < right.size(); ++i)
    {
        const std::string where = "node " + std::to_string(i) + ": ";
        if (left[i].depth != right[i].depth)
            return where + "depth " + std::to_string(left[i].depth) + " then " +
                   std::to_string(right[i].depth);
        if (left[i].label != right[i].label)
            return where + "label \"" + std::string(left[i].label.utf8_str()) + "\" then \"" +
                   std::string(right[i].label.utf8_str()) + "\"";
        // Presence is checked apart from the text, so an empty note differs from no note.
        if (left[i].note.has_value() != right[i].note.has_value())
            return where + (left[i].note ? "a note then none" : "no note then one");
        // Both sides agree on presence by now, so testing the left one covers the right.
        if (left[i].note && left[i].note->Utf8() != right[i].note->Utf8())
            return where + "note \"" + left[i].note->Utf8() + "\" then \"" + right[i].note->Utf8() +
                   "\"";
    }
    if (left.size() != right.size())
        return std::to_string(left.size()) + " nodes then " + std::to_string(right.size());
    return std::string();
}
} // namespace document_compare
