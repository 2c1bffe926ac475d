#pragma once

// Assemblies: the metadata file's assembly records, used in place, listed in
// registration order, and found by name.

#include <string>
#include <vector>

struct TarvicImage;

namespace tarvic::vm
{
struct TarvicAssemblyDefinition;
struct TarvicAssemblyNameDefinition;

class Assembly
{
public:
    // Appends to the assembly list (metadata start-up only).
    static void Register(const TarvicAssemblyDefinition* assembly);
    // By assembly name, then by image name (names ending in ".dll" or ".exe"),
    // then with ".dll" and ".exe" appended. Null when nothing matches.
    static const TarvicAssemblyDefinition* Load(const char* name);
    static const TarvicAssemblyDefinition* GetLoadedAssembly(const char* name);
    static const TarvicImage* GetImage(const TarvicAssemblyDefinition* assembly);
    static const std::vector<const TarvicAssemblyDefinition*>& GetAllAssemblies();
};

class AssemblyName
{
public:
    // "Name, Version=a.b.c.d, Culture=neutral, PublicKeyToken=null" with
    // ", Retargetable=Yes" when flag 0x100 is set.
    static std::string AssemblyNameToString(const TarvicAssemblyNameDefinition& name);
};
} // namespace tarvic::vm
