/*
 * Gives the script-asset entry and its seed writer one start of the engine's classes, which later
 * calls skip, and one mapping from class index to class record.
 */
#include "Runtime/Mono/Fuzz/ScriptAssetFuzzSupport.h"

#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/TextAsset/TextAsset.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "tools/FuzzSupport/FuzzSupport.h"

void StartScriptAssetFuzzing()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    SilenceEngineConsole();
    InitializeEngineClasses();
    RegisterDefaultTypeConverters();
}

const ClassRecord& ScriptAssetFuzzClass(size_t index)
{
    // The entry passes two bits, so index 3 wraps to 0 and picks the text asset again.
    switch (index % kScriptAssetFuzzClassCount)
    {
    case 0:
        return TextAsset::GetClassRecordStatic();
    case 1:
        return MonoScript::GetClassRecordStatic();
    default:
        return MonoManager::GetClassRecordStatic();
    }
}
