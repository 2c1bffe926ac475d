/*
 * Runs the korva-data command line: it picks the command from the first argument, checks the rest
 * and calls the library to parse, describe or build. Results and requested help go to the output
 * stream, errors to the error stream. The return value is the process's exit status, and argument
 * mistakes are told apart from failures of the work itself.
 */
#include <ostream>

#include "tools/DataTool/DataTool.h"
#include "tools/DataTool/Internal/ScriptFields.h"
#include "tools/ToolVersion/ToolVersion.h"

namespace
{
// Also returned when the scenes command cannot read its description, not just by build.
constexpr int kExitBuildFailed = 1;
constexpr int kExitUsage = 2;

// Shared by the help text and by usage errors, so both show the same synopsis.
const char kUsage[] = "Usage:\n"
                      "  korva-data build <description> <bundle folder> [--pack] [--managed <folder>] [--big-endian]\n"
                      "  korva-data scenes <description>\n"
                      "  korva-data --help | --version\n";

// Joins the usage with help texts supplied by the description parser and the script field code, so
// the format and field types are not listed a second time here.
void PrintHelp(std::ostream& out)
{
    out << kUsage
        << "\n"
           "build  turns the description into <bundle folder>/Data, the data folder the\n"
           "       player reads: globalgamemanagers (every global manager, the build\n"
           "       settings listing the scenes), globalgamemanagers.assets (preload data\n"
           "       and resources), level<i> with sharedassets<i>.assets per scene, and\n"
           "       \"korva default resources\". With --pack, Data holds only data.korva3d,\n"
           "       an archive of those files. Files an earlier build left there that this\n"
           "       build does not make are removed; nothing changes when the build fails.\n"
           "       Data keeps the list of what the build wrote (.korva-data-files): a later\n"
           "       build removes only files of that list, never other files. A description\n"
           "       needs a scene; the same scene path twice is refused. --managed <folder>\n"
           "       copies the converted program's metadata file (<folder>/Metadata/\n"
           "       global-metadata.dat) loose into Data/Managed/Metadata, packed or not:\n"
           "       the player's scripts start from it. --big-endian writes every file in\n"
           "       the other byte order, its objects swapped through their type trees.\n"
           "scenes prints each scene of the description with its game objects and roots.\n"
           "\n"
        << DataDescriptionFormatHelp() << "\n"
        << DataScriptFieldTypesHelp()
        << "\n"
           "Example:\n"
           "  # from the repository root, after bash scripts/run.sh\n"
           "  build/release/tools/DataTool/korva-data build tools/DataTool/examples/sample-game.txt /tmp/sample --pack \\\n"
           "      --managed build/release/Converted/Game/Data/Managed\n"
           "  build/release/Classes/Player/korva-player --bundle /tmp/sample --frames 120\n"
           "  build/release/tools/DataTool/korva-data scenes tools/DataTool/examples/sample-game.txt\n"
           "\n"
           "Exit status: 0 on success, 1 when the build fails (a description error names\n"
           "its file and line, a file error the system's reason), 2 for a usage error.\n";
}

// Returns the exit status so that a caller can report and leave in one return statement.
int UsageError(std::ostream& err, const std::string& message)
{
    err << "korva-data: error: " << message << " (see korva-data --help)\n" << kUsage;
    return kExitUsage;
}
} // namespace

int RunDataTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    if (arguments.empty())
        return UsageError(err, "no command given");
    const std::string& command = arguments[0];
    if (command == "--help" || command == "-h" || command == "help")
    {
        // Strict here, unlike --help after build, which prints the help whatever else follows it.
        if (arguments.size() > 1)
            return UsageError(err, "--help takes no arguments");
        PrintHelp(out);
        return 0;
    }
    if (command == "--version")
    {
        if (arguments.size() > 1)
            return UsageError(err, "--version takes no arguments");
        out << GetToolVersionLine("korva-data") << "\n";
        return 0;
    }
    if (command == "scenes")
    {
        // The count includes the command itself, so 2 means exactly one description.
        if (arguments.size() != 2)
            return UsageError(err, "scenes needs a description");
        DataDescription description;
        std::string error;
        if (!ReadDataDescription(arguments[1], description, error))
        {
            err << "korva-data: error: " << error << "\n";
            return kExitBuildFailed;
        }
        out << DescribeDataScenes(description);
        return 0;
    }
    if (command != "build")
        return UsageError(err, "unknown command '" + command + "'");

    DataBuildOptions options;
    std::vector<std::string> paths;
    // Starts after the command. Options and paths may be mixed: "build --pack game.txt out" and
    // "build game.txt out --pack" give the same result, and only the order of the two paths
    // matters.
    for (size_t i = 1; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        if (argument == "--pack")
            options.pack = true;
        else if (argument == "--big-endian")
            options.bigEndian = true;
        else if (argument == "--managed")
        {
            // Checked before the index moves on, so a trailing --managed is reported instead of
            // reading past the end.
            if (i + 1 >= arguments.size() || arguments[i + 1].empty())
                return UsageError(err, "--managed needs a folder");
            // Advancing i consumes the folder, which would otherwise be counted as a path on the
            // next round.
            options.managedFolder = arguments[++i];
        }
        else if (argument == "--help" || argument == "-h")
        {
            // Takes effect at once, so missing paths do not matter; a wrong option standing before
            // it has already ended the run.
            PrintHelp(out);
            return 0;
        }
        else if (argument.size() > 1 && argument[0] == '-')
            return UsageError(err, "unknown option '" + argument + "'");
        else
            paths.push_back(argument);
    }
    // A lone "-" or an empty argument is counted as a path too, as the option test needs a dash
    // and at least one more character.
    if (paths.size() != 2)
        return UsageError(err, "build needs a description and a bundle folder");
    // Caught before the description is read, which makes it a usage error with status 2 and not a
    // failed build.
    if (paths[1].empty())
        return UsageError(err, "the bundle folder path is empty");

    DataDescription description;
    std::string summary;
    std::string error;
    // The build runs only if parsing succeeded, and whichever step fails has filled the one error
    // string.
    if (!ReadDataDescription(paths[0], description, error) || !BuildDataBundle(description, paths[1], options, summary, error))
    {
        err << "korva-data: error: " << error << "\n";
        return kExitBuildFailed;
    }
    out << summary << "\n";
    return 0;
}
