/*
 * Reads the command line from left to right into an Options, checking each value as it is met, and
 * then checks the combination once all options are known. A failure returns at once with its
 * message, so the first mistake is the one reported. SplitNames serves both the assembly lists and
 * the class lists; only the class lists refuse empty names.
 */
#include "tools/TarvicPlay/Options.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace tvplay
{
// The result has one name more than the text has commas: "A.dll,,B.dll" gives three, the middle
// one empty. Keeping the empty ones preserves the position of the names after them.
std::vector<EngineString> SplitNames(const std::string& text)
{
    std::vector<EngineString> names;
    size_t start = 0;
    for (;;)
    {
        const size_t comma = text.find(',', start);
        names.emplace_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return names;
        start = comma + 1;
    }
}

// The options are filled in as they are read, so after a false return they may be half set. The
// error must be empty on entry, because --help leaves it untouched and the caller tells help from
// a mistake by that.
bool ParseOptions(int argc, const char* const* argv, const char* defaultAssemblies, Options& options, std::string& error)
{
    options.assemblies = SplitNames(defaultAssemblies);
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (option == "--help")
            return false;
        if (option == "--print-images")
        {
            options.printImages = true;
            continue;
        }
        if (option == "--fake-meshes")
        {
            options.fakeMeshes = true;
            continue;
        }
        // Each name listed here needs a branch below, since the last branch takes whatever is left
        // as --instance-id.
        if (option != "--data" && option != "--assemblies" && option != "--invoke" && option != "--instance-id" && option != "--object" &&
            option != "--child" && option != "--frames" && option != "--dt")
        {
            error = "unknown option '" + option + "'";
            return false;
        }
        if (i + 1 >= argc)
        {
            error = option + " needs a value";
            return false;
        }
        // Stepping over the value keeps it from being read as an option; "--data --help" therefore
        // names a folder called "--help".
        const std::string value = argv[++i];
        if (option == "--data")
            options.dataFolder = value;
        else if (option == "--assemblies")
            options.assemblies = SplitNames(value);
        else if (option == "--invoke")
            options.method = value;
        else if (option == "--object")
        {
            const size_t equals = value.find('=');
            ObjectRequest request;
            if (equals != std::string::npos)
            {
                request.name = value.substr(0, equals);
                for (const EngineString& name : SplitNames(value.substr(equals + 1)))
                    request.classes.emplace_back(name.c_str());
            }
            // A value without "=" leaves the request empty and is caught here too, as are "A=" and
            // "A=X,,Y", whose class lists hold an empty name.
            if (request.name.empty() || request.classes.empty() ||
                std::find(request.classes.begin(), request.classes.end(), "") != request.classes.end())
            {
                error = "--object needs NAME=Ns.Class[,Ns.Class...], found '" + value + "'";
                return false;
            }
            options.objects.push_back(std::move(request));
        }
        else if (option == "--child")
        {
            const size_t equals = value.find('=');
            // Only the form is checked here; whether PARENT exists is found out when the objects
            // are made.
            if (equals == std::string::npos || equals == 0 || equals + 1 == value.size())
            {
                error = "--child needs NAME=PARENT, found '" + value + "'";
                return false;
            }
            options.children.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        }
        else if (option == "--frames")
        {
            const auto [end, result] = std::from_chars(value.data(), value.data() + value.size(), options.frames);
            // "3x" stops before the end and "3000000000" does not fit 32 bits. A negative count is
            // refused because -1 means that --frames was not given.
            if (result != std::errc() || end != value.data() + value.size() || options.frames < 0)
            {
                error = "--frames needs a count of 0 or more, found '" + value + "'";
                return false;
            }
        }
        else if (option == "--dt")
        {
            char* end = nullptr;
            options.deltaTime = std::strtod(value.c_str(), &end);
            // An empty value leaves end at the terminator, so it needs its own test. The range is
            // written as a negated "inside" test so that "nan", which strtod accepts, is refused
            // too.
            if (value.empty() || *end != '\0' || !(options.deltaTime >= 0.0 && options.deltaTime <= 10.0))
            {
                error = "--dt needs seconds from 0 to 10, found '" + value + "'";
                return false;
            }
        }
        else
        {
            const auto [end, result] = std::from_chars(value.data(), value.data() + value.size(), options.instanceID);
            if (result != std::errc() || end != value.data() + value.size())
            {
                error = "--instance-id needs a 32-bit integer, found '" + value + "'";
                return false;
            }
        }
    }
    // These checks wait for the end of the loop, so the order of the options does not matter.
    if (options.dataFolder.empty())
    {
        error = "--data is required";
        return false;
    }
    if (!options.printImages && options.method.empty() && options.frames < 0)
    {
        error = "nothing to do: give --print-images, --invoke or --frames";
        return false;
    }
    if (!options.objects.empty() && options.frames < 0)
    {
        error = "--object needs --frames";
        return false;
    }
    return true;
}
} // namespace tvplay
