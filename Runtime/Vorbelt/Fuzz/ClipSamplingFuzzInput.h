#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tools/TestSupport/VorbeltWriter.h"

// The sampling entry's input: six words (streamed curve count, stream word
// count, dense frame count, dense curve count, sample rate, begin time), the
// stream's words, then the dense samples. Counts are taken as stored, bounded
// only so that one input stays small; the samplers must cope with the rest.
constexpr size_t kClipSamplingFuzzHeaderWords = 6;
constexpr uint32_t kClipSamplingFuzzMaxCurves = 256;

inline vorbelt_test::ClipDescription DecodeClipSamplingFuzzInput(const uint8_t* data, size_t size)
{
    std::vector<uint32_t> words(size / 4);
    if (!words.empty())
        std::memcpy(words.data(), data, words.size() * 4);
    words.resize(std::max(words.size(), kClipSamplingFuzzHeaderWords));
    vorbelt_test::ClipDescription clip;
    clip.streamedCurveCount = words[0] % (kClipSamplingFuzzMaxCurves + 1);
    const size_t streamWords = std::min<size_t>(words[1], words.size() - kClipSamplingFuzzHeaderWords);
    clip.denseFrameCount = words[2];
    clip.denseCurveCount = words[3] % (kClipSamplingFuzzMaxCurves + 1);
    std::memcpy(&clip.denseSampleRate, &words[4], 4);
    std::memcpy(&clip.denseBeginTime, &words[5], 4);
    clip.rawStream.assign(words.begin() + kClipSamplingFuzzHeaderWords, words.begin() + kClipSamplingFuzzHeaderWords + streamWords);
    // An empty raw stream would fall back to the (empty) frames plus a terminator.
    clip.terminatingFrame = false;
    for (auto it = words.begin() + kClipSamplingFuzzHeaderWords + streamWords; it != words.end(); ++it)
    {
        float sample;
        std::memcpy(&sample, &*it, 4);
        clip.denseSamples.push_back(sample);
    }
    return clip;
}

inline std::vector<uint8_t> EncodeClipSamplingFuzzInput(const vorbelt_test::ClipDescription& clip)
{
    const std::vector<uint32_t> stream = vorbelt_test::StreamWords(clip);
    std::vector<uint32_t> words = {
        clip.streamedCurveCount, static_cast<uint32_t>(stream.size()), clip.denseFrameCount, clip.denseCurveCount, 0, 0};
    std::memcpy(&words[4], &clip.denseSampleRate, 4);
    std::memcpy(&words[5], &clip.denseBeginTime, 4);
    words.insert(words.end(), stream.begin(), stream.end());
    for (float sample : clip.denseSamples)
    {
        uint32_t word;
        std::memcpy(&word, &sample, 4);
        words.push_back(word);
    }
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}
