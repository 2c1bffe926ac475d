// korva-archive: packs a folder into an archive, lists an archive's nodes and
// extracts one node or all of them, with the engine's archive writer and reader.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Files/FileSystem.h"
#include "tools/ArchiveTool/ArchiveTool.h"
#include "tools/ToolVersion/ToolVersion.h"

namespace
{
// The two nonzero exit codes let a script tell failed work from a wrong command line; success is a
// plain 0.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Shared by the help on standard output and by usage errors on standard error. It ends in a
// newline, so either can print it without adding one.
const char kUsage[] = "Usage:\n"
                      "  korva-archive pack [--stored | --streamed | --lzma | --lzma-streamed | --lz4hc] <folder> <archive>\n"
                      "  korva-archive list <archive>\n"
                      "  korva-archive extract <archive> <node> <file | ->\n"
                      "  korva-archive extract-all <archive> <folder>\n"
                      "  korva-archive --help | --version\n";

// The block sizes and flag numbers in this text are typed by hand and follow no constant, so a
// change to the packing has to be repeated here. The tool's tests look for several pieces of it.
void PrintHelp()
{
    fputs(kUsage, stdout);
    fputs("\n"
          "pack         writes every file and folder below <folder> into <archive>, in LZ4\n"
          "             blocks of 131072 bytes unless an option says otherwise:\n"
          "               --stored         blocks of 131072 bytes kept uncompressed\n"
          "               --streamed       one uncompressed streamed block\n"
          "               --lzma           LZMA blocks of 131072 bytes\n"
          "               --lzma-streamed  one streamed LZMA block\n"
          "               --lz4hc          LZ4HC blocks of 131072 bytes\n"
          "             Serialized files get node flag 4, folders flag 1.\n"
          "list         prints a line per node: its flags ('d' a folder, node flag 1; 's' a\n"
          "             serialized file, node flag 4; '-' neither), offset and size in the\n"
          "             archive's data, its share of the stored (compressed) bytes of the\n"
          "             blocks it lies in, their kind (LZ4, LZ4HC, LZMA or stored, maybe\n"
          "             streamed) and its path.\n"
          "extract      writes the file node <node> to <file>, or to standard output for\n"
          "             \"-\"; node paths that are absolute or hold '.', '..' or a backslash\n"
          "             are refused.\n"
          "extract-all  writes every node below <folder> (made when missing); an archive with\n"
          "             a node path that would leave the folder is refused whole.\n"
          "\n"
          "Example:\n"
          "  # from the repository root, after bash scripts/run.sh\n"
          "  build/release/tools/ArchiveTool/korva-archive list build/release/tools/DataTool/sample-packed/Data/data.korva3d\n"
          "  build/release/tools/ArchiveTool/korva-archive extract-all build/release/tools/DataTool/sample-packed/Data/data.korva3d "
          "/tmp/sample-data\n"
          "  build/release/tools/ArchiveTool/korva-archive pack --lzma /tmp/sample-data /tmp/data.korva3d\n"
          "\n"
          "Exit status: 0 on success, 1 when the work fails (one line on stderr says why),\n"
          "2 for a usage error (with the usage on stderr).\n",
          stdout);
}

// Returns the exit code so that a caller can print and leave in one statement. The message is an
// argument and not the format, so a percent sign in a path prints as it is.
int Fail(const std::string& message)
{
    fprintf(stderr, "korva-archive: error: %s\n", message.c_str());
    return kExitFailed;
}

// The message as the tool always gave it, then the usage.
int UsageError(const std::string& message)
{
    fprintf(stderr, "korva-archive: error: %s\n%s", message.c_str(), kUsage);
    return kExitUsage;
}

// Picks the command, checks its argument count before doing any work, and returns the exit code.
// It returns instead of calling exit, because main still has to take the file system down.
int Run(int argc, char** argv)
{
    // Also protects the range below: with argc at 1, argv + 2 would lie beyond argv + argc.
    if (argc < 2)
        return UsageError("no command given (see --help)");
    const std::string command = argv[1];
    std::vector<std::string> arguments(argv + 2, argv + argc);
    // Whatever follows --help or --version is ignored.
    if (command == "--help" || command == "-h")
    {
        PrintHelp();
        return 0;
    }
    if (command == "--version")
    {
        printf("%s\n", GetToolVersionLine("korva-archive").c_str());
        return 0;
    }
    std::string summary, error;
    if (command == "pack")
    {
        ArchivePackMode mode = ArchivePackMode::kLz4Chunks;
        std::vector<std::string> paths;
        // Counts mode options, not different modes, so "--lzma --lzma" gives 2 and is refused like
        // two that conflict.
        int modes = 0;
        // Options may stand before, between or after the two paths. A lone "-" is kept as a path,
        // while a longer argument with a leading dash that matches no option ends the command at
        // once, ahead of the checks after the loop.
        for (const std::string& argument : arguments)
        {
            if (argument == "--stored")
                mode = ArchivePackMode::kStoredChunks, ++modes;
            else if (argument == "--streamed")
                mode = ArchivePackMode::kStoredStream, ++modes;
            else if (argument == "--lzma")
                mode = ArchivePackMode::kLzmaChunks, ++modes;
            else if (argument == "--lzma-streamed")
                mode = ArchivePackMode::kLzmaStream, ++modes;
            else if (argument == "--lz4hc")
                mode = ArchivePackMode::kLz4HCChunks, ++modes;
            else if (argument.size() > 1 && argument[0] == '-')
                return UsageError("unknown option '" + argument + "' (see --help)");
            else
                paths.push_back(argument);
        }
        // Comes before the path count, so "pack --lzma --stored a" is told about the modes and not
        // about its missing archive.
        if (modes > 1)
            return UsageError("give at most one of --stored, --streamed, --lzma, --lzma-streamed and --lz4hc");
        if (paths.size() != 2)
            return UsageError("pack expects <folder> <archive> (see --help)");
        if (!PackFolder(paths[0], paths[1], mode, 5, summary, error))
            return Fail(error);
        printf("%s\n", summary.c_str());
        return 0;
    }
    if (command == "list")
    {
        if (arguments.size() != 1)
            return UsageError("list expects <archive> (see --help)");
        // The whole list is read before the first line is printed, so an archive that can't be
        // listed leaves standard output empty.
        std::vector<ArchiveToolNode> nodes;
        if (!ListArchive(arguments[0], nodes, error))
            return Fail(error);
        // Sums the nodes' own sizes, not their stored shares, so the total is that of the unpacked
        // data. It is 64 bits wide because many nodes together can pass 4 GiB.
        uint64_t bytes = 0;
        for (const ArchiveToolNode& node : nodes)
        {
            printf("%s\n", FormatArchiveToolNode(node).c_str());
            bytes += node.size;
        }
        printf("%zu nodes (%llu bytes) in '%s'\n", nodes.size(), (unsigned long long)bytes, arguments[0].c_str());
        return 0;
    }
    if (command == "extract")
    {
        if (arguments.size() != 3)
            return UsageError("extract expects <archive> <node> <file> (see --help)");
        // The third argument goes through unchanged, "-" included; ExtractNode handles that name
        // itself, and here it only decides whether the summary is printed.
        if (!ExtractNode(arguments[0], arguments[1], arguments[2], summary, error))
            return Fail(error);
        // Standard output holds the node's bytes and nothing else.
        if (arguments[2] != "-")
            printf("%s\n", summary.c_str());
        return 0;
    }
    if (command == "extract-all")
    {
        if (arguments.size() != 2)
            return UsageError("extract-all expects <archive> <folder> (see --help)");
        // The summary is printed only after the call has succeeded, so a refused archive gives the
        // error line alone.
        if (!ExtractAllNodes(arguments[0], arguments[1], summary, error))
            return Fail(error);
        printf("%s\n", summary.c_str());
        return 0;
    }
    // Reached only when no command matched, since each branch above returns.
    return UsageError("unknown command '" + command + "' (see --help)");
}
} // namespace

// The file system has to exist before Run touches an archive. It is destroyed only after Run has
// returned, when Run's local objects are gone, and the status is kept across that step.
int main(int argc, char** argv)
{
    CreateFileSystem();
    const int status = Run(argc, argv);
    DestroyFileSystem();
    return status;
}
