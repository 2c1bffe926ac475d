// The built-in textures and the texture shapes on the OpenGL ES device over
// Mesa (surfaceless EGL, llvmpipe): after the graphics-initialised callbacks,
// programs of our own sample the built-ins found by their parameter names,
// the 3D default, an unset 2D property (the default of its dimension), the six
// faces of a Cubemap made with InitTexture read by direction, a slice of a
// Texture2DArray and a slice of a Texture3D, each into an 8 x 8 tile of a
// 64 x 64 frame. Each tile is checked against the colour the tables give, and
// the frame byte for byte against Golden/builtin-textures.png, which records
// GL_RENDERER and GL_VERSION. KORVA_UPDATE_GOLDEN=1 rewrites the golden after
// a reviewed change; a failure writes the frame under the build tree.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/EAGL/PNGImage.h"
#include "Runtime/BuiltinShaderParams/BuiltinShaderParams.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Core/ShaderTextureQueries.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Textures/BuiltinPixelBytes.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2DArray.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/Tests/TextureGolden.h"
#include "Runtime/Textures/TexturePage.h"
#include "cmake/TestMain/TestEnvironment.h"

namespace
{
// The initialiser runs before main, so the environment is handed over before the first fixture
// below is constructed.
const ::testing::Environment* const s_BuiltinGlesEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

constexpr int32_t kBuiltinGlesSide = 64;
// Eight tiles fit in a row of 64 pixels, so the frame has room for 64 tiles; the table below fills
// 21 of them.
constexpr int32_t kBuiltinGlesTile = 8;

// One sampler type per program; the fragment writes the sample (its alpha
// as grey for one-channel masks) with alpha 1.
GLuint MakeSamplerProgram(const char* samplerType, const char* lookup)
{
    // One oversized triangle covers the viewport without a vertex buffer: IDs 0, 1 and 2 give p =
    // (0,0), (2,0) and (0,2), hence clip positions (-1,-1), (3,-1) and (-1,3). What lies outside
    // the viewport is clipped away.
    const char* vertex = "#version 300 es\n"
                         "void main() { vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n"
                         "  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0); }\n";
    // The lookup expression is pasted in as it stands, so it may name only t and at. The #version
    // directive has to stay at the very start of the string, or the shader does not compile.
    const std::string fragment = std::string("#version 300 es\nprecision highp float;\nprecision highp sampler3D;\n"
                                             "precision highp sampler2DArray;\nuniform highp ") +
                                 samplerType +
                                 " t;\nuniform vec4 at;\nuniform int alphaOnly;\nout vec4 color;\n"
                                 "void main() { vec4 c = " +
                                 lookup + "; color = alphaOnly != 0 ? vec4(c.aaa, 1.0) : vec4(c.rgb, 1.0); }\n";
    const GLuint program = glCreateProgram();
    const char* sources[2] = {vertex, fragment.c_str()};
    const GLenum types[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    for (int i = 0; i < 2; ++i)
    {
        const GLuint shader = glCreateShader(types[i]);
        glShaderSource(shader, 1, &sources[i], nullptr);
        // The compile status is not read here: a shader that fails to compile makes the link fail,
        // and the check on the link names the sampler type.
        glCompileShader(shader);
        glAttachShader(program, shader);
        // An attached shader is only marked for deletion; it goes when its program is deleted at
        // the end of the test.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // A function that returns a value cannot use ASSERT, so a program that failed to link is still
    // returned and the test goes on.
    EXPECT_EQ(linked, GL_TRUE) << samplerType;
    return program;
}

// One row of the test's table: what to bind, where to sample it and the RGB bytes that must come
// back. The four floats of at go to the shader unchanged, and the target selects the program that
// interprets them.
struct Tile
{
    const char* what;
    GLenum target;
    TextureID texture;
    float at[4]; // texel (2D, 3D, array: x, y, slice or z, level) or direction (cube)
    bool alphaOnly;
    uint8_t expected[3];
};

// Starts the ES 3 device for a test and owns the textures made with Make until TearDown. A failed
// start skips the test body, but TearDown still runs, then with an empty list.
class BuiltinTexturesGles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, kBuiltinGlesSide)) << m_Gles.Shell().GetLastError();
        // The test asks these queries for the default of an unset property, so they must be set
        // before its body runs.
        SetShaderTextureQueries(&GetTextureShaderQueries());
    }
    void TearDown() override
    {
        // Destroyed here rather than in a destructor: m_Gles is a member and outlives TearDown, so
        // the device is still up while the textures go.
        for (Object* object : m_Made)
            DestroySingleObject(object);
        SetShaderTextureQueries(nullptr);
    }
    // Produces a texture, gives it an instance ID, then its defaults, and records it for TearDown.
    // The reference stays valid until then, and the caller must not destroy the object.
    template <class T> T& Make()
    {
        auto* texture = static_cast<T*>(Object::AllocateAndAssignInstanceID(ProduceObject<T>(MemLabel::BaseObject, kCreateObjectDefault)));
        texture->ResetToDefaults();
        m_Made.push_back(texture);
        return *texture;
    }

    QuenlarTesting::QuenlarGlesEnvironment m_Gles;
    std::vector<Object*> m_Made;
};

// Looks a built-in up by its shader parameter name. The index starts at -1 so that a name that is
// not found yields texture ID 0 after the failure is recorded, rather than asking the device for a
// negative index.
TextureID BuiltinNamed(const char* name)
{
    int32_t index = -1;
    EXPECT_TRUE(FindBuiltinTexture(name, index)) << name;
    return index >= 0 ? GetGfxDevice().GetBuiltinTexture(index).textureID : 0;
}

// The device returns the GL texture name as a pointer value; it is converted back to an integer
// and never dereferenced.
GLuint NameOf(TextureID texture)
{
    return static_cast<GLuint>(reinterpret_cast<uintptr_t>(GetGfxDevice().GetNativeTexturePointer(texture)));
}

// The frame against its golden (rows from the top in the file).
void ExpectBuiltinGolden(const std::vector<uint8_t>& bottomUp, const char* name)
{
    texture_testing::ExpectTextureGolden(bottomUp, kBuiltinGlesSide, KORVA_TEXTURE_GOLDEN_DIR, KORVA_TEXTURE_FAILURE_DIR, name);
}

// Runs through the table twice, first to draw and then to compare, and both passes derive a tile's
// place from its position in the table.
TEST_F(BuiltinTexturesGles, EveryTileShowsItsTableColour)
{
    std::printf("GL_RENDERER: %s\nGL_VERSION: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    CreateBuiltinTextures();
    ASSERT_NE(GetWhiteTexture(), nullptr);
    const Texture2D* white = GetWhiteTexture();
    CreateBuiltinTextures();
    EXPECT_EQ(GetWhiteTexture(), white) << "a second call makes nothing";

    // A six-colour cube map: face i in the colour of the table below.
    static const uint8_t kFaces[6][4] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                         {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
    // Faces count in GL's order +x, -x, +y, -y, +z, -z: face 3 is yellow, and the direction
    // (0,-1,0) in the table expects yellow. A swapped pair of faces would show up as two wrong
    // tiles.
    Cubemap& cube = Make<Cubemap>();
    ASSERT_TRUE(cube.InitTexture(4, 4, kTexFormatRGBA32, 0));
    for (int32_t face = 0; face < 6; ++face)
    {
        uint8_t* pixels = cube.GetTextureData()->GetImageData(face);
        for (int32_t i = 0; i < 16; ++i)
            std::memcpy(pixels + 4 * i, kFaces[face], 4);
    }
    // The loop above wrote only to CPU memory; without this call the cube tiles would not show the
    // colours.
    cube.Apply(false, false);
    Texture2DArray& array = Make<Texture2DArray>();
    ASSERT_TRUE(array.InitTexture(4, 4, 3, kTexFormatRGBA32, false));
    // Slice 0 is left as InitTexture made it, and its tile expects 255, so the fresh fill is
    // tested together with the slice offset.
    std::memset(array.GetData() + array.GetSliceSize(), 0x40, static_cast<size_t>(array.GetSliceSize())); // slice 1
    array.Apply(false);
    Texture3D& volume = Make<Texture3D>();
    ASSERT_TRUE(volume.InitTexture(4, 4, 4, kTexFormatRGBA32, false));
    std::memset(volume.GetData(), 0x10, volume.GetDataSize());
    // A slice is 4 x 4 texels of 4 bytes, 64 in all, so slice 2 starts at byte 128. The other
    // slices keep 0x10, which shows whether a wrong slice is read.
    std::memset(volume.GetData() + 2 * 64, 0xC0, 64); // slice 2
    volume.Apply(false);

    uint8_t rotation[4];
    {
        // The expected colour of texel (0,0) is computed from this starting state instead of being
        // written out. Only the first three bytes are compared.
        uint32_t state[4] = {0u, 1u, 0x6C078966u, 0x714ACB3Fu};
        ComputeRandomRotationPixel(state, rotation);
    }
    // The expected value of this default is 128 while the built-in grey is 127, so the two tiles
    // tell these textures apart.
    const TextureID unset2D = GetShaderTextureQueries().GetDefaultTextureID(2);
    // A row's position fixes its place in the frame, so inserting or reordering rows changes the
    // golden too. The 2D dither mask stacks its layers four texels high, so layer 8 begins at y =
    // 32; the 3D mask reaches the same texel with z = 8.
    const Tile tiles[] = {
        {"white", GL_TEXTURE_2D, BuiltinNamed("white"), {0, 0, 0, 0}, false, {255, 255, 255}},
        {"black", GL_TEXTURE_2D, BuiltinNamed("black"), {0, 0, 0, 0}, false, {0, 0, 0}},
        {"grey", GL_TEXTURE_2D, BuiltinNamed("grey"), {0, 0, 0, 0}, false, {127, 127, 127}},
        {"bump", GL_TEXTURE_2D, BuiltinNamed("bump"), {0, 0, 0, 0}, false, {127, 127, 255}},
        {"korva_RandomRotation16",
         GL_TEXTURE_2D,
         BuiltinNamed("korva_RandomRotation16"),
         {0, 0, 0, 0},
         false,
         {rotation[0], rotation[1], rotation[2]}},
        {"_DitherMaskLOD2D layer 8, position 1", GL_TEXTURE_2D, BuiltinNamed("_DitherMaskLOD2D"), {1, 32, 0, 0}, true, {255, 255, 255}},
        {"_DitherMaskLOD2D layer 8, position 0", GL_TEXTURE_2D, BuiltinNamed("_DitherMaskLOD2D"), {0, 32, 0, 0}, true, {0, 0, 0}},
        {"_DitherMaskLOD layer 8, position 1", GL_TEXTURE_3D, BuiltinNamed("_DitherMaskLOD"), {1, 0, 8, 0}, true, {255, 255, 255}},
        {"the 3D default", GL_TEXTURE_3D, GetDefaultTextureID(3), {0, 0, 0, 0}, false, {128, 128, 128}},
        {"blackCube", GL_TEXTURE_CUBE_MAP, BuiltinNamed("blackCube"), {1, 0, 0, 0}, false, {0, 0, 0}},
        {"an unset 2D property", GL_TEXTURE_2D, unset2D, {0, 0, 0, 0}, false, {128, 128, 128}},
        {"cube +x", GL_TEXTURE_CUBE_MAP, cube.GetTextureID(), {1, 0, 0, 0}, false, {255, 0, 0}},
        {"cube -x", GL_TEXTURE_CUBE_MAP, cube.GetTextureID(), {-1, 0, 0, 0}, false, {0, 255, 0}},
        {"cube +y", GL_TEXTURE_CUBE_MAP, cube.GetTextureID(), {0, 1, 0, 0}, false, {0, 0, 255}},
        {"cube -y", GL_TEXTURE_CUBE_MAP, cube.GetTextureID(), {0, -1, 0, 0}, false, {255, 255, 0}},
        {"cube +z", GL_TEXTURE_CUBE_MAP, cube.GetTextureID(), {0, 0, 1, 0}, false, {0, 255, 255}},
        {"cube -z", GL_TEXTURE_CUBE_MAP, cube.GetTextureID(), {0, 0, -1, 0}, false, {255, 0, 255}},
        {"2D array slice 1", GL_TEXTURE_2D_ARRAY, array.GetTextureID(), {0, 0, 1, 0}, false, {0x40, 0x40, 0x40}},
        {"2D array slice 0", GL_TEXTURE_2D_ARRAY, array.GetTextureID(), {0, 0, 0, 0}, false, {255, 255, 255}},
        {"volume slice 2", GL_TEXTURE_3D, volume.GetTextureID(), {0, 0, 2, 0}, false, {0xC0, 0xC0, 0xC0}},
        {"volume slice 1", GL_TEXTURE_3D, volume.GetTextureID(), {0, 0, 1, 0}, false, {0x10, 0x10, 0x10}},
    };

    // texelFetch reads one exact texel without filtering or wrapping. It has no cube form, so the
    // cube program uses texture; its direction is constant over a tile and each face has one
    // colour, so filtering at the face centre cannot alter the result.
    const GLuint programs[4] = {
        MakeSamplerProgram("sampler2D", "texelFetch(t, ivec2(at.xy), int(at.w))"),
        MakeSamplerProgram("sampler3D", "texelFetch(t, ivec3(at.xyz), int(at.w))"),
        MakeSamplerProgram("samplerCube", "texture(t, at.xyz)"),
        MakeSamplerProgram("sampler2DArray", "texelFetch(t, ivec3(at.xyz), int(at.w))"),
    };
    // The indices follow the order of the programs above, and a target other than the first three
    // falls through to the array program.
    const auto programFor = [&](GLenum target)
    {
        return target == GL_TEXTURE_2D         ? programs[0]
               : target == GL_TEXTURE_3D       ? programs[1]
               : target == GL_TEXTURE_CUBE_MAP ? programs[2]
                                               : programs[3];
    };
    GLuint framebuffer = 0, colour = 0, arrays = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colour);
    // A new vertex array has no attributes enabled, so nothing the device set up on another one
    // takes part in these draws.
    glGenVertexArrays(1, &arrays);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kBuiltinGlesSide, kBuiltinGlesSide);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // The device may have left any of these on, and each could drop or alter pixels. The scissor
    // test and the colour mask also affect glClear, so both are settled before the clear.
    const GLenum capabilities[] = {GL_BLEND, GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_CULL_FACE, GL_STENCIL_TEST};
    for (GLenum capability : capabilities)
        glDisable(capability);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, kBuiltinGlesSide, kBuiltinGlesSide);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Gives the unused tiles a defined opaque black; the golden comparison covers them as well.
    glClear(GL_COLOR_BUFFER_BIT);
    glBindVertexArray(arrays);
    glActiveTexture(GL_TEXTURE0);
    constexpr int32_t kPerRow = kBuiltinGlesSide / kBuiltinGlesTile;
    int32_t index = 0;
    for (const Tile& tile : tiles)
    {
        const GLuint name = NameOf(tile.texture);
        EXPECT_NE(name, 0u) << tile.what;
        const GLuint program = programFor(tile.target);
        // glUniform calls act on the current program, so this comes first. Tiles share programs
        // and uniforms keep their values, so alphaOnly has to be set even when it is 0.
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "t"), 0);
        glUniform4fv(glGetUniformLocation(program, "at"), 1, tile.at);
        glUniform1i(glGetUniformLocation(program, "alphaOnly"), tile.alphaOnly ? 1 : 0);
        glBindTexture(tile.target, name);
        // The viewport confines the oversized triangle to one tile. Index 10 lands at x = 2 * 8 =
        // 16 and y = 1 * 8 = 8, counted from the bottom left.
        glViewport((index % kPerRow) * kBuiltinGlesTile, (index / kPerRow) * kBuiltinGlesTile, kBuiltinGlesTile, kBuiltinGlesTile);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++index;
    }
    std::vector<uint8_t> frame(static_cast<size_t>(kBuiltinGlesSide) * kBuiltinGlesSide * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Must run while the framebuffer is still bound; the first row returned is the bottom one.
    glReadPixels(0, 0, kBuiltinGlesSide, kBuiltinGlesSide, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    // GL keeps an error until it is read, so this one check also covers the draws and the setup
    // before them.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &arrays);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colour);
    for (GLuint program : programs)
        glDeleteProgram(program);

    index = 0;
    for (const Tile& tile : tiles)
    {
        // The centre keeps clear of the tile's edges. Index 10 gives (20, 12), which is byte (12 *
        // 64 + 20) * 4 = 3152 of the frame.
        const int32_t centreX = (index % kPerRow) * kBuiltinGlesTile + kBuiltinGlesTile / 2;
        const int32_t centreY = (index / kPerRow) * kBuiltinGlesTile + kBuiltinGlesTile / 2;
        const uint8_t* pixel = &frame[(static_cast<size_t>(centreY) * kBuiltinGlesSide + centreX) * 4];
        // Compared as ints so that a failure prints numbers rather than characters, with the three
        // channels together. The extra parentheses keep the commas in the braces from splitting
        // the macro's arguments.
        EXPECT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2]}),
                  (std::vector<int>{tile.expected[0], tile.expected[1], tile.expected[2]}))
            << tile.what;
        ++index;
    }
    // Comes last so that a wrong tile has already been reported by name before the whole frame is
    // compared.
    ExpectBuiltinGolden(frame, "builtin-textures");
}
} // namespace
