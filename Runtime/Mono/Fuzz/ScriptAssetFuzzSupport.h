#pragma once

// What the script-asset reader entry and its seed writer share: the engine's
// classes started once, the classes read, and how the first input byte picks
// the class and the read.

#include <cstddef>
#include <cstdint>

#include "Runtime/Strings/EngineString.h"

struct ClassRecord;

enum ScriptAssetFuzzRead : uint8_t
{
    kScriptAssetFuzzPlain = 0,
    kScriptAssetFuzzSwapped = 1,
    // Through the running class's own tree.
    kScriptAssetFuzzConverting = 2,
    // Through the tree of a version-1 script that stored an assembly identifier.
    kScriptAssetFuzzConvertingLegacy = 3,
};

// Text assets, script assets, the scripting manager.
constexpr size_t kScriptAssetFuzzClassCount = 3;

void StartScriptAssetFuzzing();
const ClassRecord& ScriptAssetFuzzClass(size_t index);

// Selector byte: class in bits 0-1, read in bits 4-5.
inline uint8_t ScriptAssetFuzzSelector(size_t classIndex, ScriptAssetFuzzRead read)
{
    return static_cast<uint8_t>(classIndex | (uint32_t(read) << 4));
}

// A script as data of version 1 stored it: the assembly as an identifier.
struct LegacyStoredScript
{
    static const char* GetTypeString() { return "MonoScript"; }
    EngineString name;
    int32_t executionOrder = 0;
    EngineString className;
    EngineString classNamespace;
    EngineString assemblyIdentifier;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(executionOrder, "m_ExecutionOrder");
        transfer.Transfer(className, "m_ClassName");
        transfer.Transfer(classNamespace, "m_Namespace");
        transfer.Transfer(assemblyIdentifier, "m_AssemblyIdentifier");
    }
};
