#pragma once

// The engine classes of the camera benchmarks, once per process: the runs
// make and destroy only their devices and scenes.
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Managers/ManagerTransfers.h"

inline void StartBenchmarkEngineClasses()
{
    static const bool s_Started = []
    {
        CreateFileSystem();
        InitializeEngineClasses();
        RegisterGameManagerTransferFunctions();
        return true;
    }();
    (void)s_Started;
}
