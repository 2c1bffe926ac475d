// A fuzz entry that only reports each input's size, so the replay main's own
// handling of its command line can be tested.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "tools/FuzzSupport/FuzzEntry.h"

KORVA_FUZZ_ENTRY(ReplayProbe)(const uint8_t* data, size_t size)
{
    (void)data;
    printf("input of %zu bytes\n", size);
    return 0;
}
