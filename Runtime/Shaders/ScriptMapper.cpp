/*
 * Maps shader names to shader objects and falls back on a fixed table of renamed built-in shaders
 * when a name is not registered. The object-to-name map is the source, and a rebuild derives from
 * it a name-ordered map, a flat array of shaders and an index from each name to its stretch of
 * that array. Lookups read only the index and the array, so a change to the source map shows up
 * only after a rebuild. A search by name tries the exact name first, then its newer name from the
 * rename table, and picks one shader when several share a name.
 */
#include "Runtime/Shaders/ScriptMapper.h"

#include <iterator>
#include <string_view>

#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassImplementation.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Shaders/Shader.h"

KORVA_IMPLEMENT_OBJECT_CLASS(ScriptMapper)

namespace
{
// One row of the rename table. Both members point to string literals, so a new name handed out by
// FindLegacyShaderRename stays valid for the whole run of the program.
struct LegacyRename
{
    // Leading spaces count: " Diffuse" and "Diffuse" are separate rows, though both lead to
    // "Legacy Shaders/Diffuse".
    const char* oldName;
    const char* newName;
};

// The old names are unique; were one repeated, its first entry would decide.
constexpr LegacyRename kLegacyRenames[] = {
    {"Diffuse", "Legacy Shaders/Diffuse"},
    {"Bumped Specular", "Legacy Shaders/Bumped Specular"},
    {"Bumped Diffuse", "Legacy Shaders/Bumped Diffuse"},
    {"VertexLit", "Legacy Shaders/VertexLit"},
    {"Parallax Specular", "Legacy Shaders/Parallax Specular"},
    {"Parallax Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"Specular", "Legacy Shaders/Specular"},
    {"Diffuse Detail", "Legacy Shaders/Diffuse Detail"},
    {"Decal", "Legacy Shaders/Decal"},
    {"Reflective/Bumped Diffuse", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/VertexLit", "Legacy Shaders/Reflective/VertexLit"},
    {"Reflective/Parallax Specular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Reflective/Parallax Diffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"Reflective/Specular", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Diffuse", "Legacy Shaders/Reflective/Diffuse"},
    {"Reflective/Bumped VertexLit", "Legacy Shaders/Reflective/Bumped VertexLit"},
    {"Reflective/Bumped Specular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"Reflective/Bumped Unlit", "Legacy Shaders/Reflective/Bumped Unlit"},
    {"Self-Illumin/Bumped Diffuse", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/Parallax Specular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {"Self-Illumin/Parallax Diffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"Self-Illumin/Specular", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Diffuse", "Legacy Shaders/Self-Illumin/Diffuse"},
    {"Self-Illumin/Bumped Specular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"Self-Illumin/VertexLit", "Legacy Shaders/Self-Illumin/VertexLit"},
    {"Transparent/Bumped Diffuse", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Transparent/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Transparent/Parallax Specular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Transparent/Parallax Diffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"Transparent/Specular", "Legacy Shaders/Transparent/Specular"},
    {"Transparent/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Transparent/Bumped Specular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"Transparent/Cutout/VertexLit", "Legacy Shaders/Transparent/Cutout/VertexLit"},
    {"Transparent/Cutout/Soft Edge Unlit", "Legacy Shaders/Transparent/Cutout/Soft Edge Unlit"},
    {"Transparent/Cutout/Specular", "Legacy Shaders/Transparent/Cutout/Specular"},
    {"Transparent/Cutout/Diffuse", "Legacy Shaders/Transparent/Cutout/Diffuse"},
    {"Transparent/Cutout/Bumped Specular", "Legacy Shaders/Transparent/Cutout/Bumped Specular"},
    {"Transparent/Cutout/Bumped Diffuse", "Legacy Shaders/Transparent/Cutout/Bumped Diffuse"},
    {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
    {"RenderFX/Skybox", "Skybox/6 Sided"},
    {" VertexLit", "Legacy Shaders/VertexLit"},
    {" Diffuse", "Legacy Shaders/Diffuse"},
    {" Glossy", "Legacy Shaders/Specular"},
    {" Bumped", "Legacy Shaders/Bumped Diffuse"},
    {" BumpedSpecular", "Legacy Shaders/Bumped Specular"},
    {"ParallaxBump/Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"ParallaxBump/Specular", "Legacy Shaders/Parallax Specular"},
    {"Alpha/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Alpha/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Alpha/Glossy", "Legacy Shaders/Transparent/Specular"},
    {"Alpha/Bumped", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Bumped", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"Self-Illumin/Glossy", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Legacy Shaders/Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Legacy Shaders/Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
};
// Adding or dropping a row stops the build until this count is changed to match.
static_assert(sizeof(kLegacyRenames) / sizeof(kLegacyRenames[0]) == 78);
} // namespace

// Derives the lookup structures from m_ObjectToName in three steps: sort by name, flatten to an
// array, then record where each name starts and how many shaders it has. Everything is rebuilt
// from scratch, so Run values obtained earlier must not be used afterwards.
void NameToObjectMap::RebuildNameIndex()
{
    m_NameToObject.clear();
    // Walking in ascending identifier order and appending each name after its
    // equals keeps every run of one name in identifier order.
    for (const auto& [shader, name] : m_ObjectToName)
        m_NameToObject.insert(m_NameToObject.upper_bound(name), {name, shader});
    // The array has to be complete before the last loop takes addresses into it, since growing it
    // later could move the elements and leave each run.first dangling.
    m_RunShaders.clear();
    m_RunShaders.reserve(m_NameToObject.size());
    for (const auto& entry : m_NameToObject)
        m_RunShaders.push_back(entry.second);
    // Equal names are adjacent, so each run is one stretch of the array.
    m_Runs.Reset(m_NameToObject.size());
    // index keeps step with the iterator, so it is the position in m_RunShaders of the shader the
    // current entry names. With names A, B, B the runs become A at 0 with count 1 and B at 1 with
    // count 2.
    size_t index = 0;
    for (auto entry = m_NameToObject.cbegin(); entry != m_NameToObject.cend(); ++entry, ++index)
    {
        Run& run = m_Runs.FindOrAdd(std::string_view(entry->first));
        // Only the first entry of a name sets the start; later equal names just raise the count.
        // This relies on a newly added run starting with a count of zero.
        if (run.count++ == 0)
            run.first = m_RunShaders.data() + index;
    }
}

// An unknown name yields a null start with count 0, so a caller looping up to count does nothing.
// A found run is returned by value, but its pointer still refers to m_RunShaders and lasts only
// until the next rebuild.
NameToObjectMap::Run NameToObjectMap::FindRun(std::string_view name) const
{
    const Run* run = m_Runs.Find(name);
    return run != nullptr ? *run : Run{nullptr, 0};
}

ScriptMapper::ScriptMapper(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

ScriptMapper::~ScriptMapper() = default;

void ScriptMapper::RegisterClass()
{
    SetClassImplementation(kClassID, "ScriptMapper", MakeClassImplementation<ScriptMapper>());
}

void ScriptMapper::RegisterTransfers()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<ScriptMapper>::Get());
}

// Uses the same class ID as RegisterTransfers, so the two calls act on the same registration.
void ScriptMapper::UnregisterTransfers()
{
    UnregisterObjectTransferFunctions(kClassID);
}

// Adding a shader that is already present replaces its name instead of giving it a second one.
// Each call rebuilds the whole index, so its cost grows with the number of shaders registered.
void ScriptMapper::AddShader(const PPtr<Shader>& shader, const EngineString& name)
{
    m_Shaders.m_ObjectToName[shader] = name;
    m_Shaders.RebuildNameIndex();
}

// Chooses among shaders sharing a name, without consulting the rename table. The name must not be
// null, because it is converted to a string view; FindShader checks this before calling.
Shader* ScriptMapper::FindShaderExactly(const char* name) const
{
    Shader* result = nullptr;
    const NameToObjectMap::Run run = m_Shaders.FindRun(name);
    for (size_t i = 0; i < run.count; ++i)
    {
        Shader* shader = run.first[i];
        // An entry whose shader resolves to null is passed over, so a name can be registered and
        // still give no result.
        if (shader == nullptr)
            continue;
        // The first live shader is taken as a fallback, then any later one lacking at least one of
        // the built-in flags replaces it. A built-in followed by projects' B and C gives C, the
        // highest identifier of the two; two built-ins give the first; B followed by a built-in
        // stays B.
        if (result == nullptr || (shader->GetHideFlags() & kBuiltinHideFlags) != kBuiltinHideFlags)
            result = shader;
    }
    return result;
}

Shader* ScriptMapper::FindShader(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // The exact name goes first, so a shader registered under an old name wins over the one its
    // rename leads to.
    if (Shader* shader = FindShaderExactly(name))
        return shader;
    // "RenderFX/Skybox", if not registered, is searched again as "Skybox/6 Sided". One step is
    // enough, as no new name in the table is also an old name.
    const char* renamed = FindLegacyShaderRename(name);
    return renamed != nullptr ? FindShaderExactly(renamed) : nullptr;
}

ScriptMapper* GetScriptMapper()
{
    return GetManagerOfClass<ScriptMapper>(ScriptMapper::kManagerTableIndex);
}

// Returns the newer name for an old one, or null when the name is null or not in the table. It
// does not check that a shader with the newer name exists.
const char* FindLegacyShaderRename(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Asked for every name the map lacks, so indexed rather than scanned.
    static const ExactNameIndex<const char*> s_Renames = []
    {
        ExactNameIndex<const char*> renames;
        renames.Reset(std::size(kLegacyRenames));
        for (const LegacyRename& rename : kLegacyRenames)
        {
            const char*& renamed = renames.FindOrAdd(rename.oldName);
            // A null value marks a name just added, so only its first row is stored and a repeated
            // one would be ignored.
            if (renamed == nullptr)
                renamed = rename.newName;
        }
        return renames;
    }();
    // Find gives a pointer to the stored string pointer, hence the extra dereference after the
    // null test.
    const char* const* renamed = s_Renames.Find(name);
    return renamed != nullptr ? *renamed : nullptr;
}
