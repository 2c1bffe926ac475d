// A pass's run-time parts from its stored form: the render state, the stage
// programs and their GPU sub-programs with their parameters.
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Quenlar/QuenlarPass.h"
#include "Runtime/Shaders/Quenlar/QuenlarProgram.h"
#include "Runtime/Shaders/Quenlar/ShaderTags.h"
#include "Runtime/Shaders/Serialized/SerializedShaderState.h"
#include "Runtime/Shaders/Serialized/ShaderProgramBlob.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// A stored state value is either a literal or a reference to a material property. The literal is
// kept only when no property is named; otherwise the value starts at 0 and the id says where to
// read it. A stored 2 with no name gives {2, kNone}; a stored 2 under a name gives {0, its id}.
Quenlar::StateValue ConvertedValue(const SerializedShaderFloatValue& stored)
{
    const int32_t id = stored.name.index;
    return Quenlar::StateValue{id == FastPropertyName::kNone ? stored.val : 0.0f, id};
}

// True only for a 1 written in the shader itself. A value driven by a property is refused even if
// its stored number is 1, because the property may supply something else.
bool IsLiteralOne(const SerializedShaderFloatValue& value)
{
    return value.name.index == FastPropertyName::kNone && value.val == 1.0f;
}

// Without a device this answers as the null renderer does, so shaders can be built before a device
// exists or after it has gone.
int32_t RunningDeviceType()
{
    return IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;
}

// Limits come from a default-constructed GraphicsCaps when there are no device capabilities, so
// callers need no null check. The reference must not be kept past a change of capabilities.
const GraphicsCaps& ProgramCaps()
{
    static const GraphicsCaps kNoProgramCaps;
    const GraphicsCaps* caps = GetGraphicsCaps();
    return caps != nullptr ? *caps : kNoProgramCaps;
}

bool IsGLESDeviceType(int32_t deviceType)
{
    return deviceType == kGfxRendererOpenGLES2 || deviceType == kGfxRendererOpenGLES3 || deviceType == kGfxRendererOpenGLES31;
}

// Accepts null, because CreateGpuSubProgram may be called without a shader; its messages and the
// new sub-program's name then use the placeholder.
const char* ShaderNameOf(const Shader* shader)
{
    return shader != nullptr ? shader->GetName() : "<unknown shader>";
}

// The message is a format string that takes the expected size, the found size and the shader name,
// in that order. A new entry must keep to that, since ConstantBufferKind passes them blindly.
struct ExpectedBufferSize
{
    const char* name;
    int32_t size;
    const char* message;
};
// Sizes here are compared with the size after rounding up to 16 bytes, so each must be a multiple
// of 16. A stored size of 1080 rounds to 1088 and matches the first entry; 1100 rounds to 1104 and
// warns.
const ExpectedBufferSize kExpectedBufferSizes[] = {
    {"KorvaStereoGlobals", 1088,
     "Expected size of KorvaStereoGlobals constant buffer is %i, but found %i in shader '%s'. Stereo rendering may not work."},
    {"KorvaStereoEyeIndex", 16,
     "Expected size of KorvaStereoEyeIndex constant buffer is %i, but found %i in shader '%s'. Stereo rendering may not work."},
    {"KorvaDrawCallInfo", 16,
     "Expected size of KorvaDrawCallInfo constant buffer is %i, but found %i in shader '%s'. Stereo rendering may not work."},
};

// Picks the kind under which a constant buffer is registered. A name in the table with its
// expected size is settled inside the loop; a name outside the table, or one whose size differs,
// is judged by the name test at the end. roundedSize must already be rounded to 16 bytes.
uint8_t ConstantBufferKind(const EngineString& name, int32_t roundedSize, const Shader* shader)
{
    const int32_t deviceType = RunningDeviceType();
    for (const ExpectedBufferSize& expected : kExpectedBufferSizes)
    {
        if (name != expected.name)
            continue;
        // The renderer type matters only for these known buffers: on types 2 and 13 they are
        // marked as left out, on others they are ordinary.
        if (roundedSize == expected.size)
            return deviceType == 2 || deviceType == 13 ? GpuProgramParameters::kConstantBufferLeftOut
                                                       : GpuProgramParameters::kConstantBufferOrdinary;
        LogMessage(Format(expected.message, expected.size, roundedSize, ShaderNameOf(shader)), 0, "", __LINE__, kLogWarning,
                   shader != nullptr ? shader->GetInstanceID() : 0);
        // A wrong size is reported but does not stop the load. The names in the table are
        // distinct, so no later entry could match.
        break;
    }
    // The second test is a prefix match over the 15 characters of "KorvaInstancing", so names that
    // continue after it count too.
    if (name == "KorvaDrawCallInfo" || std::strncmp(name.c_str(), "KorvaInstancing", 15) == 0)
        return GpuProgramParameters::kConstantBufferInstancing;
    return GpuProgramParameters::kConstantBufferOrdinary;
}

// For a sub-program refused after construction, before any Program holds it. With a device the
// device must destroy it, otherwise a plain delete does; the pointer is dead afterwards.
void DestroyUnusedSubProgram(Quenlar::SubProgram* sub)
{
    if (IsGfxDevice())
        GetGfxDevice().DestroySubProgram(sub);
    else
        delete sub;
}
} // namespace

// Tells whether the running renderer can use a program type. The ranges are tested in turn, and a
// type that no range claims is accepted. CreateGpuSubProgram uses it for the record, for the blob
// entry and again before building.
bool IsGpuProgramTypeSupported(int32_t programType)
{
    const int32_t deviceType = RunningDeviceType();
    // The null renderer runs nothing, so it accepts every type; this lets shaders be built and
    // tested without a GPU.
    if (deviceType == kGfxRendererNull)
        return true;
    if (programType == 1 || (programType >= 9 && programType <= 22) || programType == 25)
        return false;
    // Types 2 to 8 need an OpenGL ES renderer and must also appear in the list the device reports,
    // so two OpenGL ES devices can differ in what they accept.
    if (programType >= 2 && programType <= 8)
    {
        if (!IsGLESDeviceType(deviceType))
            return false;
        const GraphicsCapsGLES& gles = ProgramCaps().gles;
        // Bounded by both the reported count and the array's capacity, so a count above
        // kMaxSupportedProgramTypes cannot read past the array.
        for (int32_t i = 0; i < gles.supportedProgramTypeCount && i < kMaxSupportedProgramTypes; ++i)
        {
            if (gles.supportedProgramTypes[i] == programType)
                return true;
        }
        return false;
    }
    if (programType == 23 || programType == 24)
        return deviceType == kGfxRendererMetal;
    // Reached by type 0, among others, which the blob handling in CreateGpuSubProgram treats as
    // "not stated in the record".
    return true;
}

// Fills the run-time state from the stored one, value by value, and lastly has it make its device
// objects under key 0. That step must stay last, since it works from the values set above.
// propertyIDs is appended to and never cleared, so one list can serve several passes.
void ConvertPassState(const SerializedShaderState& stored, Quenlar::PassState& state, dynamic_array<int32_t>& propertyIDs)
{
    state.m_Culling = ConvertedValue(stored.culling);
    state.m_OffsetUnits = ConvertedValue(stored.offsetUnits);
    state.m_OffsetFactor = ConvertedValue(stored.offsetFactor);
    // A shadow caster's stored default offset of 1, 1 draws without offset.
    const auto& tags = stored.m_Tags.tags;
    const auto lightMode = tags.find(kShaderTagLightMode);
    // Both offsets must be literal ones: a caster stored with 1, 2, or with a factor taken from a
    // property, keeps its offset.
    if (IsLiteralOne(stored.offsetFactor) && IsLiteralOne(stored.offsetUnits) && !tags.empty() && lightMode != tags.end() &&
        lightMode->second == kShaderTagShadowCaster)
    {
        state.m_OffsetFactor.value = 0.0f;
        state.m_OffsetUnits.value = 0.0f;
    }
    state.m_SeparateBlend = stored.rtSeparateBlend;
    // Without separate blending only target 0 is filled; the other targets keep what the PassState
    // started with, and m_SeparateBlend tells readers so.
    const int32_t targets = stored.rtSeparateBlend ? SerializedShaderState::kRenderTargetCount : 1;
    for (int32_t t = 0; t < targets; ++t)
    {
        const SerializedShaderRTBlendState& blend = stored.rtBlend[t];
        Quenlar::StateValue* values = state.m_Blend[t];
        values[Quenlar::PassState::kSrcBlend] = ConvertedValue(blend.srcBlend);
        values[Quenlar::PassState::kDestBlend] = ConvertedValue(blend.destBlend);
        values[Quenlar::PassState::kSrcBlendAlpha] = ConvertedValue(blend.srcBlendAlpha);
        values[Quenlar::PassState::kDestBlendAlpha] = ConvertedValue(blend.destBlendAlpha);
        values[Quenlar::PassState::kBlendOp] = ConvertedValue(blend.blendOp);
        values[Quenlar::PassState::kBlendOpAlpha] = ConvertedValue(blend.blendOpAlpha);
        values[Quenlar::PassState::kColorMask] = ConvertedValue(blend.colMask);
    }
    state.m_AlphaToMask = ConvertedValue(stored.alphaToMask);
    state.m_ZTest = ConvertedValue(stored.zTest);
    state.m_ZWrite = ConvertedValue(stored.zWrite);
    state.m_StencilRef = ConvertedValue(stored.stencilRef);
    state.m_StencilReadMask = ConvertedValue(stored.stencilReadMask);
    state.m_StencilWriteMask = ConvertedValue(stored.stencilWriteMask);
    // The order sets the first index of m_Stencil: 0 for the general operations, 1 for front
    // faces, 2 for back faces.
    const SerializedStencilOp* blocks[3] = {&stored.stencilOp, &stored.stencilOpFront, &stored.stencilOpBack};
    for (int32_t block = 0; block < 3; ++block)
    {
        Quenlar::StateValue* values = state.m_Stencil[block];
        values[Quenlar::PassState::kStencilPass] = ConvertedValue(blocks[block]->pass);
        values[Quenlar::PassState::kStencilFail] = ConvertedValue(blocks[block]->fail);
        values[Quenlar::PassState::kStencilZFail] = ConvertedValue(blocks[block]->zFail);
        values[Quenlar::PassState::kStencilCompare] = ConvertedValue(blocks[block]->comp);
    }
    // The stencil reference is the one value whose property id is noted here, and only when the
    // index lies from 0 to 0x3FFFFFFF.
    const int32_t stencilRefID = stored.stencilRef.name.index;
    if (stencilRefID >= 0 && stencilRefID < 0x40000000)
        propertyIDs.push_back(stencilRefID);
    // Without a device the values are still fully converted; just the device objects are not made.
    if (!IsGfxDevice())
        return;
    // The default context may not exist yet, in which case null sheets are passed. Otherwise its
    // one sheet fills both sheet arguments.
    const ShaderPassContext* context = GetDefaultPassContextPtr();
    const ShaderPropertySheet* sheet = context != nullptr ? &context->properties : nullptr;
    state.AddStateObjects(GetGfxDevice(), 0, sheet, sheet);
}

// Builds the program of one stage from its stored variants; the caller owns the result. Variants
// the device cannot use are left out, so the program may hold fewer sub-programs than it was sized
// for, or none, yet it is never null.
Quenlar::Program* CreatePassProgram(const SerializedProgram& stored, int32_t stage, int32_t gpuProgramID,
                                    dynamic_array<int32_t>& propertyIDs, Shader* shader)
{
    auto* program = new Quenlar::Program(stored.m_SubPrograms.size(), stage);
    program->SetProgramID(gpuProgramID);
    bool first = true;
    for (const SerializedSubProgram& record : stored.m_SubPrograms)
    {
        Quenlar::SubProgram* sub = CreateGpuSubProgram(record, &propertyIDs, shader);
        if (sub == nullptr)
            continue;
        // Later variants make their GPU programs when first chosen.
        if (first)
            sub->EnsureGpuProgram();
        // Cleared only after a variant was accepted. If record 0 is refused and record 1 accepted,
        // record 1 is the one whose GPU program is made at once.
        first = false;
        program->AddSubProgram(sub);
    }
    return program;
}

// Makes one variant, or returns null when the device cannot use it. The checks run from cheap to
// costly: hardware tier, program type, blob entry, then the limits on the finished parameters. A
// record with a blob index is replaced by the record decoded from the shader's blob; if that
// fails, the record itself is built. The caller owns the result and must destroy it through the
// device while there is one.
Quenlar::SubProgram* CreateGpuSubProgram(const SerializedSubProgram& record, dynamic_array<int32_t>* propertyIDs, Shader* shader)
{
    const GraphicsCaps& caps = ProgramCaps();
    // Tiers up to 2 serve only a device of exactly that tier; a higher number serves every device.
    // On a tier 2 device, tier 1 is refused and tier 3 is kept.
    if (record.m_ShaderHardwareTier <= 2 && record.m_ShaderHardwareTier != caps.activeTier)
        return nullptr;
    const int32_t deviceType = RunningDeviceType();
    if (record.m_BlobIndex != SerializedSubProgram::kNoBlobIndex)
    {
        // Refuses an unusable type before the blob is touched. Type 0 passes here and is judged by
        // the blob entry's own type below.
        if (record.m_GpuProgramType != 0 && !IsGpuProgramTypeSupported(record.m_GpuProgramType))
            return nullptr;
        static const dynamic_array<uint8_t> kNoBlob(MemLabel::DynamicArray);
        const dynamic_array<uint8_t>& blob = shader != nullptr ? shader->GetProgramBlob() : kNoBlob;
        // The emptiness test comes first so that the entry count is never read from a blob without
        // data.
        const bool hasEntry = !blob.empty() && record.m_BlobIndex < GetShaderBlobEntryCount(blob);
        if (hasEntry)
        {
            const uint8_t* begin = nullptr;
            const uint8_t* end = nullptr;
            if (GetShaderBlobEntry(blob, record.m_BlobIndex, begin, end))
            {
                // The entry's type is read and judged before the whole entry is decoded, so
                // unusable variants cost little and are dropped without a message.
                const uint32_t entryType = GetBinarySubProgramType(begin, end);
                if (entryType != 0 && !IsGpuProgramTypeSupported(static_cast<int32_t>(entryType)))
                    return nullptr;
                if (std::unique_ptr<SerializedSubProgram> decoded = ReadBinarySubProgram(begin, end))
                {
                    // The decoded record's blob index is none: this ends here.
                    return CreateGpuSubProgram(*decoded, propertyIDs, shader);
                }
            }
            LogMessage(Format("Failed to load GpuProgram from binary shader data in '%s'.", ShaderNameOf(shader)), 0, "", __LINE__,
                       kLogWarning, shader != nullptr ? shader->GetInstanceID() : 0);
        }
        else if (deviceType != kGfxRendererNull)
        {
            // The null renderer skips this warning. Either way control goes on below and the
            // record itself is tried.
            LogMessage(Format("Failed to find expected binary shader data in '%s'.", ShaderNameOf(shader)), 0, "", __LINE__, kLogWarning,
                       shader != nullptr ? shader->GetInstanceID() : 0);
        }
    }
    // Covers records that have no blob index and those whose blob entry could not be used.
    if (!IsGpuProgramTypeSupported(record.m_GpuProgramType))
        return nullptr;

    auto* sub = new Quenlar::SubProgram(ShaderNameOf(shader), record.m_GpuProgramType, record.m_Code.data(), record.m_Code.size(),
                                        propertyIDs, record.m_KeywordSet);
    // On renderer type 15 the sub-program is returned bare: no vertex inputs or parameters are
    // added and no limits are checked.
    if (deviceType == 15)
        return sub;
    // Sources 0 to 7 with targets 12 to 27 are noted, the target counted from 12: source 1 with
    // target 14 gives m_VertexInputs[1] = 2. Other pairs are skipped, which also keeps the array
    // index in range. A source map of 0 becomes mask 1, so the mask is never empty.
    for (const ShaderBindChannel& channel : record.m_Channels.m_Channels)
    {
        if (channel.source >= 0 && channel.source < 8 && channel.target >= 12 && channel.target <= 27)
            sub->m_VertexInputs[channel.source] = channel.target - 12;
    }
    *sub->GetVertexChannelMaskPtr() = record.m_Channels.m_SourceMap != 0 ? record.m_Channels.m_SourceMap : 1u;

    // A reference into the sub-program, so what is added below belongs to it. The index -1 marks
    // values that lie outside any constant buffer.
    GpuProgramParameters& parameters = sub->GetParameters();
    for (const VectorParameter& p : record.m_VectorParams)
        parameters.AddVectorParam(p.m_Name.c_str(), p.m_Index, p.m_ArraySize, p.m_Type, p.m_Dim, -1, propertyIDs);
    for (const MatrixParameter& p : record.m_MatrixParams)
        parameters.AddMatrixParam(p.m_Name.c_str(), p.m_Index, p.m_ArraySize, p.m_Type, p.m_RowCount, -1, propertyIDs);
    for (const ConstantBuffer& buffer : record.m_ConstantBuffers)
    {
        FastPropertyName name;
        name.Init(buffer.m_Name.c_str());
        // Rounds up to the next multiple of 16: 1100 becomes 1104, while 1088 stays. This rounded
        // size is used for the kind, the registration and the device alike.
        const int32_t rounded = (buffer.m_Size + 15) & ~15;
        // Stays -1 when no binding carries the buffer's name; the first match wins.
        int32_t bindIndex = -1;
        for (const BufferBinding& binding : record.m_ConstantBufferBindings)
        {
            if (binding.m_Name == buffer.m_Name)
            {
                bindIndex = binding.m_Index;
                break;
            }
        }
        // The buffer must be added before its values, because they are filed under the index
        // returned here.
        const int32_t index =
            parameters.AddConstantBuffer(buffer.m_Name.c_str(), rounded, bindIndex, ConstantBufferKind(buffer.m_Name, rounded, shader));
        if (IsGfxDevice())
            GetGfxDevice().UpdateConstantBuffer(name.index, static_cast<size_t>(rounded), nullptr);
        for (const VectorParameter& p : buffer.m_VectorParams)
            parameters.AddVectorParam(p.m_Name.c_str(), p.m_Index, p.m_ArraySize, p.m_Type, p.m_Dim, index, propertyIDs);
        for (const MatrixParameter& p : buffer.m_MatrixParams)
            parameters.AddMatrixParam(p.m_Name.c_str(), p.m_Index, p.m_ArraySize, p.m_Type, p.m_RowCount, index, propertyIDs);
    }
    for (const TextureParameter& p : record.m_TextureParams)
        parameters.AddTextureParam(p.m_Name.c_str(), p.m_Index, p.m_SamplerIndex, p.m_Dim, propertyIDs);
    // Counted from what the parameters now hold rather than from the record. A count equal to the
    // limit is kept: with 2 units, 2 textures pass and 3 drop the whole sub-program.
    const int32_t textureCount = static_cast<int32_t>(parameters.GetTextureParams().size());
    if (textureCount > caps.maxTexImageUnits)
    {
        LogMessageOnce(Format("Shader '%s' uses %d texture parameters, more than the %d supported by the current graphics device.",
                              ShaderNameOf(shader), textureCount, caps.maxTexImageUnits),
                       kLogWarning);
        DestroyUnusedSubProgram(sub);
        return nullptr;
    }
    for (const UAVParameter& p : record.m_UAVParams)
        parameters.AddUAVParam(p.m_Name.c_str(), p.m_Index, p.m_OriginalIndex, propertyIDs);
    // The same inclusive limit applies to random write targets, checked once they have all been
    // added.
    const int32_t randomWriteCount = static_cast<int32_t>(parameters.GetUAVParams().size());
    if (randomWriteCount > caps.maxRandomWriteTargets)
    {
        LogMessageOnce(Format("Shader '%s' uses %d random write textures, more than the %d supported by the current graphics device.",
                              ShaderNameOf(shader), randomWriteCount, caps.maxRandomWriteTargets),
                       kLogWarning);
        DestroyUnusedSubProgram(sub);
        return nullptr;
    }
    for (const BufferBinding& p : record.m_BufferParams)
        parameters.AddBufferParam(p.m_Name.c_str(), p.m_Index, propertyIDs);
    // Must follow the last parameter added, so that the size covers every one of them.
    parameters.ComputeValuesBufferSize();
    // A damaged record may ask for arrays no draw could pack.
    if (!parameters.ValuesFitStream())
    {
        LogMessageOnce(Format("Shader '%s' uses parameter values of %lld bytes and arrays of up to %d elements; a draw packs at most %lld "
                              "bytes and %d elements an array.",
                              ShaderNameOf(shader), static_cast<long long>(parameters.GetUnpackedValuesSize()),
                              parameters.GetLargestValueArray(), static_cast<long long>(GpuProgramParameters::kMaxValuesSizeBound),
                              GpuProgramParameters::kMaxValueArraySize),
                       kLogWarning);
        DestroyUnusedSubProgram(sub);
        return nullptr;
    }
    return sub;
}
