/*
 * Looks a layout up in the main map without a lock, then in the pending map under the mutex, and
 * creates it when both miss; a merge later makes pending entries readable without the lock.
 */
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

#include "Runtime/GfxDevice/Geometry/VertexChannels.h"

bool operator<(const VertexChannelLayout& a, const VertexChannelLayout& b)
{
    return ChannelLayoutLess(a, b);
}

VertexDeclaration* VertexDeclarationCache::GetVertexDeclaration(const VertexChannelLayout& layout)
{
    const auto found = m_Main.find(layout);
    if (found != m_Main.end())
        return found->second;

    OrderedMutex::AutoLock lock(m_Mutex);
    const auto pending = m_Pending.find(layout);
    if (pending != m_Pending.end())
        return pending->second;
    // Created under the lock, so two threads missing the same layout share one declaration.
    VertexDeclaration* declaration = CreateVertexDeclaration(layout);
    m_Pending.emplace(layout, declaration);
    return declaration;
}

void VertexDeclarationCache::MergePending()
{
    m_Main.merge(m_Pending);
    m_Pending.clear();
}

void VertexDeclarationCache::Clear()
{
    MergePending();
    for (auto& entry : m_Main)
    {
        if (entry.second != nullptr)
            DestroyVertexDeclaration(entry.second);
    }
    m_Main.clear();
}
