// The fuzz entry of korva-player's command-line reader: any argument list (the
// input's NUL-separated parts) is read or refused with a reason, never a fault,
// and what it accepts holds together; every argument also through the test
// player's device-facts reader.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/Korva/ScriptingShellServices.h"
#include "Classes/Player/HeadlessPlayer.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"

KORVA_FUZZ_ENTRY(PlayerArgumentsFuzzer)(const uint8_t* data, size_t size)
{
    const std::vector<std::string> arguments = SplitCommandLine("korva-player", data, size);
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    for (const std::string& argument : arguments)
    {
        ShellDeviceFacts facts;
        if (ParseDeviceFactsOption(argument.c_str(), facts) &&
            (facts.processorCount < 0 || facts.processorCount > 4096 || facts.memoryMB < 0 ||
             (facts.processorType.empty() && facts.processorCount == 0 && facts.memoryMB == 0)))
            std::abort();
    }
    HeadlessPlayerOptions options;
    std::string error;
    if (!ParseHeadlessPlayerArguments(int(argv.size()), argv.data(), options, error))
    {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (options.help || options.version)
        return 0;
    // At most one limit; each given one in range; a bundle; engine flags begin with '-'.
    if ((options.frames >= 0 && options.seconds >= 0.0) || options.frames == 0 || options.frames < -1 ||
        (options.seconds != -1.0 && !(options.seconds > 0.0)) || (options.frameStep != -1.0 && !(options.frameStep > 0.0)))
        std::abort();
    if (options.bundleFolder.empty() || (!options.engineArguments.empty() && options.engineArguments.front()[0] != '-'))
        std::abort();
    return 0;
}
