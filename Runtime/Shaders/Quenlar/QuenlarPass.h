#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/Core/ReadWriteSpinLock.h"
#include "Runtime/Shaders/Quenlar/QuenlarProgram.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Strings/EngineString.h"

class GfxDevice;
class GrabPassTextureCache;
class Shader;
class ShaderPropertySheet;

namespace Quenlar
{
// One render-state value: the literal when the id is -1, else the property
// of that id, read when state objects are built.
struct StateValue
{
    float value = 0.0f;
    int32_t id = -1;

    static StateValue Literal(float literal) { return {literal, -1}; }
    static StateValue Property(int32_t propertyID) { return {0.0f, propertyID}; }
};
static_assert(sizeof(StateValue) == 8);

// The device descriptors the state values are written into.
using RenderTargetBlendDesc = GfxBlendTarget;
using BlendStateDesc = GfxBlendState;
using DepthStateDesc = GfxDepthState;
using RasterStateDesc = GfxRasterState;
using StencilStateDesc = GfxStencilState;
constexpr uint32_t kBlendSeparateTargets = 1;
constexpr uint32_t kBlendAlphaToMask = 2;
BlendStateDesc MakeDefaultBlendStateDesc();
DepthStateDesc MakeDefaultDepthStateDesc();
RasterStateDesc MakeDefaultRasterStateDesc();
StencilStateDesc MakeDefaultStencilStateDesc();

// The device state objects of one material state key, with the blend
// descriptor they were made from (the blend check reads it).
struct PassStateObjects
{
    int32_t key = 0;
    DeviceBlendState* blend = nullptr;
    DeviceDepthState* depth = nullptr;
    DeviceRasterState* raster = nullptr;
    DeviceStencilState* stencil = nullptr;
    BlendStateDesc blendDesc = {};
};

enum PassKind : int32_t
{
    kPassNormal = 0,
    kPassGrab = 2,
};

enum PassFlags : uint32_t
{
    kPassFlagSoftVegetation = 1,
    kPassFlagOnlyDirectional = 2,
};

// The render-state part of a pass and its stage programs.
class PassState
{
public:
    static constexpr int32_t kBlendValueCount = 7;
    enum BlendValue
    {
        kSrcBlend,
        kDestBlend,
        kSrcBlendAlpha,
        kDestBlendAlpha,
        kBlendOp,
        kBlendOpAlpha,
        kColorMask
    };
    enum StencilBlock
    {
        kStencilBoth,
        kStencilFront,
        kStencilBack
    };
    enum StencilValue
    {
        kStencilCompare,
        kStencilPass,
        kStencilFail,
        kStencilZFail
    };

    PassState();
    ~PassState();
    PassState(const PassState&) = delete;
    PassState& operator=(const PassState&) = delete;

    const uint32_t* Apply(uint32_t stateKey, const ShaderPropertySheet& material, const ShaderPassContext& context, Shader* shader,
                          SubProgram* outPrograms[kShaderStageCount]);
    void SelectSubPrograms(Shader* shader, SubProgram* out[kShaderStageCount], const ShaderPassContext& context);
    void BuildStateObjects(GfxDevice& device, const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                           PassStateObjects& entry) const;
    static void ApplyStateObjects(GfxDevice& device, const ShaderPassContext& context, const ShaderPropertySheet& material,
                                  const PassStateObjects& entry, const StateValue& stencilRef);
    bool CollectStateProperty(const ShaderPropertySheet& defaultSheet, const StateValue& value);
    bool IsBlendSupported() const;

    void AttachProgram(int32_t stage, Program* program);
    void MergeUnsupportedKeywordSets(Program& program);
    bool HasUnsupportedSubPrograms();
    void RemoveUnsupportedSubPrograms();
    // Appends the entry of a state key (built from the sheets).
    PassStateObjects& AddStateObjects(GfxDevice& device, int32_t key, const ShaderPropertySheet* material,
                                      const ShaderPropertySheet* global);

    dynamic_array<PassStateObjects> m_StateObjects{MemLabel::DynamicArray};
    StateValue m_StencilRef;
    Program* m_Programs[kShaderStageCount] = {};
    bool m_Unsupported = false;
    dynamic_array<int32_t> m_StatePropertyIDs{MemLabel::DynamicArray};
    bool m_UndeclaredProperties = false;
    StateValue m_Blend[8][kBlendValueCount];
    StateValue m_AlphaToMask;
    bool m_SeparateBlend = false;
    StateValue m_ZWrite, m_ZTest, m_Culling, m_OffsetUnits, m_OffsetFactor;
    StateValue m_StencilReadMask, m_StencilWriteMask;
    StateValue m_Stencil[3][4];
    int32_t m_LightMode = 0;
    dynamic_array<ShaderKeywordSet> m_UnsupportedKeywordSets{MemLabel::DynamicArray};
    mutable ReadWriteSpinLock m_Lock;

private:
    bool IsDefaultStencilBlock(int32_t block) const;
};

// A pass of a shader: its state, name, kind, tags and the property ids its
// programs read. Reference counted by the sub-shaders that share it (main
// thread only).
class Pass
{
public:
    Pass();
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    // Makes the device ready to draw with the pass; returns the vertex
    // sub-program's channel mask, or null.
    const uint32_t* ApplyPass(uint32_t stateKey, const ShaderPropertySheet& material, const ShaderPassContext& context, Shader* shader,
                              const void* grabTarget, SubProgram* outPrograms[kShaderStageCount]);
    // The grab step of a grab pass, directly or through a render loop's
    // cache. Defined by the grab-pass module (korva_grabpasses), which routes
    // the grab hooks here; the grab name -1 stands for "_GrabTexture".
    static void ApplyGrabPassNow(int32_t grabName, ShaderPassContext& context);
    static void ApplyCachedGrabPass(int32_t grabName, ShaderPassContext& context, GrabPassTextureCache& cache);
    bool IsSupported(const char* shaderName) const;
    void ParseLightModeAndFlags();
    void Release();
    uint32_t ComputeProgramValuesHash(const ShaderKeywordSet& keywords, const ShaderPropertySheet& material,
                                      const ShaderPassContext& context);
    void AddRef() { ++m_RefCount; }
    // Gathers the ordinary property ids the render state reads into the
    // pass's list (flagging ids the declared defaults lack as floats), then
    // into the shader's list; each id once.
    void CollectStatePropertyIds(const ShaderPropertySheet& defaultProperties, dynamic_array<int32_t>& shaderIDs);
    // Makes the state objects of the key from the two sheets; false when the
    // key has them already.
    bool GetOrCreateDeviceStates(int32_t key, const ShaderPropertySheet* first, const ShaderPropertySheet* second);

    PassState m_State;
    EngineString m_Name;
    int32_t m_Kind = kPassNormal;
    int32_t m_RefCount = 1;
    uint32_t m_Flags = 0;
    std::map<int32_t, int32_t> m_Tags;
    dynamic_array<int32_t> m_UsedPropertyIDs{MemLabel::Shader};
    bool m_HasInstancingVariant = false;
    // Grab passes: the texture's property id; -1 stands for "_GrabTexture".
    int32_t m_GrabTextureName = -1;
};
} // namespace Quenlar

// The state-values hash of a material: its values of the ids, hashed.
uint32_t ComputeStateValuesHash(const dynamic_array<int32_t>& ids, const ShaderPropertySheet* material, const ShaderPropertySheet* global);
