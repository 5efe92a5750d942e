#pragma once

#include <wx/bitmap.h>
#include <wx/iconbndl.h>

/// The application icon in its four sizes (16, 24, 32, 48 pixels).
wxIconBundle ArveloIconBundle();

enum class ToolImage
{
    New,
    Open,
    Save,
    InsertNode,
    DeleteNode
};

/// A 16 x 15 toolbar image.
wxBitmap ArveloToolBitmap(ToolImage image);

/// The 15 x 15 node image for a tree state index (0 normal, 1 selected,
/// 2 expanded, 3 selected and expanded).
wxBitmap ArveloTreeBitmap(int state);
