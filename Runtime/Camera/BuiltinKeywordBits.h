#pragma once

#include <cstdint>

// Bits of the first word of a pass's built-in keywords that the render loops
// and the shadow passes set and clear.
constexpr uint64_t kShadowsDepth = uint64_t(1) << 5;
constexpr uint64_t kShadowsScreen = uint64_t(1) << 6;
constexpr uint64_t kShadowsCube = uint64_t(1) << 7;
constexpr uint64_t kShadowsSoft = uint64_t(1) << 8;
constexpr uint64_t kShadowsSplitSpheres = uint64_t(1) << 9;
constexpr uint64_t kShadowsSingleCascade = uint64_t(1) << 10;
constexpr uint64_t kLODFadePercentage = uint64_t(1) << 22;
constexpr uint64_t kLODFadeCrossfade = uint64_t(1) << 23;
constexpr uint64_t kInstancingOn = uint64_t(1) << 24;
constexpr uint64_t kStereoInstancingOn = uint64_t(1) << 27;
