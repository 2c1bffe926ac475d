/*
 * Builds the runtime form of a shader from its serialized form and decides which parts of it can
 * be used. CreateFromSerializedShader fills the default property sheet, builds sub-shaders and
 * their passes, appends copies of the fallback's sub-shaders, and then drops whatever the device
 * can't run. PostLoad comes afterwards: it derives light mode masks, queues and flags, and picks a
 * sub-shader for each render path. Passes are reference counted and may be shared between
 * sub-shaders and shaders, while a sub-shader belongs to one ParsedShader.
 */
#include "Runtime/Shaders/QuenlarShader.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Quenlar/ShaderTags.h"
#include "Runtime/Shaders/Serialized/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// Indexed by light mode. Several modes can share a path: 4 and 5, the two forward modes handled in
// SubShader::PostLoad, both give 2. The length must agree with the bound in RenderPathOfLightMode.
constexpr int32_t kQuenlarLightModeRenderPath[13] = {6, 0, 1, 1, 2, 2, 3, 3, 6, 6, 4, 6, 5};

// The names must be in capitals, because ParseRenderQueue raises only the input text before
// comparing.
const struct
{
    const char* name;
    int32_t value;
} kNamedRenderQueues[] = {{"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000}};

bool HasTag(const std::map<int32_t, int32_t>& tags, int32_t tag, int32_t value)
{
    const auto found = tags.find(tag);
    return found != tags.end() && found->second == value;
}

// Parses the queue tag of the map; the error names the shader.
bool ParseQueueTag(const std::map<int32_t, int32_t>& tags, const Shader* shader, int32_t& queue)
{
    // A missing tag is normal and returns false silently; a tag with an undefined value returns
    // false and logs an error. The queue is left untouched in both cases.
    const auto found = tags.find(kShaderTagQueue);
    if (found == tags.end())
        return false;
    const EngineString text = ShaderTagIDToName(found->second);
    if (ParseRenderQueue(text.c_str(), queue))
        return true;
    const char* name = shader != nullptr ? shader->GetName() : "Unknown";
    LogMessage(Format("Shader %s uses undefined Queue: '%s'", name, text.c_str()), 0, "", __LINE__, kLogError,
               shader != nullptr ? shader->GetInstanceID() : 0);
    return false;
}

// Gives up references instead of deleting, since another sub-shader may still hold the same pass.
void ReleasePasses(dynamic_array<Quenlar::Pass*>& passes)
{
    for (Quenlar::Pass* pass : passes)
        pass->Release();
    passes.clear();
}
} // namespace

// Accepts a queue name in any case, alone or followed by an offset: "Geometry" gives 2000,
// "Transparent+10" 3010 and "Geometry-5" 1995. On failure it returns false and leaves the value as
// it was.
bool ParseRenderQueue(const char* text, int32_t& value)
{
    const size_t length = std::strlen(text);
    for (const auto& queue : kNamedRenderQueues)
    {
        const size_t n = std::strlen(queue.name);
        if (length < n)
            continue;
        bool matches = true;
        // The cast matters: toupper is undefined for negative char values.
        for (size_t i = 0; i < n && matches; ++i)
            matches = std::toupper(static_cast<unsigned char>(text[i])) == queue.name[i];
        if (!matches)
            continue;
        if (length == n)
        {
            value = queue.value;
            return true;
        }
        char* end = nullptr;
        const long offset = std::strtol(text + n, &end, 10);
        // strtol moves the end pointer only if it read a number, so "GeometryX" is no match here
        // and ends up returning false.
        if (end != text + n)
        {
            // Added as unsigned so that a huge offset wraps around instead of being a signed
            // overflow.
            value = static_cast<int32_t>(static_cast<uint32_t>(queue.value) + static_cast<uint32_t>(offset));
            return true;
        }
    }
    return false;
}

namespace Quenlar
{
// Modes outside the table count as having no render path.
int32_t RenderPathOfLightMode(int32_t lightMode)
{
    return lightMode >= 0 && lightMode < 13 ? kQuenlarLightModeRenderPath[lightMode] : kRenderPathNone;
}

// SubShader.

SubShader::~SubShader()
{
    ReleasePasses(m_Passes);
}

// Takes over one reference from the caller; the destructor releases it. A caller that lends an
// existing pass must add a reference first.
void SubShader::AppendPass(Pass* pass)
{
    m_Passes.push_back(pass);
    ++m_PassCount;
}

// Returns null when a pass borrowed from another shader can't be found, since the sub-shader would
// then lack a pass it needs. The caller leaves such a sub-shader out.
SubShader* SubShader::CreateFromSerialized(const SerializedSubShader& stored, std::vector<PPtr<Shader>>& dependencies, bool baked,
                                           Shader* owner)
{
    auto* subShader = KORVA_NEW(SubShader, MemLabel::Shader);
    subShader->m_Passes.reserve(stored.m_Passes.size());
    for (const SerializedPass& pass : stored.m_Passes)
    {
        if (pass.m_Type == kSerializedPassNormal)
        {
            // A null pass here is not an error: deferred passes are left out on devices without
            // deferred shading, and the sub-shader goes on without them.
            if (Pass* made = CreatePassFromSerialized(pass, owner))
                subShader->AppendPass(made);
        }
        else if (pass.m_Type == kSerializedPassGrab)
            subShader->AppendPass(CreateGrabPass(pass));
        else if (pass.m_Type == kSerializedPassUse)
        {
            // The shader name is an engine string of any length.
            const EngineString& use = pass.m_UseName;
            // Shader names may contain slashes themselves, so the last one divides: "A/B/FORWARD"
            // means pass FORWARD of shader "A/B".
            const size_t slash = use.rfind('/');
            int32_t appended = 0;
            if (slash != EngineString::npos && slash != 0)
            {
                const EngineString shaderName = use.substr(0, slash);
                const EngineString passName = use.substr(slash + 1);
                Shader* lender = FindDependencyShader(shaderName.c_str(), dependencies, baked);
                const ParsedShader* parsed = lender != nullptr ? lender->GetParsedShader() : nullptr;
                if (parsed != nullptr && parsed->GetSubShaderCount() > 0)
                {
                    // Only the lender's first sub-shader is searched, but every pass with the name
                    // is taken, not just the first.
                    for (Pass* lent : parsed->GetSubShader(0).m_Passes)
                    {
                        if (lent->m_Name == passName)
                        {
                            // The lender keeps its own reference, so the pass lives until both
                            // sides have released it.
                            lent->AddRef();
                            subShader->AppendPass(lent);
                            ++appended;
                        }
                    }
                }
            }
            if (appended == 0)
            {
                // Deleting the half-built sub-shader also releases the passes appended so far.
                KORVA_DELETE(subShader, MemLabel::Shader);
                return nullptr;
            }
        }
    }
    subShader->m_Tags = stored.m_Tags.tags;
    subShader->m_LOD = stored.m_LOD;
    return subShader;
}

// Makes a new sub-shader that shares the passes of the other one. The render path mask, the queue
// and the lit flag are not copied; PostLoad works them out for the copy.
SubShader* SubShader::CopyFrom(const SubShader& other)
{
    auto* copy = KORVA_NEW(SubShader, MemLabel::Shader);
    copy->m_Passes.reserve(other.m_Passes.size());
    for (Pass* pass : other.m_Passes)
    {
        pass->AddRef();
        copy->m_Passes.push_back(pass);
    }
    copy->m_PassCount = other.m_PassCount;
    copy->m_Tags = other.m_Tags;
    copy->m_LOD = other.m_LOD;
    // Has to be copied, because PostLoad can only clear this flag and never sets it.
    copy->m_CastsShadows = other.m_CastsShadows;
    // The index stays valid since the passes keep their order, and RemoveUnsupportedPasses looks
    // at it before PostLoad runs.
    copy->m_ShadowCasterPass = other.m_ShadowCasterPass;
    return copy;
}

// Works in two rounds: first the unsupported passes go, then the remaining passes that share a
// light mode or render path with them. Returns false if the whole sub-shader has to be dropped,
// which includes one that had no passes to begin with.
bool SubShader::RemoveUnsupportedPasses(const char* shaderName)
{
    uint32_t removedModes = 0;
    uint32_t removedPaths = 0;
    bool removed = false;
    const auto removeAt = [&](size_t index)
    {
        // Read before the Release below, which may free the pass. The mode becomes a bit number,
        // so it must stay below 32.
        const int32_t mode = m_Passes[index]->m_State.m_LightMode;
        removedModes |= 1u << mode;
        const int32_t path = RenderPathOfLightMode(mode);
        if (path != kRenderPathNone)
            removedPaths |= 1u << path;
        m_Passes[index]->Release();
        // Later passes move up.
        for (size_t i = index + 1; i < m_Passes.size(); ++i)
            m_Passes[i - 1] = m_Passes[i];
        m_Passes.pop_back();
        --m_PassCount;
        removed = true;
    };
    if (!m_Passes.empty())
    {
        size_t index = 0;
        while (index < m_Passes.size())
        {
            Pass& pass = *m_Passes[index];
            // Has to come first: removeAt and the second round read the light mode this sets.
            pass.ParseLightModeAndFlags();
            if (pass.IsSupported(shaderName))
            {
                ++index;
                continue;
            }
            // A pass without a light mode, or with one of the vertex modes, can't be spared, so
            // the whole sub-shader fails. Passes removed before that point stay removed.
            const auto lightMode = pass.m_Tags.find(kShaderTagLightMode);
            if (lightMode == pass.m_Tags.end() || lightMode->second == kShaderTagVertex || lightMode->second == kShaderTagVertexLM ||
                lightMode->second == kShaderTagVertexLMRGBM)
                return false;
            removeAt(index);
        }
        if (removed)
        {
            // Starts again from the front, because passes accepted earlier may share a path with
            // one removed later. If mode 5 was removed, path 2 is marked, and a supported mode 4
            // pass goes as well, so no path is left with half its passes.
            index = 0;
            // One scan is enough: a pass removed here has a mode or path that is already marked,
            // so it marks no further path.
            while (index < m_Passes.size())
            {
                const int32_t mode = m_Passes[index]->m_State.m_LightMode;
                const int32_t path = RenderPathOfLightMode(mode);
                if ((removedModes & (1u << mode)) != 0 || (path != kRenderPathNone && (removedPaths & (1u << path)) != 0))
                    removeAt(index);
                else
                    ++index;
            }
            // Removal shifts the indices, so the stored one is looked up again. -1 stays -1, since
            // removing passes can't add a shadow caster.
            if (m_ShadowCasterPass != -1)
                m_ShadowCasterPass = FindShadowCasterPass();
        }
    }
    if (!m_Passes.empty())
        return true;
    PrintConsole("WARNING: Shader ");
    PrintConsole("Unsupported: '%s' - All passes removed\n", shaderName);
    return false;
}

// Returns the index of the first shadow caster pass, or -1 if there is none.
int32_t SubShader::FindShadowCasterPass() const
{
    for (size_t i = 0; i < m_Passes.size(); ++i)
    {
        if (HasTag(m_Passes[i]->m_Tags, kShaderTagLightMode, kShaderTagShadowCaster))
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Derives from the passes and tags what the renderer asks for later. ParsedShader::PostLoad calls
// this before it reads the path masks and the lit flag.
void SubShader::PostLoad(const Shader* shader)
{
    uint32_t mask = 0;
    m_ForwardAddShadows = false;
    m_HasLitPass = false;
    bool sawAlways = false;
    for (Pass* pass : m_Passes)
    {
        const int32_t mode = pass->m_State.m_LightMode;
        const int32_t path = RenderPathOfLightMode(mode);
        if (path != kRenderPathNone)
            mask |= 1u << path;
        // 13 is binary 1101, so paths 0, 2 and 3 count as lit. The mask grows from pass to pass,
        // and the flag stays set once one of these bits is in.
        m_HasLitPass = m_HasLitPass || (mask & 13u) != 0;
        if (mode == 0)
            sawAlways = true;
        else if (mode == 4 && (pass->m_Flags & kPassFlagOnlyDirectional) != 0)
            m_ForwardBaseOnlyDirectional = true;
        else if (mode == 5)
        {
            m_HasForwardAdd = true;
            // Presence of the tag is enough, whatever its value; otherwise a single program with
            // shadow variants decides.
            bool shadows = pass->m_Tags.count(kShaderTagShadowSupport) != 0;
            for (const Program* program : pass->m_State.m_Programs)
                shadows = shadows || (program != nullptr && program->HasShadowVariants());
            m_ForwardAddShadows = m_ForwardAddShadows || shadows;
        }
    }
    // Passes of mode 0 have no path of their own. If they are all there is, the sub-shader is
    // offered to paths 0 and 2 (binary 101). The lit flag was settled in the loop, so this does
    // not set it.
    if (mask == 0 && sawAlways)
        mask = 5;
    m_RenderPathMask = mask;
    m_ShadowCasterPass = FindShadowCasterPass();
    if (HasTag(m_Tags, kShaderTagForceNoShadowCasting, kShaderTagTrue))
        m_CastsShadows = false;
    // -1 means no queue of its own, and GetSubShaderQueue then answers with the shader's queue.
    m_Queue = -1;
    int32_t queue = 0;
    if (ParseQueueTag(m_Tags, shader, queue))
        m_Queue = queue;
}

// ParsedShader.

ParsedShader::~ParsedShader()
{
    // The sheet is reference counted, so others may keep it; the sub-shaders are owned outright
    // and deleted, including those set aside as removed.
    if (m_DefaultProperties != nullptr)
        m_DefaultProperties->Release();
    for (SubShader* subShader : m_SubShaders)
        KORVA_DELETE(subShader, MemLabel::Shader);
    for (SubShader* subShader : m_RemovedSubShaders)
        KORVA_DELETE(subShader, MemLabel::Shader);
}

ParsedShader* ParsedShader::CreateFromSerializedShader(const SerializedShader& stored, std::vector<PPtr<Shader>>& dependencies, bool baked,
                                                       Shader* owner)
{
    // A baked shader keeps the dependency list it came with; otherwise the list starts empty
    // before any lookup.
    if (!baked)
        dependencies.clear();
    auto* parsed = KORVA_NEW(ParsedShader, MemLabel::Shader);
    // A shader naming itself as its fallback is left with an empty fallback name, so
    // ResolveFallback returns at once.
    if (stored.m_FallbackName != stored.m_Name)
        parsed->m_FallbackName = stored.m_FallbackName;
    parsed->m_Name = stored.m_Name;
    parsed->m_CustomEditorName = stored.m_CustomEditorName;
    for (const SerializedShaderDependency& dependency : stored.m_Dependencies)
        parsed->m_Dependencies.emplace_back(dependency.from, dependency.to);

    // Filled before the passes are examined, because ResolveDependencies reads this sheet when it
    // collects state properties.
    parsed->m_DefaultProperties = new ShaderPropertySheet(MemLabel::Shader);
    for (const SerializedProperty& property : stored.m_PropInfo.m_Props)
    {
        FastPropertyName name;
        name.Init(property.m_Name.c_str());
        const ShaderVector4f value = {property.m_DefValue[0], property.m_DefValue[1], property.m_DefValue[2], property.m_DefValue[3]};
        // Bit 0x20 of the property flags becomes a 0 or 1. Types 1, 2 and 3 pass it on, while type
        // 0 always passes 1.
        const uint32_t gammaFlag = (property.m_Flags & 0x20u) != 0 ? 1u : 0u;
        switch (property.m_Type)
        {
        case 0:
            parsed->m_DefaultProperties->SetVector(name.index, value, 1);
            break;
        case 1:
            parsed->m_DefaultProperties->SetVector(name.index, value, gammaFlag);
            break;
        case 2:
        case 3:
            parsed->m_DefaultProperties->SetFloat(name.index, gammaFlag, property.m_DefValue[0]);
            break;
        case 4:
        {
            const ShaderTexturePropertyDeclaration declaration = {property.m_DefTexture.m_TexDim,
                                                                  property.m_DefTexture.m_DefaultName.c_str()};
            parsed->m_DefaultProperties->AddTextureProperty(name.index, &declaration);
            break;
        }
        // An unknown property type is skipped and gets no default value.
        default:
            break;
        }
    }

    for (const SerializedSubShader& subShader : stored.m_SubShaders)
    {
        if (SubShader* made = SubShader::CreateFromSerialized(subShader, dependencies, baked, owner))
            parsed->m_SubShaders.push_back(made);
    }
    // The fallback comes first so that its sub-shaders go through the same removal of unsupported
    // passes and the same collection of property ids as this shader's own.
    parsed->ResolveFallback(stored, dependencies, baked);
    parsed->ResolveDependencies(stored, dependencies, baked);
    return parsed;
}

// A missing or unparsed fallback is only reported; the shader carries on with its own sub-shaders.
void ParsedShader::ResolveFallback(const SerializedShader& stored, std::vector<PPtr<Shader>>& dependencies, bool baked)
{
    if (m_FallbackName.empty())
        return;
    Shader* fallback = FindDependencyShader(m_FallbackName.c_str(), dependencies, baked);
    if (fallback == nullptr)
    {
        PrintConsole("Shader '%s': fallback shader '%s' not found\n", stored.m_Name.c_str(), m_FallbackName.c_str());
        return;
    }
    const ParsedShader* parsed = fallback->GetParsedShader();
    if (parsed == nullptr)
    {
        PrintConsole("Shader '%s': failed to set fallback shader '%s'\n", stored.m_Name.c_str(), m_FallbackName.c_str());
        return;
    }
    // Copied before appending: a shader falling back to the default form
    // may be this one's own fallback target.
    std::vector<SubShader*> copies;
    // Takes all of the fallback's sub-shaders, including those it got from a fallback of its own.
    for (const SubShader* subShader : parsed->m_SubShaders)
        copies.push_back(SubShader::CopyFrom(*subShader));
    // Appended at the end, so this shader's sub-shaders have the lower indices and are preferred
    // in PostLoad.
    m_SubShaders.insert(m_SubShaders.end(), copies.begin(), copies.end());
}

void ParsedShader::ResolveDependencies(const SerializedShader& stored, std::vector<PPtr<Shader>>& dependencies, bool baked)
{
    // The shader found is not used here beyond the check, and a missing one only leaves a console
    // message.
    for (const auto& [from, to] : m_Dependencies)
    {
        if (FindDependencyShader(to.c_str(), dependencies, baked) == nullptr)
            PrintConsole("Shader '%s': dependency '%s' shader '%s' not found\n", stored.m_Name.c_str(), from.c_str(), to.c_str());
    }
    // Done before the loop so that properties used only by dropped passes are not collected.
    DeleteUnsupportedSubShaders();
    for (SubShader* subShader : m_SubShaders)
    {
        for (Pass* pass : subShader->m_Passes)
            pass->CollectStatePropertyIds(*m_DefaultProperties, m_StatePropertyIDs);
    }
}

// Sets failed sub-shaders aside without freeing them; DeleteUnsupportedSubShaders or the
// destructor frees them later.
void ParsedShader::RemoveUnsupportedSubShaders()
{
    // Goes backwards so that erasing an entry doesn't move one that is still to be checked. The
    // test comes before the decrement, so the unsigned index stops at 0 without wrapping into the
    // loop body.
    for (size_t i = m_SubShaders.size(); i-- > 0;)
    {
        if (m_SubShaders[i]->RemoveUnsupportedPasses(m_Name.c_str()))
            continue;
        m_RemovedSubShaders.push_back(m_SubShaders[i]);
        m_SubShaders.erase(m_SubShaders.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void ParsedShader::DeleteUnsupportedSubShaders()
{
    RemoveUnsupportedSubShaders();
    for (SubShader* subShader : m_RemovedSubShaders)
        KORVA_DELETE(subShader, MemLabel::Shader);
    m_RemovedSubShaders.clear();
}

// Asks every pass for its device states under this key in advance; the results are not needed here
// and are dropped.
void ParsedShader::PrepareStateCache(int32_t key, const ShaderPropertySheet* material, const ShaderPropertySheet* global)
{
    for (SubShader* subShader : m_SubShaders)
    {
        for (Pass* pass : subShader->m_Passes)
            pass->GetOrCreateDeviceStates(key, material, global);
    }
}

// Picks the active sub-shader and one sub-shader per render path, then takes the queue and
// batching settings from the active one. It starts over each time, so it can run again after the
// maximum LOD has changed.
void ParsedShader::PostLoad(const Shader* shader)
{
    m_HasLitPass = false;
    for (SubShader* subShader : m_SubShaders)
    {
        subShader->PostLoad(shader);
        m_HasLitPass = m_HasLitPass || subShader->m_HasLitPass;
    }
    // -1 means this shader sets no limit of its own and follows the global one.
    const int32_t maximumLOD = m_MaximumLOD == -1 ? Shader::GetGlobalMaximumLOD() : m_MaximumLOD;
    // With a maximum of 200, a sub-shader of LOD 300 is passed over and the next one is tried.
    const auto usable = [&](const SubShader& subShader) { return subShader.m_PassCount >= 1 && subShader.m_LOD <= maximumLOD; };
    m_ActiveSubShader = -1;
    for (int32_t path = 0; path < kRenderPathCount; ++path)
    {
        m_RenderPathSubShaders[path] = -1;
        for (size_t i = 0; i < m_SubShaders.size(); ++i)
        {
            if (!usable(*m_SubShaders[i]))
                continue;
            // The first usable sub-shader becomes the active one, whichever paths it supports.
            if (m_ActiveSubShader == -1)
                m_ActiveSubShader = static_cast<int32_t>(i);
            if ((m_SubShaders[i]->m_RenderPathMask & (1u << path)) != 0)
            {
                m_RenderPathSubShaders[path] = static_cast<int32_t>(i);
                break;
            }
        }
        // A later path must not win with a sub-shader further down the list than one an earlier
        // path already uses. If path 0 uses sub-shader 0 and path 2 finds sub-shader 1, path 2 is
        // cleared to -1; if both use the same one, it stays.
        if (path >= 2 && m_RenderPathSubShaders[path] != -1)
        {
            for (int32_t earlier = 0; earlier < path; ++earlier)
            {
                const int32_t slot = m_RenderPathSubShaders[earlier];
                if (slot != -1 && slot < m_RenderPathSubShaders[path])
                {
                    m_RenderPathSubShaders[path] = -1;
                    break;
                }
            }
        }
    }
    // Falls back to the first sub-shader even if none is usable. If the list is empty,
    // GetActiveSubShader still returns null.
    if (m_ActiveSubShader == -1)
        m_ActiveSubShader = 0;

    // Defaults set before the early return, so a shader without sub-shaders has them too; 2000 is
    // the GEOMETRY queue.
    m_Queue = 2000;
    m_IgnoreProjector = false;
    m_DisableBatching = 0;
    const SubShader* active = GetActiveSubShader();
    if (active == nullptr)
        return;
    int32_t queue = 0;
    if (ParseQueueTag(active->m_Tags, shader, queue))
        m_Queue = queue;
    m_IgnoreProjector = HasTag(active->m_Tags, kShaderTagIgnoreProjector, kShaderTagTrue);
    // Asked each time: the tag table may be made again (tests, fuzzing), and
    // its ids with it.
    const auto batching = active->m_Tags.find(ShaderTagNameToID("DisableBatching"));
    // 1 for a value of true, 2 for LodFading and 0 for anything else, the same as when the tag is
    // missing.
    if (batching != active->m_Tags.end())
        m_DisableBatching = batching->second == kShaderTagTrue ? 1 : (batching->second == ShaderTagNameToID("LodFading") ? 2 : 0);
}

SubShader* ParsedShader::GetActiveSubShader() const
{
    if (m_ActiveSubShader < 0 || static_cast<size_t>(m_ActiveSubShader) >= m_SubShaders.size())
        return nullptr;
    return m_SubShaders[static_cast<size_t>(m_ActiveSubShader)];
}

// An index out of range, or a sub-shader without a queue of its own, gets the shader's queue,
// which comes from the active sub-shader.
int32_t ParsedShader::GetSubShaderQueue(int32_t index) const
{
    if (index >= 0 && static_cast<size_t>(index) < m_SubShaders.size() && m_SubShaders[static_cast<size_t>(index)]->m_Queue != -1)
        return m_SubShaders[static_cast<size_t>(index)]->m_Queue;
    return m_Queue;
}

// Passes.

Pass* CreatePassFromSerialized(const SerializedPass& stored, Shader* owner)
{
    const SerializedShaderState& state = stored.m_State;
    const GraphicsCaps* caps = GetGraphicsCaps();
    // Missing caps are treated as no deferred shading. The check comes before the allocation, so
    // there is nothing to free when null is returned.
    if (caps == nullptr || !caps->hasDeferredShading)
    {
        if (HasTag(state.m_Tags.tags, kShaderTagLightMode, ShaderTagNameToID("Deferred")))
            return nullptr;
    }
    auto* pass = KORVA_NEW(Pass, MemLabel::Shader);
    pass->m_Kind = kPassNormal;
    pass->m_Tags = state.m_Tags.tags;
    // Fixed-function lighting without an explicit light mode is treated as a vertex pass. This
    // matters later: an unsupported vertex pass makes RemoveUnsupportedPasses reject the whole
    // sub-shader.
    if (state.lighting && pass->m_Tags.count(kShaderTagLightMode) == 0)
        pass->m_Tags[kShaderTagLightMode] = kShaderTagVertex;
    ConvertPassState(state, pass->m_State, pass->m_UsedPropertyIDs);
    pass->m_HasInstancingVariant = stored.m_HasInstancingVariant;
    pass->m_Name = state.m_Name;
    for (int32_t stage = 0; stage < SerializedPass::kStageCount; ++stage)
    {
        // One bit per stage: a mask of 5 builds programs for stages 0 and 2, and the other slots
        // are left alone.
        if ((stored.m_ProgramMask & (1u << stage)) == 0)
            continue;
        Program* program = CreatePassProgram(stored.m_Programs[stage], stage, state.gpuProgramID, pass->m_UsedPropertyIDs, owner);
        pass->m_State.AttachProgram(stage, program);
        // The pass holds its own reference now.
        program->Release();
    }
    // Runs once all stages are attached, so that it sees the complete set of programs.
    pass->m_State.RemoveUnsupportedSubPrograms();
    return pass;
}

// Name and tags come from the pass record itself, whereas a normal pass takes them from its state.
Pass* CreateGrabPass(const SerializedPass& stored)
{
    auto* pass = KORVA_NEW(Pass, MemLabel::Shader);
    pass->m_Kind = kPassGrab;
    pass->m_Name = stored.m_Name;
    pass->m_Tags = stored.m_Tags.tags;
    // An unnamed grab pass leaves the texture name at its initial value.
    if (!stored.m_TextureName.empty())
    {
        FastPropertyName name;
        name.Init(stored.m_TextureName.c_str());
        pass->m_GrabTextureName = name.index;
    }
    return pass;
}
} // namespace Quenlar
