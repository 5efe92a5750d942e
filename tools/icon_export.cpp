// Writes the application icon as PNG files for the desktop's icon theme, from
// the same XPM images the main window shows, so the two always match.
// Runs at build time on machines without a display: it needs no GUI start-up.

#include <cstdio>

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>

#include "resources/arvelo16.xpm"
#include "resources/arvelo24.xpm"
#include "resources/arvelo32.xpm"
#include "resources/arvelo48.xpm"

namespace
{

struct IconSize
{
    int pixels;
    const char* const* xpm;
};

constexpr IconSize IconSizes[] = {
    {16, arvelo16_xpm}, {24, arvelo24_xpm}, {32, arvelo32_xpm}, {48, arvelo48_xpm}};

// <root>/<n>x<n>/apps/arvelo.png, the layout of the hicolor icon theme.
bool ExportIcon(const wxString& root, const IconSize& size)
{
    wxImage image(size.xpm);
    if (!image.IsOk() || image.GetWidth() != size.pixels || image.GetHeight() != size.pixels)
    {
        std::fprintf(stderr, "icon_export: the %d pixel image does not decode to its size\n",
                     size.pixels);
        return false;
    }
    // The XPM's "None" colour arrives as a mask; the theme wants real alpha.
    image.InitAlpha();

    const wxString side = wxString::Format("%dx%d", size.pixels, size.pixels);
    wxFileName file(root, "arvelo.png");
    file.AppendDir(side);
    file.AppendDir("apps");
    if (!file.Mkdir(wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL) ||
        !image.SaveFile(file.GetFullPath(), wxBITMAP_TYPE_PNG))
    {
        std::fprintf(stderr, "icon_export: cannot write %s\n",
                     file.GetFullPath().utf8_str().data());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: icon_export <hicolor folder>\n");
        return 2;
    }
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk())
    {
        std::fprintf(stderr, "icon_export: wxWidgets did not start\n");
        return 1;
    }
    wxImage::AddHandler(new wxPNGHandler);

    const wxString root = wxString::FromUTF8(argv[1]);
    for (const IconSize& size : IconSizes)
        if (!ExportIcon(root, size))
            return 1;
    return 0;
}
