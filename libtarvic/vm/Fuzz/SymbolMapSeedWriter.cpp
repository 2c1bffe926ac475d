// Writes the symbol-map entry's seed corpus with the maps' own writer: empty
// and single-record maps, records around the entry's method addresses, and
// maps whose count says more or less than they hold.

#include <string>
#include <vector>

#include "libtarvic/vm/Fuzz/SymbolMapWriter.h"
#include "tools/FuzzSupport/SeedCorpus.h"

using tarvic::vm::testing::SymbolMapEntry;
using tarvic::vm::testing::WriteSymbolMap;

KORVA_SEED_WRITER(SymbolMapSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv,
                         [](const std::vector<std::string>&)
                         {
                             const std::vector<SymbolMapEntry> records = {{0x10, 0x30}, {0x40, 0x20}, {0x80, 0x10}, {0x100, 0x100}};
                             return SeedCorpus{
                                 WriteSymbolMap({}),
                                 WriteSymbolMap({{0x10, 0x30}}),
                                 WriteSymbolMap(records),
                                 WriteSymbolMap(records, 9),
                                 WriteSymbolMap(records, 2),
                                 WriteSymbolMap(records, 0xFFFFFFFF),
                                 WriteSymbolMap({{0xFFFFFFFFFFFFFFF0ull, 0xFFFFFFFF}}),
                             };
                         });
}
