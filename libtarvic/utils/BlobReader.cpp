/*
 * Decodes a metadata constant into the caller's output according to its element type. Numbers are
 * copied at their own width, strings are built by a factory registered beforehand, and other
 * references can only be null. Results are 0 for success and -1 for failure, which leaves the
 * output untouched.
 */
#include "utils/BlobReader.h"

#include <atomic>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"

namespace
{
std::atomic<tarvic::utils::BlobStringFactory> s_StringFactory{nullptr};

// ECMA-335 element type codes the reader knows.
enum ElementType : int
{
    kBoolean = 2,
    kChar = 3,
    kI1 = 4,
    kU1 = 5,
    kI2 = 6,
    kU2 = 7,
    kI4 = 8,
    kU4 = 9,
    kI8 = 10,
    kU8 = 11,
    kR4 = 12,
    kR8 = 13,
    kString = 14,
    kClass = 18,
    kGenericInstance = 21,
    kObject = 28,
    kSzArray = 29,
};
} // namespace

namespace tarvic::utils
{
void SetBlobStringFactory(BlobStringFactory factory)
{
    s_StringFactory.store(factory, std::memory_order_release);
}

int ReadBlobConstant(int elementType, const char* blob, void* output)
{
    switch (elementType)
    {
    case kBoolean:
    case kI1:
    case kU1:
        // The caller's output must have room for the type's width. memcpy is used because a blob
        // need not be aligned.
        std::memcpy(output, blob, 1);
        return 0;
    case kChar:
    case kI2:
    case kU2:
        std::memcpy(output, blob, 2);
        return 0;
    case kI4:
    case kU4:
    case kR4:
        std::memcpy(output, blob, 4);
        return 0;
    case kI8:
    case kU8:
    case kR8:
        std::memcpy(output, blob, 8);
        return 0;
    case kString:
    {
        TarvicString* string = nullptr;
        if (blob != nullptr)
        {
            int32_t length = 0;
            // A string is a four-byte length followed by its bytes: for length 5 the factory gets
            // blob + 4 and 5. A null blob gives a null string and needs no factory.
            std::memcpy(&length, blob, sizeof(length));
            const BlobStringFactory factory = s_StringFactory.load(std::memory_order_acquire);
            if (length < 0 || factory == nullptr)
            {
                ErrorString(length < 0 ? "Metadata string constant with a negative length"
                                       : "No managed string factory to read a metadata string constant");
                return -1;
            }
            string = factory(blob + sizeof(length), static_cast<uint32_t>(length));
        }
        std::memcpy(output, &string, sizeof(string));
        return 0;
    }
    case kClass:
    case kGenericInstance:
    case kObject:
    case kSzArray:
    {
        void* const null = nullptr;
        std::memcpy(output, &null, sizeof(null));
        return 0;
    }
    default:
        return -1;
    }
}
} // namespace tarvic::utils
