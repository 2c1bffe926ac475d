#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"

// The engine classes with the application's preferences and documents folders
// in a temporary folder of this process (its name from the prefix).
class AppFoldersEnvironment : public EngineClassesEnvironment
{
public:
    explicit AppFoldersEnvironment(const char* prefix) : m_Prefix(prefix) {}
    void SetUp() override
    {
        m_Folder = std::filesystem::temp_directory_path().string() + "/" + m_Prefix + "-";
        // A death test's child ends without tearing down: its folder goes
        // inside its parent's, which the parent removes.
        if (GTEST_FLAG_GET(internal_run_death_test).empty())
            m_Folder += std::to_string(getpid());
        else
            m_Folder += std::to_string(getppid()) + "/child-" + std::to_string(getpid());
        std::filesystem::create_directories(m_Folder);
        setenv("KORVA_PREFERENCES_PATH", m_Folder.c_str(), 1);
        setenv("KORVA_DOCUMENTS_PATH", m_Folder.c_str(), 1);
        EngineClassesEnvironment::SetUp();
    }
    // The folder is this process's alone: it goes when the program ends.
    void TearDown() override
    {
        EngineClassesEnvironment::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }

private:
    std::string m_Prefix;
    std::string m_Folder;
};
