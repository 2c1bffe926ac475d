/*
 * Answers from the table a test installed, or with fixed values when there is none; the table
 * pointer decides which.
 */
#include "Runtime/Player/NativePlugins.h"

namespace
{
const NativePluginExports* s_TestPlugins = nullptr;
int32_t s_TestPluginCount = 0;
// The game's own plug-in is linked in and exports no audio effects.
constexpr int32_t kLoadedPluginCount = 1;
} // namespace

int32_t GetNativePluginCount()
{
    return s_TestPlugins != nullptr ? s_TestPluginCount : kLoadedPluginCount;
}

int32_t GetNativePluginAudioEffectDefinitions(int32_t pluginIndex, AudioEffectDefinitionRecord*** definitions)
{
    // Cleared before the checks, so a rejected index leaves null and not the caller's old pointer.
    if (definitions != nullptr)
        *definitions = nullptr;
    if (s_TestPlugins == nullptr || pluginIndex < 0 || pluginIndex >= s_TestPluginCount || definitions == nullptr)
        return 0;
    *definitions = s_TestPlugins[pluginIndex].definitions;
    return s_TestPlugins[pluginIndex].count;
}

void SetNativePluginExportsForTesting(const NativePluginExports* plugins, int32_t pluginCount)
{
    // A count of zero or less drops even a non-null table, and GetNativePluginCount gives 1 again.
    s_TestPlugins = pluginCount > 0 ? plugins : nullptr;
    s_TestPluginCount = pluginCount > 0 ? pluginCount : 0;
}
