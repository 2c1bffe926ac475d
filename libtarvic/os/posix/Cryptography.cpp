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
    s_RandomDescriptor.store(open("/dev/urandom", O_RDONLY | O_CLOEXEC), std::memory_order_release);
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
