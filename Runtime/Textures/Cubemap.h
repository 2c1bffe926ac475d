#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Objects/PPtr.h"
#include "Runtime/Textures/Texture2D.h"

// A six-face texture: the square faces are the six images of one Texture2D
// block, uploaded together as one cube texture (always clamped). Main thread.
class Cubemap : public Texture2D
{
public:
    using Super = Texture2D;
    // Shared with the stand-in, as Texture2D's record is.
    static inline ClassRecord& s_ClassRecord = ObjectStandIns::Cubemap::s_ClassRecord;
    static const ClassRecord& GetClassRecordStatic() { return s_ClassRecord; }
    const ClassRecord& GetClassRecord() const override { return s_ClassRecord; }

    static constexpr int32_t kClassID = ClassID::kCubemap;
    static constexpr int32_t kFaceCount = 6;

    Cubemap(MemoryLabel label, ObjectCreationMode mode);

    static void InitializeClass();
    static void PostInitializeClass() {}
    static void CleanupClass();
    static const char* GetTypeString() { return "Cubemap"; }

    int32_t GetImageCount() const override { return kFaceCount; }
    int32_t GetDimension() const override { return 4; }

    // Power-of-two square faces only (logged); the image count is always 6.
    bool InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags, int32_t imageCount, int32_t mipCount,
                     intptr_t nativeTexture) override;
    using Texture2D::InitTexture;
    void UploadTexture() override;
    // All six faces as one image of the request, clamped, never prepared.
    void PrepareAsyncUpload(TextureUploadRequest& request) override;
    void RebuildMipMap() override;

    const std::vector<PPtr<Texture2D>>& GetSourceTextures() const { return m_SourceTextures; }

    // The Texture2D fields, then "m_SourceTextures".
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_SourceTextures, "m_SourceTextures");
        transfer.Align();
    }

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures;
};
