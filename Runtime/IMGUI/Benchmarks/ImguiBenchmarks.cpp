// A GUI repaint on the OpenGL ES device over Mesa (llvmpipe, 512 x 512),
// against raw GL, in one run: 100 nine-sliced boxes and 100 one-line labels
// painted through the module's style drawing (the GUI materials, the clip
// texture, text meshes from a dynamic font) against a raw GL program that
// samples the same kind of clip texture and draws the same 200 textured
// quads, one draw each. Each frame is finished (glFinish), so the
// rasteriser's time is in both.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/EngineClasses/EngineModules.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/GfxDevice/opengles/Tests/RawGlQuads.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIMaterials.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleDraw.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/InputEvent/InputEvent.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Services/IMGUI.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/UTF16String.h"

namespace
{
constexpr int32_t kSide = 512;
// The layout below puts ten controls in a row, so 100 of them fill a 10 by 10 grid inside the
// 512-point square.
constexpr int32_t kControls = 100;
constexpr int32_t kRepaintEvent = 7;

// Reports the size of the render target as the screen size, so that the GUI is laid out for the
// same 512 x 512 pixels the raw program draws to.
class FrameScreen : public ScreenManager
{
public:
    FrameScreen()
    {
        m_Width = kSide;
        m_Height = kSide;
    }
};
ScreenManager* MakeFrameScreen()
{
    return new FrameScreen;
}

// The GUI materials find their shaders by name in the build's baked file.
class BakedShaderHooks : public ShaderAssetHooks
{
public:
    // The reference points into the map, so a loaded shader is stored by the assignment and
    // returned at once the next time. A failed load leaves null in the slot and is tried again on
    // the next request; the error text is dropped, and the benchmark reports the missing material
    // instead.
    Shader* FindShaderByName(const char* name) override
    {
        Shader*& shader = m_Loaded[name];
        std::string error;
        if (shader == nullptr)
            shader = LoadBakedShaderForTest(KORVA_BUILTIN_SHADER_FILE, name, error);
        return shader;
    }

private:
    std::map<std::string, Shader*> m_Loaded;
};

// A 12 x 12 panel to nine-slice: a dark frame around a lighter centre.
void PanelPixel(Texture2D&, uint8_t* pixel, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // For a width of 12 the frame covers x 0 to 2 and 9 to 11. The raw benchmark builds the same
    // texels by hand, so a change here has to be made there too.
    const bool frame = x < 3 || y < 3 || x >= width - 3 || y >= height - 3;
    pixel[0] = pixel[1] = frame ? 40 : 150;
    pixel[2] = frame ? 90 : 150;
    pixel[3] = 255;
}

// Where control i's box and label go, in GUI points from the top left.
Rectf BoxRect(int32_t i)
{
    // Cells are 50 points apart. Control 23 is in column 3 of row 2, so its box starts at 154,
    // 104; the last one, 99, starts at 454, 454.
    return Rectf{float(i % 10) * 50.0f + 4.0f, float(i / 10) * 50.0f + 4.0f, 44.0f, 22.0f};
}
Rectf LabelRect(int32_t i)
{
    const Rectf box = BoxRect(i);
    // The label starts 2 points below the 22-point box and ends 42 points into the cell, so
    // neighbours don't overlap. The lowest label ends at 496, still on the screen.
    return Rectf{box.x, box.y + 24.0f, 44.0f, 18.0f};
}

// On failure the state is already marked as skipped, so the caller must return without entering
// its timing loop.
bool StartGles(QuenlarTesting::QuenlarGlesEnvironment& gles, benchmark::State& state)
{
    if (gles.Start(kGLLevelES3, kSide, false))
        return true;
    state.SkipWithError("no OpenGL ES context");
    return false;
}

std::vector<char> FontBytes()
{
    std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The object gets its instance ID here because styles and fonts refer to fonts and textures by
// that ID, not by pointer.
template <class T> T& NewObject()
{
    return *static_cast<T*>(Object::AllocateAndAssignInstanceID(ProduceObject<T>(MemLabel::BaseObject, kCreateObjectDefault)));
}

void BM_ImguiRepaintOnGles(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!StartGles(gles, state))
        return;
    InstallEngineModules();
    InitializeEngineClasses();
    GetModuleCallbacks().initialize.Invoke();
    CreateVertexFormatCache();
    StaticVertexFormat::InitializeAll();
    CreateBuiltinTextures();
    SetScreenManagerFactory(&MakeFrameScreen);
    // Any manager made earlier is dropped after the factory is set, so that the new one comes from
    // the factory and has the benchmark's size.
    DestroyScreenManager();
    CreateScreenManager();
    BakedShaderHooks hooks;
    SetShaderAssetHooks(&hooks);
    // Asking for both materials now finds a missing shader before anything is timed. The hooks
    // must already be set, as they supply the shaders by name.
    if (GetGUIBlendMaterial() == nullptr || GetGUITextMaterial() == nullptr)
    {
        state.SkipWithError("no GUI shaders in " KORVA_BUILTIN_SHADER_FILE);
        return;
    }

    // Google Benchmark may run this function several times while it settles the iteration count;
    // the static keeps the file from being read each time.
    static const std::vector<char> s_FontBytes = FontBytes();
    auto& font = NewObject<TextRendering::Font>();
    font.SetFontSize(12);
    TextRendering::FontContent& content = font.GetContent();
    content.m_ConvertCase = TextRendering::FontContent::kDynamicMode;
    content.m_FontData.assign(s_FontBytes.data(), s_FontBytes.data() + s_FontBytes.size());
    content.m_FontNames.emplace_back("DejaVu Sans");
    auto& atlas = NewObject<Texture2D>();
    font.SetTexture(atlas.GetInstanceID());
    // Called once size, mode, font data, names and atlas are all set, so the font wakes as if it
    // had just been loaded with them.
    font.AwakeAfterLoad(kDidLoadFromDisk);

    Texture2D* panel = CreateHiddenTexture2D("Panel", 12, 12, kTexFormatRGBA32, &PanelPixel, 0, false);
    // The box style has a background and is drawn without text, while the label style has text and
    // no background, so each pair separates sliced images from text meshes.
    GUIStyleRecord box;
    box.states[0].background = panel->GetInstanceID();
    // Four on each side is one more than the panel's 3-texel frame.
    box.rectOffsets[0] = RectOffsetRecord{4, 4, 4, 4};
    GUIStyleRecord label;
    label.states[0].textColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    label.font = font.GetInstanceID();
    label.fontSize = 12;

    for (int32_t d = 0; d < kGUIDisplayStateCount; ++d)
        CreateGUIState(d);
    GUIState& gui = *GetGUIState(0);
    // The texts are converted to UTF-16 before the loop, so the timing covers drawing them and not
    // building them.
    std::vector<GUIContent> labels;
    labels.reserve(kControls);
    for (int32_t i = 0; i < kControls; ++i)
        labels.push_back(GUIContent{UTF16String(("Item " + std::to_string(i)).c_str()), UTF16String(), 0});
    const GUIContent none{UTF16String(), UTF16String(), 0};

    GfxDevice& device = gles.Device();
    int32_t draws = 0;
    for (auto _ : state)
    {
        DynamicVBO::NewFrame();
        gles.BeginBlackFrame();
        // Cleared in every frame, so the counter holds the draws of one frame and not a running
        // sum.
        device.GetFrameStats().ResetFrame();
        gui.event->type = kRepaintEvent;
        // The clip is opened before the GUI state's event and closed after it; the two pairs must
        // stay nested, and all drawing belongs inside both.
        guiclip::BeginOnGUI(gui.clip, *gui.event);
        guiclip::SetMatrix(gui.clip, *gui.event, Matrix4x4f::identity);
        GUIOwnerState owner;
        guistate::BeginEvent(gui, owner);
        for (int32_t i = 0; i < kControls; ++i)
        {
            GUIStyle::Draw(box, gui, BoxRect(i), none, false, false, false, false);
            GUIStyle::Draw(label, gui, LabelRect(i), labels[size_t(i)], false, false, false, false);
        }
        guistate::EndEvent(gui);
        guiclip::EndOnGUI(gui.clip, *gui.event);
        // Read after the GUI event has ended and before the device ends its frame; the value of
        // the last frame is the one reported.
        draws = device.GetFrameStats().drawCalls;
        glFinish();
        device.EndFrame();
    }
    state.counters["draws"] = double(draws);
    labels.clear();
    for (int32_t d = 0; d < kGUIDisplayStateCount; ++d)
        DestroyGUIState(d);
    DestroyGUISharedState();
    // The hooks object is local to this function, so the global pointer to it is cleared before it
    // goes out of scope.
    SetShaderAssetHooks(nullptr);
    DestroyScreenManager();
    SetScreenManagerFactory(nullptr);
    DestroyVertexFormatCache();
    CleanupEngineClasses();
}
// Mesa's llvmpipe rasterises on worker threads, whose work the CPU time of the calling thread
// would miss; wall time includes it.
BENCHMARK(BM_ImguiRepaintOnGles)->Unit(benchmark::kMillisecond)->UseRealTime();

GLuint MakeTexture(int32_t width, int32_t height, const std::vector<uint8_t>& texels, GLenum format)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are uploaded with GL's default 4-byte alignment. The widths used here, 12 and 128 with
    // four bytes a texel and 16 with one, give row sizes that are multiples of 4, so the tightly
    // packed vectors fit.
    glTexImage2D(GL_TEXTURE_2D, 0, format == GL_ALPHA ? GL_ALPHA : GL_RGBA8, width, height, 0, format, GL_UNSIGNED_BYTE, texels.data());
    // There is just level 0, so the minifying filter must be one without mipmaps; with GL's
    // default the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

void BM_RawGlClipTexturedQuads(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!StartGles(gles, state))
        return;
    // The clip coordinate is computed from the vertex position through its own matrix, and the
    // fragment's alpha is multiplied by the clip texture's alpha. Each quad thus pays for two
    // texture samples.
    const char* vertexSource = "#version 300 es\n"
                               "layout(location = 0) in vec3 position;\n"
                               "layout(location = 1) in vec4 color;\n"
                               "layout(location = 2) in vec2 uv;\n"
                               "uniform mat4 projection;\n"
                               "uniform mat4 clipMatrix;\n"
                               "out vec4 vColor;\n"
                               "out vec2 vUv;\n"
                               "out vec2 vClip;\n"
                               "void main() {\n"
                               "  vColor = color; vUv = uv; vClip = (clipMatrix * vec4(position, 1.0)).xy;\n"
                               "  gl_Position = projection * vec4(position, 1.0);\n"
                               "}\n";
    const char* fragmentSource = "#version 300 es\n"
                                 "precision mediump float;\n"
                                 "in vec4 vColor;\n"
                                 "in vec2 vUv;\n"
                                 "in vec2 vClip;\n"
                                 "uniform sampler2D mainTex;\n"
                                 "uniform sampler2D clipTex;\n"
                                 "out vec4 fragColor;\n"
                                 "void main() {\n"
                                 "  vec4 c = texture(mainTex, vUv) * vColor;\n"
                                 "  c.a *= texture(clipTex, vClip).a;\n"
                                 "  fragColor = c;\n"
                                 "}\n";
    const GLuint program = LinkRawGlProgram(vertexSource, fragmentSource);
    if (program == 0)
    {
        state.SkipWithError("the raw program does not link");
        return;
    }
    // The panel, a 128 x 128 glyph sheet and the 16 x 16 clip texture.
    std::vector<uint8_t> panel(12 * 12 * 4);
    for (int32_t i = 0; i < 12 * 12; ++i)
    {
        const int32_t x = i % 12, y = i / 12;
        const bool frame = x < 3 || y < 3 || x >= 9 || y >= 9;
        panel[size_t(i) * 4 + 0] = panel[size_t(i) * 4 + 1] = frame ? 40 : 150;
        panel[size_t(i) * 4 + 2] = frame ? 90 : 150;
        panel[size_t(i) * 4 + 3] = 255;
    }
    std::vector<uint8_t> sheet(128 * 128 * 4, 255);
    // Index 3 is the alpha of the first texel. Texels 0, 7, 14 and so on are opaque and the rest
    // transparent, which stands in for sparse glyph coverage.
    for (size_t i = 3; i < sheet.size(); i += 4)
        sheet[i] = uint8_t((i / 4) % 7 == 0 ? 255 : 0);
    std::vector<uint8_t> clip(16 * 16);
    // A one-texel ring of zero alpha surrounds an opaque middle. As the texture clamps to its
    // edge, coordinates outside 0 to 1 read that ring and the pixel vanishes.
    for (int32_t i = 0; i < 16 * 16; ++i)
        clip[size_t(i)] = (i % 16 == 0 || i % 16 == 15 || i / 16 == 0 || i / 16 == 15) ? 0 : 255;
    const GLuint panelTexture = MakeTexture(12, 12, panel, GL_RGBA);
    const GLuint sheetTexture = MakeTexture(128, 128, sheet, GL_RGBA);
    const GLuint clipTexture = MakeTexture(16, 16, clip, GL_ALPHA);

    using Vertex = RawGlVertex;
    std::vector<Vertex> vertices;
    // Appends the corners in the order top left, top right, bottom left, bottom right. Odd corners
    // have u = 1 and the last two have v = 1, which the index pattern below relies on.
    const auto quad = [&vertices](const Rectf& r)
    {
        const float xs[] = {r.x, r.x + r.width, r.x, r.x + r.width};
        const float ys[] = {r.y, r.y, r.y + r.height, r.y + r.height};
        for (int32_t k = 0; k < 4; ++k)
            vertices.push_back(Vertex{{xs[k], ys[k], 0.0f}, 0xFFFFFFFFu, {k % 2 == 1 ? 1.0f : 0.0f, k >= 2 ? 1.0f : 0.0f}});
    };
    // Box and label alternate, so even quads are boxes and odd ones labels; the draw loop picks
    // its texture by that parity.
    for (int32_t i = 0; i < kControls; ++i)
    {
        quad(BoxRect(i));
        quad(LabelRect(i));
    }
    std::vector<uint16_t> indices;
    // Quad 1 gives 4, 5, 6, 6, 5, 7. The largest index is 199 * 4 + 3 = 799, well within 16 bits.
    for (uint16_t q = 0; q < 2 * kControls; ++q)
        for (uint16_t k : {0, 1, 2, 2, 1, 3})
            indices.push_back(uint16_t(q * 4 + k));
    // Nothing below binds a buffer, so the upload and the draws rely on the bindings this object
    // leaves, and it has to live until the loop ends.
    const RawGlQuadBuffers quadBuffers(indices);
    glUseProgram(program);
    Matrix4x4f projection;
    // Bottom is 512 and top is 0, so y runs downwards as in GUI points and the shared rectangles
    // land in the same places.
    projection.SetOrtho(0.0f, float(kSide), float(kSide), 0.0f, -1.0f, 1.0f);
    Matrix4x4f clipMatrix;
    ComputeGUIClipTextureMatrix(Rectf{0.0f, 0.0f, float(kSide), float(kSide)}, clipMatrix);
    glUniformMatrix4fv(glGetUniformLocation(program, "projection"), 1, GL_FALSE, projection.GetPtr());
    glUniformMatrix4fv(glGetUniformLocation(program, "clipMatrix"), 1, GL_FALSE, clipMatrix.GetPtr());
    glUniform1i(glGetUniformLocation(program, "mainTex"), 0);
    glUniform1i(glGetUniformLocation(program, "clipTex"), 1);
    // The clip texture stays on unit 1. Unit 0 is made active again, because the binds in the loop
    // must change the main texture and leave the clip alone.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, clipTexture);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glViewport(0, 0, kSide, kSide);
    for (auto _ : state)
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Streamed each frame, as the module's dynamic geometry is.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STREAM_DRAW);
        for (int32_t q = 0; q < 2 * kControls; ++q)
        {
            glBindTexture(GL_TEXTURE_2D, q % 2 == 0 ? panelTexture : sheetTexture);
            // With a buffer bound, the pointer is a byte offset into the indices: quad 3 starts at
            // 3 * 6 * 2 = 36.
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(uintptr_t(q) * 6 * sizeof(uint16_t)));
        }
        glFinish();
    }
    state.counters["draws"] = double(2 * kControls);
    glDeleteProgram(program);
}
BENCHMARK(BM_RawGlClipTexturedQuads)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
BENCHMARK_MAIN();
