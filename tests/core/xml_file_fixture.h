/*
 * Tests fill the tree with Add, write it with Save, read a file with Load and compare the result
 * through Outline. Save and Load return the raised exception, or null when there was none.
 */
#pragma once

// Shared by the notes-file tests: a main window whose tree is filled and
// inspected directly, and a scratch folder of each test's own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include <wx/filename.h>

#include "core/document_core.h"
#include "storage/exception.h"
#include "support/data_files.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "support/outline.h"
#include "support/raised.h"
#include "support/test_folder.h"
#include "support/visible_text.h"
#include "workspace/tree_ctrl.h"

class XmlFileTest : public FrameTest
{
protected:
    // The base class is set up first. A fatal failure here keeps the test body from running, so no
    // test works with an empty folder path.
    void SetUp() override
    {
        FrameTest::SetUp();
        folder = TestFolder();
        ASSERT_FALSE(folder.empty()) << "no scratch folder";
    }

    std::string Path(const std::string& name) const { return folder + "/" + name; }
    wxTreeItemId Root() const { return tree->GetRootItem(); }

    wxTreeItemId Add(const wxTreeItemId& parent, const wxString& label)
    {
        return tree->AddNode(parent, label, false);
    }
    // Even an empty note attaches a record, which differs from a node added without one.
    wxTreeItemId Add(const wxTreeItemId& parent, const wxString& label, const wxString& note)
    {
        wxTreeItemId item = Add(parent, label);
        tree->SetItemData(item, new ArveloTreeItemData(note));
        return item;
    }

    // Gives an empty string both for an empty note and for no record; HasNote tells the two apart.
    wxString NoteOf(const wxTreeItemId& item) const
    {
        auto* data = dynamic_cast<ArveloTreeItemData*>(tree->GetItemData(item));
        return data ? data->GetNote() : wxString();
    }
    bool HasNote(const wxTreeItemId& item) const { return tree->GetItemData(item) != nullptr; }

    std::unique_ptr<ArveloException> Save(const std::string& name, int type = 0)
    {
        // The return value is checked inside the call, so it counts only when nothing was raised.
        return Raised([&] { EXPECT_EQ(core->SaveXML(Path(name), Root(), type), 0); });
    }
    std::unique_ptr<ArveloException> Load(const std::string& path)
    {
        return Raised([&] { EXPECT_EQ(core->LoadXML(path), 0); });
    }

    // The leading :: is needed because this method hides the free function of the same name.
    std::string Outline() const { return ::Outline(*tree, Root()); }

    std::string folder;
};
