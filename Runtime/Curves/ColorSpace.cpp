/*
 * Publishes the settings' source through one atomic pointer; the release store pairs with the
 * acquire load, so a reader also sees the object's earlier setup.
 */
#include "Runtime/Curves/ColorSpace.h"

#include <atomic>

namespace
{
std::atomic<const IActiveColorSpaceSource*> s_ColorSpaceSource{nullptr};
}

void SetActiveColorSpaceSource(const IActiveColorSpaceSource* source)
{
    s_ColorSpaceSource.store(source, std::memory_order_release);
}

int32_t GetActiveColorSpace()
{
    const IActiveColorSpaceSource* source = s_ColorSpaceSource.load(std::memory_order_acquire);
    return source != nullptr ? source->GetActiveColorSpace() : kUninitializedColorSpace;
}
