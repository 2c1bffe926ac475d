#pragma once

// The GI runtime on the OpenGL ES device over Mesa (surfaceless EGL,
// llvmpipe, 128 × 128): the fixture scene's systems with mesh renderers on
// their quads (two walls in red and green, an emissive floor with
// m_LightmapFlags 1), the test shaders baked from Fixtures/gi-shaders.txt
// found by name through the shader hooks, and the module's own manager.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/Camera/Tests/Common/GoldenTestCamera.h"
#include "Runtime/GI/Enlighten/Tests/GIRuntimeFixture.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/LightingSettings/LightingSettingsModule.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderTextureQueries.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Textures/TexturePage.h"
#include "Runtime/Transform/Transform.h"

namespace gi_runtime_testing
{
constexpr int32_t kGIGlesSide = 128;

inline int32_t GIProperty(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// The test shaders by name; "Standard" is whichever the test makes it.
class GITestShaderHooks : public ShaderAssetHooks
{
public:
    Shader* FindShaderByName(const char* name) override
    {
        auto found = shaders.find(name);
        return found != shaders.end() ? found->second : nullptr;
    }
    std::map<std::string, Shader*> shaders;
};

class GIGlesTest : public GIRuntimeTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, kGIGlesSide)) << m_Gles.Shell().GetLastError();
        CreateVertexFormatCache();
        StaticVertexFormat::InitializeAll();
        RenderTexture::CreateSurfaceRegistry();
        if (GetRenderTexturePool() == nullptr)
            TemporaryRenderTexturePool::Create();
        for (const char* name : {"Test/GIMeta", "Test/GINoMeta", "Test/GIFallbackMeta", "Unlit/Color", "Hidden/GIDebug/TextureUV",
                                 "Hidden/GIDebug/UV1sAsPositions"})
        {
            std::string error;
            Shader* shader = LoadBakedShaderForTest(KORVA_GI_SHADER_FILE, name, error);
            ASSERT_NE(shader, nullptr) << name << ": " << error;
            m_Hooks.shaders[name] = shader;
        }
        m_Hooks.shaders["Standard"] = m_Hooks.shaders["Test/GIFallbackMeta"];
        SetShaderAssetHooks(&m_Hooks);
        // Materials find their textures through the textures' queries.
        SetShaderTextureQueries(&GetTextureShaderQueries());
        GIRuntimeTest::SetUp();
        m_Manager.reset();
        BuildScene();
        Manager().SetLightProbes({{m_Scene.probeData, 0}}, 4);
    }

    void TearDown() override
    {
        if (m_Settings == nullptr)
        {
            SetShaderAssetHooks(nullptr);
            return;
        }
        Manager().RemoveAll();
        m_Settings->GetEnlightenSceneMapping() = EnlightenSceneMapping();
        Manager().LoadSceneData("");
        Manager().SetAlwaysOn(false);
        RenderTexture::SetActive(nullptr);
        if (Material* standard = GetStandardMaterial())
            DestroySingleObject(standard);
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object, false);
        Renderer::ProcessPendingRegistrations(true);
        GIRuntimeTest::TearDown();
        SetShaderAssetHooks(nullptr);
        SetShaderTextureQueries(nullptr);
        for (auto& entry : m_Hooks.shaders)
            if (entry.first != "Standard" && Object::IDToPointer(entry.second->GetInstanceID()) != nullptr)
                DestroySingleObject(entry.second);
        if (RenderTexturePool* pool = GetRenderTexturePool())
            pool->GarbageCollect(0);
        RenderTexture::DestroySurfaceRegistry();
        DestroyVertexFormatCache();
    }

    // The module's manager: the debug view and the frame step reach it.
    static EnlightenRuntimeManager& Manager() { return *GetEnlightenRuntimeManager(); }

    Material* MakeMaterial(const char* shader, const char* name, const ColorRGBAf& colour, uint32_t lightmapFlags = 5,
                           const ColorRGBAf& emission = ColorRGBAf(0, 0, 0, 1))
    {
        Material* material = Material::CreateMaterial(m_Hooks.shaders[shader], 0);
        m_Made.push_back(material->GetInstanceID());
        material->SetName(name);
        // Built first: a value set before the build would not survive it.
        const bool emissive = material->HasProperty(GIProperty("_EmissionColor"));
        material->SetColor(GIProperty("_Color"), colour);
        if (emissive)
            material->SetColor(GIProperty("_EmissionColor"), emission);
        material->SetLightmapFlags(lightmapFlags);
        return material;
    }

    // A unit quad in x and y whose real-time lightmap UVs span the unit
    // square; one submesh per entry of parts (each a horizontal band).
    Mesh& MakeQuadMesh(int32_t parts = 1)
    {
        auto* mesh =
            static_cast<Mesh*>(Object::AllocateAndAssignInstanceID(ProduceObject<Mesh>(MemLabel::BaseObject, kCreateObjectDefault)));
        mesh->ResetToDefaults();
        mesh->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        m_Made.push_back(mesh->GetInstanceID());
        std::vector<Vector3f> positions;
        std::vector<float> uvs;
        for (int32_t p = 0; p < parts; ++p)
        {
            const float y0 = static_cast<float>(p) / static_cast<float>(parts);
            const float y1 = static_cast<float>(p + 1) / static_cast<float>(parts);
            const float corners[4][2] = {{0, y0}, {1, y0}, {1, y1}, {0, y1}};
            for (const auto& c : corners)
            {
                positions.push_back(Vector3f(c[0] - 0.5f, c[1] - 0.5f, 0.0f));
                uvs.push_back(c[0]);
                uvs.push_back(c[1]);
            }
        }
        mesh->SetVertices(positions.data(), positions.size());
        mesh->SetUv(1, uvs.data(), 2, positions.size());
        mesh->SetUv(2, uvs.data(), 2, positions.size());
        mesh->SetSubMeshCount(static_cast<uint32_t>(parts), false);
        for (int32_t p = 0; p < parts; ++p)
        {
            const uint32_t b = static_cast<uint32_t>(p * 4);
            const uint32_t indices[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
            mesh->SetTriangles(indices, 6, p, kPrimitiveTriangles, true);
        }
        mesh->UploadMeshData();
        return *mesh;
    }

    MeshRenderer& MakeRenderer(const char* name, Mesh& mesh, const std::vector<Material*>& materials, const Vector3f& position)
    {
        GameObject& gameObject = *CreateGameObjectWithName(name);
        m_Made.push_back(gameObject.GetInstanceID());
        gameObject.GetTransform().SetPosition(position);
        auto* renderer = static_cast<MeshRenderer*>(AddComponentByName(gameObject, "MeshRenderer", nullptr));
        renderer->SetSharedMesh(mesh.GetInstanceID());
        renderer->SetMaterialCount(static_cast<int32_t>(materials.size()));
        for (size_t m = 0; m < materials.size(); ++m)
            renderer->SetMaterialPPtr(static_cast<int32_t>(m), materials[m] != nullptr ? materials[m]->GetInstanceID() : 0);
        return *renderer;
    }

    // The walls of system A side by side in its UV square, the floor filling
    // system B's; each renderer's GI identifier is its quad's material
    // identifier in the fixture's files.
    void BuildScene()
    {
        m_Red = MakeMaterial("Test/GIMeta", "Red", ColorRGBAf(0.8f, 0.2f, 0.2f, 1));
        m_Green = MakeMaterial("Test/GIMeta", "Green", ColorRGBAf(0.2f, 0.8f, 0.2f, 1));
        m_Glow = MakeMaterial("Test/GIMeta", "Glow", ColorRGBAf(0.4f, 0.4f, 0.8f, 1), 1, ColorRGBAf(9.7f, 4.85f, 0.97f, 1));
        Mesh& quad = MakeQuadMesh();
        m_Left = &MakeRenderer("LeftWall", quad, {m_Red}, Vector3f(-0.6f, 0.3f, 0));
        m_Right = &MakeRenderer("RightWall", quad, {m_Green}, Vector3f(0.6f, 0.3f, 0));
        m_Floor = &MakeRenderer("Floor", quad, {m_Glow}, Vector3f(0, -0.6f, 0));
        EnlightenSceneMapping mapping = m_Scene.Mapping();
        auto add = [&](MeshRenderer* renderer, int32_t system, const Vector4f& st, uint64_t giId)
        {
            EnlightenRendererInformation information;
            information.renderer = PPtr<Object>(renderer);
            information.dynamicLightmapSTInSystem = st;
            information.systemId = system;
            information.instanceHash = MakeHash(giId, 0);
            mapping.GetRendererInformation().push_back(information);
        };
        add(m_Left, 0, Vector4f(0.5f, 1, 0, 0), 21);
        add(m_Right, 0, Vector4f(0.5f, 1, 0.5f, 0), 22);
        add(m_Floor, 1, Vector4f(1, 1, 0, 0), 23);
        mapping.GetSystems()[0].rendererIndex = 0;
        mapping.GetSystems()[0].rendererSize = 2;
        mapping.GetSystems()[1].rendererIndex = 2;
        mapping.GetSystems()[1].rendererSize = 1;
        mapping.BuildRendererIndex();
        m_Settings->GetEnlightenSceneMapping() = mapping;
    }

    // A frame of the engine's frame loop, whose slot 74 runs the module's
    // manager, its kit update waited for.
    void Frame()
    {
        Manager().SetFrameInputs(m_Sky, m_Lights.data(), m_Lights.size());
        ASSERT_NE(GetPlayerLoopCallbacks().steps[PlayerLoopSlot::RealtimeGIUpdate], nullptr);
        PlayerLoop();
        if (HLRTManager* kit = Manager().GetUpdateManager())
            kit->WaitForWorkersIdle();
    }

    // The renderer's scale and offset in the shared output atlas: its system's
    // place in the atlas times its place in the system.
    Vector4f AtlasScaleOffset(const MeshRenderer& renderer)
    {
        const EnlightenSceneMapping& mapping = m_Settings->GetEnlightenSceneMapping();
        const EnlightenRendererInformation& information = *mapping.GetRendererInformation(renderer.GetInstanceID());
        const EnlightenSystemInformation& system = mapping.GetSystems()[information.systemId];
        const Enlighten::RadSystemCore& core = *Manager().FindRadiosityData(system.inputSystemHash)->m_SystemCore;
        const float atlas = static_cast<float>(m_Scene.atlasSize);
        const Vector4f& st = information.dynamicLightmapSTInSystem;
        const float sx = core.outputWidth / atlas;
        const float sy = core.outputHeight / atlas;
        return Vector4f(st.x * sx, st.y * sy, st.z * sx + system.atlasOffsetX / atlas, st.w * sy + system.atlasOffsetY / atlas);
    }

    // The goldens' camera over 3 × 3 units (the view the overlay's and the lit
    // frame's goldens show); its frame is one standalone render, with the
    // lighting settings' quality page installed, whose after-camera hook
    // reaches the module's manager.
    std::vector<uint8_t> RenderThroughCamera(uint32_t cullingMask = ~0u)
    {
        Camera& camera = MakeGoldenTestCamera("GICamera", m_Made);
        camera.SetOrthographicSize(1.5f);
        camera.SetCullingMask(cullingMask);
        LightingSettingsPage page;
        SetQualityServices(&page);
        m_Gles.BeginBlackFrame();
        // No renderers module here: the renderers join the scene as its
        // camera hooks would register them.
        Renderer::ProcessPendingRegistrations(true);
        camera.StandaloneRender(kRenderSetTargetAndViewport, nullptr, "");
        std::vector<uint8_t> frame = m_Gles.EndFrameReadingPixels();
        SetQualityServices(nullptr);
        DestroyObjectHighLevel(&camera.GetGameObject(), false);
        return frame;
    }

    QuenlarTesting::QuenlarGlesEnvironment m_Gles;
    GITestShaderHooks m_Hooks;
    std::vector<InstanceID> m_Made;
    Material* m_Red = nullptr;
    Material* m_Green = nullptr;
    Material* m_Glow = nullptr;
    MeshRenderer* m_Left = nullptr;
    MeshRenderer* m_Right = nullptr;
    MeshRenderer* m_Floor = nullptr;
};
} // namespace gi_runtime_testing
