// The local kit's store reader: the bytes are a store file. A store that reads
// is written and read again, and the second writing must equal the first.

#include <cstdint>
#include <string>

#include "Platform/GameKit/GameKit.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

KORVA_FUZZ_ENTRY(GameKitStoreFuzzer)(const uint8_t* data, size_t size)
{
    GameKit::Store store;
    std::string error;
    if (!GameKit::ReadStore(data, size, store, error))
    {
        KORVA_FUZZ_CHECK(!error.empty(), "a refused store says why");
        return 0;
    }
    const std::string first = GameKit::WriteStore(store);
    GameKit::Store again;
    KORVA_FUZZ_CHECK(GameKit::ReadStore(first.data(), first.size(), again, error), "what the kit wrote reads");
    KORVA_FUZZ_CHECK(GameKit::WriteStore(again) == first, "writing what was read changes the store");
    return 0;
}
