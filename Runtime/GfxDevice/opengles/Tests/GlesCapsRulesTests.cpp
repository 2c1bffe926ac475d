/*
 * Feeds made-up driver answers to InitGLESCaps and checks the capability record that comes out, so
 * that rules for other drivers can be tested without their hardware. A case fills a
 * ScriptedDriver, picks a level and calls RunCapsRules, which serves the answers through a
 * recording table and may change the level it was given. Command-line options are global and also
 * steer the rules, so the fixture clears them after each test. The shell test stands apart and
 * starts a real platform context.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Korva/EAGLShellServices.h"
#include "Runtime/CommandLine/CommandLine.h"
#include "Runtime/GfxDevice/opengles/GLESCaps.h"
#include "Runtime/GfxDevice/opengles/GLESRecordingTable.h"
#include "Runtime/GfxDevice/opengles/GLESShellServices.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// A scripted driver: its strings, extensions and the integers it answers.
struct ScriptedDriver
{
    std::string version = "OpenGL ES 3.2 Mesa 22.3.6";
    std::string renderer = "llvmpipe";
    std::vector<std::string> extensions;
    // A name not listed here is answered with 8, so a case that needs 0 or a certain version must
    // set it.
    std::map<GLenum, GLint> integers;
};

std::unique_ptr<GraphicsCaps> RunCapsRules(const ScriptedDriver& driver, GLDeviceLevel& level)
{
    // The statics give the lambdas, which capture nothing, something to read, and keep the joined
    // text alive after glGetString returns its pointer. They are overwritten on each call, so two
    // runs must not overlap.
    static const ScriptedDriver* s_Driver = nullptr;
    static std::string s_All;
    s_Driver = &driver;
    s_All.clear();
    for (const std::string& name : driver.extensions)
        s_All += (s_All.empty() ? "" : " ") + name;
    GLESRecordingTable table(false);
    for (const char* name : {"glGetString", "glGetStringi", "glGetIntegerv"})
        table.AddName(name);
    table.Script<kGLES_glGetString>(
        [](GLenum name) -> const GLubyte*
        {
            // Any name other than the version or the extension list gets the renderer string, a
            // vendor query included.
            const std::string* text = name == GL_VERSION ? &s_Driver->version : name == GL_EXTENSIONS ? &s_All : &s_Driver->renderer;
            return reinterpret_cast<const GLubyte*>(text->c_str());
        });
    table.Script<kGLES_glGetStringi>(
        [](GLenum, GLuint index) -> const GLubyte*
        { return index < s_Driver->extensions.size() ? reinterpret_cast<const GLubyte*>(s_Driver->extensions[index].c_str()) : nullptr; });
    table.Script<kGLES_glGetIntegerv>(
        [](GLenum name, GLint* value)
        {
            // The count comes from the list itself, before the map is looked at, so an entry for
            // it in integers has no effect.
            if (name == GL_NUM_EXTENSIONS)
            {
                *value = static_cast<GLint>(s_Driver->extensions.size());
                return;
            }
            auto found = s_Driver->integers.find(name);
            *value = found != s_Driver->integers.end() ? found->second : 8;
        });
    auto caps = std::make_unique<GraphicsCaps>();
    GLESApi api;
    api.LoadEntryPoints(level, &GLESRecordingTable::Lookup, &table);
    // level goes in as the request and comes back as the level the driver can run.
    InitGLESCaps(api, *caps, level);
    return caps;
}

class GlesCapsRulesTests : public ::testing::Test
{
protected:
    // Also covers a test that ends early, so that -force-clamped cannot leak into the next one.
    void TearDown() override { ParseCommandLine(0, nullptr); }
};

TEST_F(GlesCapsRulesTests, VersionStringPieces)
{
    struct Case
    {
        const char* version;
        int glesVersion;
        const char* library;
        const char* fixed;
    };
    // The number is read after "OpenGL ES " and the library text is what follows it, or "n/a" when
    // nothing does. "4.5 Mesa" lacks that prefix, so its version is 0 and the fixed string gains
    // "OpenGL " in front.
    for (const Case& c : {Case{"OpenGL ES 3.0 V@415.0 (GIT@abc) (Date:08/25/19)", 3, "V@415.0 (GIT@abc) (Date:08/25/19)",
                               "OpenGL ES 3.0 V@415.0 (GIT@abc) (Date:08/25/19)"},
                          Case{"OpenGL ES 2.0", 2, "n/a", "OpenGL ES 2.0"}, Case{"4.5 Mesa", 0, "n/a", "OpenGL 4.5 Mesa"},
                          Case{"OpenGL ES", 0, "n/a", "OpenGL ES"}})
    {
        SCOPED_TRACE(c.version);
        ScriptedDriver driver;
        driver.version = c.version;
        // GL_MAJOR_VERSION answers 3 in every case, yet glesVersion is expected to be 3, 2, 0 and
        // 0: it comes from the string, not from this integer.
        driver.integers[GL_MAJOR_VERSION] = 3;
        GLDeviceLevel level = 2;
        const auto caps = RunCapsRules(driver, level);
        EXPECT_EQ(caps->gles.glesVersion, c.glesVersion);
        EXPECT_STREQ(caps->driverLibraryString.c_str(), c.library);
        EXPECT_STREQ(caps->fixedVersionString.c_str(), c.fixed);
        EXPECT_STREQ(caps->driverVersionString.c_str(), c.version);
    }
}

TEST_F(GlesCapsRulesTests, LevelsFromTheVersionNumbers)
{
    struct Case
    {
        GLDeviceLevel requested;
        int major;
        int minor;
        GLDeviceLevel running;
    };
    // The driver's version caps the request and does not raise it: 12 falls to 6 on 3.3 and to 8
    // on 4.1, while 7 on 4.5 stays 7. Low requests fall too, so 3 on 3.0 gives 2 and 4 on 2.0
    // gives 1.
    for (const Case& c : {Case{1, 3, 2, 1}, Case{2, 3, 2, 2}, Case{3, 3, 0, 2}, Case{4, 2, 0, 1}, Case{12, 3, 3, 6}, Case{12, 3, 1, 5},
                          Case{12, 4, 1, 8}, Case{7, 4, 5, 7}, Case{12, 5, 0, 12}})
    {
        ScriptedDriver driver;
        driver.integers[GL_MAJOR_VERSION] = c.major;
        driver.integers[GL_MINOR_VERSION] = c.minor;
        GLDeviceLevel level = c.requested;
        const auto caps = RunCapsRules(driver, level);
        EXPECT_EQ(level, c.running) << c.requested << " on " << c.major << "." << c.minor;
        EXPECT_EQ(caps->gles.apiLevel, c.running);
    }
}

TEST_F(GlesCapsRulesTests, RulesWhereDriversDiffer)
{
    {
        ScriptedDriver driver;
        // The zero has to be set, as an unscripted query would answer 8 and miss this rule.
        driver.integers[GL_MAX_SAMPLES] = 0;
        GLDeviceLevel level = 2;
        const auto caps = RunCapsRules(driver, level);
        EXPECT_FALSE(caps->hasMultiSample);
        EXPECT_FALSE(caps->hasMultiSampleAutoResolve);
        EXPECT_EQ(caps->gles.maxSamples, 1) << "no samples turns multisampling off";
    }
    {
        ScriptedDriver driver;
        driver.extensions = {"GL_ARB_texture_swizzle"};
        driver.integers[GL_MAJOR_VERSION] = 3;
        driver.integers[GL_MINOR_VERSION] = 2;
        GLDeviceLevel level = 5;
        EXPECT_EQ(RunCapsRules(driver, level)->gles.textureSwizzleMode, 1) << "level 5 takes BGRA formats only";
    }
    {
        ScriptedDriver driver;
        // On Mesa the golden tests expect ETC2 and swizzle mode 2 at level 2; a driver with this
        // renderer name must get neither.
        driver.renderer = "AMD Radeon HD 3870";
        GLDeviceLevel level = 2;
        const auto caps = RunCapsRules(driver, level);
        EXPECT_EQ(caps->gles.textureSwizzleMode, 0);
        EXPECT_TRUE(caps->gles.isAMD);
        EXPECT_FALSE(caps->supportsTextureFormat[45]) << "no ETC2 on AMD";
    }
    {
        ScriptedDriver driver;
        driver.renderer = "Mali-400 MP";
        GLDeviceLevel level = 1;
        const auto caps = RunCapsRules(driver, level);
        EXPECT_TRUE(caps->gles.hasKnownDriverQuirk);
        EXPECT_TRUE(caps->gles.hasBufferOwnTargets);
        EXPECT_TRUE(caps->gles.isPowerVR);
    }
}

TEST_F(GlesCapsRulesTests, ForceClampedIgnoresExtensionsButAEPsOwn)
{
    const char* arguments[] = {"korva", "-force-clamped"};
    ParseCommandLine(2, arguments);
    ScriptedDriver driver;
    // None of these counts at level 1 while clamped. At level 4 ASTC and geometry shaders are
    // back, since they belong to that level itself and do not wait for an extension.
    driver.extensions = {"GL_OES_texture_npot", "GL_EXT_texture_filter_anisotropic", "GL_KHR_texture_compression_astc_ldr",
                         "GL_EXT_geometry_shader", "GL_OES_texture_float"};
    GLDeviceLevel es2 = 1;
    const auto clamped = RunCapsRules(driver, es2);
    EXPECT_EQ(clamped->npotTextureSupport, 1);
    EXPECT_EQ(clamped->maxAnisoLevel, 1);
    EXPECT_FALSE(clamped->supportsTextureFormat[48]);
    EXPECT_FALSE(clamped->gles.hasGeometryShaders);
    EXPECT_FALSE(clamped->supportsTextureFormat[20]);
    EXPECT_TRUE(clamped->gles.forceClamped);
    GLDeviceLevel aep = 4;
    driver.integers[GL_MAJOR_VERSION] = 3;
    driver.integers[GL_MINOR_VERSION] = 2;
    const auto aepCaps = RunCapsRules(driver, aep);
    EXPECT_TRUE(aepCaps->supportsTextureFormat[48]) << "ASTC at AEP";
    EXPECT_TRUE(aepCaps->gles.hasGeometryShaders);
    // The same extension list now gives NPOT support 2 and ASTC at level 1, so it was the option
    // that held them back.
    ParseCommandLine(0, nullptr);
    GLDeviceLevel free = 1;
    const auto unclamped = RunCapsRules(driver, free);
    EXPECT_EQ(unclamped->npotTextureSupport, 2);
    EXPECT_TRUE(unclamped->supportsTextureFormat[48]);
}

TEST_F(GlesCapsRulesTests, AnEmptyExtensionListIsReported)
{
    ScriptedDriver driver;
    GLDeviceLevel level = 2;
    // The capture has to start before the run, because the failure line is logged while the
    // capabilities are worked out.
    LogCapture capture;
    RunCapsRules(driver, level);
    EXPECT_NE(LogCapture::AllText().find("GLES:     2\nglGetString(GL_EXTENSIONS) - failure\n"), std::string::npos);
}

TEST(GlesShellTests, GraphicsMemoryFromPhysicalMemory)
{
    struct Case
    {
        uint32_t physical;
        int32_t graphics;
    };
    // The cases fit rounding up to a power of two and taking a quarter: 3000 becomes 4096 and
    // gives 1024, 4097 becomes 8192 and gives 2048, and 1 gives 0 by integer division.
    for (const Case& c : {Case{4096, 1024}, Case{3000, 1024}, Case{4097, 2048}, Case{1, 0}, Case{0, 0}, Case{23000, 8192}})
        EXPECT_EQ(GraphicsMemoryMBFromPhysical(c.physical), c.graphics) << c.physical;
    EXPECT_EQ(GetGLESShellServices().GetCurrentEAGLContext(), GLESNoContext());
    // Starts as true so that the false checked below shows the call wrote it.
    bool recreated = true;
    EXPECT_TRUE(GetGLESShellServices().CheckGLESContext(recreated));
    EXPECT_FALSE(recreated);

    EAGLShellServices shell;
    EXPECT_EQ(shell.GetCurrentEAGLContext(), GLESNoContext());
    EXPECT_EQ(shell.GetSelectedRenderingAPI(), 0);
    shell.SetContextCheckForTests({false, true});
    EXPECT_FALSE(shell.CheckGLESContext(recreated));
    EXPECT_TRUE(recreated);
    ASSERT_TRUE(shell.InitGLESContextFromPlatform(3)) << shell.GetLastError();
    EXPECT_EQ(shell.GetSelectedRenderingAPI(), 3);
    EXPECT_EQ(shell.GetCurrentEAGLContext(), shell.GetMainContext());
    shell.MakeEAGLContextCurrent(nullptr);
    EXPECT_EQ(shell.GetCurrentEAGLContext(), GLESNoContext());
    shell.MakeMainDisplayContextCurrent();
    shell.PresentMainDisplayGLES();
    EXPECT_EQ(shell.GetPresentCount(), 1);
    EXPECT_EQ(shell.GetMainDisplayImage().width, EAGLShellServices::kDefaultDisplayWidth);
    shell.Shutdown();
    EXPECT_EQ(shell.GetCurrentEAGLContext(), GLESNoContext());
}
} // namespace

// Shadow samplers are core from OpenGL ES 3.0 on, where drivers do not list
// the ES 2.0 extension; at ES 2.0 only the extension gives them, and with
// them shadow-map render textures (format 3).
TEST_F(GlesCapsRulesTests, ShadowSamplersAtEachLevel)
{
    struct Case
    {
        GLDeviceLevel level;
        bool extension;
        bool samplers;
    };
    for (const Case& c : {Case{1, false, false}, Case{1, true, true}, Case{2, false, true}, Case{5, false, true}})
    {
        ScriptedDriver driver;
        if (c.extension)
            driver.extensions = {"GL_EXT_shadow_samplers"};
        driver.integers[GL_MAJOR_VERSION] = 3;
        // Level 5 is given 3.2 and the others 3.0, because too low a version lowers the requested
        // level, as LevelsFromTheVersionNumbers shows.
        driver.integers[GL_MINOR_VERSION] = c.level >= 5 ? 2 : 0;
        GLDeviceLevel level = c.level;
        const auto caps = RunCapsRules(driver, level);
        SCOPED_TRACE(testing::Message() << "level " << c.level << (c.extension ? " with" : " without") << " the extension");
        EXPECT_EQ(caps->gles.hasShadowSamplers, c.samplers);
        EXPECT_EQ(caps->hasNativeShadowMap, c.samplers);
        EXPECT_EQ(caps->hasShadowComparisonSampling, c.samplers);
    }
}
