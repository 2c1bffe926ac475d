/*
 * Makes declaration proxies and turns them into real declarations. The base cache's lookup calls
 * the create hook for a new layout; the record has no real declaration until a resolve asks the
 * given device for one. Clients share one cache through Acquire and Release.
 */
#include "Runtime/GfxDevice/ThreadedProxies.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
// Written by the clients' construction and destruction on the main thread.
ThreadedVertexDeclarationCache* s_ThreadedDeclarations = nullptr;

ThreadedVertexDeclaration* AsDeclarationProxy(VertexDeclaration* declaration)
{
    return reinterpret_cast<ThreadedVertexDeclaration*>(declaration);
}
} // namespace

VertexDeclaration* ResolveThreadedVertexDeclaration(VertexDeclaration* proxy, GfxDevice& realDevice)
{
    if (proxy == nullptr)
        return nullptr;
    ThreadedVertexDeclaration* record = AsDeclarationProxy(proxy);
    // A null answer looks like an unresolved proxy, so the device is asked again at the next
    // resolve.
    if (record->real == nullptr)
        record->real = realDevice.GetVertexDeclaration(record->layout);
    return record->real;
}

ThreadedVertexDeclarationCache::~ThreadedVertexDeclarationCache()
{
    // Has to run here: in the base destructor the DestroyVertexDeclaration override would already
    // be gone.
    Clear();
}

ThreadedVertexDeclarationCache* ThreadedVertexDeclarationCache::Acquire()
{
    // A new cache starts with m_References at 1, so only the other branch adds.
    if (s_ThreadedDeclarations == nullptr)
        s_ThreadedDeclarations = KORVA_NEW(ThreadedVertexDeclarationCache, MemLabel::GfxDevice);
    else
        s_ThreadedDeclarations->m_References.fetch_add(1, std::memory_order_relaxed);
    return s_ThreadedDeclarations;
}

void ThreadedVertexDeclarationCache::Release(ThreadedVertexDeclarationCache* cache)
{
    if (cache == nullptr)
        return;
    cache->MergePending();
    // fetch_sub returns the count before the drop: 2 leaves one holder, 1 was the last.
    if (cache->m_References.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (s_ThreadedDeclarations == cache)
        s_ThreadedDeclarations = nullptr;
    KORVA_DELETE(cache, MemLabel::GfxDevice);
}

ThreadedVertexDeclarationCache* ThreadedVertexDeclarationCache::Get()
{
    return s_ThreadedDeclarations;
}

VertexDeclaration* ThreadedVertexDeclarationCache::CreateVertexDeclaration(const VertexChannelLayout& layout)
{
    auto* record =
        static_cast<ThreadedVertexDeclaration*>(KORVA_MALLOC_ALIGNED(MemLabel::GfxThread, sizeof(ThreadedVertexDeclaration), 16));
    // The allocation is raw memory, so both fields are set before the record leaves.
    record->real = nullptr;
    record->layout = layout;
    return reinterpret_cast<VertexDeclaration*>(record);
}

void ThreadedVertexDeclarationCache::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    // The real declaration belongs to the real device's own cache.
    if (declaration != nullptr)
        KORVA_FREE(MemLabel::GfxThread, AsDeclarationProxy(declaration));
}
