// The fuzz entry of tvplay's command-line reader: any argument list (the
// input's NUL-separated parts) is read or refused, never a fault, and what it
// accepts holds together.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"
#include "tools/TarvicPlay/Options.h"

KORVA_FUZZ_ENTRY(TvplayOptionsFuzzer)(const uint8_t* data, size_t size)
{
    const std::vector<std::string> arguments = SplitCommandLine("tvplay", data, size);
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    tvplay::Options options;
    std::string error;
    if (!tvplay::ParseOptions(int(argv.size()), argv.data(), "KorvaEngine.dll,Smoke.dll", options, error))
        return 0;
    // Something to do, a data folder, a clock step in range, whole objects.
    if (options.dataFolder.empty() || (!options.printImages && options.method.empty() && options.frames < 0) ||
        !(options.deltaTime >= 0.0 && options.deltaTime <= 10.0) || (!options.objects.empty() && options.frames < 0))
        std::abort();
    for (const tvplay::ObjectRequest& object : options.objects)
        if (object.name.empty() || object.classes.empty() ||
            std::find(object.classes.begin(), object.classes.end(), "") != object.classes.end())
            std::abort();
    return 0;
}
