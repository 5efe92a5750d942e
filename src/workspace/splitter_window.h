#pragma once

#include <wx/splitter.h>

class ArveloTreeCtrl;
class ArveloTextCtrl;

/// The main window's client area: the note tree left, the editor right.
class ArveloSplitterWindow : public wxSplitterWindow
{
public:
    static constexpr int MinimumPaneSize = 100;
    static constexpr int InitialSashPosition = 200;

    explicit ArveloSplitterWindow(wxWindow* parent);
    ~ArveloSplitterWindow() override;

    /// Splits the view once, the editor (or the pane that holds it) right;
    /// throws a Fatal "Null pointer" for a missing pane.
    void SetPanes(ArveloTreeCtrl* tree, ArveloTextCtrl* editor);
};
