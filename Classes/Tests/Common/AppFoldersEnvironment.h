#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"

// The engine classes with the application's preferences and documents folders
// in a temporary folder of this process (its name from the prefix).
class AppFoldersEnvironment : public EngineClassesEnvironment
{
public:
    explicit AppFoldersEnvironment(const char* prefix) : m_Prefix(prefix) {}
    void SetUp() override
    {
        const std::string folder = std::filesystem::temp_directory_path().string() + "/" + m_Prefix + "-" + std::to_string(getpid());
        std::filesystem::create_directories(folder);
        setenv("KORVA_PREFERENCES_PATH", folder.c_str(), 1);
        setenv("KORVA_DOCUMENTS_PATH", folder.c_str(), 1);
        EngineClassesEnvironment::SetUp();
    }

private:
    std::string m_Prefix;
};
