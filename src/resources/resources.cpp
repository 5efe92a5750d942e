/*
 * Turns the XPM images compiled into the program into wxWidgets icons and bitmaps, so no image
 * file has to be found at run time. Each call builds a new object from the static image data, and
 * a request that matches no image gives wxNullBitmap.
 */
#include "resources/resources.h"

#include <wx/icon.h>

#include "resources/arvelo16.xpm"
#include "resources/arvelo24.xpm"
#include "resources/arvelo32.xpm"
#include "resources/arvelo48.xpm"
#include "resources/book_closed.xpm"
#include "resources/book_closed_selected.xpm"
#include "resources/book_open.xpm"
#include "resources/book_open_selected.xpm"
#include "resources/delete_node.xpm"
#include "resources/insert_node.xpm"
#include "resources/new.xpm"
#include "resources/open.xpm"
#include "resources/save.xpm"

wxIconBundle ArveloIconBundle()
{
    wxIconBundle bundle;
    for (const char* const* xpm : {arvelo16_xpm, arvelo24_xpm, arvelo32_xpm, arvelo48_xpm})
        bundle.AddIcon(wxIcon(xpm));
    return bundle;
}

wxBitmap ArveloToolBitmap(ToolImage image)
{
    switch (image)
    {
    case ToolImage::New:
        return wxBitmap(new_xpm);
    case ToolImage::Open:
        return wxBitmap(open_xpm);
    case ToolImage::Save:
        return wxBitmap(save_xpm);
    case ToolImage::InsertNode:
        return wxBitmap(insert_node_xpm);
    case ToolImage::DeleteNode:
        return wxBitmap(delete_node_xpm);
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return wxNullBitmap;
}

namespace
{
const char* const* ArveloTreeXpm(int state)
{
    // The order is the state number itself: 2 adds open and 1 adds selected, so state 3 gives
    // book_open_selected_xpm.
    static const char* const* const images[] = {book_closed_xpm, book_closed_selected_xpm,
                                                book_open_xpm, book_open_selected_xpm};
    if (state < 0 || state > 3)
        return nullptr;
    return images[state];
}
} // namespace

wxBitmap ArveloTreeBitmap(int state)
{
    const char* const* xpm = ArveloTreeXpm(state);
    return xpm ? wxBitmap(xpm) : wxNullBitmap;
}
