#pragma once

// The main window with a copy of a fixture file open, and the words tests use
// to find nodes in it and to see what it shows.

#include <string>

#include "app/main_frame.h"
#include "core/document_core.h"
#include "support/expectations.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "support/outline.h"
#include "support/scratch.h"
#include "support/tree_walk.h"
#include "workspace/tree_ctrl.h"

class TreeFileTest : public FrameTest
{
protected:
    /// Opens a scratch copy, called name, of the fixture file under tests/data.
    wxString OpenCopy(const char* fixture, const wxString& name)
    {
        const wxString path = ScratchPath(name);
        WriteFileBytes(path, ReadFileBytes(wxString(ARVELO_TEST_DATA "/") + fixture));
        Reopen(path);
        return path;
    }

    void Reopen(const wxString& path)
    {
        core->SetModified(false);
        wxTEST_DIALOG(Command(wxID_OPEN), ExpectFile(path, 0));
        EXPECT_EQ(frame->GetFileName(), path);
    }

    /// The first node with this label, in the order the tree shows them.
    wxTreeItemId Node(const wxString& label) const
    {
        wxTreeItemId found;
        WalkTree(*tree, tree->GetRootItem(), [&](const wxTreeItemId& item, size_t) {
            if (!found.IsOk() && tree->GetItemText(item) == label)
                found = item;
        });
        return found;
    }

    std::string Shown() const { return Outline(*tree, tree->GetRootItem(), Notes::LeftOut); }

    wxString NoteOf(const wxTreeItemId& item) const
    {
        auto* data = dynamic_cast<ArveloTreeItemData*>(tree->GetItemData(item));
        return data ? data->GetNote() : wxString("<none>");
    }

    /// In move-tree.xml every note is "n-" and its node's label: each node
    /// still holds its own, and those labelled typed also what was typed.
    void ExpectNotesWithTheirNodes(const wxString& typed) const
    {
        WalkTree(*tree, tree->GetRootItem(), [&](const wxTreeItemId& item, size_t) {
            const wxString label = tree->GetItemText(item);
            EXPECT_EQ(NoteOf(item), "n-" + label + (label == typed ? " typed" : "")) << label;
        });
    }

    wxString SelectedLabel() const
    {
        return tree->GetSelection().IsOk() ? tree->GetItemText(tree->GetSelection()) : "<none>";
    }
};
