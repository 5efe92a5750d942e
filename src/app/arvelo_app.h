#pragma once

#include <wx/app.h>

/// The application object: names the settings store and opens the main window.
class Arvelo : public wxApp
{
public:
    bool OnInit() override;
};

wxDECLARE_APP(Arvelo);
