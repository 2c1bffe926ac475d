// The collector's object-descriptor call, observed on its way there: the test
// links with --wrap for its symbol, so the class model's calls reach this first.

#include <mutex>
#include <pthread.h>

#include "gc/GarbageCollector.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"

extern "C" tarvic::gc::GCDescriptor __real__ZN6tarvic2gc16GarbageCollector23MakeDescriptorForObjectEPKmm(const uint64_t* bitmap,
                                                                                                         size_t bitCount);

namespace tarvic::vm::testing
{
namespace
{
std::mutex s_Lock;
DescriptorCall s_LastCall;

// Whether an address lies in the calling thread's stack.
bool OnCurrentStack(const void* address)
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return false;
    void* low = nullptr;
    size_t size = 0;
    pthread_attr_getstack(&attributes, &low, &size);
    pthread_attr_destroy(&attributes);
    const auto* bottom = static_cast<const uint8_t*>(low);
    const auto* pointer = static_cast<const uint8_t*>(address);
    return pointer >= bottom && pointer < bottom + size;
}
} // namespace

DescriptorCall LastDescriptorCall()
{
    std::lock_guard<std::mutex> lock(s_Lock);
    return s_LastCall;
}

void RecordDescriptorCall(const uint64_t* bitmap, size_t bitCount)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    s_LastCall.bitCount = bitCount;
    s_LastCall.bitmapOnStack = OnCurrentStack(bitmap);
    s_LastCall.bits.assign(bitmap, bitmap + (bitCount + 63) / 64);
}
} // namespace tarvic::vm::testing

extern "C" tarvic::gc::GCDescriptor __wrap__ZN6tarvic2gc16GarbageCollector23MakeDescriptorForObjectEPKmm(const uint64_t* bitmap,
                                                                                                         size_t bitCount)
{
    tarvic::vm::testing::RecordDescriptorCall(bitmap, bitCount);
    return __real__ZN6tarvic2gc16GarbageCollector23MakeDescriptorForObjectEPKmm(bitmap, bitCount);
}
