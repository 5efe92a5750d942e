#include "storage/notes_document.h"

#include <utility>

bool NotesDocument::Add(Node node)
{
    const std::size_t deepest = m_nodes.empty() ? 0 : m_nodes.back().depth + 1;
    if (node.depth > deepest)
        return false;
    m_nodes.push_back(std::move(node));
    return true;
}
