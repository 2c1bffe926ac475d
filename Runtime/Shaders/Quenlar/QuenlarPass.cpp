/*
 * Turns a pass into device calls. ApplyPass notifies the device; for a normal pass
 * PassState::Apply then chooses a subprogram per stage, sets them with their values, and sets the
 * blend, depth, raster and stencil objects. Those objects come from a cache filled beforehand by
 * GetOrCreateDeviceStates, or are built for the one draw when the cache is empty or a state reads
 * an undeclared property, which CollectStatePropertyIds finds out. Keyword sets that a stage
 * rejects are gathered in the pass and removed from all its programs, so the stages stay in step.
 */
#include "Runtime/Shaders/Quenlar/QuenlarPass.h"

#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Hashing/MurmurHash2A.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Quenlar/QuenlarHooks.h"
#include "Runtime/Shaders/Quenlar/QuenlarValues.h"
#include "Runtime/Shaders/Quenlar/ShaderTags.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// Shared by both hashes in this file; changing it changes every nonempty key they produce.
constexpr uint32_t kPassHashSeed = 0x9747b28cu;
// Counts rejected choices over one whole SelectSubPrograms call, not per stage or per round.
constexpr int32_t kMaxSelectAttempts = 10;
// Fewer ids than this hash from the stack.
constexpr size_t kStateHashStackIDs = 500;
// Parameter values of a draw's stages up to this size pack on the stack.
constexpr size_t kStackPackingBytes = 2048;

// The position in this table is the number stored in m_LightMode, so the order must not change.
// ParseLightModeAndFlags repeats the length 13 in its loop.
const char* const kLightModeTexts[13] = {
    "ALWAYS",       "VERTEX",       "VERTEXLM",        "VERTEXLMRGBM", "FORWARDBASE", "FORWARDADD",    "PREPASSBASE",
    "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR", "DEFERRED",     "META",        "MOTIONVECTORS",
};

// A value without a property id is a literal and needs no sheet. Otherwise the property is looked
// up in the two sheets, and the result is read without a null check, so FindFloatValue has to
// yield a value for any id.
float ResolveStateValue(const Quenlar::StateValue& value, const ShaderPropertySheet* material, const ShaderPropertySheet* global)
{
    if (value.id == FastPropertyName::kNone)
        return value.value;
    uint64_t report = kShaderValueSourceUnset;
    return *static_cast<const float*>(Quenlar::FindFloatValue(material, global, value.id, report).value);
}

// Truncated toward zero, kept within the int range (NaN gives 0).
int64_t TruncateStateValue(float value)
{
    // Only NaN differs from itself. Casting NaN or an out-of-range float to an integer is
    // undefined, so these cases are settled before the cast.
    if (!(value == value))
        return 0;
    // The literal rounds to 2147483648.0f, the nearest float. The next float below it, 2147483520,
    // fits and goes through the cast.
    if (value >= 2147483647.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483648LL;
    return static_cast<int64_t>(value);
}

// Clamps while the value is still 64 bits wide, then narrows: with the range 0 to 8, 2.9 gives 2,
// -1 gives 0 and 300 gives 8. Narrowing first would turn 256 into 0. The bounds themselves must
// fit in a byte.
uint8_t ClampStateValue(float value, int32_t low, int32_t high)
{
    const int64_t truncated = TruncateStateValue(value);
    return static_cast<uint8_t>(truncated < low ? low : (truncated > high ? high : truncated));
}

// Ids with tag bits set are left out along with kNone, so CollectStateProperty neither lists them
// nor reports them as undeclared.
bool IsOrdinaryPropertyID(int32_t id)
{
    return id != FastPropertyName::kNone && (static_cast<uint32_t>(id) & FastPropertyName::kTagMask) == 0;
}

// Before the caps exist, callers get a default-constructed set instead of a null pointer.
const GraphicsCaps& CapsOrDefault()
{
    static const GraphicsCaps kNoCaps;
    const GraphicsCaps* caps = GetGraphicsCaps();
    return caps != nullptr ? *caps : kNoCaps;
}

// The tag's text is raised to upper case, ASCII letters only, so the needle must be given in upper
// case. It is a substring search: "OnlyDirectional" matches ONLYDIRECTIONAL, and so does a longer
// text that contains it.
bool TagTextContains(const std::map<int32_t, int32_t>& tags, int32_t tag, const char* needle)
{
    const auto found = tags.find(tag);
    if (found == tags.end())
        return false;
    EngineString text = ShaderTagIDToName(found->second);
    for (char& c : text)
    {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text.find(needle) != EngineString::npos;
}

Quenlar::ShaderFallbackHooks s_DefaultFallbackHooks;
// Never null, because the setter replaces null with the default object; the getter can therefore
// dereference it unchecked. The installed object is not owned and must stay alive until it is
// replaced.
Quenlar::ShaderFallbackHooks* s_FallbackHooks = &s_DefaultFallbackHooks;
Quenlar::GrabPassHooks s_DefaultGrabPassHooks;
Quenlar::GrabPassHooks* s_GrabPassHooks = &s_DefaultGrabPassHooks;
} // namespace

namespace Quenlar
{
ShaderFallbackHooks& GetShaderFallbackHooks()
{
    return *s_FallbackHooks;
}
void SetShaderFallbackHooks(ShaderFallbackHooks* hooks)
{
    s_FallbackHooks = hooks != nullptr ? hooks : &s_DefaultFallbackHooks;
}
GrabPassHooks& GetGrabPassHooks()
{
    return *s_GrabPassHooks;
}
void SetGrabPassHooks(GrabPassHooks* hooks)
{
    s_GrabPassHooks = hooks != nullptr ? hooks : &s_DefaultGrabPassHooks;
}

// All eight targets get defaults, because BuildStateObjects overwrites only the first one unless
// the pass blends its targets separately.
BlendStateDesc MakeDefaultBlendStateDesc()
{
    BlendStateDesc desc = {};
    for (RenderTargetBlendDesc& target : desc.targets)
        target = RenderTargetBlendDesc{15, 1, 0, 1, 0, 0, 0, 0};
    return desc;
}
DepthStateDesc MakeDefaultDepthStateDesc()
{
    return DepthStateDesc{1, 2};
}
RasterStateDesc MakeDefaultRasterStateDesc()
{
    return RasterStateDesc{2, 0, 0.0f};
}
StencilStateDesc MakeDefaultStencilStateDesc()
{
    // Filled by position, so it follows the member order of the struct. The 8 of each face is the
    // compare value that PassState's constructor and IsDefaultStencilBlock also use; the three
    // have to change together.
    return StencilStateDesc{0, 255, 255, 0, 8, 0, 0, 0, 8, 0, 0, 0};
}

// PassState.

PassState::PassState()
{
    // These literals make an untouched pass equal to the default stencil description. With a
    // compare value of 0 instead of 8, IsDefaultStencilBlock would take untouched blocks for set
    // ones and BuildStateObjects would enable stencil.
    m_StencilReadMask = StateValue::Literal(255.0f);
    m_StencilWriteMask = StateValue::Literal(255.0f);
    for (auto& block : m_Stencil)
        block[kStencilCompare] = StateValue::Literal(8.0f);
}

// Gives back the references that AttachProgram took.
PassState::~PassState()
{
    for (Program*& program : m_Programs)
    {
        if (program != nullptr)
            program->Release();
        program = nullptr;
    }
}

// A block that names any property is not default, whatever that property holds now, since its
// value is known only once it is resolved against the sheets.
bool PassState::IsDefaultStencilBlock(int32_t block) const
{
    const StateValue* values = m_Stencil[block];
    for (int32_t i = 0; i < 4; ++i)
    {
        if (values[i].id != FastPropertyName::kNone)
            return false;
    }
    return values[kStencilCompare].value == 8.0f && values[kStencilPass].value == 0.0f && values[kStencilFail].value == 0.0f &&
           values[kStencilZFail].value == 0.0f;
}

// Returns the vertex program's channel mask, or null when no vertex program was chosen.
// outPrograms may be null; otherwise it receives the final choice, including any replacement by
// the error pass.
const uint32_t* PassState::Apply(uint32_t stateKey, const ShaderPropertySheet& material, const ShaderPassContext& context, Shader* shader,
                                 SubProgram* outPrograms[kShaderStageCount])
{
    GfxDevice& device = GetGfxDevice();
    SubProgram* subs[kShaderStageCount];
    // Has to come first: it can remove variants or swap in the error pass, and everything below
    // uses its result.
    SelectSubPrograms(shader, subs, context);
    if (outPrograms != nullptr)
    {
        for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
            outPrograms[stage] = subs[stage];
    }

    GfxShaderStages stages = {};
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
        stages.programs[stage] = subs[stage];
    if (auto* threadable = dynamic_cast<GfxThreadableDevice*>(&device))
    {
        // Packed on the stack while the values fit, so a draw does not allocate.
        alignas(16) uint8_t stackValues[kStackPackingBytes];
        dynamic_array<uint8_t> values(stackValues, sizeof(stackValues), MemLabel::TempAlloc);
        values.resize(0);
        ::SubProgram* deviceSubs[kShaderStageCount];
        // Copied one by one, since an array of derived pointers does not convert to an array of
        // base pointers.
        for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
            deviceSubs[stage] = subs[stage];
        GraphicsHelper::SetShaders(values, stages.gpuPrograms, stages.parameters, stages.parameterData, deviceSubs, &material,
                                   &context.properties);
        // Stays inside this block, while the packed values are still alive.
        threadable->SetShadersThreadable(stages);
    }
    else
    {
        // The main-thread slot takes one sheet; the device reads the globals itself.
        device.SetShadersMainThread(stages, &material, nullptr);
    }

    // Cached objects hold the property values of the time they were made. A state that reads a
    // property without a shader default is resolved again for every draw instead.
    if (m_UndeclaredProperties || m_StateObjects.empty())
    {
        PassStateObjects temporary;
        BuildStateObjects(device, &material, &context.properties, temporary);
        ApplyStateObjects(device, context, material, temporary, m_StencilRef);
    }
    else
    {
        // The first entry serves when no key matches. Keys are stored signed and passed unsigned,
        // hence the cast in the comparison: a stored -1 matches 0xFFFFFFFF.
        const PassStateObjects* entry = &m_StateObjects[0];
        for (const PassStateObjects& candidate : m_StateObjects)
        {
            if (static_cast<uint32_t>(candidate.key) == stateKey)
            {
                entry = &candidate;
                break;
            }
        }
        ApplyStateObjects(device, context, material, *entry, m_StencilRef);
    }
    return subs[1] != nullptr ? subs[1]->GetVertexChannelMaskPtr() : nullptr;
}

// Chooses a subprogram per stage, with all stages agreeing on which keyword sets are usable.
// Entries of out may be null on return, for stages without a program or when there is no error
// pass to fall back on.
void PassState::SelectSubPrograms(Shader* shader, SubProgram* out[kShaderStageCount], const ShaderPassContext& context)
{
    const ShaderKeywordSet requested = context.keywords;
    const uint32_t requestedHash = HashKeywordSet(requested);
    ShaderKeywordSet failedSet;
    int32_t attempts = 0;
    // Never cleared, so after one rejection the loop can end only through the breaks of step 3.
    // Usually the round after a removal finds nothing more to remove and leaves there with its new
    // choice.
    bool restarted = false;
    bool failed = false;
    bool recheck = false;
    bool useErrorPass = false;

    for (;;)
    {
        // Step 1: choose per stage; a rejected variant restarts the choice.
        for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
        {
            Program* program = m_Programs[stage];
            if (program == nullptr)
            {
                out[stage] = nullptr;
                continue;
            }
            VariantStatus status;
            out[stage] = program->GetMatchingSubProgram(requested, requestedHash, &failedSet, status);
            if (status != VariantStatus::kUnsupported)
                continue;
            for (Program* other : m_Programs)
            {
                if (other == nullptr)
                    continue;
                // Both the requested set and the set reported as failed are marked, in every
                // program, so that no stage keeps a variant its partners cannot use.
                other->MarkKeywordSetUnsupported(requested);
                other->MarkKeywordSetUnsupported(failedSet);
            }
            for (int32_t i = 0; i < kShaderStageCount; ++i)
                out[i] = nullptr;
            ++attempts;
            restarted = true;
            // The loop's increment turns -1 into 0, so the choice starts over from the first
            // stage; the earlier stages' results were just cleared. At the tenth rejection the
            // loop carries on with the remaining stages instead.
            if (attempts < kMaxSelectAttempts)
                stage = -1;
            else
                failed = true;
        }
        if (!restarted)
            break;

        // Step 3: record the failures at pass level, then remove or report.
        for (Program* program : m_Programs)
        {
            if (program != nullptr)
                MergeUnsupportedKeywordSets(*program);
        }
        // Looks at the pass-level list, so the merge above has to come first.
        if (!HasUnsupportedSubPrograms())
        {
            recheck = true;
            // m_Unsupported means that some program has run out of variants, so the error pass is
            // needed even if attempts were left.
            useErrorPass = failed || m_Unsupported;
            break;
        }
        if (context.jobified)
        {
            LogMessage("ShaderProgram is unsupported, but because jobified rendering is enabled the ShaderProgram can not be removed.", 0,
                       "", __LINE__, kLogWarning);
            recheck = true;
            useErrorPass = failed || m_Unsupported;
            break;
        }
        RemoveUnsupportedSubPrograms();
        // The removal may have emptied a program, which sets m_Unsupported.
        failed = failed || m_Unsupported;
        if (attempts >= kMaxSelectAttempts)
        {
            recheck = true;
            useErrorPass = true;
            break;
        }
    }

    // Step 4: a linked all-stage fragment program without a vertex one
    // cannot draw alone.
    if (!useErrorPass && out[1] == nullptr && out[2] != nullptr)
    {
        const GpuProgram* gpu = out[2]->GetGpuProgram();
        useErrorPass = gpu != nullptr && gpu->m_Stage == 6;
    }
    if (!useErrorPass)
        return;

    // Step 5: the error shader's first programs; the shader is queued.
    ShaderFallbackHooks& hooks = GetShaderFallbackHooks();
    // May be null, as with the default hooks; then all stages end up null.
    const Pass* errorPass = hooks.GetErrorPass();
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        out[stage] = nullptr;
        const Program* program = errorPass != nullptr ? errorPass->m_State.m_Programs[stage] : nullptr;
        if (program == nullptr || program->GetSubProgramCount() < 1 || program->GetSubProgram(0) == nullptr)
            continue;
        out[stage] = program->GetSubProgram(0);
        // This subprogram is taken by index, not through GetMatchingSubProgram, so its GPU program
        // is asked for here.
        out[stage]->EnsureGpuProgram();
    }
    // Every exit after a rejection sets recheck, so the reset queue is reached only through step 4
    // with no variant rejected.
    if (recheck)
        hooks.MarkShaderForRecheck(shader);
    else
        hooks.MarkShaderForReset(shader);
}

// Resolves all states against the two sheets and creates the four device objects. It leaves
// entry.key alone; AddStateObjects sets that.
void PassState::BuildStateObjects(GfxDevice& device, const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                                  PassStateObjects& entry) const
{
    auto resolve = [&](const StateValue& value) { return ResolveStateValue(value, material, global); };

    BlendStateDesc blend = MakeDefaultBlendStateDesc();
    if (m_SeparateBlend)
        blend.flags |= kBlendSeparateTargets;
    // Without separate blending only target 0 is read; CollectStatePropertyIds uses the same count
    // and must go on doing so.
    const int32_t targetCount = m_SeparateBlend ? 8 : 1;
    for (int32_t t = 0; t < targetCount; ++t)
    {
        RenderTargetBlendDesc& target = blend.targets[t];
        target.srcColor = ClampStateValue(resolve(m_Blend[t][kSrcBlend]), 0, 10);
        target.dstColor = ClampStateValue(resolve(m_Blend[t][kDestBlend]), 0, 10);
        target.srcAlpha = ClampStateValue(resolve(m_Blend[t][kSrcBlendAlpha]), 0, 10);
        target.dstAlpha = ClampStateValue(resolve(m_Blend[t][kDestBlendAlpha]), 0, 10);
        target.colorOp = ClampStateValue(resolve(m_Blend[t][kBlendOp]), 0, 35);
        target.alphaOp = ClampStateValue(resolve(m_Blend[t][kBlendOpAlpha]), 0, 35);
        target.writeMask = ClampStateValue(resolve(m_Blend[t][kColorMask]), 0, 15);
    }
    if (resolve(m_AlphaToMask) != 0.0f)
        blend.flags |= kBlendAlphaToMask;

    DepthStateDesc depth = MakeDefaultDepthStateDesc();
    depth.write = resolve(m_ZWrite) != 0.0f ? 1 : 0;
    depth.compare = ClampStateValue(resolve(m_ZTest), 0, 8);

    RasterStateDesc raster = MakeDefaultRasterStateDesc();
    raster.cullMode = ClampStateValue(resolve(m_Culling), 0, 2);
    // The constant bias is cut to a whole number, while the slope factor below keeps its fraction.
    raster.depthBias = static_cast<int32_t>(TruncateStateValue(resolve(m_OffsetUnits)));
    raster.slopeScaledDepthBias = resolve(m_OffsetFactor);

    StencilStateDesc stencil = MakeDefaultStencilStateDesc();
    // The masks keep their low eight bits and are not clamped: 256 gives 0 and -1 gives 255, where
    // clamping would give 255 and 0.
    stencil.readMask = static_cast<uint8_t>(TruncateStateValue(resolve(m_StencilReadMask)) & 0xFF);
    stencil.writeMask = static_cast<uint8_t>(TruncateStateValue(resolve(m_StencilWriteMask)) & 0xFF);
    int32_t frontBlock = kStencilFront;
    int32_t backBlock = kStencilBack;
    // A set shared block replaces the block of both faces when cullMode is 0, of the back face
    // when it is 1 and of the front face when it is 2. The other face keeps its own block.
    // cullMode is already clamped, so the last branch means exactly 2.
    if (!IsDefaultStencilBlock(kStencilBoth))
    {
        if (raster.cullMode == 0)
            frontBlock = backBlock = kStencilBoth;
        else if (raster.cullMode == 1)
            backBlock = kStencilBoth;
        else
            frontBlock = kStencilBoth;
    }
    // Writes four bytes starting at the face's compare member, so compare, pass, fail and zfail
    // must stay adjacent and in this order in StencilStateDesc. A default block writes nothing and
    // does not enable stencil.
    auto fillFace = [&](int32_t block, uint8_t* face)
    {
        if (IsDefaultStencilBlock(block))
            return;
        face[0] = ClampStateValue(resolve(m_Stencil[block][kStencilCompare]), 0, 8);
        face[1] = ClampStateValue(resolve(m_Stencil[block][kStencilPass]), 0, 7);
        face[2] = ClampStateValue(resolve(m_Stencil[block][kStencilFail]), 0, 7);
        face[3] = ClampStateValue(resolve(m_Stencil[block][kStencilZFail]), 0, 7);
        stencil.enable = 1;
    };
    fillFace(frontBlock, &stencil.frontCompare);
    fillFace(backBlock, &stencil.backCompare);

    // Kept next to the device object because IsBlendSupported reads the description later.
    entry.blendDesc = blend;
    entry.blend = device.CreateBlendState(blend);
    entry.depth = device.CreateDepthState(depth);
    entry.raster = device.CreateRasterState(raster);
    entry.stencil = device.CreateStencilState(stencil);
}

void PassState::ApplyStateObjects(GfxDevice& device, const ShaderPassContext& context, const ShaderPropertySheet& material,
                                  const PassStateObjects& entry, const StateValue& stencilRef)
{
    device.SetBlendState(entry.blend);
    device.SetDepthState(entry.depth);
    device.SetRasterState(entry.raster);
    // The reference is resolved at every application and is not part of the stencil object, so a
    // material can change it without needing another cached entry.
    const int32_t reference = static_cast<int32_t>(TruncateStateValue(ResolveStateValue(stencilRef, &material, &context.properties)));
    if (context.stencil)
        device.SetStencilState(entry.stencil, reference);
    else
        device.SetStencilRefBits(reference);
}

// The returned reference points into the array and holds only until the next entry is added.
PassStateObjects& PassState::AddStateObjects(GfxDevice& device, int32_t key, const ShaderPropertySheet* material,
                                             const ShaderPropertySheet* global)
{
    PassStateObjects entry;
    entry.key = key;
    BuildStateObjects(device, material, global, entry);
    m_StateObjects.push_back(entry);
    return m_StateObjects.back();
}

// Adds an ordinary property id to the pass's list once and returns true if the default sheet has
// no such float, that is, if the property is undeclared. An undeclared id is listed as well.
bool PassState::CollectStateProperty(const ShaderPropertySheet& defaultSheet, const StateValue& value)
{
    if (!IsOrdinaryPropertyID(value.id))
        return false;
    bool present = false;
    for (int32_t id : m_StatePropertyIDs)
        present = present || id == value.id;
    if (!present)
        m_StatePropertyIDs.push_back(value.id);
    return defaultSheet.FindFloatProperty(value.id) < 0;
}

bool PassState::IsBlendSupported() const
{
    if (m_Unsupported)
        return false;
    const GraphicsCaps& caps = CapsOrDefault();
    // Judges by the first cached entry, so the pass's own blend values count only after
    // GetOrCreateDeviceStates has run; before that the defaults are checked.
    const BlendStateDesc blend = m_StateObjects.empty() ? MakeDefaultBlendStateDesc() : m_StateObjects[0].blendDesc;
    const bool separate = (blend.flags & kBlendSeparateTargets) != 0;
    if (separate && !caps.hasIndependentMRTBlend)
        return false;
    for (int32_t t = 0; t < (separate ? 8 : 1); ++t)
    {
        const RenderTargetBlendDesc& target = blend.targets[t];
        const int32_t colorOp = target.colorOp;
        const int32_t alphaOp = target.alphaOp;
        // Without separate alpha blending, color and alpha must agree in both factors and in the
        // operation.
        if (!caps.hasSeparateAlphaBlend && (target.srcColor != target.srcAlpha || target.dstColor != target.dstAlpha || colorOp != alphaOp))
            return false;
        if ((colorOp == 1 || colorOp == 2 || alphaOp == 1 || alphaOp == 2) && !caps.hasBlendSubtract)
            return false;
        if ((colorOp == 3 || colorOp == 4 || alphaOp == 3 || alphaOp == 4) && !caps.hasBlendMinMax)
            return false;
        if (colorOp >= 5 && colorOp <= 20 && !caps.hasBlendLogicOps)
            return false;
        // Operations 21 to 35 need the capability and the same operation for alpha. The next test
        // catches the reverse case, such as colorOp 0 with alphaOp 21.
        if (colorOp >= 21 && colorOp <= 35 && !(caps.hasBlendAdvanced && alphaOp == colorOp))
            return false;
        if (alphaOp >= 21 && alphaOp <= 35 && colorOp != alphaOp)
            return false;
    }
    return true;
}

// Takes a reference of its own, which the destructor releases. A null program is ignored; one
// without subprograms marks the pass unsupported and leaves the slot as it was.
void PassState::AttachProgram(int32_t stage, Program* program)
{
    if (program == nullptr)
        return;
    if (!program->HasSubPrograms() || program->GetSubProgramCount() == 0)
    {
        m_Unsupported = true;
        return;
    }
    MergeUnsupportedKeywordSets(*program);
    m_Programs[stage] = program;
    program->AddRef();
    bool shadows = false;
    for (size_t i = 0; i < program->GetSubProgramCount(); ++i)
    {
        const ShaderKeywordSet& set = program->GetKeywordSet(i);
        // True once any variant enables keyword 5, 6 or 7.
        shadows = shadows || set.IsEnabled(5) || set.IsEnabled(6) || set.IsEnabled(7);
    }
    program->m_HasShadowVariants = shadows;
}

// Locks the pass first and the program second; code that holds both must keep this order or two
// threads can deadlock. Sets are appended without a check for duplicates, so the list's length
// says nothing about how many distinct sets failed.
void PassState::MergeUnsupportedKeywordSets(Program& program)
{
    WriteSpinLockScope passWrite(m_Lock);
    ReadSpinLockScope programRead(program.m_Lock);
    for (const ShaderKeywordSet& set : program.m_Unsupported)
        m_UnsupportedKeywordSets.push_back(set);
}

// True while some program still has a variant from the pass's list, that is, while there is
// something to remove.
bool PassState::HasUnsupportedSubPrograms()
{
    ReadSpinLockScope read(m_Lock);
    if (m_UnsupportedKeywordSets.empty())
        return false;
    for (Program* program : m_Programs)
    {
        if (program != nullptr && program->UsesAnyKeywordSet(m_UnsupportedKeywordSets))
            return true;
    }
    return false;
}

void PassState::RemoveUnsupportedSubPrograms()
{
    if (!HasUnsupportedSubPrograms())
        return;
    for (Program* program : m_Programs)
    {
        if (program == nullptr)
            continue;
        // Every program gets the same list, so a variant dropped from one stage is dropped from
        // the others too.
        program->RemoveSubPrograms(m_UnsupportedKeywordSets);
        if (!program->HasSubPrograms() || program->GetSubProgramCount() == 0)
            m_Unsupported = true;
    }
}

// Pass.

Pass::Pass() = default;
Pass::~Pass() = default;

// Only a normal pass sets programs and states. A grab pass runs its hook, and any other kind does
// nothing after the notification; both return null.
const uint32_t* Pass::ApplyPass(uint32_t stateKey, const ShaderPropertySheet& material, const ShaderPassContext& context, Shader* shader,
                                const void* grabTarget, SubProgram* outPrograms[kShaderStageCount])
{
    GetGfxDevice().NotifyApplyPass(nullptr);
    if (m_Kind == kPassNormal)
        return m_State.Apply(stateKey, material, context, shader, outPrograms);
    // A grab binds its texture into the context: every caller hands ApplyPass
    // a context of its own (a copy of the default one or the default itself),
    // which the draws after it read.
    if (m_Kind == kPassGrab)
        GetGrabPassHooks().ApplyGrab(*this, grabTarget, const_cast<ShaderPassContext&>(context));
    // Cleared so that a caller does not read pointers left over from an earlier pass.
    if (outPrograms != nullptr)
    {
        for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
            outPrograms[stage] = nullptr;
    }
    return nullptr;
}

bool Pass::IsSupported(const char* shaderName) const
{
    // A grab pass has no programs to check; all it needs is support for render textures whose
    // sizes are not powers of two.
    if (m_Kind == kPassGrab)
        return CapsOrDefault().npotRenderTextureSupport > 0;
    if (m_State.m_Programs[1] == nullptr)
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Pass '%s' has no vertex shader\n", shaderName, m_Name.c_str());
        return false;
    }
    if (m_State.m_Programs[2] == nullptr)
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Pass '%s' has no fragment shader\n", shaderName, m_Name.c_str());
        return false;
    }
    return m_State.IsBlendSupported();
}

void Pass::ParseLightModeAndFlags()
{
    // Stays 0, ALWAYS, when the tag is missing or its text is unknown; the latter also logs an
    // error. Case is ignored: "ForwardBase" gives 4.
    int32_t lightMode = 0;
    const auto found = m_Tags.find(kShaderTagLightMode);
    if (found != m_Tags.end())
    {
        const EngineString text = ShaderTagIDToName(found->second);
        bool matched = false;
        for (int32_t mode = 0; mode < 13 && !matched; ++mode)
        {
            if (StrICmp(text.c_str(), kLightModeTexts[mode]) == 0)
            {
                lightMode = mode;
                matched = true;
            }
        }
        if (!matched)
            ErrorString(EngineString("Invalid lightMode: ") + text);
    }
    uint32_t flags = 0;
    if (TagTextContains(m_Tags, kShaderTagRequireOptions, "SOFTVEGETATION"))
        flags |= kPassFlagSoftVegetation;
    if (TagTextContains(m_Tags, kShaderTagPassFlags, "ONLYDIRECTIONAL"))
        flags |= kPassFlagOnlyDirectional;
    m_State.m_LightMode = lightMode;
    m_Flags = flags;
}

// Rebuilds the pass's own list from nothing but only adds to shaderIDs, so calls for several
// passes gather their union without repeats. Ids are listed in the order of first visit, and
// reordering the visits reorders the list.
void Pass::CollectStatePropertyIds(const ShaderPropertySheet& defaultProperties, dynamic_array<int32_t>& shaderIDs)
{
    PassState& state = m_State;
    state.m_StatePropertyIDs.clear();
    state.m_UndeclaredProperties = false;
    const auto visit = [&](const StateValue& value)
    {
        // The call comes first in the condition, so ids go on being collected after an undeclared
        // one is found.
        if (state.CollectStateProperty(defaultProperties, value))
            state.m_UndeclaredProperties = true;
    };
    const int32_t targetCount = state.m_SeparateBlend ? 8 : 1;
    for (int32_t t = 0; t < targetCount; ++t)
    {
        for (const int32_t which : {PassState::kSrcBlend, PassState::kDestBlend, PassState::kSrcBlendAlpha, PassState::kDestBlendAlpha,
                                    PassState::kColorMask, PassState::kBlendOp, PassState::kBlendOpAlpha})
            visit(state.m_Blend[t][which]);
    }
    // m_StencilRef is left out: ApplyStateObjects resolves it at each application, so no cached
    // object depends on it.
    for (const StateValue* value : {&state.m_AlphaToMask, &state.m_ZWrite, &state.m_ZTest, &state.m_Culling, &state.m_OffsetUnits,
                                    &state.m_OffsetFactor, &state.m_StencilReadMask, &state.m_StencilWriteMask})
        visit(*value);
    for (const auto& block : state.m_Stencil)
    {
        for (const int32_t which : {PassState::kStencilCompare, PassState::kStencilPass, PassState::kStencilFail, PassState::kStencilZFail})
            visit(block[which]);
    }
    for (const int32_t id : state.m_StatePropertyIDs)
    {
        bool present = false;
        for (const int32_t listed : shaderIDs)
            present = present || listed == id;
        if (!present)
            shaderIDs.push_back(id);
    }
}

// Returns false and leaves the existing entry as it is when the key is already cached, and true
// when a new entry was made.
bool Pass::GetOrCreateDeviceStates(int32_t key, const ShaderPropertySheet* first, const ShaderPropertySheet* second)
{
    for (const PassStateObjects& entry : m_State.m_StateObjects)
    {
        if (entry.key == key)
            return false;
    }
    // Doubling from 1, so a pass with few keys keeps a small array.
    dynamic_array<PassStateObjects>& cache = m_State.m_StateObjects;
    if (cache.size() == cache.capacity())
        cache.reserve(cache.empty() ? 1 : cache.capacity() * 2);
    m_State.AddStateObjects(GetGfxDevice(), key, first, second);
    return true;
}

void Pass::Release()
{
    // Deleting the pass also destroys its PassState, which releases the programs. The caller must
    // not use the pass after giving up its reference.
    if (--m_RefCount == 0)
        KORVA_DELETE(this, MemLabel::Shader);
}

// Hashes the pass's address, the keyword words and the parameter values of the matching variants.
// Because of the address, two passes with equal values hash different bytes, and a result has no
// meaning in another run.
uint32_t Pass::ComputeProgramValuesHash(const ShaderKeywordSet& keywords, const ShaderPropertySheet& material,
                                        const ShaderPassContext& context)
{
    dynamic_array<uint8_t> bytes(MemLabel::TempAlloc);
    // Room for the fixed head: an 8-byte pointer on 64-bit platforms and the 32 bytes of keywords.
    bytes.reserve(40);
    const Pass* self = this;
    bytes.resize(sizeof(self) + sizeof(keywords.words));
    std::memcpy(bytes.data(), &self, sizeof(self));
    std::memcpy(bytes.data() + sizeof(self), keywords.words, sizeof(keywords.words));
    for (Program* program : m_State.m_Programs)
    {
        if (program == nullptr)
            continue;
        VariantStatus status;
        SubProgram* sub = program->GetMatchingSubProgram(keywords, nullptr, status);
        // A stage without a matching variant adds nothing to the bytes.
        if (sub != nullptr)
            sub->GetParameters().PrepareValues(&material, &context.properties, bytes, 0, nullptr);
    }
    return MurmurHash2A(bytes.data(), static_cast<uint32_t>(bytes.size()), kPassHashSeed);
}
} // namespace Quenlar

// The values are hashed as raw bytes in the order of ids, so the same ids in another order
// generally give another key, and 0.0f and -0.0f count as different. An empty list gives 0.
uint32_t ComputeStateValuesHash(const dynamic_array<int32_t>& ids, const ShaderPropertySheet* material, const ShaderPropertySheet* global)
{
    if (ids.empty())
        return 0;
    float stackValues[kStateHashStackIDs];
    float* values = stackValues;
    // Up to 499 ids use the stack array of 2000 bytes; from 500 on, the values go to a temporary
    // allocation.
    if (ids.size() >= kStateHashStackIDs)
        values = static_cast<float*>(KORVA_MALLOC(MemLabel::TempAlloc, ids.size() * sizeof(float)));
    for (size_t i = 0; i < ids.size(); ++i)
    {
        uint64_t report = kShaderValueSourceUnset;
        values[i] = *static_cast<const float*>(Quenlar::FindFloatValue(material, global, ids[i], report).value);
    }
    const uint32_t hash = MurmurHash2A(values, static_cast<uint32_t>(ids.size() * sizeof(float)), kPassHashSeed);
    // The pointer itself tells whether the values were allocated.
    if (values != stackValues)
        KORVA_FREE(MemLabel::TempAlloc, values);
    return hash;
}
