#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string_view>
#include <utility>
#include <type_traits>
#include <vector>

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

// An index from names to values with exact lookups: the name is hashed a word
// at a time (the names are short), one probe sequence over a table kept at
// most half full, then the hash, the length and the bytes compared. The names
// are views of strings the owner keeps alive and unchanged.
template <class Value> class ExactNameIndex
{
public:
    // Empties the index and sizes it for count names.
    void Reset(size_t count)
    {
        size_t capacity = 8;
        while (capacity < 2 * count)
            capacity *= 2;
        m_Slots.assign(capacity, Slot{});
        m_Mask = capacity - 1;
    }
    // The value of the name, added value-initialised when absent; after Reset,
    // at most the count Reset was given.
    Value& FindOrAdd(std::string_view name)
    {
        const uint64_t hash = HashName(name);
        Slot& slot = m_Slots[Probe(name, hash)];
        if (slot.name.data() == nullptr)
            slot = Slot{hash, name, Value{}};
        return slot.value;
    }
    const Value* Find(std::string_view name) const
    {
        if (m_Slots.empty())
            return nullptr;
        const Slot& slot = m_Slots[Probe(name, HashName(name))];
        return slot.name.data() != nullptr ? &slot.value : nullptr;
    }

    static uint64_t HashName(std::string_view name)
    {
        const char* bytes = name.data();
        const size_t size = name.size();
        uint64_t hash = 0x9E3779B97F4A7C15ull ^ size;
        uint64_t word = 0;
        if (size >= 8)
        {
            // Whole words, then the last eight bytes, overlapping the previous
            // word when the size is not a multiple of eight.
            const char* last = bytes + size - 8;
            for (; bytes < last; bytes += 8)
            {
                std::memcpy(&word, bytes, 8);
                hash = Mix(hash ^ word);
            }
            std::memcpy(&word, last, 8);
        }
        else
        {
            for (size_t i = 0; i < size; ++i)
                word |= uint64_t(uint8_t(bytes[i])) << (8 * i);
        }
        hash = Mix(hash ^ word);
        // Names often differ only in their last bytes, the high bytes of the
        // last word: spread every bit into the low bits the table uses.
        hash ^= hash >> 33;
        hash *= 0xC4CEB9FE1A85EC53ull;
        return hash ^ (hash >> 33);
    }

private:
    struct Slot
    {
        uint64_t hash = 0;
        // A null data pointer marks a free slot; a stored empty name points at
        // its string's terminator.
        std::string_view name;
        Value value{};
    };
    static uint64_t Mix(uint64_t value)
    {
        value *= 0xFF51AFD7ED558CCDull;
        return value ^ (value >> 32);
    }
    // The slot holding the name, else the free slot that ends its probe.
    size_t Probe(std::string_view name, uint64_t hash) const
    {
        for (size_t i = size_t(hash) & m_Mask;; i = (i + 1) & m_Mask)
        {
            const Slot& slot = m_Slots[i];
            if (slot.name.data() == nullptr || (slot.hash == hash && slot.name == name))
                return i;
        }
    }

    std::vector<Slot> m_Slots;
    size_t m_Mask = 0;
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
    // The run index points into the map's own strings and run array, so a copy
    // would dangle.
    NameToObjectMap(const NameToObjectMap&) = delete;
    NameToObjectMap& operator=(const NameToObjectMap&) = delete;

    ObjectToName m_ObjectToName;
    // Not stored.
    NameToObject m_NameToObject;
    // Not stored: each name's run of the name index copied into one array, so a
    // lookup hashes the name once and walks adjacent references.
    struct Run
    {
        const PPtr<Shader>* first;
        size_t count;
    };
    std::vector<PPtr<Shader>> m_RunShaders;
    ExactNameIndex<Run> m_Runs;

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
