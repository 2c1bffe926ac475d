#pragma once

// tvplay's command line: the options it reads and their checks, apart from
// the program so that a fuzz entry reads outside text with them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Strings/EngineString.h"

namespace tvplay
{
// A game object to make: its name and the script classes of its behaviours.
struct ObjectRequest
{
    std::string name;
    std::vector<std::string> classes;
};

struct Options
{
    std::string dataFolder;
    std::vector<EngineString> assemblies;
    bool printImages = false;
    // The test mesh module in place of the default.
    bool fakeMeshes = false;
    std::string method;
    int32_t instanceID = 0;
    std::vector<ObjectRequest> objects;
    // (child, parent): a bare game object under one of the objects made.
    std::vector<std::pair<std::string, std::string>> children;
    int32_t frames = -1;
    double deltaTime = 0.02;
};

// Names split at every comma; empty names stay.
std::vector<EngineString> SplitNames(const std::string& text);

// False with an empty error for --help, with the error otherwise. The
// assemblies start as defaultAssemblies.
bool ParseOptions(int argc, const char* const* argv, const char* defaultAssemblies, Options& options, std::string& error);
} // namespace tvplay
