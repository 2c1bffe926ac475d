// The tool's checks: node paths it refuses, its errors naming the file, the
// whole-archive extraction, the listing, and the program's exit codes.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Archive/Tests/Common/ArchiveTestSupport.h"
#include "tools/TestSupport/PosixTestFiles.h"
#include "tools/TestSupport/Subprocess.h"
#include "tools/ArchiveTool/ArchiveTool.h"

namespace
{
// The check is stricter than staying inside the folder: "a/./b" would end up below it and is still
// refused. What counts is the whole segment, so "a..b" passes because its dots sit inside a longer
// name, while an empty segment, as in "a//b" or "a/", fails. A failing row prints its path.
TEST(ArchiveTool, RefusesNodePathsThatLeaveTheirFolder)
{
    const struct
    {
        const char* path;
        bool safe;
    } cases[] = {
        {"a", true},     {"dir/file.txt", true}, {"a..b/.hidden", true}, {"", false},  {"/etc/passwd", false},
        {"../x", false}, {"a/../../x", false},   {"a/./b", false},       {".", false}, {"a//b", false},
        {"a/", false},   {"a\\b", false},        {"..", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.safe, IsSafeNodePath(c.path)) << c.path;
}

// Packs a single file at d/f, reads it back through ExtractNode, then runs the failing calls
// against the same archive, so each failure comes from the request and not from a damaged archive.
TEST(ArchiveTool, ExtractsOnlySafeFileNodes)
{
    ArchiveFileSystemScope files;
    TempFolder temp;
    const std::string folder = temp / "in";
    mkdir(folder.c_str(), 0755);
    mkdir((folder + "/d").c_str(), 0755);
    const Bytes bytes = MakeTextBytes(1000, 1);
    ASSERT_TRUE(WriteWholeFile(folder + "/d/f", bytes));
    const std::string archive = temp / "a.korva";
    std::string summary, error;
    ASSERT_TRUE(PackFolder(folder, archive, ArchivePackMode::kLz4Chunks, 5, summary, error)) << error;
    EXPECT_NE(std::string::npos, summary.find(archive));

    ASSERT_TRUE(ExtractNode(archive, "d/f", temp / "out", summary, error)) << error;
    EXPECT_EQ(bytes, ReadWholeFile(temp / "out"));
    // Archive names are relative to the temporary folder. "d" does exist in the archive, but as a
    // folder, and gets the same message as a name that isn't there; the last row has a good node
    // path and fails on the archive instead.
    const struct
    {
        const char* archive;
        const char* node;
        const char* errorHolds;
    } failures[] = {
        {"a.korva", "../f", "unsafe node path '../f'"},
        {"a.korva", "d", "no file node 'd'"},
        {"a.korva", "missing", "no file node 'missing'"},
        {"missing.korva", "d/f", "missing.korva"},
    };
    for (const auto& f : failures)
    {
        // Cleared on each pass, so a match below can't come from text the previous row left
        // behind.
        error.clear();
        EXPECT_FALSE(ExtractNode(temp / f.archive, f.node, temp / "never", summary, error)) << f.node;
        EXPECT_NE(std::string::npos, error.find(f.errorHolds)) << error;
    }
    // The failing calls share one output path, so this single look after the loop covers all of
    // them.
    EXPECT_TRUE(ReadWholeFile(temp / "never").empty());
    EXPECT_FALSE(PackFolder(temp / "nothing", temp / "b.korva", ArchivePackMode::kLz4Chunks, 5, summary, error));
    EXPECT_NE(std::string::npos, error.find("nothing")) << error;
}
} // namespace

namespace
{
// Gives the files and folders below a folder as relative paths, so two trees in different places
// can be compared with ==. A folder that doesn't exist makes the iterator throw, which fails the
// calling test.
std::vector<std::string> FilesBelow(const std::string& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files.push_back(std::filesystem::relative(entry.path(), folder).string());
    // Directory iteration has no specified order; without the sort two equal trees could compare
    // as different.
    std::sort(files.begin(), files.end());
    return files;
}

// Compares the extracted sample with the loose folder by names and then by bytes, and afterwards
// packs the extracted files again to see that the listing comes out the same.
TEST(ArchiveTool, ExtractAllRoundTripsTheSampleArchiveByteForByte)
{
    ArchiveFileSystemScope files;
    TempFolder temp;
    const std::string loose = KORVA_SAMPLE_LOOSE_DATA;
    std::string summary, error;
    ASSERT_TRUE(ExtractAllNodes(KORVA_SAMPLE_PACKED_ARCHIVE, temp / "out", summary, error)) << error;
    std::vector<std::string> expected = FilesBelow(loose);
    // This file lies in the loose folder but isn't expected among the extracted nodes, so it has
    // to leave the list before the comparison.
    expected.erase(std::remove(expected.begin(), expected.end(), ".korva-data-files"), expected.end());
    // The program's metadata stays loose beside the archive.
    expected.erase(std::remove_if(expected.begin(), expected.end(), [](const std::string& name) { return name.rfind("Managed", 0) == 0; }),
                   expected.end());
    // Has to hold before the loop, which walks only the expected names and would not notice an
    // extra file in the output.
    ASSERT_EQ(FilesBelow(temp / "out"), expected);
    for (const std::string& name : expected)
        EXPECT_EQ(ReadWholeFile(temp / ("out/" + name)), ReadWholeFile(loose + "/" + name)) << name;
    // Only the start of the summary is checked: the byte count after the parenthesis is left open.
    EXPECT_EQ(summary.rfind("Extracted " + std::to_string(expected.size()) + " files (", 0), 0u) << summary;

    // Packed again as the data tool packs, the nodes are the same.
    ASSERT_TRUE(PackFolder(temp / "out", temp / "again.korva3d", ArchivePackMode::kLz4Chunks, 5, summary, error)) << error;
    std::vector<ArchiveToolNode> original, again;
    ASSERT_TRUE(ListArchive(KORVA_SAMPLE_PACKED_ARCHIVE, original, error)) << error;
    ASSERT_TRUE(ListArchive(temp / "again.korva3d", again, error)) << error;
    ASSERT_EQ(original.size(), again.size());
    // The formatted line holds flags, offset, size, stored share, block kind and path, so equal
    // lines mean the second packing kept the node order and the block layout too, not just the
    // contents.
    for (size_t i = 0; i < original.size(); ++i)
        EXPECT_EQ(FormatArchiveToolNode(original[i]), FormatArchiveToolNode(again[i]));
}

// Covers three things in turn: folders are made as needed, a bad path refuses the whole archive,
// and a link on disk can't redirect a write.
TEST(ArchiveTool, ExtractAllWritesFoldersAndRefusesNodesThatLeaveTheFolder)
{
    ArchiveFileSystemScope files;
    TempFolder temp;
    mkdir((temp / "in").c_str(), 0755);
    mkdir((temp / "in/empty").c_str(), 0755);
    mkdir((temp / "in/d").c_str(), 0755);
    // At 131072 bytes a block, 300000 bytes fill two blocks (262144) and leave 37856 for a third,
    // so the extraction has to join data across block borders.
    ASSERT_TRUE(WriteWholeFile(temp / "in/d/f", MakeTextBytes(300000, 2)));
    std::string summary, error;
    ASSERT_TRUE(PackFolder(temp / "in", temp / "a.korva", ArchivePackMode::kLzmaChunks, 1, summary, error)) << error;
    // Neither "made" nor "below" exists yet, so the missing parent has to be made as well.
    ASSERT_TRUE(ExtractAllNodes(temp / "a.korva", temp / "made/below", summary, error)) << error;
    // "empty" holds no file, so it can appear here only if the folder has a node of its own.
    EXPECT_EQ(FilesBelow(temp / "made/below"), (std::vector<std::string>{"d", "d/f", "empty"}));
    EXPECT_EQ(ReadWholeFile(temp / "made/below/d/f"), MakeTextBytes(300000, 2));

    struct Case
    {
        const char* path;
        const char* errorHolds;
    };
    const Case unsafe[] = {
        {"../escaped", "the node path '../escaped' leaves the folder"},
        {"/tmp/escaped", "the node path '/tmp/escaped' leaves the folder"},
        {"a/../../escaped", "the node path 'a/../../escaped' leaves the folder"},
        {"a\\b", "the node path 'a\\b' leaves the folder"},
    };
    for (const Case& c : unsafe)
    {
        // The archive is built from names and bytes directly, because walking a real folder could
        // never yield an entry called "../escaped". Each pass overwrites the same file.
        const std::string archive = temp / "unsafe.korva";
        // The safe node first: a refused archive writes nothing at all.
        ASSERT_TRUE(WriteWholeFile(archive, BuildKorvaArchive({{"first", MakeTextBytes(10, 3)}, {c.path, MakeTextBytes(10, 4)}})));
        error.clear();
        EXPECT_FALSE(ExtractAllNodes(archive, temp / "refused", summary, error)) << c.path;
        EXPECT_NE(error.find(c.errorHolds), std::string::npos) << error;
        EXPECT_NE(error.find("nothing was extracted"), std::string::npos) << error;
        // Even the target folder must be missing, although the first node is harmless. That holds
        // only when every path is checked before the first write.
        EXPECT_FALSE(std::filesystem::exists(temp / "refused")) << c.path;
        // From temp/refused, both "../escaped" and "a/../../escaped" would land exactly here.
        EXPECT_FALSE(std::filesystem::exists(temp / "escaped")) << c.path;
    }

    // A symbolic link already in the folder does not carry a node out of it.
    mkdir((temp / "linked").c_str(), 0755);
    mkdir((temp / "elsewhere").c_str(), 0755);
    // The link takes the name of the archive's folder node "d", so writing "d/f" through it would
    // land in "elsewhere". The text of that path is fine, which means the refusal must look at
    // where it leads on disk.
    ASSERT_EQ(symlink((temp / "elsewhere").c_str(), (temp / "linked/d").c_str()), 0);
    error.clear();
    EXPECT_FALSE(ExtractAllNodes(temp / "a.korva", temp / "linked", summary, error));
    EXPECT_NE(error.find("lies outside the folder"), std::string::npos) << error;
    EXPECT_TRUE(FilesBelow(temp / "elsewhere").empty());
}

// Packs the same folder once per mode, so between passes only the block kind and the stored share
// may differ.
TEST(ArchiveTool, ListGivesEachNodesFlagsStoredShareAndBlockKind)
{
    ArchiveFileSystemScope files;
    TempFolder temp;
    mkdir((temp / "in").c_str(), 0755);
    mkdir((temp / "in/folder").c_str(), 0755);
    ASSERT_TRUE(WriteWholeFile(temp / "in/folder/text", MakeTextBytes(200000, 5)));
    const struct
    {
        ArchivePackMode mode;
        const char* kind;
    } modes[] = {
        {ArchivePackMode::kLz4Chunks, "LZ4"},
        {ArchivePackMode::kStoredChunks, "stored"},
        {ArchivePackMode::kStoredStream, "stored streamed"},
        {ArchivePackMode::kLzmaChunks, "LZMA"},
        {ArchivePackMode::kLzmaStream, "LZMA streamed"},
        {ArchivePackMode::kLz4HCChunks, "LZ4HC"},
    };
    for (const auto& m : modes)
    {
        std::string summary, error;
        ASSERT_TRUE(PackFolder(temp / "in", temp / "a.korva", m.mode, 1, summary, error)) << error;
        std::vector<ArchiveToolNode> nodes;
        ASSERT_TRUE(ListArchive(temp / "a.korva", nodes, error)) << error;
        // One node for the folder and one for its file; the indexing below relies on both being
        // there, in that order.
        ASSERT_EQ(nodes.size(), 2u) << m.kind;
        // A folder has no bytes, so offset, size and stored share are zero and the kind is a dash.
        EXPECT_EQ(FormatArchiveToolNode(nodes[0]), "d-            0            0            0  -               folder") << m.kind;
        EXPECT_EQ(nodes[1].blockKind, m.kind);
        // The prefix matches "stored" and "stored streamed", where the share must equal the file's
        // 200000 bytes exactly. For the compressed kinds only an upper bound of 100000 is set,
        // since the exact size depends on the encoder.
        if (std::string(m.kind).rfind("stored", 0) == 0)
            EXPECT_EQ(nodes[1].storedSize, 200000u) << m.kind;
        else
            EXPECT_LT(nodes[1].storedSize, 200000u / 2) << m.kind << ": text compresses";
        char line[160];
        // The stored share is taken from the node, so this line checks the layout and not the
        // number. The kind is padded to 14 characters but never cut: "stored streamed" has 15 and
        // moves the path one column to the right. The file's offset is 0 because the folder before
        // it takes no data.
        snprintf(line, sizeof(line), "--            0       200000 %12llu  %-14s  folder/text", (unsigned long long)nodes[1].storedSize,
                 m.kind);
        EXPECT_EQ(FormatArchiveToolNode(nodes[1]), line);
    }
}

TEST(ArchiveTool, TheProgramExitsTwoForMisuseOneForFailuresAndHelpsOnStandardOutput)
{
    TempFolder temp;
    // Runs the built program as a process of its own, so the exit code and the two output streams
    // are what a shell would get.
    const auto run = [&](const std::vector<std::string>& arguments)
    {
        std::vector<std::string> command = {KORVA_ARCHIVE_PATH};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return RunProcess(command, temp / "run");
    };
    const ProcessResult help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // Help that was asked for belongs on standard output alone; the misuse cases below expect the
    // reverse.
    EXPECT_TRUE(help.err.empty());
    for (const char* part : {"korva-archive extract-all <archive> <folder>", "'d' a folder, node flag 1", "Example", "Exit status"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;

    const ProcessResult version = run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("korva-archive: engine version 5.5.1p1 (", 0), 0u) << version.out;

    // In order: no command, an unknown command, too few arguments for three commands, an unknown
    // option, and two modes at once. The arguments are rejected before an archive is opened, so
    // "a" and "b" needn't exist.
    const std::vector<std::vector<std::string>> misuses = {
        {},
        {"unpack", "a"},
        {"list"},
        {"extract", "a", "b"},
        {"extract-all", "a"},
        {"pack", "--zip", "a", "b"},
        {"pack", "--lzma", "--stored", "a", "b"},
    };
    for (const std::vector<std::string>& arguments : misuses)
    {
        const ProcessResult result = run(arguments);
        EXPECT_EQ(result.exitCode, 2) << (arguments.empty() ? "" : arguments[0]);
        // Standard output stays empty, so a redirected listing or node never picks up the usage
        // text.
        EXPECT_TRUE(result.out.empty());
        EXPECT_EQ(result.err.rfind("korva-archive: error: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find("\nUsage:\n"), std::string::npos) << result.err;
    }

    // The messages read as they always did, the usage after them.
    EXPECT_EQ(
        run({"pack", "--lzma", "--stored", "a", "b"})
            .err.rfind("korva-archive: error: give at most one of --stored, --streamed, --lzma, --lzma-streamed and --lz4hc\nUsage:\n", 0),
        0u);
    EXPECT_EQ(run({"list"}).err.rfind("korva-archive: error: list expects <archive> (see --help)\nUsage:\n", 0), 0u);

    const ProcessResult missing = run({"extract-all", temp / "missing.korva", temp / "out"});
    EXPECT_EQ(missing.exitCode, 1);
    // Compares the whole of standard error: a failure of the work gives one line and, unlike
    // misuse, no usage after it.
    EXPECT_EQ(missing.err, "korva-archive: error: '" + (temp / "missing.korva") + "' is not a readable archive\n");

    // The source folder exists, so the failure can only come from writing the archive, and the
    // message must carry the system's reason as well as the path.
    mkdir((temp / "in").c_str(), 0755);
    const ProcessResult unwritable = run({"pack", temp / "in", temp / "no-such-folder/a.korva"});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_NE(unwritable.err.find("cannot write the archive '" + (temp / "no-such-folder/a.korva") + "': No such file or directory"),
              std::string::npos)
        << unwritable.err;

    // "-" is standard output, holding the node's bytes alone.
    const ProcessResult piped = run({"extract", KORVA_SAMPLE_PACKED_ARCHIVE, "level0", "-"});
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    // The comparison is exact, so a summary line printed after the bytes would break it.
    EXPECT_EQ(Bytes(piped.out.begin(), piped.out.end()), ReadWholeFile(std::string(KORVA_SAMPLE_LOOSE_DATA) + "/level0"));
    EXPECT_FALSE(std::filesystem::exists(temp / "-"));
}
} // namespace
