/*
 * Moves a shader's description between memory and its stored form with one Transfer template per
 * record, used for both reading and writing, so the order of statements in each Transfer is the
 * stored layout. A SerializedShader transfers its properties and sub-shaders, a sub-shader its
 * passes, and a pass its state and programs. The pass is also where names meet indices: its
 * programs' parameters are stored as indices into the pass's name table, so the table is rebuilt
 * before a write and resolved after a read.
 */
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Shaders/Serialized/SerializedShaderState.h"
#include "Runtime/Shaders/Serialized/SerializedSubProgram.h"

// The parsed description of a shader as stored: property declarations,
// sub-shaders, passes with state, programs and names, fallback and named
// dependencies. Plain values; read on the loading thread, one thread at a time.

struct SerializedTextureProperty
{
    EngineString m_DefaultName;
    int32_t m_TexDim = 1;

    static const char* GetTypeString() { return "SerializedTextureProperty"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_DefaultName);
        KORVA_TRANSFER(m_TexDim);
    }
    bool operator==(const SerializedTextureProperty& o) const = default;
};
KORVA_SERIALIZED_RECORD_TRAITS(SerializedTextureProperty, 8);

struct SerializedProperty
{
    EngineString m_Name;
    EngineString m_Description;
    std::vector<EngineString> m_Attributes;
    // 0 colour, 1 vector, 2 and 3 scalar, 4 texture; any other kind has no default.
    int32_t m_Type = 0;
    uint32_t m_Flags = 0;
    float m_DefValue[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Stored whatever m_Type says, so the record has the same fields for each kind of property.
    SerializedTextureProperty m_DefTexture;

    static const char* GetTypeString() { return "SerializedProperty"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_Name);
        KORVA_TRANSFER(m_Description);
        KORVA_TRANSFER(m_Attributes);
        KORVA_TRANSFER(m_Type);
        KORVA_TRANSFER(m_Flags);
        // Four fields with the index in their names, not an array.
        transfer.Transfer(m_DefValue[0], "m_DefValue[0]");
        transfer.Transfer(m_DefValue[1], "m_DefValue[1]");
        transfer.Transfer(m_DefValue[2], "m_DefValue[2]");
        transfer.Transfer(m_DefValue[3], "m_DefValue[3]");
        KORVA_TRANSFER(m_DefTexture);
    }
    // Floats are compared by value, so a property with a NaN in m_DefValue does not equal its own
    // copy.
    bool operator==(const SerializedProperty& o) const = default;
};
// The smallest stored property is 44 bytes: three empty lengths or counts (12), type and flags
// (8), four floats (16) and an empty texture default (8).
KORVA_SERIALIZED_RECORD_TRAITS(SerializedProperty, 3 * 4 + 2 * 4 + 4 * 4 + 8);

struct SerializedProperties
{
    std::vector<SerializedProperty> m_Props;

    static const char* GetTypeString() { return "SerializedProperties"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { KORVA_TRANSFER(m_Props); }
};
KORVA_SERIALIZED_RECORD_TRAITS(SerializedProperties, 4);

// SerializedPass::m_Type holds and stores these numbers, so renumbering them would change the
// meaning of shaders already stored.
enum SerializedPassType : int32_t
{
    kSerializedPassNormal = 0,
    kSerializedPassUse = 1,
    kSerializedPassGrab = 2,
};

struct SerializedPass
{
    // Program slots by stage: 0 none (never stored), 1 vertex, 2 fragment,
    // 3 geometry, 4 hull, 5 domain.
    static constexpr int kStageCount = 6;

    // Maps a name's text to the index stored in its place. It is rebuilt on each write, so entries
    // added by hand do not reach the stored data.
    std::map<EngineString, int32_t> m_NameIndices;
    int32_t m_Type = kSerializedPassNormal;
    SerializedShaderState m_State;
    uint32_t m_ProgramMask = 0;
    // Indexed by stage number, so slot 0 exists but is left out of Transfer; five programs are
    // stored.
    SerializedProgram m_Programs[kStageCount];
    bool m_HasInstancingVariant = false;
    EngineString m_UseName;
    EngineString m_Name;
    EngineString m_TextureName;
    SerializedTagMap m_Tags;

    static const char* GetTypeString() { return "SerializedPass"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // This must come before the first field: the table is written first, and the programs
        // after it carry the indices it assigns.
        if constexpr (SerializedShaderDetail::kIsWriteKind<TransferFunction>)
            BuildNameIndices();
        KORVA_TRANSFER(m_NameIndices);
        KORVA_TRANSFER(m_Type);
        KORVA_TRANSFER(m_State);
        KORVA_TRANSFER(m_ProgramMask);
        // All five stages are transferred whatever m_ProgramMask holds; a stage without variants
        // costs the 4 bytes of its empty list.
        transfer.Transfer(m_Programs[1], "progVertex");
        transfer.Transfer(m_Programs[2], "progFragment");
        transfer.Transfer(m_Programs[3], "progGeometry");
        transfer.Transfer(m_Programs[4], "progHull");
        transfer.Transfer(m_Programs[5], "progDomain");
        KORVA_TRANSFER(m_HasInstancingVariant);
        // The flag takes one byte, so padding brings the next string's length word back to a
        // 4-byte boundary.
        transfer.Align();
        KORVA_TRANSFER(m_UseName);
        KORVA_TRANSFER(m_Name);
        KORVA_TRANSFER(m_TextureName);
        KORVA_TRANSFER(m_Tags);
        // Resolving has to wait for the end, when the table, the mask and the programs it works on
        // have been read.
        if constexpr (SerializedShaderDetail::kIsReadKind<TransferFunction>)
            ResolveNames();
    }

    // After a read: indices to names, keyword indices to keyword sets, for the
    // stages in the mask.
    void ResolveNames();
    // Before a write: the name table and every index rebuilt from the names.
    void BuildNameIndices();
    // The name's index, added as the next one when absent.
    int32_t GetNameIndex(const EngineString& name);
};
KORVA_SERIALIZED_RECORD_TRAITS(SerializedPass,
                               4 + 4 + SerializeTraits<SerializedShaderState>::kMinimumStoredSize + 4 + 5 * 4 + 4 + 3 * 4 + 4);

struct SerializedSubShader
{
    std::vector<SerializedPass> m_Passes;
    SerializedTagMap m_Tags;
    int32_t m_LOD = 0;

    static const char* GetTypeString() { return "SerializedSubShader"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_Passes);
        KORVA_TRANSFER(m_Tags);
        KORVA_TRANSFER(m_LOD);
    }
};
KORVA_SERIALIZED_RECORD_TRAITS(SerializedSubShader, 12);

struct SerializedShaderDependency
{
    EngineString from;
    EngineString to;

    static const char* GetTypeString() { return "SerializedShaderDependency"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(from);
        KORVA_TRANSFER(to);
    }
    bool operator==(const SerializedShaderDependency& o) const = default;
};
KORVA_SERIALIZED_RECORD_TRAITS(SerializedShaderDependency, 8);

struct SerializedShader
{
    SerializedProperties m_PropInfo;
    std::vector<SerializedSubShader> m_SubShaders;
    EngineString m_Name;
    EngineString m_CustomEditorName;
    EngineString m_FallbackName;
    std::vector<SerializedShaderDependency> m_Dependencies;
    bool m_DisableNoSubshadersMessage = false;

    static const char* GetTypeString() { return "SerializedShader"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_PropInfo);
        KORVA_TRANSFER(m_SubShaders);
        KORVA_TRANSFER(m_Name);
        KORVA_TRANSFER(m_CustomEditorName);
        KORVA_TRANSFER(m_FallbackName);
        KORVA_TRANSFER(m_Dependencies);
        KORVA_TRANSFER(m_DisableNoSubshadersMessage);
        transfer.Align();
    }
};
// 28 bytes: property count, sub-shader count, three string lengths, dependency count, and the flag
// with its padding.
KORVA_SERIALIZED_RECORD_TRAITS(SerializedShader, 4 + 4 + 3 * 4 + 4 + 4);
