#pragma once

#include <gtk/gtk.h>

#include "support/test_app.h"

// The desktop switching between its light and dark theme, as GTK tells the
// toolkit of it; back to light when done.
class DesktopTheme
{
public:
    DesktopTheme() = default;
    DesktopTheme(const DesktopTheme&) = delete;
    DesktopTheme& operator=(const DesktopTheme&) = delete;
    ~DesktopTheme() { Switch(false); }

    static void Switch(bool dark)
    {
        GtkSettings* settings = gtk_settings_get_default();
        g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
        // Setting the theme's name again is what makes the toolkit look anew.
        g_object_set(settings, "gtk-theme-name", "Adwaita", nullptr);
        PumpEvents();
    }
};
