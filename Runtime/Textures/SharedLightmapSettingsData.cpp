/*
 * Keeps the snapshot's two lightmap arrays as private copies, which the setters replace and the
 * destructor frees. The copy constructor goes through the same setters, so no two snapshots share
 * storage.
 */
#include "Runtime/Textures/SharedLightmapSettingsData.h"

#include <algorithm>

namespace
{
template <class T> T* CopySharedLightmapArray(const T* source, uint32_t count)
{
    if (count == 0 || source == nullptr)
        return nullptr;
    T* copy = new T[count];
    std::copy(source, source + count, copy);
    return copy;
}
} // namespace

SharedLightmapSettingsData::SharedLightmapSettingsData(const SharedLightmapSettingsData& source)
    : ThreadSharedObject(), lightmapsMode(source.lightmapsMode), directionalityMode(source.directionalityMode)
{
    // The array pointers are already null from their member initialisers, so the setter's delete[]
    // has nothing to free.
    SetLightmaps(source.m_Lightmaps, source.m_LightmapCount);
    SetDynamicLightmaps(source.m_DynamicLightmaps, source.m_DynamicLightmapCount);
}

SharedLightmapSettingsData::~SharedLightmapSettingsData()
{
    delete[] m_Lightmaps;
    delete[] m_DynamicLightmaps;
}

void SharedLightmapSettingsData::SetLightmaps(const LightmapPair* pairs, uint32_t count)
{
    // Copied before the old array is freed, so passing this object's own array works and a failed
    // allocation leaves it unchanged.
    LightmapPair* copy = CopySharedLightmapArray(pairs, count);
    delete[] m_Lightmaps;
    m_Lightmaps = copy;
    m_LightmapCount = copy != nullptr ? count : 0;
}

void SharedLightmapSettingsData::SetDynamicLightmaps(const DynamicLightmapTriple* triples, uint32_t count)
{
    DynamicLightmapTriple* copy = CopySharedLightmapArray(triples, count);
    delete[] m_DynamicLightmaps;
    m_DynamicLightmaps = copy;
    // A null source stores count 0 whatever count was passed, so the count never exceeds the
    // storage.
    m_DynamicLightmapCount = copy != nullptr ? count : 0;
}
