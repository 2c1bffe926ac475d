/*
 * Keeps tag overrides in a sorted array and clones a material's shared state for copy-on-write.
 * Lookup and insertion both start from the same binary search. The pointers and references handed
 * out point into the array, so a later insert or erase can invalidate them.
 */
#include "Runtime/Shaders/Materials/SharedMaterialData.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"

// Returns the first index whose name is not below the given one, or the size. With names 3, 7, 9,
// asking for 7 gives 1, 8 gives 2 and 10 gives 3.
size_t SortedTagList::LowerBound(int32_t name) const
{
    size_t low = 0;
    size_t high = m_Tags.size();
    while (low < high)
    {
        const size_t middle = low + (high - low) / 2;
        if (m_Tags[middle].name < name)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

const SortedTagList::Tag* SortedTagList::Find(int32_t name) const
{
    const size_t at = LowerBound(name);
    return at < m_Tags.size() && m_Tags[at].name == name ? &m_Tags[at] : end();
}

int32_t& SortedTagList::FindOrInsert(int32_t name)
{
    const size_t at = LowerBound(name);
    if (at < m_Tags.size() && m_Tags[at].name == name)
        return m_Tags[at].value;
    const size_t count = m_Tags.size();
    if (count == m_Tags.capacity())
        m_Tags.reserve(std::max(m_Tags.capacity() * 2, count + 1));
    m_Tags.resize_uninitialized(count + 1);
    // The ranges overlap, hence memmove; appending at the end moves zero bytes.
    std::memmove(m_Tags.data() + at + 1, m_Tags.data() + at, (count - at) * sizeof(Tag));
    m_Tags[at] = Tag{name, 0};
    return m_Tags[at].value;
}

void SortedTagList::Erase(const Tag* tag)
{
    // Ignores end(), so the result of a failed Find can be passed straight in.
    if (tag < begin() || tag >= end())
        return;
    const size_t at = static_cast<size_t>(tag - begin());
    std::memmove(m_Tags.data() + at, m_Tags.data() + at + 1, (m_Tags.size() - at - 1) * sizeof(Tag));
    m_Tags.resize_uninitialized(m_Tags.size() - 1);
}

SharedMaterialData::SharedMaterialData() : properties(MemLabel::Material)
{
}

// The base is default-constructed, so the clone does not take over the source's reference count.
SharedMaterialData::SharedMaterialData(const SharedMaterialData& other)
    : ThreadSharedObject(), shader(other.shader), properties(MemLabel::Material, other.properties), keywords(other.keywords),
      shadowCasterHash(other.shadowCasterHash), stateValuesHash(other.stateValuesHash),
      flags(static_cast<uint8_t>(other.flags & (kBuilt | kStateDirty))), owner(other.owner), tags(other.tags)
{
}

SharedMaterialData::~SharedMaterialData() = default;

void* SharedMaterialData::operator new(size_t size)
{
    return NewWithLabel(size, MemLabel::Material, 16, __FILE__, __LINE__);
}

void SharedMaterialData::operator delete(void* pointer) noexcept
{
    DeleteWithLabel(pointer, MemLabel::Material);
}
