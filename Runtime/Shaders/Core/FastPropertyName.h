#pragma once

#include <cstdint>

// A shader property name as a 32-bit id. The top two bits tag the built-in
// tables (0x40000000 vectors, 0x80000000 matrices, 0xC0000000 textures, the low
// 30 bits the table index); any other id is an ordinary name numbered from 0
// in registration order. -1 is no property ("<noninit>").
//
// Ids come from one process-wide registry, made and freed by the engine's
// init/clean-up registry; requests made before it exists (static
// initialisers) are queued and resolved in order when it is made. Init,
// GetName and FindByHash may be called from any thread.
struct FastPropertyName
{
    static constexpr int32_t kNone = -1;
    static constexpr uint32_t kTagMask = 0xC0000000u;
    static constexpr uint32_t kIndexMask = 0x3FFFFFFFu;
    static constexpr uint32_t kVectorTag = 0x40000000u;
    static constexpr uint32_t kMatrixTag = 0x80000000u;
    static constexpr uint32_t kTextureTag = 0xC0000000u;
    static constexpr const char* kNoninitName = "<noninit>";
    // The stored form: the text in one field of this name and type.
    static constexpr const char* kStoredFieldName = "name";
    static constexpr const char* kStoredFieldType = "string";

    int32_t index = kNone;

    FastPropertyName() = default;
    explicit FastPropertyName(int32_t id) : index(id) {}

    // The name's id, registering it when new. Before the registry exists the
    // request is queued (the text must stay valid until then) and this is
    // left unchanged.
    void Init(const char* name);
    bool IsValid() const { return index != kNone; }
    bool IsBuiltin() const { return index != kNone && (static_cast<uint32_t>(index) & kTagMask) != 0; }

    // The name of an id; "<noninit>" for -1 and every id that names nothing.
    // Valid until the registry is cleaned up (built-in names for the process).
    static const char* GetName(int32_t id);
    // The CRC-32 of the name's bytes, low 28 bits.
    static uint32_t HashName(const char* name);
    // The id of a registered name with that hash (the last in name order when
    // several share it), or -1.
    void FindByHash(uint32_t hash);
    // Name order: strcmp of the two names below 0.
    static bool CompareNames(int32_t a, int32_t b);

    static void InitializeRegistry();
    static void CleanupRegistry();
    static bool IsRegistryInitialized();
    // The next ordinary id; for tests.
    static int32_t GetNextOrdinaryID();

    // The stored form, the name's text in one "name" string; the transfer is
    // defined with the stored records (Shaders/Serialized/SerializedStoredMap.h).
    static const char* GetTypeString() { return "FastPropertyName"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    bool operator==(const FastPropertyName& other) const { return index == other.index; }
    bool operator!=(const FastPropertyName& other) const { return index != other.index; }
};
