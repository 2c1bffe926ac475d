#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Vorbelt/Clip.h"
#include "Runtime/Vorbelt/Skeleton.h"

// Writes the animation runtime's constants for tests and fuzz seeds through the
// blob writer, as the clip and avatar builders will.
namespace vorbelt_test
{
// One blob; its root record sits at the start.
struct VorbeltBlob
{
    dynamic_array<uint8_t> bytes{MemLabel::Animation};
    bool failed = false;

    template <class T> const T& Root() const { return *reinterpret_cast<const T*>(bytes.data()); }
};

VorbeltBlob WriteSkeleton(const std::vector<int32_t>& parents, const std::vector<uint32_t>& ids);

struct StreamKey
{
    uint32_t curve;
    float c[4]; // ((c0 x + c1) x + c2) x + c3
};
struct StreamFrame
{
    float time;
    std::vector<StreamKey> keys;
};

struct ClipDescription
{
    std::vector<StreamFrame> frames; // written in order
    std::vector<uint32_t> rawStream; // when not empty: the stream's words as given, frames ignored
    uint32_t streamedCurveCount = 0;
    bool terminatingFrame = true; // a frame after every sampled time
    uint32_t denseFrameCount = 0;
    uint32_t denseCurveCount = 0;
    float denseSampleRate = 30.0f;
    float denseBeginTime = 0.0f;
    std::vector<float> denseSamples; // frame-major
    std::vector<float> constants;
    std::vector<vorbelt::ValueDelta> valueDeltas;
    std::vector<float> referenceValues;
    float startTime = 0.0f;
    float stopTime = 1.0f;
    float cycleOffset = 0.0f;
    bool looping = false;
};

// The words of a streamed part's frames.
std::vector<uint32_t> StreamWords(const ClipDescription& clip);
VorbeltBlob WriteClip(const ClipDescription& clip);
// The curves alone, for the samplers.
VorbeltBlob WriteClipCurves(const ClipDescription& clip);
} // namespace vorbelt_test
