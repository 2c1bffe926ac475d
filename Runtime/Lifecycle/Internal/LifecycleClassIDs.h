#pragma once

#include <cstdint>

// The class IDs the lifecycle code treats specially.
constexpr int32_t kTransformClassID = 4;
constexpr int32_t kRectTransformClassID = 224;
constexpr int32_t kScriptBehaviourClassID = 114;
