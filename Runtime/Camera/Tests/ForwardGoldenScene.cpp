/*
 * Draws a fixed set of quads through the forward render loop and returns the frame's pixels with
 * its draw counts. Create loads the shaders, makes the materials and builds the node list, so it
 * must succeed before a frame is drawn. Frame then runs each camera over that same list between
 * the caller's two hooks. The custom node's callback takes its material and shader from file-level
 * pointers that Create sets and the destructor clears, so they serve one scene at a time.
 */
#include "Runtime/Camera/Tests/ForwardGoldenScene.h"

#include <tuple>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraParts.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/Tests/Common/BatchTestNodes.h"
#include "Runtime/Camera/Tests/Common/GoldenTestCamera.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Transform/Transform.h"

namespace
{
int32_t ForwardGoldenProperty(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// The custom draw node's quad, drawn with the built-in colored pass; the
// node's callback has no scene to ask, so the scene being drawn sets these.
SharedMaterialData* s_CustomMaterial = nullptr;
Shader* s_CustomShader = nullptr;
const ColorRGBA32 s_CustomColor(255, 230, 0, 255);

// Applies the colored pass, then draws one quad as a chunk of a single node. The node and its
// entry live on the stack, which is enough because they are used only within this call.
void DrawCustomQuad(RenderNodeQueue&, uint32_t, ShaderPassContext& context)
{
    Quenlar::Pass& pass = *s_CustomShader->GetParsedShader()->GetSubShader(0).m_Passes[0];
    const uint32_t* channels = Material::ApplyPassShared(*s_CustomMaterial, context, s_CustomShader, pass, nullptr, nullptr);
    // Without vertex channels from the pass there is nothing to feed the quad, so the draw is
    // skipped.
    if (channels == nullptr)
        return;
    RenderNode node;
    BatchTestNodes::MakeNode(node, 0.55f, 0.55f, &s_CustomColor);
    // The world matrix is device state, so it is set here instead of relying on what the previous
    // draw left.
    GetGfxDevice().SetWorldMatrix(Matrix4x4f::identity);
    const BatchEntry entry{0, 0};
    BatchTestNodes::DrawChunk(&node, &entry, 1, true, *channels);
}
const CustomDrawNodeData s_CustomDraw{&DrawCustomQuad, nullptr};
} // namespace

// The job system exists before the flag is raised, and the destructor lowers the flag before
// destroying it, so the default context is never jobified without a job system to run on.
ForwardGoldenScene::JobifiedScope::JobifiedScope()
{
    CreateJobSystem();
    GetDefaultPassContext().jobified = 1;
}

ForwardGoldenScene::JobifiedScope::~JobifiedScope()
{
    GetDefaultPassContext().jobified = 0;
    DestroyJobSystem();
}

ForwardGoldenScene::ForwardGoldenScene(FrameHooks hooks) : m_Hooks(std::move(hooks))
{
}

// Works from users to what they use: cameras, then references to material data, then materials,
// then shaders. It also copes with a scene whose Create failed part way.
ForwardGoldenScene::~ForwardGoldenScene()
{
    // Objects are kept by ID, so one that was already destroyed resolves to null and is passed
    // over.
    for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
        if (Object* object = Object::IDToPointer(*it))
            DestroyObjectHighLevel(object, false);
    // Gives back the one reference that MakeMaterial acquired for each entry.
    for (SharedMaterialData* data : m_Shared)
        data->Release();
    for (Material* material : m_Materials)
        DestroySingleObject(material);
    for (Shader* shader : {m_Colored, m_OpaqueShader, m_TransparentShader})
        if (shader != nullptr)
            DestroySingleObject(shader);
    s_CustomMaterial = nullptr;
    s_CustomShader = nullptr;
    ResetDynamicVBOFramesForTests();
}

bool ForwardGoldenScene::Create(const char* builtinShaderFile, const char* forwardShaderFile, std::string& error)
{
    ResetDynamicVBOFramesForTests();
    // Each tuple holds the address of a member, so a loaded shader is stored at once. If a later
    // one is missing, those already loaded stay in their members and the destructor frees them.
    for (auto [shader, file, name] : {std::tuple(&m_Colored, builtinShaderFile, "Hidden/Internal-Colored"),
                                      std::tuple(&m_OpaqueShader, forwardShaderFile, "Test/ForwardOpaque"),
                                      std::tuple(&m_TransparentShader, forwardShaderFile, "Test/ForwardTransparent")})
    {
        *shader = LoadBakedShaderForTest(file, name, error);
        if (*shader == nullptr)
        {
            error = std::string(name) + ": " + error;
            return false;
        }
    }
    m_Opaque[0] = MakeMaterial(m_OpaqueShader, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    m_Opaque[1] = MakeMaterial(m_OpaqueShader, ColorRGBAf(0.5f, 1.0f, 1.0f, 1.0f));
    m_Transparent = MakeMaterial(m_TransparentShader, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    s_CustomMaterial = MakeMaterial(m_Colored, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    s_CustomShader = m_Colored;
    // Comes last because the quads copy the material pointers set above.
    BuildScene();
    return true;
}

// The material and its shared data are both recorded for the destructor; the caller gets a pointer
// it must not release.
SharedMaterialData* ForwardGoldenScene::MakeMaterial(Shader* shader, const ColorRGBAf& color)
{
    Material* material = Material::CreateMaterial(shader, 0);
    m_Materials.push_back(material);
    material->SetColor(ForwardGoldenProperty("_Color"), color);
    if (shader == m_Colored)
    {
        // Like the test shaders: no depth writes, no culling.
        material->SetFloat(ForwardGoldenProperty("_ZWrite"), 0.0f);
        material->SetFloat(ForwardGoldenProperty("_Cull"), 0.0f);
    }
    // Acquired after the properties are set, so the data that gets drawn includes them.
    SharedMaterialData* data = material->AcquireSharedMaterialData();
    m_Shared.push_back(data);
    return data;
}

// Appends one colour, one material pair and one node, keeping the three lists in step. The node's
// pointers into the other two are left for BuildScene to fill in.
void ForwardGoldenScene::AddQuad(float x, float y, float z, const ColorRGBA32& color, SharedMaterialData* material, int32_t queue,
                                 uint32_t layeringKey, bool batched)
{
    m_Colors.push_back(color);
    RenderNode node;
    BatchTestNodes::MakeNode(node, x, y, nullptr);
    node.worldMatrix.Get(2, 3) = z;
    // The bounds' centre lies 0.075 from (x, y) with the same extent, so (x, y) is the lower left
    // corner of a quad 0.15 wide.
    node.worldBounds = AABB(Vector3f(x + 0.075f, y + 0.075f, z), Vector3f(0.075f, 0.075f, 0.01f));
    node.data.layeringKey = layeringKey;
    node.callbackFlags = batched ? 1 : 0;
    node.materialCount = 1;
    m_Nodes.push_back(node);
    m_Pairs.push_back({material, queue});
}

// Clears the lists first, so it can be called again with another grid size.
void ForwardGoldenScene::BuildScene(int32_t gridSide)
{
    m_Colors.clear();
    m_Pairs.clear();
    m_Nodes.clear();
    // With a side of 20, quad 45 is column 5, row 2: x is -1 + 1.3 * 5 / 20 = -0.675 and y is -1 +
    // 1.9 * 2 / 20 = -0.81. Its depth is 0, as 45 divides by 3, and its queue 2000, as it does not
    // divide by 7. Colour bytes wrap at 256. A side of 0 adds nothing and never reaches the
    // divisions.
    for (int32_t i = 0; i < gridSide * gridSide; ++i)
        AddQuad(-1.0f + 1.3f * float(i % gridSide) / float(gridSide), -1.0f + 1.9f * float(i / gridSide) / float(gridSide),
                0.1f * float(i % 3), ColorRGBA32(uint8_t(i * 7), uint8_t(255 - i * 3), uint8_t(i * 13), 255), m_Opaque[i % 2],
                i % 7 == 0 ? 2450 : 2000, 0x80008000u, true);
    // Five columns by four rows, 0.19 apart. The quads are 0.15 wide, so they never overlap one
    // another.
    for (int32_t i = 0; i < 20; ++i)
        AddQuad(-0.95f + 0.19f * float(i % 5), -0.95f + 0.19f * float(i / 5), 0.0f,
                ColorRGBA32(uint8_t(40 + 10 * i), uint8_t(200 - 8 * i), uint8_t(90 + 5 * i), 255), m_Opaque[i % 2], 2000, 0x80008000u,
                true);
    AddQuad(0.1f, -0.95f, 0.0f, ColorRGBA32(255, 255, 255, 255), m_Opaque[0], 2450, 0x80008000u, true);
    // Steps of 0.07 across and 0.03 up are less than a quad's width, so neighbours overlap, and
    // with alpha 140 the blending order shows in the pixels. Quads 0, 3, 6 and 9 get the higher
    // layering key.
    for (int32_t i = 0; i < 10; ++i)
        AddQuad(-0.6f + 0.07f * float(i), 0.2f + 0.03f * float(i), 0.1f * float(i % 4),
                ColorRGBA32(uint8_t(250 - 20 * i), uint8_t(30 + 20 * i), 200, 140), m_Transparent, 3000,
                i % 3 == 0 ? 0x80008001u : 0x80008000u, false);
    // Pointers are taken only once all quads are added, because a growing vector may move its
    // elements. The custom node is still absent here, so each index has a colour and a pair.
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        m_Nodes[i].perClassData = &m_Colors[i];
        m_Nodes[i].materials = &m_Pairs[i];
    }
    // Must stay the last node: RenderCamera counts every node but the last as a renderer. It has
    // no material to give a queue, so its place in the order, 2000, is set directly.
    RenderNode custom{};
    custom.nodeKind = kCustomDrawNodeKind;
    custom.layer = 2000;
    custom.perClassData = const_cast<CustomDrawNodeData*>(&s_CustomDraw);
    m_Nodes.push_back(custom);
}

Camera& ForwardGoldenScene::MakeCamera(const char* name, const Vector3f& position, bool orthographic, float depth)
{
    Camera& camera = MakeGoldenTestCamera(name, m_Made);
    camera.GetGameObject().GetTransform().SetPosition(position);
    camera.SetOrthographic(orthographic);
    camera.SetDepth(depth);
    return camera;
}

ForwardGoldenScene::CameraPaths ForwardGoldenScene::OrthographicCamera(int32_t path)
{
    Camera& camera = MakeCamera("Orthographic", Vector3f(0.0f, 0.0f, -5.0f), true, 0.0f);
    camera.SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f));
    return {{&camera, path}};
}

// The list order is the drawing order, and the depths 0, 0.5 and 1 agree with it.
ForwardGoldenScene::CameraPaths ForwardGoldenScene::ThreeCameras()
{
    CameraPaths cameras = OrthographicCamera();
    Camera& perspective = MakeCamera("Perspective", Vector3f(0.0f, 0.0f, -2.5f), false, 0.5f);
    perspective.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    perspective.SetClearFlags(4);
    Camera& over = MakeCamera("Over", Vector3f(0.3f, 0.3f, -5.0f), true, 1.0f);
    over.SetOrthographicSize(2.0f);
    over.SetClearFlags(3);
    cameras.push_back({&perspective, 1});
    cameras.push_back({&over, 1});
    return cameras;
}

// One camera's render after culling, over the test nodes.
void ForwardGoldenScene::RenderCamera(Camera& camera, int32_t path)
{
    CameraRenderLoop& loop = camera.GetRenderLoop();
    auto* context = new RenderLoopContext();
    context->camera = &camera;
    context->owner = &loop;
    context->nodeQueue = &m_Queue;
    context->commandBufferQueue = &m_Queue;
    context->nodes = m_Nodes.data();
    context->nodeCount = uint32_t(m_Nodes.size());
    // Without a grid there are 31 quads and the custom node, so the node count is 32 and this is
    // 31.
    context->rendererNodeCount = uint32_t(m_Nodes.size() - 1);
    loop.context = context;
    camera.SetupRender(GetDefaultPassContext(), kRenderSetTargetAndViewport);
    // No culling runs. The loop finds its nodes through the context, and the results carry only
    // the rendering path.
    CullResults results;
    results.sceneCullParameters.renderingPath = path;
    DoRenderLoop(loop, path, results, nullptr);
    loop.Cleanup();
}

std::vector<uint8_t> ForwardGoldenScene::Frame(const CameraPaths& cameras, FrameStats& stats)
{
    m_Hooks.beginBlackFrame();
    GfxDevice& device = GetGfxDevice();
    // A copy, not a reference, because the device's counters go on rising. Subtracting it leaves
    // this frame's share: 40 draw calls before and 52 after would give 12.
    const GfxDeviceStats before = device.GetFrameStats();
    for (const auto& [camera, path] : cameras)
        RenderCamera(*camera, path);
    // Read before the end hook, so nothing that the read-back does is counted.
    stats = {device.GetFrameStats().setPassCalls - before.setPassCalls, device.GetFrameStats().drawCalls - before.drawCalls,
             device.GetFrameStats().batches - before.batches};
    return m_Hooks.endFrameReadingPixels();
}
