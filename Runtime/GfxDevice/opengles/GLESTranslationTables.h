#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/opengles/GLESApi.h"

struct GraphicsCaps;

// An engine value GL cannot express.
constexpr uint32_t kGLESInvalidEnum = 0xBEEFBEEFu;

// Flags of a GL format record.
enum GLESFormatFlags : uint32_t
{
    kGLESFormatCompressed = 0x1,
    kGLESFormatETCFamily = 0x2,
    kGLESFormatImmutable = 0x4,
    kGLESFormatDepth = 0x8,
    kGLESFormatStencil = 0x10,
    kGLESFormatFloat = 0x20,
    kGLESFormatHalf = 0x40,
    kGLESFormatInteger = 0x80,
};

struct GLESFormatRecord
{
    uint32_t internalFormat;
    uint32_t externalFormat;
    uint32_t type;
    uint32_t flags;
    uint32_t swizzle;
    uint32_t bytes;
};

// The GL shader stages, in the order of the stage table (not the engine's
// stage index).
enum class GLESShaderStage : int32_t
{
    Vertex = 0,
    TessControl = 1,
    TessEvaluation = 2,
    Geometry = 3,
    Fragment = 4,
    Compute = 5,
};

// The engine's blend description: eight targets and a flag word.
struct GLESBlendTarget
{
    uint8_t writeMask;
    uint8_t srcColor;
    uint8_t dstColor;
    uint8_t srcAlpha;
    uint8_t dstAlpha;
    uint8_t colorOp;
    uint8_t alphaOp;
    uint8_t spare;
};
struct GLESBlendDescription
{
    GLESBlendTarget targets[8];
    uint32_t flags;
};
struct GLESBlendStateRecord
{
    GLESBlendDescription description;
    // Per target: the four factors, the two operations and the mode (1 min or
    // max, 2 advanced, 3 both).
    uint16_t gl[8][7];
    uint8_t inUse;
};

// The engine's stencil description.
struct GLESStencilDescription
{
    uint8_t enable;
    uint8_t readMask;
    uint8_t writeMask;
    uint8_t frontFunction, frontPass, frontFail, frontDepthFail;
    uint8_t backFunction, backPass, backFail, backDepthFail;
};
struct GLESStencilStateRecord
{
    GLESStencilDescription description;
    // Front function, pass, fail, depth-fail, then the back face's.
    uint16_t gl[8];
};

// Every engine enumeration that reaches GL, translated; the format records
// depend on the device and are built once from the capability record.
class GLESTranslationTables
{
public:
    static constexpr int kFormatCount = 79;
    static constexpr int kTextureFormatCount = 62;
    static constexpr int kRenderTextureFormatCount = 23;
    static constexpr uint32_t kNoFormat = 0xFFFFFFFFu;

    GLESTranslationTables();
    void Build(const GraphicsCaps& caps, GLDeviceLevel level);

    uint32_t GetTextureTarget(int dimension) const { return dimension >= 2 && dimension <= 6 ? m_Targets[dimension] : kGLESInvalidEnum; }
    uint32_t GetFramebufferTarget(int which) const { return m_Targets[which == 0 ? 0 : 1]; }
    const GLESFormatRecord& GetFormat(uint32_t index) const;
    uint32_t GetTextureFormatIndex(int textureFormat, bool sRGB) const;
    const GLESFormatRecord& GetTextureFormat(int textureFormat, bool sRGB) const
    {
        return GetFormat(GetTextureFormatIndex(textureFormat, sRGB));
    }
    uint32_t GetRenderTextureFormatIndex(int renderTextureFormat, bool sRGB) const;
    uint32_t GetDepthFormatIndex(int depthFormat) const;
    static uint32_t GetSRGBVariant(uint32_t index);

    bool IsDepthStencilFormat(uint32_t index) const;
    bool IsFloatFormat(uint32_t index) const;
    bool IsIntegerFormat(uint32_t index) const;

    uint32_t GetVertexComponentType(int vertexFormat) const;
    uint32_t GetBufferTarget(int index) const;
    uint32_t GetLabelNamespace(int index) const;

    static uint32_t CompareFunction(int value);
    static uint32_t StencilOperation(int value);
    static uint32_t BlendFactor(int value);
    static uint32_t BlendOperation(int value);
    static uint32_t ShaderStage(GLESShaderStage stage);
    // The stage of a GL shader type; kGLESInvalidEnum when none matches.
    static uint32_t ShaderStageOfGLType(uint32_t type);
    static uint32_t Topology(int value);
    static uint32_t ColorBuffer(int value);
    static uint32_t MinFilter(int value, bool mipmaps);
    static uint32_t MagFilter(int value);
    static uint32_t WrapMode(int value);
    static uint32_t BlitMask(int value);
    static uint32_t EnableCapability(int value);
    static uint32_t MemoryBarrier(int value);
    static uint32_t SRGBDecode(int value);
    // The four GL swizzle values of a record's swizzle index.
    static const uint32_t* Swizzle(uint32_t index);
    // The key-byte parts of a vertex attribute.
    static uint8_t AttributeKey(int kind, int componentCount, int vertexFormat);

private:
    uint32_t m_Targets[7];
    GLESFormatRecord m_Formats[kFormatCount];
    uint32_t m_TextureFormats[kTextureFormatCount];
    uint32_t m_RenderTextureFormats[kRenderTextureFormatCount];
    uint32_t m_DepthFormats[3];
    uint32_t m_VertexTypes[5];
    uint32_t m_BufferTargets[10];
    uint32_t m_LabelNamespaces[10];
};

// Enable-capability indices (the shadow's capability mask bits).
enum GLESEnableCapability : int
{
    kGLESEnableBlend = 0,
    kGLESEnableCullFace,
    kGLESEnableDebugOutput,
    kGLESEnableDebugOutputSynchronous,
    kGLESEnableDepthTest,
    kGLESEnableDither,
    kGLESEnableFramebufferSRGB,
    kGLESEnableLineSmooth,
    kGLESEnableMultisample,
    kGLESEnablePolygonOffsetFill,
    kGLESEnablePolygonOffsetLine,
    kGLESEnableRasterizerDiscard,
    kGLESEnableSampleAlphaToCoverage,
    kGLESEnableScissorTest,
    kGLESEnableStencilTest,
    kGLESEnableTextureCubeMapSeamless,
    kGLESEnableProgramPointSize,
    kGLESEnableCapabilityCount
};

void MakeBlendStateRecord(GLESBlendStateRecord& out, const GLESBlendDescription& description);
void MakeStencilStateRecord(GLESStencilStateRecord& out, const GLESStencilDescription& description);
const char* GetShaderStageName(GLESShaderStage stage);
