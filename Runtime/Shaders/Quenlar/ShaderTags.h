#pragma once

#include <cstdint>

#include "Runtime/Strings/EngineString.h"

// Tag texts as ids of one process-wide table ordered without regard to ASCII
// case: "LightMode" and "LIGHTMODE" are one id, kept as first registered.
// Any thread; a spinning reader-writer lock guards the table.
enum ShaderTagID : int32_t
{
    kShaderTagLightMode = 0,
    kShaderTagShadowCaster = 1,
    kShaderTagShadowCollector = 2,
    kShaderTagVertex = 3,
    kShaderTagVertexLM = 4,
    kShaderTagVertexLMRGBM = 5,
    kShaderTagTrue = 6,
    kShaderTagQueue = 7,
    kShaderTagRequireOptions = 8,
    kShaderTagForceNoShadowCasting = 9,
    kShaderTagIgnoreProjector = 10,
    kShaderTagShadowSupport = 11,
    kShaderTagPassFlags = 12,
    kPredefinedShaderTagCount = 13,
};

// The id of the text, registering it when new; -1 while no table exists.
int32_t ShaderTagNameToID(const char* text);
// The text of the id, or "<unknown tag>".
EngineString ShaderTagIDToName(int32_t id);
int32_t GetShaderTagCount();

// Make the table with the 13 predefined texts (ids 0 to 12), and free it.
void RegisterPredefinedShaderTags();
void DestroyShaderTagTable();
