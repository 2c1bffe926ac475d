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
    return true;
}

void* RNGCryptoServiceProvider::RngInitialize(TarvicArray* seed)
{
    void* provider = os::Cryptography::GetCryptographyProvider();
    if (provider != nullptr && seed != nullptr)
    {
        // The seed's bytes are overwritten in a scratch copy and dropped, as
        // the device cannot be seeded.
        const uint32_t length = vm::Array::GetLength(seed);
        std::vector<unsigned char> scratch(vm::Array::GetFirstElementAddress(seed), vm::Array::GetFirstElementAddress(seed) + length);
        os::Cryptography::FillBufferWithRandomBytes(provider, length, scratch.data());
        std::memset(scratch.data(), 0, scratch.size());
    }
    return provider;
}

void* RNGCryptoServiceProvider::RngGetBytes(void* provider, TarvicArray* data)
{
    const uint32_t length = vm::Array::GetLength(data);
    unsigned char* bytes = vm::Array::GetFirstElementAddress(data);
    if (os::Cryptography::FillBufferWithRandomBytes(provider, length, bytes))
        return provider;
    os::Cryptography::ReleaseCryptographyProvider(provider);
    os::Cryptography::OpenCryptographyProvider();
    provider = os::Cryptography::GetCryptographyProvider();
    if (provider != nullptr && os::Cryptography::FillBufferWithRandomBytes(provider, length, bytes))
        return provider;
    os::Cryptography::ReleaseCryptographyProvider(provider);
    return nullptr;
}

void RNGCryptoServiceProvider::RngClose(void* provider)
{
    os::Cryptography::ReleaseCryptographyProvider(provider);
}
} // namespace tarvic::icalls::mscorlib::System::Security::Cryptography
