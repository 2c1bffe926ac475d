/*
 * Manages a shader's run-time parsed form: built from the stored description when needed, replaced
 * by one process-wide default when no sub-shader is usable, and freed only by the shader that owns
 * it. A threaded load marks the shader, and the later awake runs EnsureParsed, which calls Parse
 * and then PostLoad. The same pointer holds owned and shared forms, so m_Shader and m_OwnsShader
 * have to change together. Failures found later are queued by instance ID and handled by
 * CleanupShadersAtFrameEnd, re-checks before resets.
 */
#include "Runtime/Shaders/Shader.h"

#include <climits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Quenlar/QuenlarHooks.h"
#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"
#include "Runtime/Shaders/Quenlar/ShaderTags.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"
#include "Runtime/Strings/StringUtility.h"

KORVA_IMPLEMENT_OBJECT_CLASS(Shader)

namespace
{
// Owned by the process once set; shaders that point at it never free it.
Quenlar::ParsedShader* s_DefaultParsedShader = nullptr;
// IDs rather than pointers, so a shader destroyed before the end of the frame is looked up, not
// found and skipped.
dynamic_array<InstanceID> s_ShadersToReset(MemLabel::Shader);
dynamic_array<InstanceID> s_ShadersToRecheck(MemLabel::Shader);

class ShaderAssetFallbackHooks : public Quenlar::ShaderFallbackHooks
{
public:
    const Quenlar::Pass* GetErrorPass() override
    {
        const Quenlar::ParsedShader* parsed = s_DefaultParsedShader;
        if (parsed == nullptr || parsed->GetSubShaderCount() == 0 || parsed->GetSubShader(0).m_Passes.empty())
            return nullptr;
        return parsed->GetSubShader(0).m_Passes[0];
    }
    // The leading :: is needed: without it the name finds this member and the call recurses.
    void MarkShaderForReset(Shader* shader) override { ::MarkShaderForReset(shader); }
    void MarkShaderForRecheck(Shader* shader) override { ::MarkShaderForRecheck(shader); }
};
ShaderAssetFallbackHooks s_ShaderAssetFallbackHooks;

ShaderAssetHooks s_DefaultShaderAssetHooks;
ShaderAssetHooks* s_ShaderAssetHooks = &s_DefaultShaderAssetHooks;
} // namespace

Quenlar::ShaderFallbackHooks& GetShaderAssetFallbackHooks()
{
    return s_ShaderAssetFallbackHooks;
}

ShaderAssetHooks& GetShaderAssetHooks()
{
    return *s_ShaderAssetHooks;
}

void SetShaderAssetHooks(ShaderAssetHooks* hooks)
{
    // Null restores the default hooks, so the pointer is never null and GetShaderAssetHooks can
    // dereference it. Only the pointer is stored; the hooks must outlive their use here.
    s_ShaderAssetHooks = hooks != nullptr ? hooks : &s_DefaultShaderAssetHooks;
}

Shader::Shader(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Shader(s_DefaultParsedShader), m_ParsedForm(std::make_unique<SerializedShader>())
{
    // Runs while there is no default form yet; ReleaseDefaultParsedShader re-arms it for the next
    // start-up.
    if (s_DefaultParsedShader == nullptr)
        InitGlobalMaximumLODOnce();
    // Off the main thread this step is left out; EnsureParsed does it after the build.
    if (mode != kCreateObjectFromNonMainThread)
        PostLoad();
}

// m_Shader is a raw pointer and is not freed here; CleanupBeforeDestroy has to run first.
Shader::~Shader() = default;

void Shader::RegisterTransfers()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<Shader>::Get());
}

void Shader::UnregisterTransfers()
{
    UnregisterObjectTransferFunctions(kClassID);
}

void Shader::SetName(const char* name)
{
    m_ShaderName = name != nullptr ? name : "";
    // The object's stored name follows, so a written shader keeps it.
    Super::SetName(m_ShaderName.c_str());
}

void Shader::DeleteOwnedParsedShader()
{
    // A shared form is neither freed nor cleared, so callers that need another form set m_Shader
    // themselves.
    if (m_OwnsShader && m_Shader != nullptr)
        KORVA_DELETE(m_Shader, MemLabel::Shader);
    if (m_OwnsShader)
        m_Shader = nullptr;
    m_OwnsShader = false;
}

void Shader::CleanupBeforeDestroy()
{
    DeleteOwnedParsedShader();
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    m_ParsedForm.reset();
    // Called last, when an owned form is already gone, so the hook cannot reach it through this
    // shader.
    GetShaderAssetHooks().ReplaceShaderInMaterials(this);
}

void Shader::AwakeAfterLoad(AwakeFromLoadMode)
{
    EnsureParsed();
}

void Shader::AwakeAfterLoadThreaded()
{
    // Only a shader without a form of its own is marked for building; one that owns a form keeps
    // it.
    if (m_Shader != s_DefaultParsedShader || m_OwnsShader)
        return;
    m_Shader = nullptr;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    m_NeedsParse = true;
}

void Shader::EnsureParsed()
{
    if (!m_NeedsParse && m_Shader != nullptr)
        return;
    Parse();
    PostLoad();
}

void Shader::Parse()
{
    // Cleared before the build, so a FindDependencyShader call that comes back to this shader
    // meanwhile does not start a second build.
    m_NeedsParse = false;
    DeleteOwnedParsedShader();
    m_Shader = nullptr;
    // Built once per load: without the stored form there is nothing to build.
    SerializedShader empty;
    const SerializedShader& stored = m_ParsedForm != nullptr ? *m_ParsedForm : empty;
    // An empty stored name keeps the name the shader already has.
    if (!stored.m_Name.empty())
        m_ShaderName = stored.m_Name;

    Quenlar::ParsedShader* parsed = Quenlar::ParsedShader::CreateFromSerializedShader(stored, m_Dependencies, m_ShaderIsBaked, this);
    if (parsed->GetSubShaderCount() == 0)
    {
        KORVA_DELETE(parsed, MemLabel::Shader);
        parsed = nullptr;
        // The flag silences only this error; the warning about the default shader below is still
        // printed.
        if (!stored.m_DisableNoSubshadersMessage)
        {
            PrintConsole("ERROR: Shader ");
            PrintConsole("Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)\n");
        }
    }
    // Both inputs are dropped whether or not the build worked, so another Parse without a new read
    // starts from an empty description.
    m_ParsedForm.reset();
    m_ProgramBlob = dynamic_array<uint8_t>(MemLabel::DynamicArray);
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (parsed == nullptr)
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Setting to default shader.\n", m_ShaderName.c_str());
        // This may be null when no error shader has been loaded; PostLoad handles that.
        m_Shader = s_DefaultParsedShader;
        m_OwnsShader = false;
        return;
    }
    m_Shader = parsed;
    m_OwnsShader = true;
}

void Shader::PostLoad()
{
    if (m_Shader == nullptr)
    {
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        return;
    }
    m_Shader->PostLoad(this);
    FindShadowCasterPass();
}

void Shader::FindShadowCasterPass()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (m_Shader == nullptr)
        return;
    for (const Quenlar::SubShader* subShader : m_Shader->m_SubShaders)
    {
        const int32_t index = subShader->FindShadowCasterPass();
        // A negative index means that this sub-shader has no caster. If the first gives -1 and the
        // second gives 2, the result is pass 2 of the second, and the index counts within that
        // sub-shader only.
        if (index >= 0)
        {
            m_ShadowCasterPass = subShader->m_Passes[static_cast<size_t>(index)];
            m_ShadowCasterPassIndex = index;
            return;
        }
    }
}

Quenlar::Pass* Shader::GetShadowCasterPassToUse(int32_t subShaderIndex, int32_t& passIndex) const
{
    passIndex = 0;
    if (m_Shader == nullptr || subShaderIndex < 0 || static_cast<size_t>(subShaderIndex) >= m_Shader->GetSubShaderCount())
        return nullptr;
    const Quenlar::SubShader& subShader = m_Shader->GetSubShader(static_cast<size_t>(subShaderIndex));
    if (!subShader.m_CastsShadows)
        return nullptr;
    if (subShader.m_ShadowCasterPass >= 0)
    {
        passIndex = subShader.m_ShadowCasterPass;
        return subShader.m_Passes[static_cast<size_t>(passIndex)];
    }
    // The sub-shader casts shadows but has no caster pass of its own, so it borrows the one found
    // for the whole shader. The index then belongs to the sub-shader where that pass was found,
    // not to subShaderIndex, and the pass may be null.
    passIndex = m_ShadowCasterPassIndex;
    return m_ShadowCasterPass;
}

int32_t Shader::FindSubShaderByTag(int32_t tag, int32_t value) const
{
    if (m_Shader == nullptr)
        return -1;
    for (size_t i = 0; i < m_Shader->GetSubShaderCount(); ++i)
    {
        const auto& tags = m_Shader->GetSubShader(i).m_Tags;
        const auto found = tags.find(tag);
        if (found != tags.end() && found->second == value)
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t Shader::GetActiveSubShaderIndex() const
{
    return m_Shader != nullptr ? m_Shader->m_ActiveSubShader : 0;
}

bool Shader::IsSupported() const
{
    // Without a default form there is nothing to compare with, so the shader counts as supported.
    return s_DefaultParsedShader == nullptr || m_Shader != s_DefaultParsedShader;
}

void Shader::RecheckSubShaders()
{
    // The default form is shared, so only an owned form may have sub-shaders removed.
    if (!m_OwnsShader || m_Shader == nullptr)
        return;
    m_Shader->RemoveUnsupportedSubShaders();
    if (m_Shader->GetSubShaderCount() == 0)
    {
        // Queued rather than reset here; the frame-end cleanup walks the reset list after the
        // re-checks, so it still happens in the same cleanup.
        MarkShaderForReset(this);
        return;
    }
    m_Shader->PostLoad(this);
    // The remembered pass may belong to a removed sub-shader, so it is searched again. Without one
    // before, removing sub-shaders cannot bring one in.
    if (m_ShadowCasterPass != nullptr)
        FindShadowCasterPass();
}

void Shader::ResetToDefaultParsedShader()
{
    if (!m_OwnsShader)
        return;
    DeleteOwnedParsedShader();
    m_Shader = s_DefaultParsedShader;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
}

int32_t Shader::GetTag(const Quenlar::ParsedShader* parsed, int32_t tag, bool activeOnly)
{
    if (parsed == nullptr)
        return -1;
    const auto valueIn = [tag](const Quenlar::SubShader& subShader)
    {
        const auto found = subShader.m_Tags.find(tag);
        // -1 means that the tag is absent, so a stored value of -1 is passed over as well.
        return found != subShader.m_Tags.end() ? found->second : -1;
    };
    if (activeOnly)
    {
        const Quenlar::SubShader* active = parsed->GetActiveSubShader();
        return active != nullptr ? valueIn(*active) : -1;
    }
    for (const Quenlar::SubShader* subShader : parsed->m_SubShaders)
    {
        const int32_t value = valueIn(*subShader);
        if (value != -1)
            return value;
    }
    return -1;
}

int32_t Shader::GetGlobalMaximumLOD()
{
    return GetGlobalMaximumShaderLOD();
}

Quenlar::ParsedShader* GetDefaultParsedShader()
{
    return s_DefaultParsedShader;
}

void SetDefaultParsedShaderFrom(Shader& errorShader)
{
    // The first form offered wins; later calls change nothing until the default is released.
    if (s_DefaultParsedShader != nullptr || errorShader.m_Shader == nullptr)
        return;
    s_DefaultParsedShader = errorShader.m_Shader;
    // The process keeps it from now on; the error shader only points at it.
    errorShader.m_OwnsShader = false;
}

void ReleaseDefaultParsedShader(Shader* errorShader)
{
    if (s_DefaultParsedShader == nullptr)
        return;
    // The error shader lets go of the form before it is deleted, so it keeps no pointer to freed
    // memory.
    if (errorShader != nullptr && errorShader->GetParsedShader() == s_DefaultParsedShader)
        errorShader->ResetToNull();
    KORVA_DELETE(s_DefaultParsedShader, MemLabel::Shader);
    s_DefaultParsedShader = nullptr;
    // The next start-up sets the maximum LOD again.
    ResetGlobalMaximumLODOnce();
}

Shader* FindDependencyShader(const char* name, std::vector<PPtr<Shader>>& dependencies, bool baked)
{
    if (baked)
    {
        // A baked list was resolved against the old names too.
        const char* renamed = FindLegacyShaderRename(name);
        // Indexed: building a listed shader may not touch this list, but stay safe.
        for (size_t i = 0; i < dependencies.size(); ++i)
        {
            Shader* shader = dependencies[i];
            if (shader == nullptr)
                continue;
            // Built before the comparison, because Parse may replace the shader's name with the
            // one in its description.
            if (shader->NeedsParse())
                shader->EnsureParsed();
            if (shader->GetShaderName() == name || (renamed != nullptr && shader->GetShaderName() == renamed))
                return shader;
        }
        return nullptr;
    }
    Shader* shader = GetShaderAssetHooks().FindShaderByName(name);
    if (shader == nullptr)
        return nullptr;
    if (shader->NeedsParse())
        shader->EnsureParsed();
    const PPtr<Shader> reference(shader);
    // A shader found by name joins the list once, however many times it is looked up.
    bool listed = false;
    for (const PPtr<Shader>& dependency : dependencies)
        listed = listed || dependency == reference;
    if (!listed)
        dependencies.push_back(reference);
    return shader;
}

void MarkShaderForReset(Shader* shader)
{
    // A null shader is queued as ID 0, which still keeps the cleanup from returning early.
    s_ShadersToReset.push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

void MarkShaderForRecheck(Shader* shader)
{
    s_ShadersToRecheck.push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

void CleanupShadersAtFrameEnd()
{
    if (s_ShadersToReset.empty() && s_ShadersToRecheck.empty())
        return;
    // A re-check may queue a reset, so the re-check list is walked first.
    for (size_t i = 0; i < s_ShadersToRecheck.size(); ++i)
    {
        // The list size is read again on each step, so a re-check queued during the walk is
        // handled too.
        if (auto* shader = dynamic_cast<Shader*>(Object::IDToPointer(s_ShadersToRecheck[i])))
            shader->RecheckSubShaders();
    }
    s_ShadersToRecheck.clear();
    for (size_t i = 0; i < s_ShadersToReset.size(); ++i)
    {
        if (auto* shader = dynamic_cast<Shader*>(Object::IDToPointer(s_ShadersToReset[i])))
            shader->ResetToDefaultParsedShader();
    }
    s_ShadersToReset.clear();
    // Null stands for no particular shader, unlike the call in CleanupBeforeDestroy, and is passed
    // once after both lists are done.
    GetShaderAssetHooks().ReplaceShaderInMaterials(nullptr);
}
