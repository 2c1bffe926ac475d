#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class DataBufferGLES;
class GfxBuffer;
class GfxDeviceGLES;
class GLESApi;
class Matrix4x4f;

// Skinning on the GPU through transform feedback: a generated vertex program
// blends each source vertex by its bones and captures the skinned position,
// normal and tangent into a destination vertex buffer with rasterisation off.
// Everything here runs on the thread that owns the device; the program cache
// and the request queue are process-wide and unguarded.

// How the bone matrices reach the program. Each bone is three float4 rows.
class TFMethod
{
public:
    static constexpr int32_t kUniformArray = 0;
    static constexpr int32_t kUniformBlock = 1;
    static constexpr int32_t kTexture = 2;

    explicit TFMethod(int32_t kind) : m_Kind(kind) {}
    virtual ~TFMethod() = default;
    TFMethod(const TFMethod&) = delete;
    TFMethod& operator=(const TFMethod&) = delete;

    // A writable array of the float count; null when the storage cannot be had.
    virtual float* Map(int32_t floatCount) = 0;
    virtual void Commit() = 0;
    // The program's location (arrays, textures) or block index (blocks).
    virtual void Bind(int32_t location) = 0;
    virtual void AfterDraw() = 0;
    // Whether this method can hold the rounded bone count.
    virtual bool Supports(int32_t boneCount) const = 0;

    int32_t GetKind() const { return m_Kind; }

private:
    int32_t m_Kind;
};

// glUniform4fv from a float array in memory.
class UniformTFMethod final : public TFMethod
{
public:
    explicit UniformTFMethod(GLESApi& api) : TFMethod(kUniformArray), m_Api(api) {}
    float* Map(int32_t floatCount) override;
    void Commit() override {}
    void Bind(int32_t location) override;
    void AfterDraw() override {}
    bool Supports(int32_t boneCount) const override;

private:
    GLESApi& m_Api;
    std::vector<float> m_Data;
};

// A pooled uniform buffer (usage 8), a fresh one on every update so that
// writing never waits for the GPU to finish reading the last one.
class UniformBufferTFMethod final : public TFMethod
{
public:
    explicit UniformBufferTFMethod(GLESApi& api) : TFMethod(kUniformBlock), m_Api(api) {}
    ~UniformBufferTFMethod() override;
    float* Map(int32_t floatCount) override;
    void Commit() override;
    void Bind(int32_t blockIndex) override;
    void AfterDraw() override;
    bool Supports(int32_t boneCount) const override;
    DataBufferGLES* GetBuffer() const { return m_Buffer; }

private:
    GLESApi& m_Api;
    DataBufferGLES* m_Buffer = nullptr;
    bool m_Mapped = false;
};

// Three RGBA32F textures 3 texels wide and one row per bone, used in turn so
// that an upload does not wait for the GPU to finish reading the previous one.
class TextureTFMethod final : public TFMethod
{
public:
    explicit TextureTFMethod(GfxDeviceGLES& device) : TFMethod(kTexture), m_Device(device) {}
    ~TextureTFMethod() override;
    float* Map(int32_t floatCount) override;
    void Commit() override;
    void Bind(int32_t location) override;
    void AfterDraw() override;
    bool Supports(int32_t boneCount) const override;
    int32_t GetCurrentIndex() const { return m_Current; }
    uint32_t GetTexture(int32_t index) const { return m_Textures[index].name; }
    int32_t GetCapacity(int32_t index) const { return m_Textures[index].capacity; }

private:
    struct Slot
    {
        uint32_t name = 0;
        int32_t capacity = 0;
    };
    GfxDeviceGLES& m_Device;
    Slot m_Textures[3];
    int32_t m_Current = 0;
    // The current texture was drawn from since its upload.
    bool m_Drawn = false;
    int32_t m_Bones = 0;
    std::vector<float> m_Data;
};

class TransformFeedbackSkinPoseBuffer final : public GpuSkinPoseBuffer
{
public:
    int32_t GetBoneCount() const override { return boneCount; }

    // Rounded up to a multiple of 8, so that nearby counts share a program.
    int32_t boneCount = 0;
    // None until the first update.
    std::unique_ptr<TFMethod> method;
};

// Channel bits of a skin request.
constexpr uint32_t kSkinChannelPosition = 1u << 0;
constexpr uint32_t kSkinChannelNormal = 1u << 1;
constexpr uint32_t kSkinChannelTangent = 1u << 7;

// The bone count rounded up to a multiple of 8 (negative counts as 0).
int32_t RoundSkinBoneCount(int32_t boneCount);
// The method a new pose buffer of the rounded count gets: 0 uniform array,
// 1 uniform block, 2 texture.
int32_t ChooseTFMethodKind(const GLESApi& api, int32_t boneCount);
// Writes rows 0 to 2 of each matrix as 12 floats.
void WriteSkinPoseRows(float* out, const Matrix4x4f* bones, int32_t count);
uint64_t SkinningProgramKey(uint32_t channelMask, int32_t bonesPerVertex, int32_t methodKind, int32_t boneCount);
std::string MakeSkinningFragmentText(bool es);
std::string MakeSkinningVertexText(bool es, int32_t boneCount, int32_t bonesPerVertex, uint32_t channelMask, int32_t methodKind);
// The bytes a skinned vertex takes in the destination buffer.
uint32_t SkinnedVertexStride(uint32_t channelMask);

// The device's skinning slots forward here.
void UpdateSkinPoseBufferGLES(GfxDeviceGLES& device, TransformFeedbackSkinPoseBuffer& pose, const Matrix4x4f* bones, int32_t boneCount);
void SkinOnGPUGLES(GfxDeviceGLES& device, const VertexStreamSource& source, GfxBuffer* influences, TransformFeedbackSkinPoseBuffer* pose,
                   GfxBuffer* destination, int32_t vertexCount, int32_t bonesPerVertex, uint32_t channelMask, bool flush);
// Drops the queued requests that name the pose buffer, before it is deleted.
void ForgetSkinPoseBuffer(const TransformFeedbackSkinPoseBuffer* pose);
// Deletes every cached program and its vertex shader, the shared fragment
// shader, and the queued requests that name them.
void ReleaseSkinningPrograms(GLESApi& api);

// What tests read of the cache and the queue.
size_t GetSkinningProgramCount();
size_t GetQueuedSkinRequestCount();
// The GL program of a cached key, 0 when none.
uint32_t GetSkinningProgram(uint64_t key);
