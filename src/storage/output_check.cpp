#include "storage/output_check.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <ftw.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
struct Place
{
    dev_t device;
    ino_t inode;
    bool folder;

    bool operator==(const Place& other) const
    {
        return device == other.device && inode == other.inode;
    }
};

struct Free
{
    void operator()(char* path) const { std::free(path); }
};

// The name with every link and ".." resolved as the system would; empty
// when it is not there.
std::string RealName(const std::string& path)
{
    const std::unique_ptr<char, Free> real(realpath(path.c_str(), nullptr));
    return real ? std::string(real.get()) : std::string();
}

// The places of real (a name without links or "..") and of each folder
// above it, nearest first.
std::vector<Place> PlacesUp(std::filesystem::path real)
{
    std::vector<Place> places;
    for (;;)
    {
        struct stat info;
        if (stat(real.c_str(), &info) == 0)
            places.push_back({info.st_dev, info.st_ino, S_ISDIR(info.st_mode)});
        if (!real.has_relative_path())
            return places;
        real = real.parent_path();
    }
}

// Where a write to a name not there yet lands: a link to nowhere has the
// file it points to made.
std::string Landing(std::string path)
{
    for (int hop = 0; hop < 40; ++hop)
    {
        struct stat info;
        char target[PATH_MAX];
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        const ssize_t size = readlink(path.c_str(), target, sizeof target);
        if (size <= 0 || static_cast<std::size_t>(size) >= sizeof target)
            return path;
        const std::filesystem::path to(std::string(target, static_cast<std::size_t>(size)));
        path = to.is_absolute() ? to.string()
                                : (std::filesystem::path(path).parent_path() / to).string();
    }
    return path;
}

// The file nftw looks for, and whether it was met: nftw takes no data of ours.
thread_local Place sought;
thread_local bool met;

int Meet(const char*, const struct stat* info, int kind, FTW*)
{
    met = kind == FTW_F && info->st_dev == sought.device && info->st_ino == sought.inode;
    return met ? 1 : 0;
}

// Whether a file with other names has one below folder: only then can a
// file outside it be one that is read.
bool HeldBelow(const std::string& folder, const std::string& file)
{
    struct stat info;
    if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink < 2)
        return false;
    sought = {info.st_dev, info.st_ino, false};
    met = false;
    nftw(folder.c_str(), Meet, 16, FTW_PHYS);
    return met;
}

bool Among(const Place& place, const std::vector<Place>& places, std::size_t from)
{
    return places.size() > from &&
           std::find(places.begin() + static_cast<long>(from), places.end(), place) != places.end();
}
} // namespace

wxString OutputCheck::Clash(const wxString& output, const wxString& input)
{
    const std::string inReal = RealName(std::string(input.fn_str()));
    if (inReal.empty())
        return wxString();
    const std::vector<Place> in = PlacesUp(inReal);
    const std::string outName(output.fn_str());
    const std::string outReal = RealName(outName);
    // Where a new file would go: the folders above it, nearest first.
    std::vector<Place> out;
    if (!outReal.empty())
        out = PlacesUp(outReal);
    else
    {
        const std::filesystem::path parent = std::filesystem::path(Landing(outName)).parent_path();
        const std::string folder = RealName(parent.empty() ? "." : parent.string());
        if (folder.empty())
            return wxString();
        out = PlacesUp(folder);
    }
    if (in.empty() || out.empty())
        return wxString();
    const bool exists = !outReal.empty();
    const char* const kind = in.front().folder ? "folder" : "file";
    if (exists && out.front() == in.front())
        return output == input
                   ? wxString("is the ") + kind + " being read"
                   : wxString("is the same ") + kind + " as " + input + ", which is being read";
    if (Among(in.front(), out, exists ? 1 : 0))
        return "lies inside " + input + ", the folder being read";
    if (exists && Among(out.front(), in, 1))
        return "is a folder that holds " + input + ", which is being read";
    if (exists && in.front().folder && HeldBelow(inReal, outReal))
        return "is a file inside " + input + ", the folder being read, under another name";
    return wxString();
}
