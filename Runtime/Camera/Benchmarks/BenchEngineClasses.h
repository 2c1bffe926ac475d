#pragma once

// The engine classes for the camera benchmarks, started once per process: the
// runs make and destroy only their own devices, scenes and assets.
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Managers/ManagerTransfers.h"

inline void StartEngineClasses()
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
