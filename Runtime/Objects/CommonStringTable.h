#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"

// The common string block: 100 names compiled into the program, each followed by
// a NUL, then one more NUL that is the block's empty string. Serialized type
// trees store offsets into it, so its order is part of the file format.
// clang-format off
#define KORVA_COMMON_STRING_LIST(X) \
    X("AABB") X("AnimationClip") X("AnimationCurve") X("AnimationState") X("Array") X("Base") X("BitField") \
    X("bitset") X("bool") X("char") X("ColorRGBA") X("Component") X("data") X("deque") X("double") \
    X("dynamic_array") X("FastPropertyName") X("first") X("float") X("Font") X("GameObject") X("Generic Mono") \
    X("GradientNEW") X("GUID") X("GUIStyle") X("int") X("list") X("long long") X("map") X("Matrix4x4f") X("MdFour") \
    X("MonoBehaviour") X("MonoScript") X("m_ByteSize") X("m_Curve") X("m_EditorClassIdentifier") \
    X("m_EditorHideFlags") X("m_Enabled") X("m_ExtensionPtr") X("m_GameObject") X("m_Index") X("m_IsArray") \
    X("m_IsStatic") X("m_MetaFlag") X("m_Name") X("m_ObjectHideFlags") X("m_PrefabInternal") \
    X("m_PrefabParentObject") X("m_Script") X("m_StaticEditorFlags") X("m_Type") X("m_Version") X("Object") \
    X("pair") X("PPtr<Component>") X("PPtr<GameObject>") X("PPtr<Material>") X("PPtr<MonoBehaviour>") \
    X("PPtr<MonoScript>") X("PPtr<Object>") X("PPtr<Prefab>") X("PPtr<Sprite>") X("PPtr<TextAsset>") \
    X("PPtr<Texture>") X("PPtr<Texture2D>") X("PPtr<Transform>") X("Prefab") X("Quaternionf") X("Rectf") \
    X("RectInt") X("RectOffset") X("second") X("set") X("short") X("size") X("SInt16") X("SInt32") X("SInt64") \
    X("SInt8") X("staticvector") X("string") X("TextAsset") X("TextMesh") X("Texture") X("Texture2D") X("Transform") \
    X("TypelessData") X("UInt16") X("UInt32") X("UInt64") X("UInt8") X("unsigned int") X("unsigned long long") \
    X("unsigned short") X("vector") X("Vector2f") X("Vector3f") X("Vector4f") X("m_ScriptingClassIdentifier") \
    X("Gradient")
// clang-format on

constexpr size_t kCommonStringBlockSize = 1052;
constexpr int kCommonStringCount = 100;

const char* GetCommonStringBlockStart();
// One past the final NUL.
const char* GetCommonStringBlockEnd();
// The block's empty string, the value of every empty ConstantString.
const char* GetCommonStringBlockEmptyString();

inline bool IsInCommonStringBlock(const char* text)
{
    return text >= GetCommonStringBlockStart() && text < GetCommonStringBlockEnd();
}

// The hash of the table: the ELF hash over the characters taken as signed bytes.
uint32_t CommonStringHash(const char* text);

// Maps any text to its copy in the common string block. Built once at start-up,
// read-only afterwards and read from any thread without locks.
class CommonStringTable
{
public:
    static constexpr uint32_t kBucketCount = 20;

    CommonStringTable();

    // Null for null and for texts the block does not hold; a pointer into the
    // block comes back unchanged.
    const char* Find(const char* text) const;

private:
    struct Entry
    {
        uint32_t hash;
        const char* text;
    };

    dynamic_array<Entry> m_Buckets[kBucketCount];
};

// Null before start-up and after clean-up.
CommonStringTable* GetCommonStringTable();
// Run by the start-up registry.
void BuildCommonStringTable(void* = nullptr);
void DestroyCommonStringTable(void* = nullptr);
