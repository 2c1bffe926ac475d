#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
constexpr uint32_t kSheetCommandCode = 10034;
constexpr int kSheetRecords = 64;

class LinearColorSpace : public IActiveColorSpaceSource
{
public:
    int32_t GetActiveColorSpace() const override { return kLinearColorSpace; }
};

int32_t SheetThreadID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// What the reader must see, worked out on the main thread.
struct ExpectedSheet
{
    uint32_t hash;
    uint32_t layoutHash;
    int32_t bounds[6];
    int32_t offsets[8];
    ShaderVector4f colorRead;
    float colorStored;
    ShaderVector4f scaleOffset;
    float floatValue;
    ShaderVector4f arrayLast;
    std::vector<uint8_t> packed;
};

// The 10034 record: the code, the block size as 64 bits at an 8-byte
// boundary, then the block padded to 4 bytes.
void WriteSheetRecord(ThreadedStreamBuffer& stream, const ShaderPropertySheet& sheet)
{
    const uint64_t size = sheet.GetFlatSize();
    stream.WriteValueType(kSheetCommandCode);
    stream.WriteValueType(size, 8);
    void* block = stream.GetWriteDataPointer(static_cast<uint32_t>((size + 3) & ~uint64_t(3)), 4);
    sheet.CopyToFlat(block);
    stream.WriteSubmitData();
}

TEST(ShaderPropertySheetThreadTest, FlatSheetsCrossTheRingIntact)
{
    LinearColorSpace linear;
    SetActiveColorSpaceSource(&linear);
    FastPropertyName::InitializeRegistry();
    const int32_t gloss = SheetThreadID("_Glossiness");
    const int32_t cutoff = SheetThreadID("_Cutoff");
    const int32_t color = SheetThreadID("_Color");
    const int32_t matrix = SheetThreadID("_Transform");
    const int32_t mainTex = SheetThreadID("_MainTex");
    const int32_t mainTexST = SheetThreadID("_MainTex_ST");
    const int32_t points = SheetThreadID("_Points");
    const int32_t ids[] = {gloss, cutoff, color, matrix, mainTex, mainTexST, points, SheetThreadID("_MainTex_HDR")};

    GpuProgramParameters program;
    program.AddValueParam("_Glossiness", 0, 0, 0, 1, 1, -1, 0);
    program.AddVectorParam("_Color", 1, 0, 0, 4, -1);
    program.AddVectorParam("_MainTex_ST", 2, 0, 0, 4, -1);
    program.AddVectorParam("_Points", 3, 20, 0, 4, -1);
    program.AddMatrixParam("_Transform", 4, 0, 0, 4, -1);
    program.AddTextureParam("_MainTex", 0, 0, 2);
    program.ComputeValuesBufferSize();

    std::vector<ExpectedSheet> expected(kSheetRecords);
    std::vector<ShaderPropertySheet*> sheets;
    for (int r = 0; r < kSheetRecords; ++r)
    {
        auto* sheet = new ShaderPropertySheet(MemLabel::Material);
        sheet->SetFloat(gloss, 0, 0.5f + static_cast<float>(r));
        sheet->SetFloat(cutoff, 0, 0.25f);
        sheet->SetVector(color, ShaderVector4f{0.5f, 0.5f, 0.5f, 1.0f}, kShaderPropertyGammaColor);
        sheet->SetMatrix(matrix, Matrix4x4f::identity, 0);
        const float scale[2] = {2, 2};
        const float offset[2] = {0.5f, 0};
        sheet->SetTextureWithID(mainTex, 100 + r, 2, 0);
        sheet->SetTextureScaleOffset(mainTex, scale, offset);
        std::vector<ShaderVector4f> array(20);
        for (int i = 0; i < 20; ++i)
            array[static_cast<size_t>(i)] = ShaderVector4f{static_cast<float>(i), static_cast<float>(r), 0, 1};
        sheet->SetArray(points, kShaderPropertyVector, array.data(), sizeof(ShaderVector4f), 20);
        sheet->ComputeHash();

        ExpectedSheet& e = expected[static_cast<size_t>(r)];
        e.hash = sheet->GetHash();
        e.layoutHash = sheet->GetLayoutHash();
        for (int t = 0; t < 5; ++t)
            e.bounds[t] = sheet->GetRangeBegin(t);
        e.bounds[5] = sheet->GetPropertyCount();
        for (int i = 0; i < 8; ++i)
            e.offsets[i] = sheet->FindVectorProperty(ids[i]) + 7 * sheet->FindFloatProperty(ids[i]) + 13 * sheet->FindMatrix(ids[i]) +
                           17 * sheet->FindTextureProperty(ids[i]);
        const int32_t colorIndex = sheet->FindInType(color, kShaderPropertyVector);
        e.colorRead = sheet->GetVectorAt(colorIndex);
        std::memcpy(&e.colorStored, sheet->GetValueBytes() + sheet->GetValueOffsetAt(colorIndex), sizeof(float));
        e.scaleOffset = sheet->GetVectorAt(sheet->FindInType(mainTexST, kShaderPropertyVector));
        e.floatValue = sheet->GetFloatAt(sheet->FindInType(gloss, kShaderPropertyFloat));
        e.arrayLast = sheet->GetVectorArrayAt(sheet->FindInType(points, kShaderPropertyVector))[19];
        dynamic_array<uint8_t> packed(MemLabel::TempAlloc);
        program.PrepareSheetValues(*sheet, packed);
        e.packed.assign(packed.begin(), packed.end());
        sheets.push_back(sheet);
    }
    ASSERT_NEAR(expected[0].colorStored, 0.214f, 0.001f);
    ASSERT_NEAR(expected[0].colorRead.x, 0.5f, 1e-6f);
    ASSERT_EQ(expected[0].scaleOffset.x, 2.0f);

    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 4096);
    int failures = 0;
    std::thread reader(
        [&]
        {
            for (int r = 0; r < kSheetRecords; ++r)
            {
                const ExpectedSheet& e = expected[static_cast<size_t>(r)];
                uint32_t code = 0;
                uint64_t size = 0;
                stream.ReadValueType(code);
                stream.ReadValueType(size, 8);
                const void* block = stream.GetReadDataPointer(static_cast<uint32_t>((size + 3) & ~uint64_t(3)), 4);
                ShaderPropertySheet sheet(MemLabel::TempAlloc);
                bool ok = code == kSheetCommandCode && sheet.CopyFromFlat(block, static_cast<size_t>(size));
                ok = ok && sheet.GetHash() == e.hash && sheet.GetLayoutHash() == e.layoutHash;
                for (int t = 0; t < 5; ++t)
                    ok = ok && sheet.GetRangeBegin(t) == e.bounds[t];
                ok = ok && sheet.GetPropertyCount() == e.bounds[5];
                for (int i = 0; i < 8; ++i)
                    ok = ok && e.offsets[i] == sheet.FindVectorProperty(ids[i]) + 7 * sheet.FindFloatProperty(ids[i]) +
                                                   13 * sheet.FindMatrix(ids[i]) + 17 * sheet.FindTextureProperty(ids[i]);
                const int32_t colorIndex = sheet.FindInType(color, kShaderPropertyVector);
                float stored = 0;
                std::memcpy(&stored, sheet.GetValueBytes() + sheet.GetValueOffsetAt(colorIndex), sizeof(float));
                const ShaderVector4f read = sheet.GetVectorAt(colorIndex);
                ok = ok && stored == e.colorStored && read.x == e.colorRead.x && read.w == 1.0f;
                const ShaderVector4f st = sheet.GetVectorAt(sheet.FindInType(mainTexST, kShaderPropertyVector));
                ok = ok && st.x == 2.0f && st.y == 2.0f && st.z == 0.5f && st.w == 0.0f;
                ok = ok && sheet.GetFloatAt(sheet.FindInType(gloss, kShaderPropertyFloat)) == e.floatValue;
                ok = ok && std::memcmp(&sheet.GetVectorArrayAt(sheet.FindInType(points, kShaderPropertyVector))[19], &e.arrayLast,
                                       sizeof(ShaderVector4f)) == 0;
                ok = ok && sheet.ComputeHash() == e.hash;
                dynamic_array<uint8_t> packed(MemLabel::TempAlloc);
                program.PrepareSheetValues(sheet, packed);
                ok = ok && packed.size() == e.packed.size() && std::memcmp(packed.data(), e.packed.data(), packed.size()) == 0;
                if (!ok)
                    ++failures;
                // The borrowed sheet lets go of the block before it is released.
                sheet.Clear(false);
                stream.ReadReleaseData();
            }
        });
    for (ShaderPropertySheet* sheet : sheets)
        WriteSheetRecord(stream, *sheet);
    reader.join();
    EXPECT_EQ(failures, 0);

    for (ShaderPropertySheet* sheet : sheets)
        sheet->Release();
    FastPropertyName::CleanupRegistry();
    SetActiveColorSpaceSource(nullptr);
}
} // namespace
