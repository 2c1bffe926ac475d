#pragma once

#include <cstdint>
#include <string_view>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/Strings/EngineString.h"

class ConstantBuffersGLES;
class GfxDeviceGLES;
class ShaderPropertySheet;

// The vertex attribute names a GLSL vertex text may read, in binding order,
// with the engine vertex channel each stands for.
struct GlslAttributeName
{
    const char* name;
    int32_t channel;
};
constexpr int32_t kGlslAttributeNameCount = 18;
extern const GlslAttributeName kGlslAttributeNames[kGlslAttributeNameCount];

// The five stage texts of one combined source, trimmed; a geometry, hull or
// domain text is empty when the source has no block for it.
struct GlslStageTexts
{
    EngineString vertex;
    EngineString fragment;
    EngineString geometry;
    EngineString hull;
    EngineString domain;
};
// Splits by the "#ifdef <STAGE>" blocks; the rest of the source is the shared
// part that heads the vertex and fragment texts. Reads the source by its length.
void SplitGlslStages(std::string_view source, GlslStageTexts& out);
// The length of the leading whitespace and "#ext"/"#ver" directive lines,
// after which inserted lines go.
size_t GlslDirectiveHeadLength(std::string_view text);
// The fragment text as compiled at the level with the capabilities.
EngineString PatchGlslFragment(std::string_view text, const GraphicsCaps& caps, GLDeviceLevel level, bool retry);

// The back end's GPU program: one linked GL program from one combined GLSL
// source, its discovered parameters and the last values sent to it. The GL
// context's thread only.
class GlslGpuProgramGLES : public GpuProgram
{
public:
    static constexpr int32_t kKind = 6;
    static constexpr int32_t kStageSlots = 6;

    explicit GlslGpuProgramGLES(GLESApi& api);
    ~GlslGpuProgramGLES() override;

    // Splits, patches, compiles and links; sets the channel bits of the
    // attributes the vertex text reads. False when any step failed.
    bool CompileProgram(std::string_view source, uint32_t& channelMask);
    // Makes the program current on the device and sends one draw's values
    // (the stream GpuProgramParameters packed for these parameters).
    void ApplyGpuProgram(GfxDeviceGLES& device, const GpuProgramParameters& parameters, const uint8_t* values);
    // Whether ApplySheetValues may stand for ApplyGpuProgram with the stream
    // PrepareSheetValues packs of a sheet: the parameters are the program's
    // own and have no constant buffers.
    bool TakesSheetValues(const GpuProgramParameters& parameters) const;
    // Whether the program reads textures: a sheet holding some takes the stream.
    bool ReadsTextures() const { return m_ReadsTextures; }
    // ApplyGpuProgram with the stream of the sheet, its values read from the
    // sheet itself; for the parameters TakesSheetValues accepts.
    void ApplySheetValues(GfxDeviceGLES& device, const ShaderPropertySheet& sheet);

    uint32_t GetProgramName() const { return m_Program; }
    bool HasStage(ShaderStage stage) const
    {
        const int32_t slot = static_cast<int32_t>(stage);
        return slot >= 0 && slot < kStageSlots && m_HasStage[slot] != 0;
    }
    bool HasTessellation() const { return m_HasStage[4] != 0 || m_HasStage[5] != 0; }
    int32_t GetGeometryInputTopology() const { return m_GeometryTopology; }
    int32_t GetPatchVertexCount() const { return m_PatchVertices; }
    // The channels whose attributes the vertex text reads, the mask their
    // locations were numbered over.
    uint32_t GetChannelMask() const { return m_AttributeChannels; }
    GpuProgramParameters::ParamOffsets& GetValuesLayout() { return m_ValuesLayout; }
    // The per-parameter records of the default block's sends for the
    // program's own parameters, made once the values layout is known.
    void PrepareDefaultSends(const GpuProgramParameters& parameters);
    // How many uniform calls ApplyGpuProgram made (tests and benchmarks).
    uint64_t GetUniformCallCount() const { return m_UniformCalls; }

private:
    bool Compile(const GlslStageTexts& texts, uint32_t& channelMask);
    bool BindAttributes(std::string_view vertexText, uint32_t& channelMask);
    struct DefaultSend;
    void SendDefaultBlock(const GpuProgramParameters::ValueList& list, const uint8_t*& stream);
    // Sends one parameter's elements; returns their bytes in the stream.
    size_t SendDefaultEntry(const GpuProgramParameters::ValueList& list, const DefaultSend* sends, uint32_t index, int32_t count,
                            const uint8_t* data);
    void SendDefaultValue(const GpuProgramParameters::ValueList& list, uint32_t index, int32_t count, const uint8_t* data);
    // Scalars and vectors: packed tightly (and converted) where needed, then
    // the cache compare and the call.
    void SendPackedValues(GLint location, int components, int32_t count, size_t words, size_t cached, bool integer, float* cache,
                          const uint8_t* data);
    void SendBlock(ConstantBuffersGLES& buffers, int record, const GpuProgramParameters::ValueList& list, const uint8_t*& stream);

    GLESApi& m_Api;
    GpuProgramParameters::ParamOffsets m_ValuesLayout;
    uint32_t m_Shaders[kStageSlots] = {};
    uint8_t m_HasStage[kStageSlots] = {};
    uint32_t m_Program = 0;
    int32_t m_GeometryTopology = 0;
    int32_t m_PatchVertices = 0;
    uint64_t m_UniformCalls = 0;
    uint32_t m_AttributeChannels = 0;
    // What sending one default-block parameter takes: float scalars and
    // 4-component vectors (floats 1 or 4) are sent straight from the stream.
    struct DefaultSend
    {
        GLint location = -1;
        uint32_t cache = 0;
        uint32_t cachedWords = 0;
        uint32_t elementBytes = 0;
        uint8_t floats = 0;
        // 0 scalar, 1 vector, 2 matrix: the sheet's type to search.
        uint8_t kind = 0;
    };
    dynamic_array<DefaultSend> m_Sends{MemLabel::GfxDevice};
    const GpuProgramParameters::ValueList* m_SendsFor = nullptr;
    // Whether a sheet may be sent from itself (no constant buffers) and
    // whether textures are read.
    bool m_SheetDirect = false;
    bool m_ReadsTextures = false;
};

// Makes a program of the source (read by its length) on the API; with a
// device the program is made current through it and its uniform blocks are
// announced to the device's constant buffers. The result is usable or marked
// not supported; an empty source gives an empty program.
GlslGpuProgramGLES* CreateGlslGpuProgramGLES(GLESApi& api, GfxDeviceGLES* device, int32_t kind, std::string_view source,
                                             GpuProgramCreationOutput& output, const char* shaderName);

// Fills the parameters from a linked GL program that is current.
void DiscoverProgramParameters(GLESApi& api, uint32_t program, GpuProgramParameters& parameters, GpuProgramPropertyIDs* names);
