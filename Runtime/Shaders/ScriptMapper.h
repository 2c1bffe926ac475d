#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <type_traits>

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Strings/EngineString.h"

class PPtrRemapTransfer;
class Shader;

// References ordered by signed instance identifier, so a stored map is
// written in ascending identifier order.
struct ShaderReferenceLess
{
    bool operator()(const PPtr<Shader>& a, const PPtr<Shader>& b) const { return a.GetInstanceID() < b.GetInstanceID(); }
};

// The stored map from shader to name and the name index derived from it. Names
// order byte-wise (unsigned bytes, a prefix first); shaders sharing a name lie
// in ascending identifier order, as the index is rebuilt by walking the
// stored map and equal names keep their insertion order.
struct NameToObjectMap
{
    static const char* GetTypeString() { return "NameToObjectMap"; }

    using ObjectToName = std::map<PPtr<Shader>, EngineString, ShaderReferenceLess>;
    // Transparent, so a lookup by name allocates nothing.
    using NameToObject = std::multimap<EngineString, PPtr<Shader>, std::less<>>;

    NameToObjectMap() = default;
    // The run index points into the name index, so a copy would dangle.
    NameToObjectMap(const NameToObjectMap&) = delete;
    NameToObjectMap& operator=(const NameToObjectMap&) = delete;

    ObjectToName m_ObjectToName;
    // Not stored.
    NameToObject m_NameToObject;
    // Not stored: each name's run in the name index (its first entry and its
    // length), so a lookup hashes the name once instead of descending the tree
    // twice and comparing names at the run's end.
    struct Run
    {
        NameToObject::const_iterator first;
        size_t count;
    };
    std::unordered_map<std::string_view, Run> m_Runs;

    void RebuildNameIndex();
    // The run of entries with exactly this name, in identifier order; empty
    // (count 0) for a name not in the map.
    Run FindRun(std::string_view name) const;

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_ObjectToName, "m_ObjectToName"); }
};

// The global manager (class 94, manager table entry 4) that finds shaders by
// name: built-in materials, fallbacks, dependencies and scripts ask it. The
// index is rebuilt after every read and every reference remap, so lookups
// always see the stored map. Main thread.
class ScriptMapper : public ObjectStandIns::GlobalGameManager
{
    KORVA_DECLARE_OBJECT_CLASS(ScriptMapper, ObjectStandIns::GlobalGameManager)

public:
    static constexpr int32_t kClassID = ClassID::kScriptMapper;
    static constexpr int32_t kManagerTableIndex = 4;
    // The transfer option under which the map is left out unless shaders are
    // preloaded; the loading code decides when to set it.
    static constexpr uint32_t kTransferMapOnlyWhenPreloading = 2;
    // The hide flags of the engine's built-in objects.
    static constexpr uint32_t kBuiltinHideFlags = 61;

    ScriptMapper(MemoryLabel label, ObjectCreationMode mode);
    ~ScriptMapper() override;
    static const char* GetTypeString() { return "ScriptMapper"; }

    // The class's implementation, installed before the classes register; its
    // transfers, registered with the class callbacks and removed at shutdown.
    static void RegisterClass();
    static void RegisterTransfers();
    static void UnregisterTransfers();

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // The shader of the name, else the shader of its legacy rename, else null.
    // Among shaders sharing a name the last one that is not a hidden built-in
    // object wins; a hidden one only when it is the first that exists.
    Shader* FindShader(const char* name) const;

    // Adds or renames the shader's entry; the writers' way to fill the map.
    void AddShader(const PPtr<Shader>& shader, const EngineString& name);

    bool m_PreloadShaders = false;
    NameToObjectMap m_Shaders;

private:
    Shader* FindShaderExactly(const char* name) const;
};

// The manager in table entry 4, or null before the managers are loaded.
ScriptMapper* GetScriptMapper();

// The new name of a legacy shader name (exact, case-sensitive), or null.
const char* FindLegacyShaderRename(const char* name);

template <class TransferFunction> void ScriptMapper::Transfer(TransferFunction& transfer)
{
    // The flag's value before this transfer decides; it is stored after the map.
    if ((transfer.GetFlags() & kTransferMapOnlyWhenPreloading) == 0 || m_PreloadShaders)
    {
        transfer.Transfer(m_Shaders, "m_Shaders");
        // Remapped keys would leave the index pointing at the old identifiers.
        if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
            m_Shaders.RebuildNameIndex();
    }
    transfer.Transfer(m_PreloadShaders, "m_PreloadShaders");
    if constexpr (TransferFunction::kIsReading)
        m_Shaders.RebuildNameIndex();
}
