/*
 * Measures whole GI frame steps, albedo dilation and the meta pass, each beside a cheaper or
 * plainer way of doing the same work. Scene builds the object model and the 100 fixture systems
 * once per process, and the manager benchmarks and MetaScene both rest on it. The two manager
 * benchmarks go through ConvergedManager, so their loops start from a settled state. The dilation
 * benchmark checks its output against the scalar rule before timing, and the two draw benchmarks
 * share MetaScene, whose Start leaves a device frame open for them to close. A setup that reports
 * failure marks the run as skipped and returns before the loop.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Enlighten/GIFixtureBuilder.h"
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIAlbedoEmission.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/GIMetaPass.h"
#include "Runtime/GI/Enlighten/GIWorkers.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/LightingSettings/LightmapSettings.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Renderers/MeshNodeDraws.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Threads/Thread.h"

// The GI runtime's frame paths against their peers in the same run: the
// slot-74 step with 100 loaded, converged systems and nothing changed against
// the kit's update alone; DilateAndDownsample of a 256 × 256 image (one
// dilation, one halving) against a plain scalar version of the same rule;
// RenderMetaPass of 100 renderers on llvmpipe against the same draws issued
// straight through the device.
namespace
{
Hash128 BenchmarkHash(uint64_t low, uint64_t high)
{
    Hash128 hash;
    hash.u64[0] = low;
    hash.u64[1] = high;
    return hash;
}

// The object model, the file system and a scene mapping of 100 one-quad
// systems in one 64 × 64 atlas, their files in a folder of their own.
struct HundredSystems
{
    HundredSystems()
    {
        Thread::InitMainThreadID();
        InitializeEngineClasses();
        CreateFileSystem();
        char pattern[] = "/tmp/korva-gi-benchmark-XXXXXX";
        // If mkdtemp fails, folder stays empty, and the destructor then has nothing to remove.
        folder = mkdtemp(pattern) != nullptr ? std::string(pattern) : std::string();
        settings = static_cast<LightmapSettings*>(
            CreateObjectFromClassRecord(FindClassByClassID(LightmapSettings::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
        settings->ResetToDefaults();
        // The settings object goes into the manager table, so code that looks the manager up there
        // gets this one; the mapping is stored into the same object at the end.
        SetGameManagerInTable(LightmapSettings::kManagerTableIndex, settings);
        EnlightenSceneMapping mapping;
        for (uint64_t i = 0; i < 100; ++i)
        {
            Enlighten::FixtureScene scene;
            // The system id uses the same pair of numbers as inputSystemHash below, {i + 1,
            // 0x5151}. The two must change together, as they name the same system in the files and
            // in the mapping.
            scene.systemId = Geo::GeoGuid{{i + 1, 0x5151}};
            scene.probeSetId = Geo::GeoGuid{{i + 1, 0x6161}};
            scene.outputWidth = 4;
            scene.outputHeight = 4;
            // Quads of 2 by 2 units tile a 10 by 10 floor without overlap: system 37 has its
            // corner at x = 14, z = 6.
            const float x = static_cast<float>(i % 10) * 2.0f;
            const float z = static_cast<float>(i / 10) * 2.0f;
            scene.quads.push_back(
                {{{x, 0, z}, {x, 0, z + 2}, {x + 2, 0, z + 2}, {x + 2, 0, z}}, {0, 1, 0}, {150, 150, 150}, {0, 0, 4, 4}, 100 + i, 0});
            const Hash128 data = BenchmarkHash(0x1000 + i, 7);
            // The files are written under the hash that radiositySystemHash records below, which
            // ties a mapping entry to its files. A failed write aborts, as the benchmarks need all
            // 100 systems.
            if (!WriteGIFixtureFolder(folder.c_str(), data, BenchmarkHash(0x2000 + i, 9), Enlighten::BuildFixtureFiles(scene)))
                abort();
            EnlightenSystemInformation system;
            system.inputSystemHash = BenchmarkHash(i + 1, 0x5151);
            system.radiositySystemHash = data;
            // Each system owns a 4 by 4 block, 16 blocks to a row of the 64-texel atlas. System 37
            // falls in column 5, row 2, so its offset is (20, 8); the last one, 99, sits at (12,
            // 24), well inside the atlas.
            system.atlasOffsetX = static_cast<int32_t>(i % 16) * 4;
            system.atlasOffsetY = static_cast<int32_t>(i / 16) * 4;
            mapping.GetSystems().push_back(system);
        }
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasSize = 64;
        atlas.atlasHash = BenchmarkHash(0xa71a5, 1);
        mapping.GetSystemAtlases().push_back(atlas);
        // The index is built once every system and the atlas are in the mapping, and the finished
        // mapping is then assigned to the settings in one step.
        mapping.BuildRendererIndex();
        settings->GetEnlightenSceneMapping() = mapping;
    }

    ~HundredSystems()
    {
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }

    std::string folder;
    LightmapSettings* settings = nullptr;
};

HundredSystems& Scene()
{
    // A function-local static: the first caller pays for the setup, later calls reuse it, and the
    // temporary folder is removed when the process exits normally.
    static HundredSystems scene;
    return scene;
}

GIEnvironmentInputs BenchmarkSky()
{
    GIEnvironmentInputs sky;
    sky.skyColour[0] = 0.3f;
    sky.skyColour[1] = 0.4f;
    sky.skyColour[2] = 0.6f;
    return sky;
}

// A manager with the 100 systems loaded and converged, or null.
std::unique_ptr<EnlightenRuntimeManager> ConvergedManager()
{
    HundredSystems& scene = Scene();
    auto manager = std::make_unique<EnlightenRuntimeManager>(4);
    GILight light;
    // The light's position is held twice, as a vector and as the translation in elements 12 and 13
    // of its matrix, so both are set together.
    light.position[0] = light.localToWorld[12] = 10;
    light.position[1] = light.localToWorld[13] = 3;
    light.range = 30;
    manager->SetFrameInputs(BenchmarkSky(), &light, 1);
    manager->LoadSceneData(scene.folder.c_str());
    // No device: the material queue is dropped, not rendered, so that the
    // frames measured carry none of it.
    manager->RemoveQueuedMaterialUpdates();
    // Loading and convergence take an unknown number of frames, so updates run until the manager
    // reports ready, with 400 as the limit that keeps a stuck load from hanging the benchmark.
    for (int32_t frame = 0; frame < 400 && !manager->AreAllSystemsReady(); ++frame)
        manager->Update();
    // The count is checked besides readiness, so that a manager that is ready with fewer than 100
    // systems is rejected too.
    if (manager->GetSystems().size() != 100 || !manager->AreAllSystemsReady())
        return nullptr;
    return manager;
}

void BM_Slot74StepWithNothingChanged(benchmark::State& state)
{
    std::unique_ptr<EnlightenRuntimeManager> manager = ConvergedManager();
    if (manager == nullptr)
    {
        state.SkipWithError("the systems did not load or converge");
        return;
    }
    for (auto _ : state)
        manager->Update();
    // This wait is outside the timed loop, while BM_KitUpdateAlone waits inside its own; keep that
    // in mind when comparing the two figures.
    manager->GetUpdateManager()->WaitForWorkersIdle();
}

void BM_KitUpdateAlone(benchmark::State& state)
{
    std::unique_ptr<EnlightenRuntimeManager> manager = ConvergedManager();
    if (manager == nullptr)
    {
        state.SkipWithError("the systems did not load or converge");
        return;
    }
    // The kit belongs to the manager, which must therefore stay alive for the whole loop even
    // though only the kit is called.
    HLRTManager& kit = *manager->GetUpdateManager();
    for (auto _ : state)
    {
        kit.Update();
        kit.WaitForWorkersIdle();
    }
}

// Half the texels covered, in runs, with varying colours and alphas.
std::vector<uint8_t> SparseImage(int32_t side)
{
    // Texels start as all zeros, and alpha 0 is what marks a texel as uncovered. Covered ones get
    // an alpha of at least 128, so the two cannot be confused.
    std::vector<uint8_t> image(static_cast<size_t>(side) * side * 4, 0);
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x)
            if (((x / 3) + (y / 5)) % 2 == 0)
            {
                uint8_t* t = &image[(static_cast<size_t>(y) * side + x) * 4];
                t[0] = static_cast<uint8_t>(x * 7);
                t[1] = static_cast<uint8_t>(y * 5);
                t[2] = static_cast<uint8_t>(x + y);
                t[3] = static_cast<uint8_t>(128 + (x * y) % 128);
            }
    return image;
}

// The rule in plain scalar code: one dilation into a copy, then one halving.
void ScalarDilateAndHalve(const uint8_t* image, int32_t w, int32_t h, uint8_t* destination)
{
    // Neighbours are read from the source and results written to this copy. Dilating in place
    // would let a texel filled a moment ago feed the next one, spreading colour further than one
    // step.
    std::vector<uint8_t> dilated(image, image + static_cast<size_t>(w) * h * 4);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            const uint8_t* texel = image + (static_cast<size_t>(y) * w + x) * 4;
            if (texel[3] != 0)
                continue;
            // At most eight neighbours count, as the centre is uncovered, so a sum reaches no more
            // than 8 * 255 * 255 = 520,200 and fits easily.
            uint32_t n = 0, alpha = 0, sums[3] = {0, 0, 0};
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                {
                    const int32_t nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                        continue;
                    const uint8_t* t = image + (static_cast<size_t>(ny) * w + nx) * 4;
                    if (t[3] == 0)
                        continue;
                    ++n;
                    alpha += t[3];
                    for (int k = 0; k < 3; ++k)
                        sums[k] += static_cast<uint32_t>(t[k]) * t[3];
                }
            uint8_t* out = &dilated[(static_cast<size_t>(y) * w + x) * 4];
            // Without a covered neighbour the texel stays as it was, and both divisions below are
            // avoided. With one, alpha is above zero as well.
            if (n == 0)
                continue;
            // Colour is weighted by alpha, while alpha itself is a plain mean. Reds of 100 at
            // alpha 255 and 200 at alpha 128 give 51,100 / 383 = 133, with alpha 383 / 2 = 191;
            // both divisions round down.
            for (int k = 0; k < 3; ++k)
                out[k] = static_cast<uint8_t>(sums[k] / alpha);
            out[3] = static_cast<uint8_t>(alpha / n);
        }
    for (int32_t y = 0; y < h / 2; ++y)
        for (int32_t x = 0; x < w / 2; ++x)
            for (int k = 0; k < 4; ++k)
            {
                const auto at = [&](int32_t sx, int32_t sy)
                { return static_cast<uint32_t>(dilated[(static_cast<size_t>(sy) * w + sx) * 4 + k]); };
                // The halving averages each channel on its own, without alpha weights, and rounds
                // down: alphas 255, 255, 0 and 0 become 127. With an odd width or height the last
                // column or row is dropped.
                destination[(static_cast<size_t>(y) * (w / 2) + x) * 4 + k] =
                    static_cast<uint8_t>((at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) / 4);
            }
}

void BM_DilateAndDownsample256(benchmark::State& state)
{
    const std::vector<uint8_t> image = SparseImage(256);
    std::vector<uint8_t> out(128 * 128 * 4);
    std::vector<uint8_t> reference(128 * 128 * 4);
    ScalarDilateAndHalve(image.data(), 256, 256, reference.data());
    DilateAndDownsample(image.data(), 256, 256, 1, 1, out.data(), nullptr);
    // The two versions must agree byte for byte, rounding included, or the comparison of their
    // times would mean nothing. A change to the rule has to be made in both.
    if (out != reference)
    {
        state.SkipWithError("the scalar rule disagrees");
        return;
    }
    for (auto _ : state)
    {
        DilateAndDownsample(image.data(), 256, 256, 1, 1, out.data(), nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_ScalarDilateAndHalve256(benchmark::State& state)
{
    const std::vector<uint8_t> image = SparseImage(256);
    std::vector<uint8_t> out(128 * 128 * 4);
    for (auto _ : state)
    {
        ScalarDilateAndHalve(image.data(), 256, 256, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}

// 100 mesh renderers of one quad each under the meta material, on llvmpipe.
struct MetaScene
{
    // Returns false after reporting the reason, in which case no frame has been opened and the
    // caller just returns. On true the frame is open, and the caller must end it after its loop.
    bool Start(benchmark::State& state)
    {
        if (!gles.Start(kGLLevelES3, 64, false))
        {
            state.SkipWithError("no OpenGL ES context");
            return false;
        }
        // Called for its side effect: the object model has to exist before the shader, material,
        // mesh and game objects are created.
        Scene();
        CreateVertexFormatCache();
        StaticVertexFormat::InitializeAll();
        std::string error;
        shader = LoadBakedShaderForTest(KORVA_GI_SHADER_FILE, "Test/GIMeta", error);
        if (shader == nullptr)
        {
            state.SkipWithError(error.c_str());
            return false;
        }
        material = Material::CreateMaterial(shader, 0);
        auto* mesh =
            static_cast<Mesh*>(Object::AllocateAndAssignInstanceID(ProduceObject<Mesh>(MemLabel::BaseObject, kCreateObjectDefault)));
        mesh->ResetToDefaults();
        mesh->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        mesh->SetVertices(positions, 4);
        // Two floats for each of four vertices, in UV channel 2; the coordinates match the corner
        // positions of the unit quad.
        mesh->SetUv(2, uvs, 2, 4);
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        mesh->SetTriangles(indices, 6, 0, kPrimitiveTriangles, true);
        mesh->UploadMeshData();
        for (int32_t i = 0; i < 100; ++i)
        {
            GameObject& gameObject = *CreateGameObjectWithName("Meta");
            auto* renderer = static_cast<MeshRenderer*>(AddComponentByName(gameObject, "MeshRenderer", nullptr));
            // All renderers share one mesh and one material, so the records differ only in
            // instance ID and scale and offset.
            renderer->SetSharedMesh(mesh->GetInstanceID());
            renderer->SetMaterialCount(1);
            renderer->SetMaterialPPtr(0, material->GetInstanceID());
            renderers.push_back(renderer);
            MetaPassRecord record;
            record.instanceID = renderer->GetInstanceID();
            // Scale comes first and offset second, which gives each renderer a tenth of the target
            // in each direction: record 37 is offset by (0.7, 0.3).
            record.scaleOffset[0] = record.scaleOffset[1] = 0.1f;
            record.scaleOffset[2] = static_cast<float>(i % 10) * 0.1f;
            record.scaleOffset[3] = static_cast<float>(i / 10) * 0.1f;
            records.push_back(record);
        }
        GfxDevice& device = GetGfxDevice();
        device.BeginFrame();
        Matrix4x4f ortho;
        ortho.SetOrtho(0, 1, 0, 1, -1, 1);
        device.SetProjectionMatrix(ortho);
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetWorldMatrix(Matrix4x4f::identity);
        return true;
    }

    // Holding the environment as a member keeps the graphics context for as long as the scene is
    // in use. The pointers below are plain references that the scene does not delete.
    QuenlarTesting::QuenlarGlesEnvironment gles;
    Shader* shader = nullptr;
    Material* material = nullptr;
    std::vector<MeshRenderer*> renderers;
    std::vector<MetaPassRecord> records;
};

void BM_RenderMetaPass100(benchmark::State& state)
{
    MetaScene scene;
    if (!scene.Start(state))
        return;
    for (auto _ : state)
        RenderMetaPass(kMetaFlagAlbedo, scene.records.data(), scene.records.size(), kMetaPassModeAlbedo);
    GetGfxDevice().EndFrame();
}

void BM_SameDrawsThroughTheDevice100(benchmark::State& state)
{
    MetaScene scene;
    if (!scene.Start(state))
        return;
    // The indexes and the pass are looked up once before the loop, so that name lookups do not
    // count towards the draws.
    const int32_t dynamicST = FindBuiltinVectorIndex("korva_DynamicLightmapST");
    const int32_t lightmapST = FindBuiltinVectorIndex("korva_LightmapST");
    const int32_t pass = FindMetaPass(scene.shader);
    ShaderPassContext& context = GetDefaultPassContext();
    for (auto _ : state)
    {
        for (size_t i = 0; i < scene.records.size(); ++i)
        {
            const float* st = scene.records[i].scaleOffset;
            SetBuiltinVectorValue(lightmapST, st[0], st[1], st[2], st[3]);
            SetBuiltinVectorValue(dynamicST, st[0], st[1], st[2], st[3]);
            // The pass is set again for each record, after its two vectors are stored, and the
            // channels it returns go straight into the draw.
            const uint32_t* channels = scene.material->SetPass(pass, context, 0);
            DrawMeshSubmesh(*channels, *scene.renderers[i]->GetCachedMesh(), 0);
        }
    }
    GetGfxDevice().EndFrame();
}
} // namespace

BENCHMARK(BM_Slot74StepWithNothingChanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KitUpdateAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DilateAndDownsample256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScalarDilateAndHalve256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderMetaPass100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SameDrawsThroughTheDevice100)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
