#pragma once

#include <cstdint>

#include "Platform/Enlighten/EnlightenGpuTexture.h"

// The kit's view of one GI output: the updater hands the kit the engine-owned
// texel memory of an output atlas region and its row pitch, and the texture
// handle carries the updater. The kit owns both once they are handed over and
// releases them; the engine uploads the written atlases itself, so the
// notifications do nothing. Nothing changes after creation: the kit's workers
// write through the texel pointer without locks.
class KorvaGPUTextureUpdater : public Enlighten::IGpuTextureUpdater
{
public:
    // Made through the kit's allocator ("KorvaGPUTextureUpdater").
    static KorvaGPUTextureUpdater* Create(int32_t format, int32_t rowPitch, int32_t width, int32_t height, void* texels, int32_t colorSpace,
                                          int32_t kind, int32_t outputIndex);

    // Frees through the kit's allocator ("KorvaGPUTextureUpdater this").
    void Release() override;
    void* GetTexelData(int32_t) override { return m_Texels; }
    int32_t GetRowPitch() const override { return m_RowPitch; }
    int32_t GetUpdateFlags() const override { return 0; }
    bool IsWritable() const override { return true; }
    void EndUpdate() override {}
    void OnSolveDone() override {}
    void BeginUpdate() override {}
    void OnSolveStarted() override {}
    bool IsFormat(int32_t format) const override { return format == m_Format; }

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetColorSpace() const { return m_ColorSpace; }
    int32_t GetKind() const { return m_Kind; }
    int32_t GetOutputIndex() const { return m_OutputIndex; }

    KorvaGPUTextureUpdater(int32_t format, int32_t rowPitch, int32_t width, int32_t height, void* texels, int32_t colorSpace, int32_t kind,
                           int32_t outputIndex)
        : m_Format(format), m_RowPitch(rowPitch), m_Width(width), m_Height(height), m_Texels(texels), m_ColorSpace(colorSpace),
          m_Kind(kind), m_OutputIndex(outputIndex)
    {
    }
    // Only through Release.
    ~KorvaGPUTextureUpdater() override = default;

private:
    int32_t m_Format;     // the kit's texture format code; 3 for every output
    int32_t m_RowPitch;   // bytes from one texel row to the next
    int32_t m_Width;      // the system core's output width
    int32_t m_Height;     // the system core's output height
    void* m_Texels;       // engine-owned, outlives the updater
    int32_t m_ColorSpace; // 0 gamma, 1 linear, when the updater was made
    int32_t m_Kind;       // always 5
    int32_t m_OutputIndex;
};

class KorvaGPUTexture : public Enlighten::IGpuTexture
{
public:
    // Made through the kit's allocator ("KorvaGPUTexture"); null for an absent
    // updater, which the handle would then own.
    static KorvaGPUTexture* Create(KorvaGPUTextureUpdater* updater);

    // Releases the updater, then frees the handle ("KorvaGPUTexture this").
    void Release() override;
    Enlighten::IGpuTextureUpdater* GetTextureUpdater() override { return m_Updater; }

    explicit KorvaGPUTexture(KorvaGPUTextureUpdater* updater) : m_Updater(updater) {}
    // Only through Release.
    ~KorvaGPUTexture() override = default;

private:
    KorvaGPUTextureUpdater* m_Updater;
};
