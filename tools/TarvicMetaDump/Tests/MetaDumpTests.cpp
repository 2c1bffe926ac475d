// tvmeta-dump over the Mini program's metadata file: the summary equals the
// reviewed golden text; a file cut short or whose type definitions run past its
// end, or that cannot be opened, is one fatal line and exit status 1.
//
// After a reviewed change to the declarations, KORVA_UPDATE_GOLDEN=1 makes the
// summary test write the new golden text instead of comparing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "libtarvic/include/vm/GlobalMetadataFile.h"
#include "libtarvic/include/vm/MetadataVerifier.h"
#include "tools/TestSupport/TarvicToolRuns.h"

namespace
{
// Runs the built tvmeta-dump as a separate process and judges it by exit status and printed text.
// Each test works in a scratch folder of its own, which takes the run output and the files the
// test writes. Damaged inputs are copies of the Mini file changed in memory and saved there, so
// the original is only read.
const std::string kMini = std::string(MINI_DATA_DIR) + "/Managed/Metadata/global-metadata.dat";

tvtest::ProcessResult Dump(const std::vector<std::string>& arguments, const std::string& scratch)
{
    std::vector<std::string> all = {TVMETA_DUMP_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return tvtest::Run(all, scratch);
}

TEST(MetaDump, SummaryOfMiniEqualsTheGoldenText)
{
    const std::string scratch = tvtest::ScratchFolder("summary");
    const tvtest::ProcessResult result = Dump({"--summary", kMini}, scratch + "/run");
    // Asserted rather than expected, so that a failed run ends the test before its output could be
    // stored as the golden text.
    ASSERT_EQ(0, result.exitCode) << result.err;
    if (std::getenv("KORVA_UPDATE_GOLDEN") != nullptr)
    {
        tvtest::WriteWholeFile(MINI_SUMMARY_GOLDEN, result.out);
        // GTEST_SKIP returns from the test, so a run that writes the golden text is reported as
        // skipped and never as a passed comparison.
        GTEST_SKIP() << "golden text written to " << MINI_SUMMARY_GOLDEN;
    }
    EXPECT_EQ(tvtest::ReadWholeFile(MINI_SUMMARY_GOLDEN), result.out);
}

TEST(MetaDump, CheckAndFullListingReadTheWholeFile)
{
    const std::string scratch = tvtest::ScratchFolder("check");
    const tvtest::ProcessResult check = Dump({"--check", kMini}, scratch + "/check");
    EXPECT_EQ(0, check.exitCode) << check.err;
    // The match stops before the id's digits, so it holds whatever build id the Mini program has.
    EXPECT_NE(std::string::npos, check.out.find("magic TVMD, build id 0x"));
    const tvtest::ProcessResult full = Dump({kMini}, scratch + "/full");
    EXPECT_EQ(0, full.exitCode) << full.err;
    EXPECT_NE(std::string::npos, full.out.find("  Mini.Calc: class"));
    EXPECT_NE(std::string::npos, full.out.find("    method Add(type#"));

    // A changed byte past the header no longer matches the build id.
    std::string bytes = tvtest::ReadWholeFile(kMini);
    // Exclusive-or with one set bit changes the byte whatever it was: 0x00 becomes 0x40 and 0x40
    // becomes 0x00. The length stays the same.
    bytes[bytes.size() / 2] ^= 0x40;
    tvtest::WriteWholeFile(scratch + "/changed.dat", bytes);
    const tvtest::ProcessResult changed = Dump({"--check", scratch + "/changed.dat"}, scratch + "/changed");
    EXPECT_EQ(1, changed.exitCode);
    EXPECT_NE(std::string::npos, changed.err.find("the build id does not match")) << changed.err;
}

TEST(MetaDump, BrokenFilesAreOneFatalLineAndExitStatusOne)
{
    const std::string scratch = tvtest::ScratchFolder("broken");
    const std::string bytes = tvtest::ReadWholeFile(kMini);
    // The cuts and patches below need this much: 100 bytes to keep, and header bytes 164 to 167 to
    // rewrite.
    ASSERT_GT(bytes.size(), 1000u);

    const std::string cut = scratch + "/cut.dat";
    // 100 bytes end inside the 256-byte header, so the length alone gets this copy refused.
    tvtest::WriteWholeFile(cut, bytes.substr(0, 100));
    std::string overrun = bytes;
    const uint32_t typeTable = tarvic::vm::HeaderOffsetOf(tarvic::vm::MetadataTable::TypeDefinitions);
    // The expected message below spells out offset 160, so a moved header entry shows up here
    // first.
    ASSERT_EQ(160u, typeTable);
    uint32_t size = 0;
    std::memcpy(&size, overrun.data() + typeTable + 4, 4);
    // The second word of the entry, at 160 + 4, is the table's size. Adding the whole file's
    // length makes the table longer than the file wherever it starts: in a file of 5000 bytes, a
    // size of 300 becomes 5300.
    size += uint32_t(bytes.size());
    std::memcpy(overrun.data() + typeTable + 4, &size, 4);
    const std::string overrunPath = scratch + "/overrun.dat";
    tvtest::WriteWholeFile(overrunPath, overrun);

    const struct
    {
        std::string path;
        std::string line;
    } cases[] = {
        {cut, "Fatal error in the managed runtime: " + cut + ": shorter than its 256-byte header\n"},
        {overrunPath, "Fatal error in the managed runtime: " + overrunPath + ": table at header offset 160 lies outside the file\n"},
        {scratch + "/missing.dat", "Fatal error in the managed runtime: " + scratch + "/missing.dat: cannot be opened\n"},
    };
    for (const auto& c : cases)
    {
        for (const char* mode : {"--summary", "--check"})
        {
            SCOPED_TRACE(c.path + " " + mode);
            const tvtest::ProcessResult result = Dump({mode, c.path}, scratch + "/run");
            EXPECT_EQ(1, result.exitCode);
            // The whole output is compared, so a second line would fail the test as well as a
            // wrong one.
            EXPECT_EQ(c.line, result.out);
        }
    }
}

TEST(MetaDump, CommandLine)
{
    const std::string scratch = tvtest::ScratchFolder("cli");
    const tvtest::ProcessResult help = Dump({"--help"}, scratch + "/help");
    EXPECT_EQ(0, help.exitCode);
    EXPECT_NE(std::string::npos, help.out.find("Example:"));
    // Usage errors exit 2; a broken file 1.
    EXPECT_EQ(2, Dump({}, scratch + "/none").exitCode);
    // The file is a good one, so only the unknown option can cause the status 2.
    EXPECT_EQ(2, Dump({"--bogus", kMini}, scratch + "/bogus").exitCode);
}
} // namespace
