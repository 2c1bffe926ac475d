// tvmeta-dump: prints a metadata file through the runtime's own loader and
// record accessors, or checks it.

#include <cstdio>
#include <cstring>
#include <string>

#include "libtarvic/include/vm/MetadataFile.h"
#include "libtarvic/include/vm/MetadataLoader.h"
#include "libtarvic/include/vm/MetadataVerifier.h"
#include "tools/TarvicMetaDump/MetadataDump.h"
#include "tools/ToolVersion/ToolVersion.h"

namespace
{
// Reads the arguments in one pass, loads the file through the runtime's loader, verifies it and
// prints one of three forms. The record accessors are built only after VerifyMetadata has returned
// an empty text, since they follow indices without checking them. Exit status 2 is kept for the
// command line, and 1 for a file that is refused.
constexpr int kUsageError = 2;

const char* const kUsage = "usage: tvmeta-dump [--summary | --check] FILE\n"
                           "       tvmeta-dump --help | --version\n"
                           "\n"
                           "Loads FILE as the runtime does (a file that is cut short or whose tables run\n"
                           "past its end is a fatal error, exit status 1), checks every index in it, and\n"
                           "prints it: by default every type with its members; --summary prints the\n"
                           "table counts, assemblies, non-core types and string literals; --check prints\n"
                           "the magic and build id of a file that passes and exits 1 otherwise. A usage\n"
                           "error exits 2.\n"
                           "\n"
                           "Example:\n"
                           "  # from the repository root, after cmake --build --preset release --target Mini\n"
                           "  build/release/tools/TarvicMetaDump/tvmeta-dump --summary "
                           "build/release/Converted/Mini/Data/Managed/Metadata/global-metadata.dat\n";
} // namespace

int main(int argc, char** argv)
{
    // "full" stands for no option given; the other two values are the option names without their
    // dashes.
    std::string mode = "full";
    std::string path;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            // Acts as soon as it is reached: "--help --bogus" prints the usage and exits 0, while
            // "--bogus --help" is refused first.
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version")
        {
            std::printf("%s\n", GetToolVersionLine("tvmeta-dump").c_str());
            return 0;
        }
        // The last of the two options wins, so "--summary --check FILE" checks.
        if (arg == "--summary" || arg == "--check")
            mode = arg.substr(2);
        else if (arg.rfind("--", 0) == 0 || !path.empty())
        {
            // Reached for an unknown argument starting with "--" and for a second file name.
            std::fprintf(stderr, "tvmeta-dump: unexpected argument %s\n\n%s", arg.c_str(), kUsage);
            return kUsageError;
        }
        else
            path = arg;
    }
    if (path.empty())
    {
        std::fprintf(stderr, "tvmeta-dump: no file given\n\n%s", kUsage);
        return kUsageError;
    }
    // No null test follows: a file that cannot be opened or is cut short ends the process inside
    // the loader, with one fatal line and exit status 1.
    const void* data = tarvic::vm::MetadataLoader::LoadMetadataFileAt(path);
    // The size is that of the mapping just made, so it is read after the load.
    const size_t size = tarvic::vm::MetadataLoader::GetMappedSize();
    const std::string problem = tarvic::vm::VerifyMetadata(data, size);
    if (!problem.empty())
    {
        std::fprintf(stderr, "tvmeta-dump: %s: %s\n", path.c_str(), problem.c_str());
        return 1;
    }
    const tarvic::vm::MetadataFile file(data);
    if (mode == "check")
    {
        std::printf("%s: magic TVMD, build id 0x%08x, %zu bytes: every index checked\n", path.c_str(), file.Header().buildId, size);
        return 0;
    }
    // The check mode has returned above, which leaves the summary and the full listing.
    const std::string text = mode == "summary" ? tvmeta::Summary(file) : tvmeta::FullListing(file);
    std::fputs(text.c_str(), stdout);
    return 0;
}
