/*
 * Checks that a recovery copy survives the trip to disk and back unchanged, and that a damaged or
 * unfinished one is refused. The helpers build a document of awkward labels and notes, write it
 * through WriteCopy and flatten a snapshot to text with Describe, so that two documents can be
 * compared as strings. The damage test edits the bytes of a good copy or assembles new ones with
 * WithChecksum, then reads each result both in full and as header only. The last test takes a
 * snapshot from the live tree and editor and puts it back after a new document has been started.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>

#include "core/document_core.h"
#include "core/recovery_copy.h"
#include "support/files.h"
#include "support/frame_fixture.h"
#include "support/scratch.h"
#include "support/test_app.h"
#include "workspace/text_ctrl.h"
#include "workspace/tree_ctrl.h"

namespace
{
// A null note leaves the node without one, while an empty string gives it a note with no text. The
// two cases are kept apart because a copy must bring back the difference.
ArveloDocumentSnapshot::Node Node(std::size_t depth, const std::string& label, const char* note)
{
    ArveloDocumentSnapshot::Node node;
    node.depth = depth;
    node.label = wxString::FromUTF8(label);
    if (note)
        node.note = NoteText(note);
    return node;
}

// Labels and notes that a notes file could not keep as they are.
ArveloDocumentSnapshot AwkwardDocument()
{
    ArveloDocumentSnapshot document;
    // Depths run 0, 1, 2, 3, 1, 0, 0: a node is at most one level below the one before it, but may
    // climb back several levels at once. The label "node\n1 2 3" and the note after it imitate
    // record lines, so a reader that looked for line starts instead of counting lengths would go
    // wrong here.
    const ArveloDocumentSnapshot::Node nodes[] = {
        Node(0, "plain", "a note"),
        Node(1, "with space: and <markup> & \"quotes\"", "line\r\nline\nline\r"),
        Node(2, "", ""),
        Node(3, "no note at all", nullptr),
        Node(1, "caf\xc3\xa9 \xf0\x9d\x84\x9e", "control \x01\x02 characters\t and \xef\xbf\xbf"),
        Node(0, "node\n1 2 3", "node 0 0 0\n"),
        Node(0, "last", std::string(100000, 'x').c_str()),
    };
    for (const auto& node : nodes)
        EXPECT_TRUE(document.Add(node));
    return document;
}

// The cancel flag is fixed before the write starts and stays the same throughout, so true means a
// write that is cancelled from the outset.
bool WriteCopy(const ArveloRecoveryCopy& copy, const wxString& path, bool cancel = false)
{
    const std::atomic<bool> cancelled(cancel);
    return copy.WriteTo(std::string(path.fn_str()), cancelled);
}

std::string Describe(const ArveloDocumentSnapshot& document)
{
    std::string text;
    for (const auto& node : document.Nodes())
        text += std::to_string(node.depth) + "|" + std::string(node.label.utf8_str()) + "|" +
                (node.note ? node.note->Utf8() : std::string("<none>")) + "\n";
    return text;
}

// Appends the closing line for a handmade body. The CRC covers every byte before "end ", and the
// line is 13 bytes long: "end ", eight hex digits and a newline.
std::string WithChecksum(const std::string& body)
{
    char end[32];
    std::snprintf(end, sizeof end, "end %08lx\n",
                  crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(body.data()),
                        static_cast<uInt>(body.size())));
    return body + end;
}
} // namespace

TEST(RecoveryCopy, KeepsEveryLabelNoteAndPlaceExactly)
{
    const wxString path = ScratchPath("exact.recovery");
    // The name holds a two-byte character and a newline, so it comes back whole only if the reader
    // does not stop at the first line end.
    const wxString fileName = wxString::FromUTF8("/home/u/Notizen \xc3\xbc\nber.xml");
    const ArveloRecoveryCopy written(fileName, 2, ArveloFileIdentity::FromText("1 2 3 4 5"),
                                     1700000000, AwkwardDocument());
    ASSERT_TRUE(WriteCopy(written, path));

    struct stat info;
    ASSERT_EQ(stat(path.fn_str(), &info), 0);
    // The mask drops the file type bits; what remains must let the owner read and write and give
    // nobody else access.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ArveloRecoveryCopy read;
    ASSERT_TRUE(read.ReadFrom(std::string(path.fn_str())));
    EXPECT_EQ(read.GetFileName(), fileName);
    EXPECT_EQ(read.GetFileType(), 2);
    EXPECT_EQ(read.GetIdentity(), ArveloFileIdentity::FromText("1 2 3 4 5"));
    EXPECT_EQ(read.GetTime(), 1700000000);
    EXPECT_EQ(Describe(read.GetDocument()), Describe(written.GetDocument()));
}

TEST(RecoveryCopy, ADamagedCopyIsNeverTakenForAWholeOne)
{
    const wxString path = ScratchPath("damaged.recovery");
    const ArveloRecoveryCopy written("/n.xml", 0, ArveloFileIdentity(), 1, AwkwardDocument());
    ASSERT_TRUE(WriteCopy(written, path));
    const std::string whole = ReadFileBytes(path);
    // The trailing space matters: the header's "nodes " line does not match, so this is the offset
    // of the first node record.
    const std::size_t body = whole.find("node ");
    ASSERT_NE(body, std::string::npos);

    struct Case
    {
        std::string what;
        std::string bytes;
        bool headerReadable;
    };
    std::vector<Case> cases;
    // These cuts all fall at or after the first node record. The header stays intact, which is why
    // reading it alone must still work.
    for (std::size_t cut : {body, body + 1, whole.size() / 2, whole.size() - 12, whole.size() - 1})
        cases.push_back({"cut at " + std::to_string(cut), whole.substr(0, cut), true});
    for (std::size_t at : {body + 20, whole.size() / 2, whole.size() - 5})
    {
        std::string flipped = whole;
        // Flips a single bit, so the length stays the same and the text can remain plausible: an
        // "x" would become "X".
        flipped[at] ^= 0x20;
        cases.push_back({"byte changed at " + std::to_string(at), flipped, true});
    }
    cases.push_back({"more after the end", whole + "x", true});
    // The first 22 bytes are "Arvelo recovery copy 1". Replacing them alters the format number and
    // leaves the rest as it was.
    cases.push_back({"another format", "Arvelo recovery copy 2" + whole.substr(22), false});
    cases.push_back({"empty", "", false});
    cases.push_back({"a notes file", ReadFileBytes(ARVELO_TEST_DATA "/recovery-notes.xml"), false});
    // Whole and checksummed, yet not a tree, or not text: still refused.
    const std::string header = whole.substr(0, whole.find("nodes ")) + "nodes 1\n";
    // The checksum is correct here, so the refusal has to come from the depth: the first node
    // claims depth 1 with no parent before it.
    cases.push_back({"first node too deep", WithChecksum(header + "node 1 1 -\nx\n"), true});
    cases.push_back(
        {"bytes that are not UTF-8", WithChecksum(header + "node 0 1 1\nx\xff\n"), true});
    // The type belongs to the header, so even a header-only read must fail, unlike the cases where
    // just the nodes are bad.
    cases.push_back({"unknown file type",
                     WithChecksum("Arvelo recovery copy 1\nfile 0\n\ntype 7\ntime 1\n"
                                  "identity none\nnodes 0\n"),
                     false});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteFileBytes(path, c.bytes);
        ArveloRecoveryCopy read;
        EXPECT_FALSE(read.ReadFrom(std::string(path.fn_str())));
        // A failed read must not leave behind the nodes it managed to parse before it met the
        // damage.
        EXPECT_TRUE(read.GetDocument().Nodes().empty());
        ArveloRecoveryCopy header;
        EXPECT_EQ(header.ReadFrom(std::string(path.fn_str()), ArveloRecoveryCopy::Read::HeaderOnly),
                  c.headerReadable);
    }
    ArveloRecoveryCopy missing;
    EXPECT_FALSE(missing.ReadFrom(std::string(ScratchPath("no such copy").fn_str())));
}

TEST(RecoveryCopy, ACancelledWriteLeavesNoFile)
{
    const wxString path = ScratchPath("cancelled.recovery");
    // Removes what an earlier run may have left, otherwise the check for no file could fail for
    // the wrong reason.
    std::remove(path.fn_str());
    const ArveloRecoveryCopy copy("", 0, ArveloFileIdentity(), 1, AwkwardDocument());
    EXPECT_FALSE(WriteCopy(copy, path, true));
    EXPECT_FALSE(wxFileExists(path));
}

using DocumentSnapshot = FrameTest;

TEST_F(DocumentSnapshot, HoldsTheEditorsUnsavedTextAndChangesNothing)
{
    const wxTreeItemId root = tree->GetRootItem();
    const wxTreeItemId first = tree->AddNode(root, "first", false);
    const wxTreeItemId inner = tree->AddNode(first, "inner", false);
    tree->AddNode(root, "second", false);
    // Moving from inner to first stores inner's text in the tree, while the text typed afterwards
    // is still just in the editor. The snapshot has to combine both sources.
    Select(inner);
    Type("stored on moving on");
    Select(first);
    Type("also typed");

    const ArveloDocumentSnapshot snapshot = ArveloDocumentSnapshot::Take(tree, editor);
    EXPECT_EQ(Describe(snapshot), "0|first|also typed\n"
                                  "1|inner|stored on moving on\n"
                                  "0|second|<none>\n");
    // The tree still holds what it held, the editor is still edited.
    EXPECT_EQ(tree->GetItemData(first), nullptr);
    EXPECT_TRUE(editor->IsModified());

    core->NewDocument();
    snapshot.Restore(tree);
    EXPECT_EQ(Describe(ArveloDocumentSnapshot::Take(tree, editor)), Describe(snapshot));
}
