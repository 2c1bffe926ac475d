#include "os/Cryptography.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace tarvic::os
{
namespace
{
// Opened by the class library's first provider request and never closed.
std::atomic<int> s_RandomDescriptor{-1};
} // namespace

bool Cryptography::OpenCryptographyProvider()
{
    // Every provider the class library makes asks again; one descriptor serves
    // them all, so repeated requests do not use up descriptors.
    if (s_RandomDescriptor.load(std::memory_order_acquire) >= 0)
        return true;
    const int descriptor = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    int expected = -1;
    if (!s_RandomDescriptor.compare_exchange_strong(expected, descriptor, std::memory_order_acq_rel) && descriptor >= 0)
        close(descriptor);
    return true;
}

void* Cryptography::GetCryptographyProvider()
{
    const int descriptor = s_RandomDescriptor.load(std::memory_order_acquire);
    return descriptor < 0 ? nullptr : reinterpret_cast<void*>(static_cast<intptr_t>(descriptor));
}

bool Cryptography::FillBufferWithRandomBytes(void* provider, uint32_t count, unsigned char* buffer)
{
    const int descriptor = s_RandomDescriptor.load(std::memory_order_acquire);
    if (descriptor < 0 || provider != reinterpret_cast<void*>(static_cast<intptr_t>(descriptor)))
        return false;
    uint32_t filled = 0;
    while (filled < count)
    {
        const ssize_t result = read(descriptor, buffer + filled, count - filled);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return false;
        filled += static_cast<uint32_t>(result);
    }
    return true;
}

void Cryptography::ReleaseCryptographyProvider(void*)
{
}
} // namespace tarvic::os
