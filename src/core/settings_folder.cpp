/*
 * Creates the settings file's folder with any missing parents, and fails without an application
 * object, whose name gives the path.
 */
#include "core/settings_folder.h"

#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/filename.h>

bool EnsureSettingsFolder()
{
    if (!wxTheApp)
        return false;
    const wxString folder =
        wxFileName(wxFileConfig::GetLocalFileName(wxTheApp->GetAppName())).GetPath();
    if (folder.empty() || wxFileName::DirExists(folder))
        return true;
    return wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
}
