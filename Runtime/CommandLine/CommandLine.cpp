#include "Runtime/CommandLine/CommandLine.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// Written by ParseCommandLine before other threads exist, read-only afterwards.
int s_ArgumentCount = 0;
const char* const* s_Arguments = nullptr;
// Written by the main thread only.
bool s_BatchMode = false;
bool s_Automated = false;

bool IsFlag(const char* argument, const char* name)
{
    return argument != nullptr && argument[0] == '-' && StrICmp(argument + 1, name) == 0;
}

// Index of the first argument that is the flag, or -1.
int FindFlag(const char* name)
{
    if (name == nullptr)
        return -1;
    for (int i = 0; i < s_ArgumentCount; ++i)
    {
        if (IsFlag(s_Arguments[i], name))
            return i;
    }
    return -1;
}

bool IsValue(const char* argument)
{
    return argument != nullptr && argument[0] != '-';
}

// The memory manager asks for the debug allocator's mode when it creates its
// allocators: -1 without the flag.
int QueryDebugAllocatorMode()
{
    if (!HasCommandLineFlag("debugallocator"))
        return -1;
    return MemoryManager::DebugAllocatorModeFromValue(GetFirstCommandLineValue("debugallocator").c_str());
}
} // namespace

void ParseCommandLine(int argc, const char* const* argv)
{
    s_ArgumentCount = (argv != nullptr && argc > 0) ? argc : 0;
    s_Arguments = argv;

    s_BatchMode = HasCommandLineFlag("batchmode");
    s_Automated = HasCommandLineFlag("automated");
    MemoryManager::SetDebugAllocatorModeQuery(&QueryDebugAllocatorMode);

    if (HasCommandLineFlag("stackTraceLogType"))
    {
        const EngineString value = GetFirstCommandLineValue("stackTraceLogType");
        if (value == "None")
            SetStackTraceLogTypeAll(0);
        else if (value == "ScriptOnly")
            SetStackTraceLogTypeAll(1);
        else if (value == "Full")
            SetStackTraceLogTypeAll(2);
    }
}

bool HasCommandLineFlag(const char* name)
{
    return FindFlag(name) >= 0;
}

CommandLineValues GetCommandLineValues(const char* name)
{
    CommandLineValues values;
    const int flag = FindFlag(name);
    if (flag < 0)
        return values;
    for (int i = flag + 1; i < s_ArgumentCount && IsValue(s_Arguments[i]); ++i)
        values.emplace_back(s_Arguments[i]);
    return values;
}

EngineString GetFirstCommandLineValue(const char* name)
{
    // Without building the whole list: the memory manager asks this while it
    // creates its allocators.
    const int flag = FindFlag(name);
    if (flag < 0 || flag + 1 >= s_ArgumentCount || !IsValue(s_Arguments[flag + 1]))
        return EngineString();
    return EngineString(s_Arguments[flag + 1]);
}

bool IsBatchMode()
{
    return s_BatchMode;
}

void SetBatchMode(bool batchMode)
{
    s_BatchMode = batchMode;
}

bool IsInteractiveSession()
{
    return !s_BatchMode && !s_Automated;
}
