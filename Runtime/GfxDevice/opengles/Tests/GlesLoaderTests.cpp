/*
 * Checks which entry points GLESApi takes from a lookup function, and how device types and shell
 * settings turn into a device level. The loader tests run without a GL driver: the fixture points
 * a global at its script, LoadEntryPoints asks LoaderLookup for names, and the three scripted
 * query functions answer from the same script. Other functions are stood in for by marker
 * addresses, which are compared and not called. A test therefore fills in names and extensions
 * before it loads a GLESApi. The last two tests leave the script aside: one installs a shell and a
 * device maker, the other starts a Mesa context.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "Runtime/CommandLine/CommandLine.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/GfxDevice/opengles/GLESShellServices.h"
#include "Runtime/GfxDevice/opengles/GLESTranslationTables.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESFactory.h"
#include "Runtime/GfxDevice/opengles/Tests/GLESTestContext.h"

namespace
{
// A scripted GL for the loader: the extension string, and which names exist.
struct LoaderScript
{
    std::string extensions;
    std::map<std::string, void*> names;
};
// GL query functions have no user argument, so they reach the current script through this global.
// It is valid only between SetUp and TearDown.
LoaderScript* s_LoaderScript = nullptr;

const GLubyte* GL_APIENTRY LoaderGetString(GLenum name)
{
    return name == GL_EXTENSIONS ? reinterpret_cast<const GLubyte*>(s_LoaderScript->extensions.c_str()) : nullptr;
}
// Answers just the extension count and gives 0 for other names.
void GL_APIENTRY LoaderGetIntegerv(GLenum name, GLint* value)
{
    *value = 0;
    if (name != GL_NUM_EXTENSIONS)
        return;
    int count = 0;
    // Counts the starts of tokens, meaning a non-blank that is first or follows a blank, so double
    // blanks add nothing. "A B" gives 2. The test for the first character comes first and keeps
    // at[-1] inside the string.
    for (const char* at = s_LoaderScript->extensions.c_str(); *at != '\0'; ++at)
        if (*at != ' ' && (at == s_LoaderScript->extensions.c_str() || at[-1] == ' '))
            ++count;
    *value = count;
}
// Owns the text behind the pointer that LoaderGetStringi returns. The next call overwrites it, so
// a caller has to be done with one token before asking for another.
std::string s_LoaderToken;
// Walks the tokens from the start on each call. For "A B" and index 1, the first round ends at the
// blank, the second skips it and returns "B"; index 2 finds no further token and gives null.
const GLubyte* GL_APIENTRY LoaderGetStringi(GLenum, GLuint index)
{
    size_t at = 0;
    const std::string& all = s_LoaderScript->extensions;
    for (GLuint i = 0;; ++i)
    {
        while (at < all.size() && all[at] == ' ')
            ++at;
        const size_t end = all.find(' ', at);
        if (i == index)
        {
            s_LoaderToken = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
            return reinterpret_cast<const GLubyte*>(s_LoaderToken.c_str());
        }
        if (end == std::string::npos)
            return nullptr;
        at = end;
    }
}
// Distinct addresses standing for functions the loader only stores.
char s_LoaderMarks[8];

void* LoaderLookup(const char* name, void*)
{
    auto found = s_LoaderScript->names.find(name);
    // An unknown name gives null, which is how the tests express a driver that lacks a function.
    return found != s_LoaderScript->names.end() ? found->second : nullptr;
}

class GlesLoaderTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_LoaderScript = &m_Script;
        // The minimum the loader needs to read the extension list. Tests add their own names to
        // this map.
        m_Script.names = {{"glGetString", reinterpret_cast<void*>(&LoaderGetString)},
                          {"glGetIntegerv", reinterpret_cast<void*>(&LoaderGetIntegerv)},
                          {"glGetStringi", reinterpret_cast<void*>(&LoaderGetStringi)}};
    }
    void TearDown() override
    {
        // The parsed command line outlives a test, so the options some tests set are dropped here
        // before they can change what the next test loads.
        ParseCommandLine(0, nullptr);
        s_LoaderScript = nullptr;
    }
    LoaderScript m_Script;
};

// Three suffixed functions exist, but only the vertex array one has its extension listed. The
// texture extension appears only as the beginning of a longer name, which a plain substring search
// would accept by mistake.
TEST_F(GlesLoaderTests, SuffixedNamesFillOnlyWithTheirExtension)
{
    m_Script.names["glTexImage3DOES"] = &s_LoaderMarks[0];
    m_Script.names["glBindVertexArrayOES"] = &s_LoaderMarks[1];
    m_Script.names["glDrawElementsBaseVertexEXT"] = &s_LoaderMarks[2];
    m_Script.extensions = "GL_OES_vertex_array_object GL_OES_texture_3D_extra";
    for (GLDeviceLevel level : {1, 2})
    {
        SCOPED_TRACE(level);
        GLESApi api;
        api.LoadEntryPoints(level, &LoaderLookup, nullptr);
        EXPECT_EQ(reinterpret_cast<void*>(api.glBindVertexArray), &s_LoaderMarks[1]);
        EXPECT_EQ(api.glTexImage3D, nullptr) << "a longer extension name does not count";
        EXPECT_EQ(api.glDrawElementsBaseVertex, nullptr);
    }
}

// The script lists no extensions, so the suffixed form wins just by being found, even though the
// core name is still there.
TEST_F(GlesLoaderTests, TheMultisampleExtensionReplacesTheCoreFunction)
{
    m_Script.names["glRenderbufferStorageMultisample"] = &s_LoaderMarks[0];
    GLESApi core;
    core.LoadEntryPoints(2, &LoaderLookup, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(core.glRenderbufferStorageMultisample), &s_LoaderMarks[0]);
    m_Script.names["glRenderbufferStorageMultisampleEXT"] = &s_LoaderMarks[1];
    GLESApi ext;
    ext.LoadEntryPoints(2, &LoaderLookup, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(ext.glRenderbufferStorageMultisample), &s_LoaderMarks[1]);
}

// With the option set, the listed texture extension counts as absent and its function stays null.
// Names that need no extension check are still filled.
TEST_F(GlesLoaderTests, NoExtensionsStillResolvesTheUnconditionalForms)
{
    const char* arguments[] = {"korva", "-no-extensions"};
    ParseCommandLine(2, arguments);
    m_Script.extensions = "GL_OES_texture_3D GL_EXT_debug_marker";
    m_Script.names["glTexImage3DOES"] = &s_LoaderMarks[0];
    m_Script.names["glRenderbufferStorageMultisampleIMG"] = &s_LoaderMarks[1];
    m_Script.names["glPushGroupMarkerEXT"] = &s_LoaderMarks[2];
    m_Script.names["glGenQueriesEXT"] = &s_LoaderMarks[3];
    m_Script.names["glDebugMessageInsertKHR"] = &s_LoaderMarks[4];
    // Both spellings exist, so the level decides: level 1 takes the first mark and level 8 takes
    // the second.
    m_Script.names["glDebugMessageInsert"] = &s_LoaderMarks[5];
    GLESApi api;
    api.LoadEntryPoints(1, &LoaderLookup, nullptr);
    EXPECT_FALSE(api.HasExtension("GL_OES_texture_3D"));
    EXPECT_EQ(api.glTexImage3D, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(api.glRenderbufferStorageMultisample), &s_LoaderMarks[1]);
    EXPECT_EQ(reinterpret_cast<void*>(api.glPushGroupMarkerEXT), &s_LoaderMarks[2]);
    EXPECT_EQ(reinterpret_cast<void*>(api.glGenQueries), &s_LoaderMarks[3]);
    EXPECT_EQ(reinterpret_cast<void*>(api.glDebugMessageInsert), &s_LoaderMarks[4]) << "ES levels take the KHR names";
    GLESApi desktop;
    desktop.LoadEntryPoints(8, &LoaderLookup, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(desktop.glDebugMessageInsert), &s_LoaderMarks[5]);
}

TEST_F(GlesLoaderTests, UnfoundNamesStayNull)
{
    // Removes the query functions as well, so loading also has to cope with having no way to ask
    // for extensions or driver strings.
    m_Script.names.clear();
    GLESApi api;
    api.LoadEntryPoints(2, &LoaderLookup, nullptr);
    for (int i = 0; i < kGLESFunctionCount; ++i)
        EXPECT_EQ(*GetGLESFunctionSlot(api, i), nullptr) << GetGLESFunctionName(i);
    EXPECT_FALSE(api.HasExtension("GL_OES_texture_3D"));
    EXPECT_EQ(api.GetExtensionsString(), "");
    EXPECT_STREQ(api.GetDriverString(1), "");
}

TEST_F(GlesLoaderTests, ExtensionTokensAtLevelOne)
{
    struct Case
    {
        const char* extensions;
        bool present;
    };
    // The first row makes the search go on past a longer name that starts with the wanted one, the
    // second puts the real name after it, and the fourth has the name at the end of another.
    for (const Case& c :
         {Case{"GL_OES_texture_float_linear", false}, Case{"GL_OES_texture_float_linear GL_OES_texture_float", true},
          Case{"GL_OES_texture_float GL_OES_texture_float_linear", true}, Case{"XGL_OES_texture_float", false}, Case{"", false}})
    {
        SCOPED_TRACE(c.extensions);
        m_Script.extensions = c.extensions;
        GLESApi api;
        api.LoadEntryPoints(1, &LoaderLookup, nullptr);
        EXPECT_EQ(api.HasExtension("GL_OES_texture_float"), c.present);
        // The same answers are expected at level 2, whichever query the extension list is read by
        // there.
        GLESApi es3;
        es3.LoadEntryPoints(2, &LoaderLookup, nullptr);
        EXPECT_EQ(es3.HasExtension("GL_OES_texture_float"), c.present);
    }
}

TEST_F(GlesLoaderTests, LevelsAndTheirNames)
{
    struct Case
    {
        int deviceType;
        int api;
        GLDeviceLevel level;
    };
    // Only type 11 listens to the API number: 2 to 5 give levels 1 to 4, and 0 gives the highest
    // of these. Types 8 and 17 have fixed levels, and types 4 and 16 give 0.
    for (const Case& c : {Case{8, 0, 1}, Case{17, 0, 12}, Case{11, 2, 1}, Case{11, 3, 2}, Case{11, 4, 3}, Case{11, 5, 4}, Case{11, 0, 4},
                          Case{4, 3, 0}, Case{16, 3, 0}})
        EXPECT_EQ(GetRequestedGLDeviceLevel(c.deviceType, c.api), c.level) << c.deviceType << " " << c.api;
    EXPECT_STREQ(GetGLDeviceLevelName(2), " <OpenGL ES 3.0>");
    EXPECT_STREQ(GetGLDeviceLevelName(0), " <OpenGL>");
    EXPECT_STREQ(GetGLDeviceLevelName(12), " <OpenGL 4.5>");
    const char* arguments[] = {"korva", "-force-clamped"};
    ParseCommandLine(2, arguments);
    EXPECT_STREQ(GetGLDeviceLevelName(4), " <OpenGL ES 3.1 AEP (no extensions)>");
}

class GlesLevelShell : public GLESShellServices
{
public:
    int32_t api = 0;
    int32_t GetSelectedRenderingAPI() override { return api; }
};
// Written by the device maker; -1 means that the maker was not called.
GLDeviceLevel s_MadeLevel = -1;

TEST(GlesCreateDeviceTests, TheDeviceTypeAndTheShellsAPIChooseTheLevel)
{
    GlesLevelShell shell;
    SetGLESShellServices(&shell);
    EXPECT_EQ(CreateGfxDeviceGLES(11), nullptr) << "no device maker installed";
    SetGfxDeviceGLESMaker(
        [](GLDeviceLevel level) -> GfxDevice*
        {
            s_MadeLevel = level;
            // Making no device is enough, since the level passed in is what the test checks.
            // CreateGfxDeviceGLES therefore returns null in each row.
            return nullptr;
        });
    struct Case
    {
        int deviceType;
        int api;
        GLDeviceLevel level;
    };
    // Types 8 and 17 ignore the shell's choice. Type 4 is not a GLES type, so the maker must not
    // run and the -1 has to remain.
    for (const Case& c : {Case{11, 3, 2}, Case{11, 2, 1}, Case{8, 3, 1}, Case{17, 2, 12}, Case{4, 3, -1}})
    {
        s_MadeLevel = -1;
        shell.api = c.api;
        EXPECT_EQ(CreateGfxDeviceGLES(c.deviceType), nullptr);
        EXPECT_EQ(s_MadeLevel, c.level) << c.deviceType << " " << c.api;
    }
    // Both settings are global, and the shell is a local of this test, so they are taken back
    // before it goes out of scope.
    SetGfxDeviceGLESMaker(nullptr);
    SetGLESShellServices(nullptr);
}

TEST(GlesMesaLoaderTests, ProcessLookupAsksEGLOnlyForAdvertisedExtensions)
{
    GLESTestContext context;
    std::string error;
    ASSERT_TRUE(context.Start(2, false, error)) << error;
    GLESApi& api = context.Api();
    EXPECT_EQ(GLESProcessLookup("glTotallyBogusEXT", &api), nullptr) << "glvnd would hand out a stub";
    EXPECT_EQ(GLESProcessLookup("glBlendBarrierNV", &api), nullptr) << "GL_NV_blend_equation_advanced is not advertised";
    EXPECT_NE(GLESProcessLookup("glLabelObjectEXT", &api), nullptr);
    EXPECT_NE(api.glLabelObjectEXT, nullptr);
    ASSERT_TRUE(context.Caps().gles.hasDebugLabels);

    uint32_t buffer = api.CreateBuffer(1, 16, nullptr, GL_STATIC_DRAW);
    api.SetObjectLabel(0, buffer, 0, "blitter vertices");
    char label[64] = {};
    int length = 0;
    api.GetObjectLabel(0, buffer, sizeof(label), &length, label);
    EXPECT_STREQ(label, "blitter vertices");
    // The length leaves out the terminating zero: 7 letters, a blank and 8 letters.
    EXPECT_EQ(length, 16);
    api.DeleteBuffer(buffer);
    EXPECT_TRUE(api.CheckErrors(nullptr, __FILE__, __LINE__));
}
} // namespace
