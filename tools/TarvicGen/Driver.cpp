// The command line of tvgen.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "libtarvic/include/vm/MetadataVerifier.h"
#include "tools/TarvicGen/Driver.h"
#include "tools/TarvicGen/Files.h"
#include "tools/TarvicGen/Generator.h"
#include "tools/TarvicGen/Layout.h"
#include "tools/TarvicGen/Resolver.h"

namespace
{
const char* const kUsage = "usage: tvgen --program NAME --out DIR [--data DIR] [--print-layout[=FILE]] [--manifest[=FILE]]\n"
                           "             --assembly NAME FILE... [--assembly NAME FILE...]...\n"
                           "\n"
                           "Reads each assembly's declaration files (*.tvd: C# declarations without bodies)\n"
                           "and its hand-written bodies (*.cpp, *.h, scanned for the TV_ usage macros); a\n"
                           "folder stands for the *.tvd, *.cpp and *.h files in it. Writes the program's\n"
                           "C++ (layout structs, prototypes, usage slots, registration records, invokers,\n"
                           "stubs, internal-call registration) into --out and its metadata file into\n"
                           "<--data>/Managed/Metadata/global-metadata.dat (--data defaults to DIR/Data).\n"
                           "The same inputs in any order give byte-identical outputs.\n"
                           "\n"
                           "  --print-layout[=FILE]  list every type's sizes and field offsets\n"
                           "  --manifest[=FILE]      list every method, its C++ symbol and its code\n"
                           "  --help                 this text\n"
                           "\n"
                           "Example:\n"
                           "  # from the repository root, after cmake --build --preset release --target tvgen\n"
                           "  build/release/tools/TarvicGen/tvgen --program Mini --out /tmp/Mini \\\n"
                           "        --assembly mscorlib Converted/mscorlib --assembly Mini Converted/Fixtures/Mini\n"
                           "\n"
                           "Errors name the file and line; the exit status is 0 on success, 2 for a usage\n"
                           "error and 1 for a failed generation. --version prints the engine version.\n";

// The comparison is exact and includes the dot, so the case of the extension matters.
bool HasExtension(const std::string& path, const char* extension)
{
    return std::filesystem::path(path).extension() == extension;
}

// Sorts a path into the assembly's declaration or body files by its extension. A folder is read
// one level deep, because only its regular files are passed on. An existing file with another
// extension is ignored without an error.
bool AddInput(tvgen::InputAssembly& assembly, const std::string& path)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
    {
        for (const auto& entry : std::filesystem::directory_iterator(path, error))
            if (entry.is_regular_file())
                AddInput(assembly, entry.path().string());
        return !error;
    }
    // The extension is tested before existence, so a missing .cpp or .tvd file is accepted here. A
    // missing body file is reported later, when the planner reads it.
    if (HasExtension(path, ".tvd"))
        assembly.declarationFiles.push_back(path);
    else if (HasExtension(path, ".cpp") || HasExtension(path, ".cc") || HasExtension(path, ".h"))
        assembly.bodyFiles.push_back(path);
    else if (!std::filesystem::exists(path, error))
    {
        std::fprintf(stderr, "%s:0: error: no such file or folder\n", path.c_str());
        return false;
    }
    return true;
}

bool WriteListing(const std::string& target, const std::string& text, std::FILE* out)
{
    // An empty target means that the option was given without a file name, and the listing goes to
    // the caller's stream.
    if (target.empty())
    {
        std::fputs(text.c_str(), out);
        return true;
    }
    if (!tvgen::WriteFileIfChanged(target, text))
    {
        std::fprintf(stderr, "%s:0: error: cannot write the listing\n", target.c_str());
        return false;
    }
    return true;
}
} // namespace

namespace tvgen
{
// A command line tvgen cannot run with; 1 is a failed generation.
constexpr int kUsageError = 2;

// Arguments are parsed completely before generation starts. Return codes follow the kind of
// failure: malformed options give kUsageError, while a bad input path, a GenError, failed metadata
// verification or a failed write gives 1.
int RunCommandLine(int argc, const char* const* argv, std::FILE* out)
{
    std::string program, outDir, dataDir, layoutFile, manifestFile;
    bool printLayout = false, printManifest = false;
    std::vector<tvgen::InputAssembly> assemblies;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Takes the argument after the option and moves i onto it through the captured reference,
        // so the main loop does not read the value again as an argument of its own.
        auto value = [&](std::string& target)
        {
            if (i + 1 >= argc)
            {
                std::fprintf(stderr, "tvgen: %s needs a value\n\n%s", arg.c_str(), kUsage);
                return false;
            }
            target = argv[++i];
            return true;
        };
        // Help returns at once, so arguments after it are not examined and the required options
        // may be missing.
        if (arg == "--help" || arg == "-h")
        {
            std::fputs(kUsage, out);
            return 0;
        }
        if (arg == "--program" || arg == "--out" || arg == "--data")
        {
            if (!value(arg == "--program" ? program : arg == "--out" ? outDir : dataDir))
                return kUsageError;
        }
        else if (arg == "--assembly")
        {
            tvgen::InputAssembly assembly;
            if (!value(assembly.name))
                return kUsageError;
            assemblies.push_back(assembly);
        }
        else if (arg.rfind("--print-layout", 0) == 0)
        {
            printLayout = true;
            // "--print-layout" is 14 characters long, so an equals sign sits at index 14 and the
            // file name starts at 15. Without a name layoutFile stays empty and the listing goes
            // to out.
            if (arg.size() > 14 && arg[14] == '=')
                layoutFile = arg.substr(15);
        }
        else if (arg.rfind("--manifest", 0) == 0)
        {
            printManifest = true;
            if (arg.size() > 10 && arg[10] == '=')
                manifestFile = arg.substr(11);
        }
        else if (arg.rfind("--", 0) == 0)
        {
            std::fprintf(stderr, "tvgen: unknown option %s\n\n%s", arg.c_str(), kUsage);
            return kUsageError;
        }
        else
        {
            // A plain argument belongs to the latest --assembly, so the order of arguments decides
            // which assembly a file joins.
            if (assemblies.empty())
            {
                std::fprintf(stderr, "tvgen: %s comes before any --assembly\n\n%s", arg.c_str(), kUsage);
                return kUsageError;
            }
            if (!AddInput(assemblies.back(), arg))
                return 1;
        }
    }
    if (program.empty() || outDir.empty() || assemblies.empty())
    {
        std::fprintf(stderr, "tvgen: --program, --out and at least one --assembly are needed\n\n%s", kUsage);
        return kUsageError;
    }
    if (dataDir.empty())
        dataDir = outDir + "/Data";
    const std::string metadataPath = dataDir + "/Managed/Metadata/global-metadata.dat";

    try
    {
        // The model is declared before the plan, so it is destroyed after it; the plan keeps a
        // plain pointer to the model.
        std::unique_ptr<tvgen::ProgramModel> model = tvgen::BuildModel(program, assemblies);
        // Layouts and symbols must exist before planning, because the planner looks methods up by
        // symbol and puts those names in its pointer tables.
        tvgen::ComputeLayouts(*model);
        tvgen::AssignSymbols(*model);
        std::unique_ptr<tvgen::Plan> plan = tvgen::PlanProgram(*model);
        // Usages may name instances nothing else did: lay them out and name them.
        tvgen::ComputeLayouts(*model);
        tvgen::AssignSymbols(*model);
        // All source text is built in memory before the first write, so a GenError thrown up to
        // here leaves the output folder as it was.
        const std::map<std::string, std::string> sources = tvgen::WriteSources(*plan);

        // The metadata holds indices into the arrays registered by the generated C++. The counts
        // come from the plan's own vectors, so the verifier can check those indices against the
        // arrays that will be emitted.
        tarvic::vm::MetadataRegistrationCounts counts;
        counts.types = int64_t(plan->types.size());
        counts.methodPointers = int64_t(plan->methodPointers.size());
        counts.invokers = int64_t(plan->invokers.size());
        counts.methodSpecs = int64_t(plan->methodSpecs.size());
        counts.usageSlots = int64_t(plan->slots.size());
        counts.customAttributeGenerators = int64_t(plan->attributeSets.size());
        counts.unresolvedCalls = int64_t(plan->unresolved.size());
        // An empty string means that no problem was found. The check runs before any output is
        // written, so rejected metadata does not reach the disk.
        const std::string problem = tarvic::vm::VerifyMetadata(plan->metadata.data(), plan->metadata.size(), counts);
        if (!problem.empty())
        {
            std::fprintf(stderr, "%s:0: error: the metadata written fails its own check: %s\n", metadataPath.c_str(), problem.c_str());
            return 1;
        }
        // The files are written one by one, so a failure here leaves the earlier ones in place.
        // Those with unchanged text are not rewritten.
        for (const auto& [name, text] : sources)
        {
            if (!tvgen::WriteFileIfChanged(outDir + "/" + name, text))
            {
                std::fprintf(stderr, "%s/%s:0: error: cannot write the file\n", outDir.c_str(), name.c_str());
                return 1;
            }
        }
        if (!tvgen::WriteFileIfChanged(metadataPath, std::string(plan->metadata.begin(), plan->metadata.end())))
        {
            std::fprintf(stderr, "%s:0: error: cannot write the file\n", metadataPath.c_str());
            return 1;
        }
        // Listings come after the outputs, so a listing that cannot be written gives status 1
        // although the sources and metadata are already there.
        if (printLayout && !WriteListing(layoutFile, tvgen::LayoutListing(*plan), out))
            return 1;
        if (printManifest && !WriteListing(manifestFile, tvgen::Manifest(*plan), out))
            return 1;
        size_t methods = 0;
        for (const tvgen::TypeDef* type : model->types)
            methods += type->methods.size();
        std::fprintf(out, "tvgen: wrote program %s (%zu assemblies, %zu types, %zu methods): %zu sources in %s and %s (%zu bytes)\n",
                     program.c_str(), model->assemblies.size(), model->types.size(), methods, sources.size(), outDir.c_str(),
                     metadataPath.c_str(), plan->metadata.size());
        return 0;
    }
    catch (const tvgen::GenError& error)
    {
        // The message already starts with file and line, as GenError's constructor builds it. Only
        // GenError is caught here; other exceptions pass on to the caller.
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
} // namespace tvgen
