#pragma once

// Runs a tool the way a build or a person does and keeps what it printed: the
// helpers of the managed-runtime tools' tests (tvgen, tvmeta-dump).

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/TestSupport/Subprocess.h"

namespace tvtest
{
using ::ProcessResult;

inline std::string ReadWholeFile(const std::string& path)
{
    return ReadWholeFileText(path);
}

inline ProcessResult Run(const std::vector<std::string>& arguments, const std::string& scratch)
{
    return RunProcess(arguments, scratch);
}

// Removes the scratch folders when the test program ends.
struct ScratchFolders
{
    std::vector<std::string> folders;
    ~ScratchFolders()
    {
        std::error_code error;
        for (const std::string& folder : folders)
            std::filesystem::remove_all(folder, error);
    }
};

// A fresh folder under the test's temporary directory.
inline std::string ScratchFolder(const std::string& name)
{
    static ScratchFolders s_Folders;
    const char* base = std::getenv("TMPDIR");
    const std::string folder = std::string(base != nullptr ? base : "/tmp") + "/tvgen-test-" + std::to_string(getpid()) + "-" + name;
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    s_Folders.folders.push_back(folder);
    return folder;
}

inline void WriteWholeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}
} // namespace tvtest
