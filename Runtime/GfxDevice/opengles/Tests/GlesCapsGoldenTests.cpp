// The capability record of levels 1 to 3 on this machine's Mesa against the
// goldens beside this file. After a reviewed change, KORVA_UPDATE_GOLDEN=1
// rewrites them (never set in CI).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Runtime/GfxDevice/opengles/GLESTranslationTables.h"
#include "Runtime/GfxDevice/opengles/Tests/GLESTestContext.h"
#include "tools/GlesInfo/GlesCapsJson.h"

namespace
{
// Returns the text between the quotes after the key's marker, which must match the record's
// spacing exactly. A key that is missing, or whose value is not a quoted string, gives "(none)".
// The result serves only the mismatch message.
std::string GoldenField(const std::string& json, const char* key)
{
    const std::string marker = std::string("\"") + key + "\": \"";
    const size_t at = json.find(marker);
    if (at == std::string::npos)
        return "(none)";
    const size_t start = at + marker.size();
    return json.substr(start, json.find('"', start) - start);
}

TEST(GlesCapsGoldenTests, LevelsMatchTheirGoldens)
{
    for (GLDeviceLevel level : {1, 2, 3})
    {
        SCOPED_TRACE(level);
        std::string json;
        {
            // The context ends with this block, so its shell is shut down before the next level
            // starts; json is declared outside to carry the record past it.
            GLESTestContext context;
            std::string error;
            ASSERT_TRUE(context.Start(level, false, error)) << error;
            json = WriteCapsJson(context.Caps(), &context.Api().GetTables());
        }
        const std::string path = std::string(KORVA_GLES_GOLDEN_DIR) + "/caps-level" + std::to_string(level) + ".json";
        // Update mode writes the golden and skips the comparison, so such a run proves nothing
        // about the record.
        if (std::getenv("KORVA_UPDATE_GOLDEN") != nullptr)
        {
            std::ofstream(path, std::ios::binary | std::ios::trunc) << json;
            continue;
        }
        // Binary mode on both the write and the read keeps line ends as they are, since the
        // comparison is byte for byte.
        std::ifstream file(path, std::ios::binary);
        ASSERT_TRUE(file) << "missing golden " << path;
        std::stringstream golden;
        golden << file.rdbuf();
        // Naming both drivers in the message helps tell a changed machine from a changed rule.
        EXPECT_EQ(json, golden.str()) << "golden made on GL_RENDERER '" << GoldenField(golden.str(), "rendererString") << "', GL_VERSION '"
                                      << GoldenField(golden.str(), "driverVersionString") << "'; running on GL_RENDERER '"
                                      << GoldenField(json, "rendererString") << "', GL_VERSION '"
                                      << GoldenField(json, "driverVersionString") << "'";
    }
}

// The rows the goldens must hold, read from the running record so that a golden
// rewritten on a changed machine cannot hide them.
TEST(GlesCapsGoldenTests, LevelTwoHoldsMesasCapabilities)
{
    struct Expect
    {
        GLDeviceLevel level;
        int shaderCaps;
        int swizzle;
        bool vertexArrays;
        bool compute;
    };
    // Each level raises shaderCaps by ten, while vertex array objects and compute are expected
    // only at level 3.
    for (const Expect& e : {Expect{1, 30, 1, false, false}, Expect{2, 40, 2, false, false}, Expect{3, 50, 2, true, true}})
    {
        SCOPED_TRACE(e.level);
        GLESTestContext context;
        std::string error;
        ASSERT_TRUE(context.Start(e.level, false, error)) << error;
        const GraphicsCaps& caps = context.Caps();
        // The running level must be the one asked for, which shows that the driver did not force a
        // lower one.
        EXPECT_EQ(caps.gles.apiLevel, e.level);
        EXPECT_EQ(caps.shaderCaps, e.shaderCaps);
        EXPECT_EQ(caps.gles.textureSwizzleMode, e.swizzle);
        EXPECT_EQ(caps.gles.hasVertexArrayObject, e.vertexArrays);
        EXPECT_EQ(caps.hasComputeShaders, e.compute);
        EXPECT_EQ(caps.gles.maxVertexAttributes, 15);
        EXPECT_EQ(caps.maxTexUnits, 32);
        EXPECT_TRUE(caps.gles.hasMapBuffer);
        EXPECT_EQ(caps.supportsTextureFormat[48], true) << "ASTC";
        EXPECT_EQ(caps.supportsTextureFormat[10], true) << "S3TC";
        EXPECT_EQ(caps.supportsTextureFormat[24], false) << "BPTC: Mesa's ES driver names only the EXT extension";
        EXPECT_EQ(caps.supportsTextureFormat[30], false) << "PVRTC";
        // The flag is expected here on Mesa and in the rules tests on a Mali renderer, so it does
        // not identify a PowerVR chip.
        EXPECT_TRUE(caps.gles.isPowerVR);
        // Fence sync and ETC2 are core only from OpenGL ES 3.0 on, so nothing is claimed about
        // these rows at level 1.
        if (e.level >= 2)
        {
            EXPECT_EQ(caps.gles.maxSamples, 4);
            EXPECT_TRUE(caps.gles.hasFenceSync);
            EXPECT_EQ(caps.supportsTextureFormat[45], true) << "ETC2";
        }
    }
}
} // namespace
