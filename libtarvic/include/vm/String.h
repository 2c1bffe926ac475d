#pragma once

// Managed strings: the header, a 32-bit length, the UTF-16 code units and a
// zero terminator, in pointer-free collector memory.

#include <cstdint>
#include <string>

struct TarvicClass;
struct TarvicString;

namespace tarvic::vm
{
class String
{
public:
    // Lengths above this raise System.OutOfMemoryException: its byte size,
    // 24 + 2 (n + 1), must stay within an int32_t.
    static constexpr int32_t kMaxLength = (INT32_MAX - 26) / 2;

    // The text up to its NUL.
    static TarvicString* New(const char* utf8);
    static TarvicString* NewWrapper(const char* utf8);
    // A string of the UTF-8 bytes; invalid UTF-8 and length 0 give the shared
    // empty string.
    static TarvicString* NewLen(const char* utf8, uint32_t length);
    // Code units as allocated, terminator set.
    static TarvicString* NewSize(int32_t length);

    // Makes the shared empty string (start-up, before other threads run) and
    // releases it (shutdown).
    static void Empty(TarvicClass* stringClass);
    static void ReleaseEmpty();

    static int32_t GetLength(const TarvicString* string);
    static char16_t* GetChars(TarvicString* string);
    static const char16_t* GetChars(const TarvicString* string);
    static int32_t GetHash(const TarvicString* string);
    // The text as UTF-8; a null string gives "".
    static std::string ToUtf8(const TarvicString* string);
};
} // namespace tarvic::vm
