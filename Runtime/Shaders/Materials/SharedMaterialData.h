#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

class Shader;

// A material's tag overrides: (tag name id, tag value id) pairs kept sorted by
// the name id, each name id at most once. Ids come from ShaderTagNameToID.
class SortedTagList
{
public:
    struct Tag
    {
        int32_t name;
        int32_t value;
    };
    static_assert(sizeof(Tag) == 8);

    SortedTagList() : m_Tags(MemLabel::Material) {}
    SortedTagList(const SortedTagList& other) : m_Tags(MemLabel::Material) { m_Tags.assign(other.m_Tags.begin(), other.m_Tags.end()); }
    SortedTagList& operator=(const SortedTagList& other)
    {
        if (this != &other)
            m_Tags.assign(other.m_Tags.begin(), other.m_Tags.end());
        return *this;
    }

    // The pair of the name id, or end().
    const Tag* Find(int32_t name) const;
    // The value slot of the name id, inserting (name, 0) at its place when absent.
    int32_t& FindOrInsert(int32_t name);
    void Erase(const Tag* tag);
    void clear() { m_Tags.clear(); }

    const Tag* begin() const { return m_Tags.begin(); }
    const Tag* end() const { return m_Tags.end(); }
    size_t size() const { return m_Tags.size(); }
    bool empty() const { return m_Tags.empty(); }

private:
    size_t LowerBound(int32_t name) const;

    dynamic_array<Tag> m_Tags;
};

// A material's live rendering state, shared by reference count with render
// nodes and the render thread: the shader the properties were built for, the
// sheet with every value, the enabled keywords, the two state hashes, the
// build flags, the owner and the tag overrides. Copy-on-write: the material
// writes only while it is the only holder (Material::UnshareMaterialData
// clones it first), so every other holder reads a snapshot that never
// changes. Made and written on the main thread; others only read and release.
// Storage under the label Material, 16-byte aligned.
class SharedMaterialData : public ThreadSharedObject
{
public:
    enum Flags : uint8_t
    {
        // The properties, shader pointer and owner are valid.
        kBuilt = 1,
        // The two hashes must be recomputed before use.
        kStateDirty = 2,
    };

    SharedMaterialData();
    // The clone of copy-on-write: everything equal, the sheet copied.
    SharedMaterialData(const SharedMaterialData& other);
    SharedMaterialData& operator=(const SharedMaterialData&) = delete;
    ~SharedMaterialData() override;

    static void* operator new(size_t size);
    static void operator delete(void* pointer) noexcept;

    bool IsBuilt() const { return (flags & kBuilt) != 0; }
    bool IsStateDirty() const { return (flags & kStateDirty) != 0; }

    // The material's shader, or the error shader for a material without one;
    // null until the first build.
    Shader* shader = nullptr;
    ShaderPropertySheet properties;
    ShaderKeywordSet keywords;
    // The shadow-caster pass's program values hash; 0 without such a pass.
    uint32_t shadowCasterHash = 0;
    // The hash of the values the shader's render state reads: the key of every
    // pass's prepared state objects. 0 until computed.
    uint32_t stateValuesHash = 0;
    uint8_t flags = 0;
    // The material that last built the data.
    InstanceID owner = 0;
    SortedTagList tags;
};
