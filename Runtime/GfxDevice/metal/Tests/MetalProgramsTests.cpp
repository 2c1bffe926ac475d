/*
 * Builds GPU programs from hand-made blobs and checks the resulting function, flags, stage and
 * console output, then checks how shader constants are converted when written. Blob packs a source
 * and an entry name into the layout CreateGpuProgramMetal reads, and the tests either pass it on
 * whole or damage single bytes to reach the rejection paths. Console checks need a live
 * LogCapture, whose text ConsoleText joins. The constants test needs no device and so stands
 * outside the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalTestDevice.h"
#include "Runtime/Math/HalfFloat.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
const char* const kProgramSource = "struct In { float4 position [[attribute(0)]]; };\n"
                                   "vertex float4 vert(In input [[stage_in]]) { return input.position; }\n"
                                   "fragment half4 frag() { return half4(1); }\n";

// A blob: offset word, entry name and terminator, source.
std::vector<uint8_t> Blob(const std::string& entry, const std::string& source)
{
    // For "vert" this is 4 + 4 + 1 = 9, the byte where the source starts. The terminator is never
    // written: the vector starts zeroed and the copies leave that byte alone.
    const uint32_t offset = static_cast<uint32_t>(4 + entry.size() + 1);
    std::vector<uint8_t> blob(offset + source.size());
    std::memcpy(blob.data(), &offset, 4);
    std::memcpy(blob.data() + 4, entry.data(), entry.size());
    std::memcpy(blob.data() + offset, source.data(), source.size());
    return blob;
}

// Joins the captured lines, so a search can match text that spans several of them.
std::string ConsoleText()
{
    std::string text;
    for (const LogCapture::ConsoleText& line : LogCapture::Console())
        text += line.text;
    return text;
}

using MetalPrograms = MetalTestDevice;

TEST_F(MetalPrograms, BlobsBuildProgramsOfTheirStage)
{
    const AutoreleasePool pool;
    struct Row
    {
        int32_t type;
        std::vector<uint8_t> blob;
        bool function;
        bool unsupported;
        int32_t stage;
    };
    // The offset word is overwritten with the blob's whole size, which leaves no source after it.
    std::vector<uint8_t> offsetAtSize = Blob("vert", kProgramSource);
    const uint32_t size = static_cast<uint32_t>(offsetAtSize.size());
    std::memcpy(offsetAtSize.data(), &size, 4);
    std::vector<uint8_t> noTerminator = Blob("vert", kProgramSource);
    // With "vert" the name fills bytes 4 to 7, so byte 8 is its terminator, just before the source
    // at 9.
    noTerminator[8] = 'x'; // the NUL before S is gone
    std::vector<uint8_t> shortOffset = Blob("", kProgramSource);
    const uint32_t four = 4; // S = 4: no byte for a name
    std::memcpy(shortOffset.data(), &four, 4);
    // A malformed blob gives stage -1 and no function, yet is not flagged unsupported. A sound
    // blob whose entry is missing keeps its stage and is flagged. Type 99 shows that an unlisted
    // type ends up with the fragment stage, 2.
    const Row rows[] = {
        {23, Blob("vert", kProgramSource), true, false, 1},
        {24, Blob("frag", kProgramSource), true, false, 2},
        {99, Blob("frag", kProgramSource), true, false, 2},
        {23, offsetAtSize, false, false, -1},
        {23, noTerminator, false, false, -1},
        {23, shortOffset, false, false, -1},
        {23, Blob("missing", kProgramSource), false, true, 1},
    };
    for (const Row& row : rows)
    {
        GpuProgramMetal* program = CreateGpuProgramMetal(*m_Device, m_Classes, row.type, row.blob.data(), row.blob.size());
        EXPECT_EQ(program->function != nullptr, row.function) << row.type;
        EXPECT_EQ(program->m_NotSupported != 0, row.unsupported);
        EXPECT_EQ(program->m_Stage, row.stage);
        EXPECT_EQ(program->m_BackEndKind, 2);
        delete program;
    }
}

TEST_F(MetalPrograms, CompileErrorsAndWarningsPrintTheSource)
{
    const AutoreleasePool pool;
    const LogCapture capture;
    // The first argument is a marker looked for in the source. The tests add it in a trailing
    // comment, so the shader text itself stays valid.
    m_Device->SetCompileFailure("broken", "program_source:2: error: use of undeclared identifier 'broken'");
    m_Device->SetCompileWarning("unused", "program_source:1: warning: unused variable");
    const std::string failing = std::string(kProgramSource) + "// broken\n";
    const std::vector<uint8_t> blob = Blob("vert", failing);
    GpuProgramMetal* program = CreateGpuProgramMetal(*m_Device, m_Classes, 23, blob.data(), blob.size());
    EXPECT_TRUE(program->m_NotSupported != 0);
    EXPECT_NE(ConsoleText().find("use of undeclared identifier 'broken'\n\n\n"), std::string::npos) << ConsoleText();
    // The error message also contains the word broken, but only the printed source has it after
    // comment slashes.
    EXPECT_NE(ConsoleText().find("// broken"), std::string::npos);
    delete program;

    // Emptied between cases, so a match below cannot come from earlier output.
    LogCapture::Clear();
    const std::vector<uint8_t> warned = Blob("vert", std::string(kProgramSource) + "// unused\n");
    program = CreateGpuProgramMetal(*m_Device, m_Classes, 23, warned.data(), warned.size());
    // A warning is printed but leaves the program usable.
    EXPECT_EQ(program->m_NotSupported, 0);
    EXPECT_NE(program->function, nullptr);
    EXPECT_NE(ConsoleText().find("unused variable"), std::string::npos);
    delete program;

    LogCapture::Clear();
    const std::vector<uint8_t> missing = Blob("nothere", kProgramSource);
    program = CreateGpuProgramMetal(*m_Device, m_Classes, 24, missing.data(), missing.size());
    EXPECT_NE(ConsoleText().find("Metal: Failed to get shader entry point 'nothere'\n"), std::string::npos);
    delete program;
}

TEST(MetalConstants, ValuesAreConvertedToTheirStoredType)
{
    const float values[] = {0.0f, -0.0f, std::nanf(""), 2.9f, -2.9f, 1.0e10f};
    uint8_t out[64] = {};
    WriteConvertedConstants(out, 2, 4, values, 6);
    // Any value that is not equal to zero becomes 1: negative zero gives 0 and NaN gives 1. The
    // bytes are read from out + 4 because 4 was passed as the offset.
    const uint8_t bools[6] = {0, 0, 1, 1, 1, 1};
    EXPECT_EQ(std::memcmp(out + 4, bools, 6), 0);

    int32_t integers[6];
    WriteConvertedConstants(reinterpret_cast<uint8_t*>(integers), 1, 0, values, 6);
    // Truncation is toward zero, so 2.9 gives 2 and -2.9 gives -2, not -3.
    EXPECT_EQ(integers[3], 2);
    EXPECT_EQ(integers[4], -2);
    EXPECT_EQ(integers[5], 2147483647); // saturated, not undefined
    int32_t unknown[6];
    WriteConvertedConstants(reinterpret_cast<uint8_t*>(unknown), 9, 0, values, 6);
    // An unlisted type must give the same bytes as type 1, including the NaN element, whose
    // integer value is not pinned on its own.
    EXPECT_EQ(std::memcmp(unknown, integers, sizeof(integers)), 0);

    int16_t shorts[6];
    WriteConvertedConstants(reinterpret_cast<uint8_t*>(shorts), 4, 0, values, 6);
    EXPECT_EQ(shorts[4], -2);
    uint16_t halves[6];
    WriteConvertedConstants(reinterpret_cast<uint8_t*>(halves), 3, 0, values, 6);
    EXPECT_EQ(halves[3], FloatToHalfFast(2.9f));
    float floats[2];
    // Starting at values + 3 makes floats[1] the -2.9 entry. Floats are stored unconverted, so an
    // exact comparison holds.
    WriteConvertedConstants(reinterpret_cast<uint8_t*>(floats), 0, 0, values + 3, 2);
    EXPECT_EQ(floats[1], -2.9f);
}
} // namespace
