// Saves a notes file through the program's own Save and stops itself at a
// chosen point of it, so that the crash-safety test can kill it right there
// or change the folder under it before letting it go on.
//
//   crash_save_helper SOURCE TARGET TYPE POINT
//
// loads SOURCE into the real main window, then saves the tree to TARGET with
// file type TYPE. POINT is one of
//   none       no stop
//   bytes:N    once N bytes of the new file are written (the write is split there)
//   sync       before the new file's data is synced
//   rename     before the new file replaces TARGET
//   renamed    just after
//   limit:N    no stop; every write past N bytes fails, as on a full disk
// It writes "saving" to standard output as the save begins, and exits with 0
// when the save succeeded, 1 when it failed (the message on standard error),
// 2 when it could not even begin.

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <wx/init.h>
#include <wx/log.h>

#include "app/arvelo_app.h"
#include "app/main_frame.h"
#include "core/document_core.h"
#include "storage/exception.h"
#include "support/raised.h"
#include "workspace/tree_ctrl.h"

namespace
{
enum class Point
{
    None,
    Bytes,
    Sync,
    Rename,
    Renamed,
    Limit
};

Point StopAt = Point::None;
unsigned long long StopBytes = 0;
std::string Target;
std::string TargetFolder;
// Armed only while the save runs, so that the toolkit's own start-up is never held up.
std::atomic<bool> Armed{false};
unsigned long long Written = 0;

// True for a descriptor of a file in the target's folder: the writer's
// temporary file, since nothing else is written there.
bool IsNewFile(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t size = readlink(link, path, sizeof path - 1);
    if (size <= 0)
        return false;
    path[size] = '\0';
    const std::string file(path);
    return file.size() > TargetFolder.size() + 1 &&
           file.compare(0, TargetFolder.size(), TargetFolder) == 0 &&
           file[TargetFolder.size()] == '/' &&
           file.find('/', TargetFolder.size() + 1) == std::string::npos;
}

void Stop()
{
    Armed = false;
    raise(SIGSTOP);
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}
} // namespace

// The writer's system calls, seen first here. Each one goes on to the kernel
// as the C library would send it.
extern "C" ssize_t write(int fd, const void* data, size_t size)
{
    if (Armed && StopAt == Point::Bytes && IsNewFile(fd))
    {
        if (Written + size >= StopBytes)
        {
            const size_t first = static_cast<size_t>(StopBytes - Written);
            const ssize_t done = first > 0 ? syscall(SYS_write, fd, data, first) : 0;
            if (done < 0)
                return done;
            Written += static_cast<unsigned long long>(done);
            if (static_cast<size_t>(done) < first)
                return done;
            Stop();
            return done > 0 ? done : syscall(SYS_write, fd, data, size);
        }
        const ssize_t done = syscall(SYS_write, fd, data, size);
        if (done > 0)
            Written += static_cast<unsigned long long>(done);
        return done;
    }
    return syscall(SYS_write, fd, data, size);
}

extern "C" int fdatasync(int fd)
{
    if (Armed && StopAt == Point::Sync && IsNewFile(fd))
        Stop();
    return static_cast<int>(syscall(SYS_fdatasync, fd));
}

extern "C" int fsync(int fd)
{
    if (Armed && StopAt == Point::Sync && IsNewFile(fd))
        Stop();
    return static_cast<int>(syscall(SYS_fsync, fd));
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    const bool replacing = Armed && to && Target == to;
    if (replacing && StopAt == Point::Rename)
        Stop();
    const int result = static_cast<int>(syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
    if (replacing && StopAt == Point::Renamed)
        Stop();
    return result;
}

namespace
{
bool ParsePoint(const std::string& text)
{
    const std::pair<const char*, Point> names[] = {{"none", Point::None},
                                                   {"sync", Point::Sync},
                                                   {"rename", Point::Rename},
                                                   {"renamed", Point::Renamed}};
    for (const auto& [name, point] : names)
        if (text == name)
        {
            StopAt = point;
            return true;
        }
    for (const auto& [prefix, point] :
         {std::pair<std::string, Point>{"bytes:", Point::Bytes}, {"limit:", Point::Limit}})
        if (text.compare(0, prefix.size(), prefix) == 0)
        {
            StopAt = point;
            StopBytes = std::strtoull(text.c_str() + prefix.size(), nullptr, 10);
            return true;
        }
    return false;
}

int Fail(const wxString& message)
{
    std::fprintf(stderr, "%s\n", static_cast<const char*>(message.utf8_str()));
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 5 || !ParsePoint(argv[4]))
    {
        std::fprintf(stderr, "usage: crash_save_helper SOURCE TARGET TYPE POINT\n");
        return 2;
    }
    Target = argv[2];
    TargetFolder = FolderOf(Target);
    const int fileType = std::atoi(argv[3]);

    static int toolkitArgc = 1;
    static char name[] = "crash_save_helper";
    static char* toolkitArgv[] = {name, nullptr};
    wxApp::SetInstance(new Arvelo);
    if (!wxEntryStart(toolkitArgc, toolkitArgv))
        return Fail("cannot start the toolkit (no display?)");
    delete wxLog::SetActiveTarget(new wxLogStderr);
    if (!wxTheApp->CallOnInit())
        return Fail("the application did not start");
    auto* frame = dynamic_cast<ArveloMainFrame*>(wxTheApp->GetTopWindow());
    if (!frame)
        return Fail("no main window");
    if (const auto error = Raised([&] { frame->GetCore()->LoadXML(argv[1]); }))
        return Fail(error->GetMessage());

    if (StopAt == Point::Limit)
    {
        struct rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = StopBytes;
        std::signal(SIGXFSZ, SIG_IGN);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return Fail("cannot limit the file size");
    }
    std::printf("saving\n");
    std::fflush(stdout);
    int status = 0;
    Armed = true;
    if (const auto error = Raised(
            [&] { frame->GetCore()->SaveXML(Target, frame->GetTree()->GetRootItem(), fileType); }))
    {
        std::fprintf(stderr, "%s\n", static_cast<const char*>(error->GetMessage().utf8_str()));
        status = 1;
    }
    Armed = false;
    // Leaves without taking the window down: only the file on disk matters here.
    std::fflush(nullptr);
    _exit(status);
}
