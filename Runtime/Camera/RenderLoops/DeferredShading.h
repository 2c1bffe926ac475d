#pragma once

#include <cstdint>

struct CulledLightSet;

// Descriptor codes of the device states the deferred passes set.
namespace DeferredStateCodes
{
constexpr uint8_t kBlendZero = 0;
constexpr uint8_t kBlendOne = 1;
constexpr uint8_t kColorMaskAll = 15;
constexpr int32_t kCullOff = 0;
constexpr int32_t kCullFront = 1;
constexpr int32_t kCullBack = 2;
constexpr uint8_t kCompareEqual = 3;
constexpr uint8_t kCompareLessEqual = 4;
constexpr uint8_t kCompareGreater = 5;
constexpr uint8_t kCompareNotEqual = 6;
constexpr uint8_t kCompareAlways = 8;
constexpr uint8_t kStencilKeep = 0;
constexpr uint8_t kStencilZero = 1;
constexpr uint8_t kStencilInvert = 5;
} // namespace DeferredStateCodes

// The stencil byte of the deferred paths, written by the base passes and read
// by the reflection and lighting passes.
enum DeferredStencilBits : uint32_t
{
    // Some deferred object covers the pixel.
    kStencilNonBackground = 0x80,
    // Neither lightmapped nor probe-lit: lights of mixed bake state light it.
    kStencilNotBaked = 0x40,
    // Beyond the shadow distance.
    kStencilBeyondShadows = 0x20,
    // The volume passes' scratch bit; the base passes never write it.
    kStencilVolumeScratch = 0x10,
    // One bit per excluded layer, at most one a pixel.
    kStencilLayerMask = 0x0F,
};
// Every bit but the volume passes' scratch bit.
constexpr uint32_t kBasePassStencilWriteMask = 0xEF;
constexpr int32_t kLayerStencilBitCount = 4;

// The stencil bit of each layer that some light excludes: only four bits
// exist, so layers past the first four excluded ones keep -1 and every light
// lights them.
struct LayerStencilTable
{
    int32_t excludedMask = 0;
    int32_t bits[32];
    int32_t excludedCount = 0;
};

// All entries -1; the first four layers of the mask, from layer 0 up, get
// bits 3, 2, 1 and 0.
void BuildLayerStencilTable(LayerStencilTable& table, int32_t mask);
// The layers some light excludes: not the AND of the non-zero culling masks
// of the camera's lights; 0 without lights.
int32_t ExcludedLayerMask(const CulledLightSet& lights);
// The stencil bits of the layers missing from a light's culling mask that
// have one; 0 for a light of every layer.
uint32_t ExcludedLayerStencilBits(const LayerStencilTable& table, uint32_t cullingMask);
