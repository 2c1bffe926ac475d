// korva-archive: packs a folder into an archive, lists an archive's nodes and
// extracts one node, with the engine's archive writer and reader.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Archive/ArchiveFormat.h"
#include "Runtime/Files/FileSystem.h"
#include "tools/ArchiveTool/ArchiveTool.h"

namespace
{
void PrintHelp()
{
    printf("Usage:\n"
           "  korva-archive pack [--stored | --streamed | --lzma | --lzma-streamed | --lz4hc] <folder> <archive>\n"
           "  korva-archive list <archive>\n"
           "  korva-archive extract <archive> <node> <file>\n"
           "\n"
           "pack     writes every file and folder below <folder> into <archive>, in LZ4 blocks\n"
           "         of 131072 bytes unless an option says otherwise:\n"
           "           --stored         blocks of 131072 bytes kept uncompressed\n"
           "           --streamed       one uncompressed streamed block\n"
           "           --lzma           LZMA blocks of 131072 bytes\n"
           "           --lzma-streamed  one streamed LZMA block\n"
           "           --lz4hc          LZ4HC blocks of 131072 bytes\n"
           "         Serialized files get node flag 4, folders flag 1.\n"
           "list     prints each node's flags, offset, size and path.\n"
           "extract  writes the file node <node> to <file>; node paths that are absolute or\n"
           "         hold '.', '..' or a backslash are refused.\n"
           "\n"
           "Example:\n"
           "  korva-archive pack --lzma Build/Data data.korva3d\n"
           "  korva-archive extract data.korva3d level0 /tmp/level0\n"
           "\n"
           "Exit status: 0 on success, 1 on any error.\n");
}

int Fail(const std::string& message)
{
    fprintf(stderr, "korva-archive: error: %s\n", message.c_str());
    return 1;
}

int Run(int argc, char** argv)
{
    if (argc < 2 || strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)
    {
        PrintHelp();
        return argc < 2 ? 1 : 0;
    }
    const std::string command = argv[1];
    std::vector<std::string> arguments(argv + 2, argv + argc);
    std::string summary, error;
    if (command == "pack")
    {
        ArchivePackMode mode = ArchivePackMode::kLz4Chunks;
        std::vector<std::string> paths;
        int modes = 0;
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
                return Fail("unknown option '" + argument + "' (see --help)");
            else
                paths.push_back(argument);
        }
        if (modes > 1)
            return Fail("give at most one of --stored, --streamed, --lzma, --lzma-streamed and --lz4hc");
        if (paths.size() != 2)
            return Fail("pack expects <folder> <archive> (see --help)");
        if (!PackFolder(paths[0], paths[1], mode, 5, summary, error))
            return Fail(error);
        printf("%s\n", summary.c_str());
        return 0;
    }
    if (command == "list")
    {
        if (arguments.size() != 1)
            return Fail("list expects <archive> (see --help)");
        std::vector<ArchiveToolNode> nodes;
        if (!ListArchive(arguments[0], nodes, error))
            return Fail(error);
        uint64_t bytes = 0;
        for (const ArchiveToolNode& node : nodes)
        {
            printf("%c%c %12llu %12llu  %s\n", (node.flags & kArchiveNodeFlagDirectory) != 0 ? 'd' : '-',
                   (node.flags & kArchiveNodeFlagSerializedFile) != 0 ? 's' : '-', (unsigned long long)node.offset,
                   (unsigned long long)node.size, node.path.c_str());
            bytes += node.size;
        }
        printf("%zu nodes (%llu bytes) in '%s'\n", nodes.size(), (unsigned long long)bytes, arguments[0].c_str());
        return 0;
    }
    if (command == "extract")
    {
        if (arguments.size() != 3)
            return Fail("extract expects <archive> <node> <file> (see --help)");
        if (!ExtractNode(arguments[0], arguments[1], arguments[2], summary, error))
            return Fail(error);
        printf("%s\n", summary.c_str());
        return 0;
    }
    return Fail("unknown command '" + command + "' (see --help)");
}
} // namespace

int main(int argc, char** argv)
{
    CreateFileSystem();
    const int status = Run(argc, argv);
    DestroyFileSystem();
    return status;
}
