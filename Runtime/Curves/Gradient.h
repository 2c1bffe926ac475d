#pragma once

#include "Runtime/Curves/Color.h"

#include <cstdint>

struct GradientColorKey
{
    ColorRGBAf color;
    float time;
};

struct GradientAlphaKey
{
    float alpha;
    float time;
};

// A colour ramp of 2 to 8 colour keys and 2 to 8 alpha keys, each with a 16-bit
// time (0 to 65535 for 0 to 1). Key i's red, green and blue bytes belong to colour
// key i and its alpha byte to alpha key i, so the two key sets share one array.
// Evaluation gives packed colours, red in the lowest byte; mode 0 blends
// between the keys around a time, mode 1 takes the first key at or after it.
//
// Stored fields in order: "key0".."key7" (32-bit "rgba"), "ctime0".."ctime7",
// "atime0".."atime7", "m_NumColorKeys", "m_NumAlphaKeys", "m_Mode".
class Gradient
{
public:
    static constexpr int kMaxKeys = 8;

    // Two white, opaque colour and alpha keys at times 0 and 65535; the other keys
    // and times 0; mode 0.
    Gradient();

    // At most 8 keys are taken, channels and times clamped to [0, 1] (a channel that
    // is not a number counts as 0) and stored as bytes and 16-bit times, then
    // sorted by time, keeping the order of equal times. Fewer than 2 keys are
    // completed by the Validate calls. Colour keys ignore their alpha; alpha keys
    // write only the alpha bytes.
    void SetColorKeys(const GradientColorKey* keys, int count);
    void SetAlphaKeys(const GradientAlphaKey* keys, int count);

    // With fewer than 2 keys: key 1 repeats key 0, the times of keys 0 and 1
    // become 0 and 65535 and the count 2.
    void ValidateColorKeys();
    void ValidateAlphaKeys();

    const ColorRGBA32& GetKey(int index) const { return m_Keys[index]; }
    uint16_t GetColorTime(int index) const { return m_ColorTimes[index]; }
    uint16_t GetAlphaTime(int index) const { return m_AlphaTimes[index]; }
    int GetNumColorKeys() const { return m_NumColorKeys; }
    int GetNumAlphaKeys() const { return m_NumAlphaKeys; }
    int32_t GetMode() const { return m_Mode; }
    void SetMode(int32_t mode) { m_Mode = mode; }

    // The colour at t (0 to 1) in the gradient's mode.
    uint32_t Evaluate(float t) const;
    // Four times at once, in blend and in fixed mode: the colour keys give
    // red, green and blue (white with fewer than two), the alpha keys alpha.
    void EvaluateBlend(const float t[4], uint32_t out[4]) const;
    void EvaluateFixed(const float t[4], uint32_t out[4]) const;

    static const char* GetTypeString() { return "Gradient"; }
    // The eight keys, the colour times, the alpha times, the mode, the two
    // counts, aligned. Read counts above eight are cut to eight.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kKeyNames[kMaxKeys] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
        static const char* const kColorTimeNames[kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                              "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlphaTimeNames[kMaxKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                              "atime4", "atime5", "atime6", "atime7"};
        for (int i = 0; i < kMaxKeys; ++i)
            transfer.Transfer(m_Keys[i], kKeyNames[i]);
        for (int i = 0; i < kMaxKeys; ++i)
            transfer.Transfer(m_ColorTimes[i], kColorTimeNames[i]);
        for (int i = 0; i < kMaxKeys; ++i)
            transfer.Transfer(m_AlphaTimes[i], kAlphaTimeNames[i]);
        transfer.Transfer(m_Mode, "m_Mode");
        transfer.Transfer(m_NumColorKeys, "m_NumColorKeys");
        transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys");
        transfer.Align();
        if constexpr (TransferFunction::kIsReading)
        {
            if (m_NumColorKeys > kMaxKeys)
                m_NumColorKeys = kMaxKeys;
            if (m_NumAlphaKeys > kMaxKeys)
                m_NumAlphaKeys = kMaxKeys;
            // A stored gradient of fewer than two keys reads as two.
            ValidateColorKeys();
            ValidateAlphaKeys();
        }
    }

private:
    template <bool kBlend> void EvaluateFour(const float t[4], uint32_t out[4]) const;

    ColorRGBA32 m_Keys[kMaxKeys];
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
    int32_t m_Mode;
};
