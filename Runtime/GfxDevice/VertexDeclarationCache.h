#pragma once

#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Threads/LockOrder.h"

bool operator<(const VertexChannelLayout& a, const VertexChannelLayout& b);

// One declaration per distinct channel layout for the device's lifetime,
// created through the back end and destroyed all at once. Lookups come from
// any thread: the main map is read without a lock and changes only in
// MergePending and Clear, which run when no lookup can; the pending map,
// under the mutex, receives every declaration made since the last merge.
class VertexDeclarationCache
{
public:
    VertexDeclarationCache() = default;
    VertexDeclarationCache(const VertexDeclarationCache&) = delete;
    VertexDeclarationCache& operator=(const VertexDeclarationCache&) = delete;
    // The declarations must have been destroyed by Clear before.
    virtual ~VertexDeclarationCache() = default;

    // The cached declaration, created once; a null creation is kept too, so a
    // layout the back end cannot express is not tried again.
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout);

    // Moves the pending entries into the main map; takes no lock.
    void MergePending();
    // MergePending, then destroys every declaration in key order and empties both maps.
    void Clear();

    size_t GetMainCount() const { return m_Main.size(); }
    size_t GetPendingCount() const { return m_Pending.size(); }

protected:
    virtual VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) = 0;
    virtual void DestroyVertexDeclaration(VertexDeclaration* declaration) = 0;
    // The mutex that guards the pending map and creation.
    OrderedMutex& GetMutex() { return m_Mutex; }

private:
    using DeclarationMap = std::map<VertexChannelLayout, VertexDeclaration*, std::less<VertexChannelLayout>,
                                    stl_allocator<std::pair<const VertexChannelLayout, VertexDeclaration*>, MemLabel::VertexData>>;
    DeclarationMap m_Main;
    DeclarationMap m_Pending;
    OrderedMutex m_Mutex{LockRank::kVertexDeclarations};
};
