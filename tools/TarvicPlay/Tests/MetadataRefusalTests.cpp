// The hosts that start the managed runtime (tvrun on the Mini program, tvplay
// on the Play program, which starts it as the player does) over damaged copies
// of their program's own metadata file: each copy is refused with its one line
// and exit status 1, quickly and without growing far past the file's size.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "libtarvic/vm/Tests/MetadataMutants.h"
#include "tools/TestSupport/TarvicToolRuns.h"

namespace
{
using namespace tarvic::vm::testing;

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    const std::string text = tvtest::ReadWholeFile(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

struct Host
{
    const char* name;
    std::string program;
    std::string ownData; // the program's data folder
    std::string otherData;
    std::vector<std::string> call;
};

size_t LineCount(const std::string& text, const std::string& line)
{
    size_t count = 0;
    for (size_t at = 0; (at = text.find(line + "\n", at)) != std::string::npos; at += line.size())
        if (at == 0 || text[at - 1] == '\n')
            ++count;
    return count;
}

TEST(MetadataRefusal, EachDamagedFileIsOneLineAndExitOneFromEveryHost)
{
    const Host hosts[] = {
        {"tvrun", TVRUN_PATH, MINI_DATA_DIR, PLAY_DATA_DIR, {"--invoke", "Mini.Calc::Add(System.Int32,System.Int32)", "2", "3"}},
        {"tvplay", TVPLAY_PATH, PLAY_DATA_DIR, MINI_DATA_DIR, {"--invoke", "Test.LibraryTour::Run()"}},
    };
    const std::string scratch = tvtest::ScratchFolder("refusal");
    for (const Host& host : hosts)
    {
        const std::vector<uint8_t> own = ReadBytes(host.ownData + "/Managed/Metadata/global-metadata.dat");
        const std::vector<uint8_t> other = ReadBytes(host.otherData + "/Managed/Metadata/global-metadata.dat");
        ASSERT_FALSE(own.empty());
        ASSERT_FALSE(other.empty());
        // The lines name the damaged copy's path: one folder per copy.
        const size_t count = MakeMetadataMutants(own, other, "").size();
        for (size_t i = 0; i < count; ++i)
        {
            const std::string data = scratch + "/" + host.name + "-" + std::to_string(i);
            const std::string path = data + "/Managed/Metadata/global-metadata.dat";
            const MetadataMutant mutant = MakeMetadataMutants(own, other, path)[i];
            SCOPED_TRACE(std::string(host.name) + ": " + mutant.name);
            std::filesystem::create_directories(data + "/Managed/Metadata");
            tvtest::WriteWholeFile(path, std::string(mutant.bytes.begin(), mutant.bytes.end()));

            std::vector<std::string> command = {host.program, "--data", data};
            command.insert(command.end(), host.call.begin(), host.call.end());
            const auto start = std::chrono::steady_clock::now();
            const tvtest::ProcessResult result = tvtest::Run(command, data + "/run");
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            EXPECT_EQ(1, result.exitCode) << result.out << result.err;
            EXPECT_EQ(1u, LineCount(result.out + result.err, ExpectedStartLine(mutant, path))) << result.out << result.err;
            // About 0.1 s under the sanitizers when idle; the bound only catches a refusal
            // that hangs or walks the whole damaged range, not a loaded machine.
            EXPECT_LT(seconds, 10.0);
        }
    }
    // The largest any of them grew: the file's size and the host's own start,
    // never the 8 GiB a string length near 4 G once asked for.
    rusage usage{};
    ASSERT_EQ(0, getrusage(RUSAGE_CHILDREN, &usage));
    EXPECT_LT(usage.ru_maxrss, 1024L * 1024L) << "kilobytes";
}
} // namespace
