// Files made to hurt the reader: each loads what it safely can or fails with a
// clear message, in bounded memory, reading nothing but itself.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include "support/assumed_memory.h"
#include "support/gzip.h"

#include "core/xml_file_fixture.h"
#include "storage/notes_file_reader.h"
#include "workspace/text_ctrl.h"

namespace
{
constexpr std::uint64_t MiB = 1024 * 1024;

// A line of /proc/self/status, in bytes.
std::uint64_t StatusBytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stoull(line.substr(std::strlen(key))) * 1024;
    return 0;
}

/// How far the process's memory rose above where it stood when this was made.
class MemoryWatch
{
public:
    MemoryWatch()
    {
        // Starts the kernel's high-water mark afresh at the present size.
        std::ofstream("/proc/self/clear_refs") << "5";
        m_start = StatusBytes("VmRSS:");
    }
    std::uint64_t PeakGrowth() const
    {
        const std::uint64_t peak = StatusBytes("VmHWM:");
        return peak > m_start ? peak - m_start : 0;
    }

private:
    std::uint64_t m_start;
};

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string Repeated(const std::string& text, std::size_t count)
{
    std::string out;
    out.reserve(text.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        out += text;
    return out;
}

std::string Pack(z_stream& zip, const std::string& in, int flush)
{
    std::string out(deflateBound(&zip, in.size()) + 64, '\0');
    zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zip.avail_in = static_cast<uInt>(in.size());
    zip.next_out = reinterpret_cast<Bytef*>(out.data());
    zip.avail_out = static_cast<uInt>(out.size());
    EXPECT_NE(deflate(&zip, flush), Z_STREAM_ERROR);
    EXPECT_EQ(zip.avail_in, 0u);
    out.resize(out.size() - zip.avail_out);
    return out;
}

// One gzip stream of head, `copies` times chunk, and tail, made in moments
// however far it unpacks: after a full flush a packed block depends on
// nothing before it, so the packed chunk is simply repeated.
std::string GzipRepeating(const std::string& head, const std::string& chunk, std::uint64_t copies,
                          const std::string& tail)
{
    z_stream zip{};
    EXPECT_EQ(deflateInit2(&zip, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out = Pack(zip, head, Z_FULL_FLUSH);
    Pack(zip, chunk, Z_FULL_FLUSH);
    const std::string block = Pack(zip, chunk, Z_FULL_FLUSH);
    for (std::uint64_t i = 0; i < copies; ++i)
        out += block;
    out += Pack(zip, tail, Z_FULL_FLUSH);
    deflateEnd(&zip);
    // A final block with nothing in it, then the trailer for all that went before.
    out += std::string("\x03\x00", 2);
    auto crcOf = [](const std::string& text) {
        return crc32(0, reinterpret_cast<const Bytef*>(text.data()),
                     static_cast<uInt>(text.size()));
    };
    uLong crc = crcOf(head);
    const uLong chunkCrc = crcOf(chunk);
    for (std::uint64_t i = 0; i < copies; ++i)
        crc = crc32_combine(crc, chunkCrc, static_cast<z_off_t>(chunk.size()));
    crc = crc32_combine(crc, crcOf(tail), static_cast<z_off_t>(tail.size()));
    const std::uint64_t size = head.size() + copies * chunk.size() + tail.size();
    for (std::uint64_t word : {static_cast<std::uint64_t>(crc), size})
        for (int byte = 0; byte < 4; ++byte)
            out += static_cast<char>((word >> (8 * byte)) & 0xFF);
    return out;
}

// Letters from a fixed seed, repeated: fast to make, and no run of one letter.
std::string Letters(std::size_t size)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string block(64 * 1024, ' ');
    for (char& c : block)
        c = static_cast<char>(letter(random));
    std::string text;
    text.reserve(size);
    while (text.size() < size)
        text.append(block, 0, std::min(block.size(), size - text.size()));
    return text;
}

/// Tells whether anything opened or read the watched files.
class OpenWatch
{
public:
    OpenWatch() : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~OpenWatch()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool Watch(const std::string& path)
    {
        return m_fd >= 0 && inotify_add_watch(m_fd, path.c_str(), IN_OPEN | IN_ACCESS) >= 0;
    }
    bool SawAnything() const
    {
        char events[4096];
        return read(m_fd, events, sizeof events) > 0;
    }

private:
    int m_fd;
};

/// A port on this machine that nobody serves; a connection attempt would
/// still complete into its backlog, and that is what is looked for.
class Listener
{
public:
    Listener() : m_fd(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)), m_port(0)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            listen(m_fd, 8) == 0 &&
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~Listener()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int Port() const { return m_port; }
    bool WasCalled() const
    {
        const int client = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0)
            close(client);
        return client >= 0;
    }

private:
    int m_fd;
    int m_port;
};
// The refusal of a compressed file that would unpack past the limit.
std::string TooLarge(const std::string& limit)
{
    return "Compressed file would become more than " + limit +
           " when unpacked: too large for the memory available\n";
}

// A diary's note, padded out with blank lines as some programs leave them:
// long runs of one character are what gzip packs a thousand to one.
std::string DayText()
{
    return "Fed the cat." + std::string(64 * 1024 - 36, '\n');
}

// Exactly 64 KiB of file: a mebibyte holds 16 of them.
std::string DayNote()
{
    return "<ARVn name=\"Day\">" + DayText() + "</ARVn>";
}

const std::string LastNote = "<ARVn name=\"last\">the end</ARVn>";

} // namespace

class HostileFile : public XmlFileTest
{
protected:
    // The tree is left as it was, and the message says what is wrong.
    void ExpectRefused(const std::string& path, const std::string& message)
    {
        core->NewDocument();
        Add(Add(Root(), "kept", "note"), "child");
        const std::string before = Outline();
        std::unique_ptr<ArveloException> error = Load(path);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(Utf8(error->GetMessage()), message);
        EXPECT_EQ(error->GetSeverity(), ArveloException::Warning);
        EXPECT_EQ(Outline(), before);
    }

    // Saving what loaded and loading that again changes nothing.
    void ExpectSameAfterSaving(int type)
    {
        const std::string loaded = Outline();
        ASSERT_EQ(Save("again.xml", type), nullptr);
        ASSERT_EQ(Load(Path("again.xml")), nullptr);
        EXPECT_EQ(Outline(), Replaced(loaded, "=\"\"", ""));
    }
};

TEST_F(HostileFile, EntitiesAreNeverExpanded)
{
    // A declared entity contributes nothing: not in text, not in a label, not
    // through a default attribute, however deeply it nests.
    MemoryWatch memory;
    ASSERT_EQ(Load(DataFile("hostile-billion-laughs.xml")), nullptr);
    // A default from the document's own declarations is taken as written.
    EXPECT_EQ(Outline(), "laughs {=\"a\", in-text=\"c\", with-markup=\"e\", &lol9;=\"f\"}");
    EXPECT_LT(memory.PeakGrowth(), 64 * MiB);

    // Quadratic growth: one large entity used many times over.
    const std::string big(1 * MiB, 'q');
    std::string uses;
    for (int i = 0; i < 10000; ++i)
        uses += "&big;";
    WriteFileBytes(Path("quadratic.xml"),
                   "<?xml version=\"1.0\"?>\n<!DOCTYPE ARVr [<!ENTITY big \"" + big +
                       "\">]>\n<ARVr><n name=\"x" + uses + "\">y" + uses + "</n></ARVr>\n");
    ASSERT_EQ(Load(Path("quadratic.xml")), nullptr);
    EXPECT_EQ(Outline(), "x=\"y\"");
    EXPECT_LT(memory.PeakGrowth(), 64 * MiB);
}

TEST_F(HostileFile, NothingOutsideTheFileIsReadOrFetched)
{
    WriteFileBytes(Path("secret.txt"), "SECRET-FILE");
    WriteFileBytes(Path("outside.dtd"), "<!ENTITY outside \"SECRET-DTD\">\n"
                                        "<!ATTLIST default name CDATA \"SECRET-DEFAULT\">\n");
    Listener listener;
    ASSERT_NE(listener.Port(), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(listener.Port());
    WriteFileBytes(
        Path("external.xml"),
        Replaced(Replaced(ReadFileBytes(DataFile("hostile-external.xml")), "@DIR@", folder),
                 "@URL@", url));
    OpenWatch opened;
    ASSERT_TRUE(opened.Watch(Path("secret.txt")));
    ASSERT_TRUE(opened.Watch(Path("outside.dtd")));

    ASSERT_EQ(Load(Path("external.xml")), nullptr);
    EXPECT_EQ(Outline(), "file=\"a\", net=\"c\", include, dtd=\"d\", default");
    EXPECT_FALSE(opened.SawAnything());
    EXPECT_FALSE(listener.WasCalled());
}

TEST_F(HostileFile, HundredMegabyteNoteLoadsWhole)
{
    const std::string note = Letters(100'000'000);
    WriteFileBytes(Path("big-note.xml"), "<?xml version=\"1.0\"?>\n<ARVr><big>" + note +
                                             "</big><after>still here</after></ARVr>\n");
    MemoryWatch memory;
    ASSERT_EQ(Load(Path("big-note.xml")), nullptr);
    wxTreeItemIdValue cookie;
    const wxTreeItemId big = tree->GetFirstChild(Root(), cookie);
    ASSERT_TRUE(big.IsOk());
    auto* data = dynamic_cast<ArveloTreeItemData*>(tree->GetItemData(big));
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->GetNoteUtf8() == note) << "the note came back changed";
    EXPECT_EQ(tree->GetChildrenCount(Root(), true), 2u);
    EXPECT_EQ(tree->GetItemText(tree->GetLastChild(Root())), "after");
    EXPECT_EQ(NoteOf(tree->GetLastChild(Root())), "still here");
    EXPECT_LT(memory.PeakGrowth(), 1024 * MiB);
}

TEST_F(HostileFile, HundredThousandSiblingsLoad)
{
    std::string file = "<?xml version=\"1.0\"?>\n<ARVr>";
    for (int i = 0; i < 100000; ++i)
        file +=
            "<n" + std::to_string(i) + ">" + std::to_string(i) + "</n" + std::to_string(i) + ">";
    WriteFileBytes(Path("siblings.xml"), file + "</ARVr>\n");
    MemoryWatch memory;
    ASSERT_EQ(Load(Path("siblings.xml")), nullptr);
    ASSERT_EQ(tree->GetChildrenCount(Root(), true), 100000u);
    wxTreeItemIdValue cookie;
    int index = 0;
    for (wxTreeItemId node = tree->GetFirstChild(Root(), cookie); node.IsOk();
         node = tree->GetNextChild(Root(), cookie), ++index)
    {
        const std::string number = std::to_string(index);
        ASSERT_EQ(tree->GetItemText(node), "n" + number);
        ASSERT_EQ(NoteOf(node), number);
    }
    EXPECT_LT(memory.PeakGrowth(), 512 * MiB);
}

TEST_F(HostileFile, ThreeThousandLevelsDeepLoad)
{
    // From elsewhere, and never closed: recovery keeps every level.
    std::string file = "<?xml version=\"1.0\"?>\n<deep>";
    for (int i = 0; i < 3000; ++i)
        file += "<d>" + std::to_string(i);
    for (const bool packed : {false, true})
    {
        SCOPED_TRACE(packed ? "gzip" : "plain");
        WriteFileBytes(Path("deep.xml"), packed ? GzipRepeating(file, "", 0, "") : file);
        ASSERT_EQ(Load(Path("deep.xml")), nullptr);
        wxTreeItemIdValue cookie;
        wxTreeItemId node = tree->GetFirstChild(Root(), cookie);
        ASSERT_EQ(tree->GetItemText(node), "deep");
        for (int i = 0; i < 3000; ++i)
        {
            node = tree->GetFirstChild(node, cookie);
            ASSERT_TRUE(node.IsOk()) << "level " << i;
            ASSERT_EQ(NoteOf(node), std::to_string(i));
        }
        EXPECT_EQ(tree->GetChildrenCount(Root(), true), 3001u);
        ExpectSameAfterSaving(packed ? 1 : 0);
        core->NewDocument();
        EXPECT_EQ(tree->GetChildrenCount(Root(), true), 0u);
    }
}

TEST_F(HostileFile, InvalidUtf8IsReadByteByByteAsLatin1)
{
    // Overlong forms, surrogates, code points past U+10FFFF, cut sequences and
    // lone continuation bytes: every byte that is no part of a valid sequence
    // is one ISO-8859-1 character; valid sequences around them stay as they are.
    ASSERT_EQ(Load(DataFile("hostile-invalid-utf8.xml")), nullptr);
    EXPECT_EQ(Outline(), "overlong=\"a\xc3\x80\xc2\xaf"
                         "b\", surrogate=\"c\xc3\xad\xc2\xa0\xc2\x80"
                         "d\", too-big=\"e\xc3\xb4\xc2\x90\xc2\x80\xc2\x80"
                         "f\", cut=\"g\xc3\xa2\xc2\x82\", lone=\"\xc2\x80h\xc2\xbf\", "
                         "i\xc3\xbfj\xc3\xbek=\"l\xc3\xa9m\"");
    ExpectSameAfterSaving(0);
    ExpectSameAfterSaving(1);
}

TEST_F(HostileFile, CompressionBombIsRefusedBeforeParsing)
{
    // A small machine, where 16 MiB is all a file may unpack to: the bombs
    // stop there, long before their gigabytes.
    const AssumedMemory smallMachine(128 * MiB);
    const std::string declaration = "<?xml version=\"1.0\"?>\n";
    struct Case
    {
        const char* name;
        std::string head;
        std::string chunk;
        std::string tail;
    };
    const Case cases[] = {
        {"one note", declaration + "<ARVr><a>", std::string(MiB, 'x'), "</a></ARVr>\n"},
        {"many nodes", declaration + "<ARVr>", Repeated("<a/>", MiB / 4), "</ARVr>\n"},
        {"nothing but blanks", declaration, std::string(MiB, ' '), "<ARVr/>\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The generator itself, checked on a small one.
        ASSERT_EQ(Gunzip(GzipRepeating(c.head, c.chunk, 3, c.tail)),
                  c.head + c.chunk + c.chunk + c.chunk + c.tail);

        // Two gigabytes from a file of about two megabytes.
        const std::string bomb = GzipRepeating(c.head, c.chunk, 2048, c.tail);
        ASSERT_LT(bomb.size(), 4 * MiB);
        WriteFileBytes(Path("bomb.xml.gz"), bomb);
        MemoryWatch memory;
        ExpectRefused(Path("bomb.xml.gz"), TooLarge("16.8 MB") + Path("bomb.xml.gz"));
        EXPECT_LT(memory.PeakGrowth(), 64 * MiB);
    }

    // libxml2 unpacks xz as well: 15 kB standing for 100 MB.
    MemoryWatch memory;
    ExpectRefused(DataFile("hostile-bomb.xml.xz"),
                  TooLarge("16.8 MB") + DataFile("hostile-bomb.xml.xz"));
    EXPECT_LT(memory.PeakGrowth(), 64 * MiB);
}

TEST_F(HostileFile, TightlyPackedFilesWithinTheLimitLoad)
{
    // What the writer packs, however well, loads back: a run of one letter is
    // what it packs best.
    Add(Root(), "run", wxString(20 * MiB, 'z'));
    Add(Root(), "after", "x");
    ASSERT_EQ(Save("run.xml.gz", 1), nullptr);
    core->NewDocument();
    ASSERT_EQ(Load(Path("run.xml.gz")), nullptr);
    wxTreeItemIdValue cookie;
    EXPECT_EQ(NoteOf(tree->GetFirstChild(Root(), cookie)).length(), 20 * MiB);
    EXPECT_EQ(tree->GetItemText(tree->GetLastChild(Root())), "after");

    // A file from elsewhere may pack far tighter.
    WriteFileBytes(
        Path("tight.xml.gz"),
        GzipRepeating("<ARVr>", Repeated("<ARVn name=\"New node\"/>", 1000), 500, "</ARVr>"));
    ASSERT_EQ(Load(Path("tight.xml.gz")), nullptr);
    EXPECT_EQ(tree->GetChildrenCount(Root(), true), 500000u);
}

TEST_F(HostileFile, ForeignFilePackedAThousandToOneOpensWhole)
{
    // What gzip -9 makes of notes that repeat: twenty megabytes in about
    // twenty kilobytes, far beyond the 256 to 1 once taken for a bomb.
    const std::string file = "<ARVr>" + Repeated(DayNote(), 20 * 16) + LastNote + "</ARVr>";
    ASSERT_EQ(DayNote().size(), 64 * 1024u);
    const std::string packed = Gzip(file, 9);
    ASSERT_GT(file.size(), 700 * packed.size());
    WriteFileBytes(Path("diary.xml.gz"), packed);

    ASSERT_EQ(Load(Path("diary.xml.gz")), nullptr);
    EXPECT_EQ(tree->GetChildrenCount(Root(), true), 20u * 16 + 1);
    wxTreeItemIdValue cookie;
    const wxTreeItemId first = tree->GetFirstChild(Root(), cookie);
    EXPECT_EQ(tree->GetItemText(first), "Day");
    EXPECT_EQ(NoteOf(first), DayText());
    EXPECT_EQ(tree->GetItemText(tree->GetLastChild(Root())), "last");
    EXPECT_EQ(NoteOf(tree->GetLastChild(Root())), "the end");

    const ParsedNotes notes = NotesFileReader::Read(Path("diary.xml.gz"));
    EXPECT_FALSE(notes.recovered);
    EXPECT_TRUE(notes.ownRoot);
    std::vector<std::string> texts;
    notes.document.ForEach([&](std::size_t, const wxString&, const NoteText* note) {
        texts.push_back(note ? note->Utf8() : "-");
    });
    ASSERT_EQ(texts.size(), 20u * 16 + 1);
    EXPECT_EQ(texts.front(), DayText());
    EXPECT_EQ(texts.back(), "the end");
}

TEST_F(HostileFile, UnpackingIsBoundByTheMemoryAvailable)
{
    // Each file packs more than 700 to one, however large.
    struct Case
    {
        const char* name;
        std::uint64_t available;
        std::uint64_t mebibytes;
        const char* refusedPast; // nothing when the file opens
    };
    const Case cases[] = {
        {"well under an eighth of it", 256 * MiB, 20, nullptr},
        {"beyond an eighth of it", 256 * MiB, 40, "33.6 MB"},
        {"little memory, within the floor", 16 * MiB, 12, nullptr},
        {"little memory, beyond the floor", 16 * MiB, 20, "16.8 MB"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const AssumedMemory machine(c.available);
        const std::string packed =
            GzipRepeating("<ARVr>", Repeated(DayNote(), 16), c.mebibytes, LastNote + "</ARVr>");
        ASSERT_GT(c.mebibytes * MiB, 700 * packed.size());
        WriteFileBytes(Path("repeated.xml.gz"), packed);
        if (c.refusedPast)
        {
            ExpectRefused(Path("repeated.xml.gz"),
                          TooLarge(c.refusedPast) + Path("repeated.xml.gz"));
            continue;
        }
        ASSERT_EQ(Load(Path("repeated.xml.gz")), nullptr);
        EXPECT_EQ(tree->GetChildrenCount(Root(), true), c.mebibytes * 16 + 1);
        EXPECT_EQ(NoteOf(tree->GetLastChild(Root())), "the end");
    }
}
