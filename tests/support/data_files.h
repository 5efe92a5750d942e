#pragma once

// The fixture files under tests/data, for tests with a window or without.

#include <dirent.h>
#include <set>
#include <string>

inline std::string DataFile(const std::string& name)
{
    return std::string(ARVELO_TEST_DATA) + "/" + name;
}

/// Names in a folder, without "." and "..".
inline std::set<std::string> FolderEntries(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.insert(name);
        }
        closedir(dir);
    }
    return names;
}
