#pragma once

// The loaded native plug-ins as the engine asks them. Linux builds load only
// the game's plug-in, which exports no audio effects; tests register the
// plug-ins' exported effect definitions through the hook below. Main thread.

#include <cstdint>

struct AudioEffectDefinitionRecord;

int32_t GetNativePluginCount();
// The plug-in's audio-effect definitions (pointers to its records) through
// out; the count they number. An index out of range gives 0.
int32_t GetNativePluginAudioEffectDefinitions(int32_t pluginIndex, AudioEffectDefinitionRecord*** definitions);

// Tests: the plug-ins' exports, one list per plug-in; a null table of count 0
// restores the loaded plug-ins. The table is not copied.
struct NativePluginExports
{
    AudioEffectDefinitionRecord** definitions;
    int32_t count;
};
void SetNativePluginExportsForTesting(const NativePluginExports* plugins, int32_t pluginCount);
