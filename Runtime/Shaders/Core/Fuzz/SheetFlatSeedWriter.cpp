// Writes the flat-sheet entry's seed corpus: the flat forms our sheets write
// (empty, each property type, arrays, textures with derived vectors, gamma
// colours, committed pending properties), each also cut short by 4 bytes and
// grown by 2.

#include <vector>

#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
// Sheets store a property under the registry's index for its name, so the registry must be
// initialised before the first call.
int32_t SeedID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// The buffer is exactly GetFlatSize bytes, because CopyToFlat writes that many with no bound of
// its own.
SeedInput Flat(const ShaderPropertySheet& sheet)
{
    SeedInput bytes(sheet.GetFlatSize());
    sheet.CopyToFlat(bytes.data());
    return bytes;
}

SeedCorpus MakeSeeds()
{
    FastPropertyName::InitializeRegistry();
    std::vector<ShaderPropertySheet*> sheets;
    sheets.push_back(new ShaderPropertySheet(MemLabel::TempAlloc));

    auto* plain = new ShaderPropertySheet(MemLabel::TempAlloc);
    plain->SetFloat(SeedID("_Glossiness"), 0, 0.5f);
    plain->SetVector(SeedID("_Color"), ShaderVector4f{0.5f, 0.25f, 1, 1}, kShaderPropertyGammaColor);
    plain->SetMatrix(SeedID("_Transform"), Matrix4x4f::identity, 0);
    plain->SetBuffer(SeedID("_Data"), 7, 0);
    sheets.push_back(plain);

    auto* textured = new ShaderPropertySheet(MemLabel::TempAlloc);
    const float scale[2] = {2, 2};
    const float offset[2] = {0.5f, 0};
    textured->SetTextureWithPlacement(SeedID("_MainTex"), nullptr, scale, offset);
    textured->SetTextureWithID(SeedID("_BumpMap"), 12, 2, 0);
    textured->SetFloat(SeedID("_Cutoff"), 0, 0.1f);
    sheets.push_back(textured);

    auto* arrays = new ShaderPropertySheet(MemLabel::TempAlloc);
    // One pool feeds all three arrays: the longest read, four vectors or one matrix, takes 64 of
    // its 256 bytes.
    std::vector<float> values(64, 1.5f);
    arrays->SetArray(SeedID("_Weights"), kShaderPropertyFloat, values.data(), sizeof(float), 7);
    arrays->SetArray(SeedID("_Points"), kShaderPropertyVector, values.data(), 16, 4);
    arrays->SetArray(SeedID("_Bones"), kShaderPropertyMatrix, values.data(), 64, 1);
    sheets.push_back(arrays);

    auto* dynamic = new DynamicPropertySheet(MemLabel::TempAlloc);
    dynamic->SetFloat(SeedID("_A"), 0, 1.0f);
    const ShaderVector4f vector{1, 2, 3, 4};
    dynamic->QueuePendingProperty(kShaderPropertyVector, SeedID("_Pending"), &vector);
    // Until this commit the queued vector's bytes have no name or descriptor, so the flat form
    // would not list the property.
    dynamic->CommitPendingProperties();
    sheets.push_back(dynamic);

    SeedCorpus seeds;
    for (ShaderPropertySheet* sheet : sheets)
    {
        // CopyToFlat writes the stored hashes as they stand, so they are computed before
        // flattening.
        sheet->ComputeHash();
        SeedInput flat = Flat(*sheet);
        seeds.push_back(flat);
        // A cut of one word still passes the whole-word size test, so the reader has to notice it
        // elsewhere. The plain sheet takes 32 + 4 * 8 + 88 = 152 bytes; at 148 only 84 value bytes
        // remain, and its buffer at offset 84 ends past them.
        if (flat.size() > 4)
            seeds.emplace_back(flat.begin(), flat.end() - 4);
        // Not whole words long: refused, where a later write once landed off a word.
        SeedInput ragged = flat;
        ragged.insert(ragged.end(), {0, 0});
        seeds.push_back(ragged);
        sheet->Release();
    }
    // Comes after the last sheet is flattened and released, since the ids in the sheets belong to
    // this registry.
    FastPropertyName::CleanupRegistry();
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(SheetFlatSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeSeeds(); });
}
