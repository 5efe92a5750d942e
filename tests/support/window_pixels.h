#pragma once

// What a window shows on the display, pixel for pixel: drawing done outside
// the window's own painting shows only there.

#include <cstddef>
#include <string>

#include <gtk/gtk.h>
#include <wx/window.h>

/// The window's client area as the display holds it now, row by row; empty
/// when the display cannot be read.
inline std::string ShownPixels(wxWindow* window)
{
    GdkWindow* drawn = window->GTKGetDrawingWindow();
    if (!drawn)
        return std::string();
    const wxSize size = window->GetClientSize();
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(drawn, 0, 0, size.x, size.y);
    if (!shot)
        return std::string();
    const int rows = gdk_pixbuf_get_height(shot);
    const int stride = gdk_pixbuf_get_rowstride(shot);
    const int rowBytes = gdk_pixbuf_get_width(shot) * gdk_pixbuf_get_n_channels(shot);
    const auto* data = reinterpret_cast<const char*>(gdk_pixbuf_read_pixels(shot));
    std::string pixels;
    for (int row = 0; row < rows; ++row)
        pixels.append(data + static_cast<std::ptrdiff_t>(row) * stride,
                      static_cast<std::size_t>(rowBytes));
    g_object_unref(shot);
    return pixels;
}
