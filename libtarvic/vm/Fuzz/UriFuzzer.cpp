// The fuzz entry of the addresses over the Play program: the bytes before the
// first zero are a base address, the rest a reference, both UTF-8. Each is
// parsed, the reference resolved against the base and the result's texts
// read; a managed exception (a malformed address) is an answer, a fault, a
// hang or a leak is not.

#include "libtarvic/vm/Fuzz/ClassLibraryExtrasFuzz.h"
#include "tarvic-program.h"
#include "tools/FuzzSupport/FuzzEntry.h"

KORVA_FUZZ_INITIALIZE(UriFuzzer)(int*, char***)
{
    extrasfuzz::StartOnce();
    return 0;
}

KORVA_FUZZ_ENTRY(UriFuzzer)(const uint8_t* data, size_t size)
{
    extrasfuzz::StartOnce();
    if (size > 8192)
        return 0;
    size_t split = 0;
    while (split < size && data[split] != 0)
        ++split;
    System_String* baseText = extrasfuzz::Text(data, split);
    System_String* reference = extrasfuzz::Text(data + std::min(split + 1, size), size - std::min(split + 1, size));
    extrasfuzz::Answer(
        [&]
        {
            auto* relative = reinterpret_cast<System_Uri*>(extrasfuzz::NewCore("System", "Uri"));
            System_Uri_ctor_String_UriKind(relative, reference, 0, nullptr);
            KORVA_FUZZ_CHECK(System_Uri_ToString(relative, nullptr) != nullptr, "an address has a text");
        });
    extrasfuzz::Answer(
        [&]
        {
            auto* base = reinterpret_cast<System_Uri*>(extrasfuzz::NewCore("System", "Uri"));
            System_Uri_ctor_String(base, baseText, nullptr);
            KORVA_FUZZ_CHECK(System_Uri_get_IsAbsoluteUri(base, nullptr), "a base parsed as absolute is absolute");
            auto* resolved = reinterpret_cast<System_Uri*>(extrasfuzz::NewCore("System", "Uri"));
            System_Uri_ctor_Uri_String(resolved, base, reference, nullptr);
            KORVA_FUZZ_CHECK(System_Uri_get_IsAbsoluteUri(resolved, nullptr), "a resolved address is absolute");
            KORVA_FUZZ_CHECK(System_Uri_get_AbsoluteUri(resolved, nullptr) != nullptr, "a resolved address has its text");
        });
    return 0;
}
