#include "Platform/Foundation/AutoreleasePool.h"

#include <vector>

namespace
{
struct PendingRelease
{
    void (*release)(void* object);
    void* object;
};

// One thread's pools: the pending releases in order and, per open pool, where
// its share begins. Entries below the first pool belong to no pool and drain
// when the thread ends.
struct ThreadPools
{
    std::vector<PendingRelease> pending;
    std::vector<size_t> starts;

    ~ThreadPools() { Drain(0); }

    void Drain(size_t from)
    {
        // A release may autorelease again, so the list is re-read each time.
        while (pending.size() > from)
        {
            std::vector<PendingRelease> batch(pending.begin() + static_cast<std::ptrdiff_t>(from), pending.end());
            pending.resize(from);
            for (const PendingRelease& entry : batch)
                entry.release(entry.object);
        }
    }
};

ThreadPools& GetThreadPools()
{
    thread_local ThreadPools pools;
    return pools;
}
} // namespace

AutoreleasePool::AutoreleasePool()
{
    ThreadPools& pools = GetThreadPools();
    pools.starts.push_back(pools.pending.size());
}

AutoreleasePool::~AutoreleasePool()
{
    ThreadPools& pools = GetThreadPools();
    const size_t start = pools.starts.back();
    pools.starts.pop_back();
    pools.Drain(start);
}

bool AutoreleasePool::Add(void (*release)(void* object), void* object)
{
    ThreadPools& pools = GetThreadPools();
    pools.pending.push_back({release, object});
    return !pools.starts.empty();
}

size_t AutoreleasePool::Depth()
{
    return GetThreadPools().starts.size();
}

size_t AutoreleasePool::PendingCount()
{
    return GetThreadPools().pending.size();
}
