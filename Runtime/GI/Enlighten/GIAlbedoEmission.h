#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Curves/Color.h"
#include "Runtime/Hashing/Hash128.h"

class ImageReference;
struct GITexelMap;
struct MetaPassRecord;
struct RadiosityData;

// A GI system's albedo and emission: its renderers drawn with their meta passes
// at twice the system's albedo size, read back, the empty texels filled from
// their neighbours and the result halved, then handed to the kit's material
// buffers. Texels are 8-bit red, green, blue and alpha (coverage: 0 where no
// surface was drawn). Main thread.

// The fixed-point maximum of emission texels.
constexpr float kGIEmissionMaximum = 97.0f;

// Draws the list's meta pass into a temporary w × h target and reads it back
// into the image (format 5, bytes reordered to red, green, blue, alpha); false
// without a target or a read-back.
bool RenderGIMetaPass(bool emission, int32_t width, int32_t height, const MetaPassRecord* records, size_t count, uint32_t metaFlags,
                      ImageReference& image);
// The render, then the texels (width × height × 4 bytes) into the destination,
// dilated and downsampled when process is set (destination then
// width / 2^downsample × height / 2^downsample). RenderAlbedo fails with an
// error on the null device or without one.
bool RenderAlbedo(int32_t width, int32_t height, const MetaPassRecord* records, size_t count, uint8_t* destination,
                  int32_t downsamplePasses, int32_t dilationPasses, uint32_t metaFlags, bool process, const GITexelMap* texelMap);
bool RenderEmission(int32_t width, int32_t height, const MetaPassRecord* records, size_t count, uint8_t* destination,
                    int32_t downsamplePasses, int32_t dilationPasses, uint32_t metaFlags, bool process, const GITexelMap* texelMap);

// Dilation passes fill each empty texel with the alpha-weighted mean of the
// covered ones of its 3 × 3 block (with a texel map of the image's size, of its
// own chart only); downsample passes halve the image, each texel the
// rounded-down mean of its 2 × 2 block. A texel map of another size is not
// used.
void DilateAndDownsample(const uint8_t* image, int32_t width, int32_t height, int32_t downsamplePasses, int32_t dilationPasses,
                         uint8_t* destination, const GITexelMap* texelMap);

// EnlightenRuntimeManager::RenderAlbedoAndEmission renders a system's albedo
// and emission with these and hands them to the kit.

// Sets the emission of the renderer's clusters (its GI identifier) from a
// gamma colour and rebuilds the system's emissive buffer.
bool SetEmissiveFromColour(const Hash128& rendererGIIdentifier, RadiosityData& data, const ColorRGBAf& colour);
