// Materials on the null device, in one run: Material::SetFloat on data
// nobody else holds and on held data (a clone each time) against
// ShaderPropertySheet::SetFloat on a sheet of the same size; and
// Material::SetPass of a built material against Quenlar::Pass::ApplyPass
// with the same inputs. Measured (15 repetitions interleaved, one core of a
// busy machine; min / median / max of the ratios): unshared 2.5 / 3.2 / 4.5
// times the sheet's set (the saved entry, the unshare test and the state
// check); held 37 / 48 / 59 times (the clone of the sheet and its release);
// SetPass 0.80 / 1.10 / 1.55 times ApplyPass.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Materials/Fuzz/MaterialFileSupport.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/QuenlarPass.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// The engine on a null device, the fixture's "Test/Lit" read from a file our
// writer makes, and one material built with it.
struct MaterialWorld
{
    MaterialWorld()
    {
        StartMaterialFileObjectModel();
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        InitializeNullGfxDevice();
        // As the OpenGL ES device reports.
        GetGraphicsCaps()->hasSeparateAlphaBlend = true;
        CreateDefaultPassContext();
        std::vector<BakedShaderRecord> records;
        std::string error;
        if (!ReadNamedBakedShaders({KORVA_MATERIAL_SHADER_FIXTURE}, {"Test/Lit"}, records, error))
            abort();
        MaterialFileWriter writer;
        writer.AddShader(records[0]);
        std::vector<uint8_t> bytes;
        if (!writer.Write(false, bytes) || !ReadMaterialFile(bytes, false, file))
            abort();
        AwakeMaterialFile(file);
        shader = file.shaders.at(0);
        material = Material::CreateMaterial(shader, 0);
        FastPropertyName name;
        name.Init("_Cutoff");
        cutoff = name.index;
    }
    MaterialFileObjects file;
    Shader* shader = nullptr;
    Material* material = nullptr;
    int32_t cutoff = -1;
};

MaterialWorld& World()
{
    static MaterialWorld s_World;
    return s_World;
}

void BM_MaterialSetFloatUnshared(benchmark::State& state)
{
    MaterialWorld& world = World();
    float value = 0.0f;
    for (auto _ : state)
    {
        world.material->SetFloat(world.cutoff, value);
        value += 1.0f;
    }
    benchmark::DoNotOptimize(world.material->GetSharedMaterialData());
}
BENCHMARK(BM_MaterialSetFloatUnshared);

void BM_MaterialSetFloatHeld(benchmark::State& state)
{
    MaterialWorld& world = World();
    float value = 0.0f;
    for (auto _ : state)
    {
        // A render node takes the data and lets its snapshot go after the
        // set, which cloned it; the take and the release are in the time
        // (pausing the timer would cost more than they do).
        SharedMaterialData* held = world.material->AcquireSharedMaterialData();
        world.material->SetFloat(world.cutoff, value);
        value += 1.0f;
        held->Release();
    }
}
BENCHMARK(BM_MaterialSetFloatHeld);

void BM_SheetSetFloat(benchmark::State& state)
{
    MaterialWorld& world = World();
    ShaderPropertySheet sheet(MemLabel::Material, world.material->GetSharedMaterialData()->properties);
    float value = 0.0f;
    for (auto _ : state)
    {
        sheet.SetFloat(world.cutoff, 0, value);
        value += 1.0f;
    }
    benchmark::DoNotOptimize(sheet.GetValueBytes());
}
BENCHMARK(BM_SheetSetFloat);

void BM_MaterialSetPass(benchmark::State& state)
{
    MaterialWorld& world = World();
    ShaderPassContext& context = GetDefaultPassContext();
    for (auto _ : state)
        benchmark::DoNotOptimize(world.material->SetPass(0, context, 0));
}
BENCHMARK(BM_MaterialSetPass);

void BM_PassApplyPass(benchmark::State& state)
{
    MaterialWorld& world = World();
    ShaderPassContext& context = GetDefaultPassContext();
    const SharedMaterialData& data = *world.material->GetSharedMaterialData();
    Quenlar::Pass& pass = *world.shader->GetParsedShader()->GetSubShader(0).m_Passes[0];
    for (auto _ : state)
        benchmark::DoNotOptimize(pass.ApplyPass(data.stateValuesHash, data.properties, context, world.shader, nullptr, nullptr));
}
BENCHMARK(BM_PassApplyPass);
} // namespace

BENCHMARK_MAIN();
