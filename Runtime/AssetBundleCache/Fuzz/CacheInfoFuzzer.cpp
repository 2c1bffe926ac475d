// The cache's item info file reader: the bytes are an item folder's "__info". A
// file that is accepted with its names must hold exactly the count of line 3, each
// name non-empty and without a line break, and must read the same once written back.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/AssetBundleCache/CachingManager.h"
#include "Runtime/Files/FileSystem.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"

namespace
{
const std::string& Folder()
{
    static const std::string folder = MakeFuzzFolder("cacheinfo");
    return folder;
}
} // namespace

KORVA_FUZZ_ENTRY(CacheInfoFuzzer)(const uint8_t* data, size_t size)
{
    if (GetFileSystem() == nullptr)
        CreateFileSystem();
    SilenceEngineConsole();
    const std::string folder = Folder();
    if (!WriteWholeFile(folder + "/__info", data, size))
        abort();

    int64_t time = 0;
    const bool timeOnly = ReadCacheInfoFile(folder.c_str(), &time, nullptr);
    std::vector<EngineString> names;
    int64_t again = 0;
    if (ReadCacheInfoFile(folder.c_str(), &again, &names))
    {
        KORVA_FUZZ_CHECK(timeOnly, "a file accepted with its names is accepted without them");
        KORVA_FUZZ_CHECK(time == again, "line 2 reads the same");
        for (const EngineString& name : names)
            KORVA_FUZZ_CHECK(!name.empty() && name.find('\n') == EngineString::npos, "names are single non-empty lines");
        if (!names.empty())
        {
            KORVA_FUZZ_CHECK(WriteCacheInfoFileWithTime(folder.c_str(), names, time) > 0, "accepted names can be written");
            std::vector<EngineString> written;
            int64_t writtenTime = 0;
            KORVA_FUZZ_CHECK(ReadCacheInfoFile(folder.c_str(), &writtenTime, &written), "a written file reads back");
            KORVA_FUZZ_CHECK(written == names && writtenTime == int64_t(int32_t(time)), "the same names and time");
        }
    }
    RestoreEngineConsole();
    return 0;
}
