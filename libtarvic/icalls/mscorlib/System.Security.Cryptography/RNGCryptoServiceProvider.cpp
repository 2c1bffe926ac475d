/*
 * Hands the operating system's random bytes to managed code through a provider pointer carried as
 * an integer handle. The calls run in the order open, initialise, get bytes, close. RngGetBytes
 * may exchange the provider, so the caller must go on with the handle it returns.
 */
#include "libtarvic/icalls/mscorlib/System.Security.Cryptography/RNGCryptoServiceProvider.h"

#include <cstring>
#include <vector>

#include "libtarvic/include/vm/Array.h"
#include "os/Cryptography.h"

namespace tarvic::icalls::mscorlib::System::Security::Cryptography
{
bool RNGCryptoServiceProvider::RngOpen()
{
    os::Cryptography::OpenCryptographyProvider();
    // True comes back whatever the opening did; a failure shows later as a 0 from RngInitialize.
    return true;
}

intptr_t RNGCryptoServiceProvider::RngInitialize(TarvicArray* seed)
{
    void* provider = os::Cryptography::GetCryptographyProvider();
    if (provider != nullptr && seed != nullptr)
    {
        // The seed's bytes are overwritten in a scratch copy and dropped, as
        // the device cannot be seeded.
        const uint32_t length = vm::Array::GetLength(seed);
        // Working on a copy leaves the caller's seed array unchanged.
        std::vector<unsigned char> scratch(vm::Array::GetFirstElementAddress(seed), vm::Array::GetFirstElementAddress(seed) + length);
        os::Cryptography::FillBufferWithRandomBytes(provider, length, scratch.data());
        std::memset(scratch.data(), 0, scratch.size());
    }
    return reinterpret_cast<intptr_t>(provider);
}

intptr_t RNGCryptoServiceProvider::RngGetBytes(intptr_t handle, TarvicArray* data)
{
    void* provider = reinterpret_cast<void*>(handle);
    const uint32_t length = vm::Array::GetLength(data);
    unsigned char* bytes = vm::Array::GetFirstElementAddress(data);
    if (os::Cryptography::FillBufferWithRandomBytes(provider, length, bytes))
        return handle;
    // The failing provider is released before another is opened, so from here on the handle passed
    // in must not be used again.
    os::Cryptography::ReleaseCryptographyProvider(provider);
    os::Cryptography::OpenCryptographyProvider();
    provider = os::Cryptography::GetCryptographyProvider();
    // The second attempt fills the whole array from the start, so nothing depends on how far the
    // first one got.
    if (provider != nullptr && os::Cryptography::FillBufferWithRandomBytes(provider, length, bytes))
        return reinterpret_cast<intptr_t>(provider);
    os::Cryptography::ReleaseCryptographyProvider(provider);
    return 0;
}

void RNGCryptoServiceProvider::RngClose(intptr_t handle)
{
    os::Cryptography::ReleaseCryptographyProvider(reinterpret_cast<void*>(handle));
}
} // namespace tarvic::icalls::mscorlib::System::Security::Cryptography
