#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Managers/ManagerTransfers.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "tools/TestSupport/ObjectModelStartup.h"
#include "Runtime/Settings/ProcessExit.h"

// The object model with the real engine classes and the file system, once per
// test binary; the manager classes still without code of their own read
// without fields, and the process-exit hook records instead of exiting.
class EngineClassesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        CreateFileSystem();
        InitializeEngineClasses();
        RegisterGameManagerTransferFunctions();
        SetProcessExitHook(&RecordExit);
    }

    void TearDown() override
    {
        SetProcessExitHook(nullptr);
        UnregisterGameManagerTransferFunctions();
        DestroyAliveObjects();
        CleanupEngineClasses();
        DestroyFileSystem();
    }

    // The exit codes asked for since the last call.
    static std::vector<int> TakeExits()
    {
        std::vector<int> exits;
        exits.swap(s_Exits);
        return exits;
    }

private:
    static void RecordExit(int exitCode) { s_Exits.push_back(exitCode); }

    static inline std::vector<int> s_Exits;
};

// An object of a real class outside the instance-identifier map (for writing
// stored forms and for tests of its own operations); Release frees it.
template <class T> T* MakeUnregistered()
{
    return static_cast<T*>(ProduceObject<T>(MemLabel::BaseObject, kCreateObjectFromNonMainThread));
}

inline void Release(Object* object)
{
    DestructAndFreeObject(object);
}
