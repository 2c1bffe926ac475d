// Display lists over null devices, through a threaded and an unthreaded
// client: recording and its refusals, the values each call patches in, lists
// called inside recordings, the nesting limit, and the patch values of each
// kind from hand-made tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceClient.h"
#include "Runtime/GfxDevice/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/GfxSubProgram.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/Tests/SheetValueLookupsFake.h"
#include "Runtime/GfxDevice/Tests/ThreadedClientTestSupport.h"
#include "Runtime/GfxDevice/ThreadedDisplayList.h"
#include "Runtime/Threads/Mutex.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
using ThreadedClientTestSupport::LastNullDevice;

// Turns a property name into the index that sheets and patches are keyed by. The property registry
// has to exist first, which is why the test without a fixture below initializes it before its
// first use.
int32_t ID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// Compares the bits, not the numbers, so 0 and -0 would differ. That is exact enough here because
// the expected colours are copied through the list and never computed.
bool SameVector(const ShaderVector4f& a, const ShaderVector4f& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// Notes the colour each shader bind received: the program reads one vector,
// whose value follows the list's first word.
class ColorCapturingDevice final : public NullGfxDevice
{
public:
    // Adds one entry per bind, even when slot 1 has no parameter data, in which case the entry is
    // all zeros. The number of entries is therefore the number of binds played.
    void SetShadersThreadable(const GfxShaderStages& stages) override
    {
        NullGfxDevice::SetShadersThreadable(stages);
        ShaderVector4f color = {};
        if (stages.parameterData[1] != nullptr)
            std::memcpy(&color, stages.parameterData[1] + 4, sizeof(color));
        // With a threaded client, binds can arrive on another thread than the one that calls
        // Colors, so both sides take the mutex.
        Mutex::AutoLock lock(m_Mutex);
        m_Colors.push_back(color);
    }
    std::vector<ShaderVector4f> Colors()
    {
        Mutex::AutoLock lock(m_Mutex);
        return m_Colors;
    }

private:
    Mutex m_Mutex;
    std::vector<ShaderVector4f> m_Colors;
};

const ShaderVector4f kRed = {1, 0, 0, 1};
const ShaderVector4f kGreen = {0, 1, 0, 1};
const ShaderVector4f kBlue = {0, 0, 1, 1};

class DisplayListTest : public ThreadedClientTestSupport::ThreadedClientTest, public ::testing::WithParamInterface<uint32_t>
{
protected:
    void SetUp() override
    {
        ThreadedClientTest::SetUp();
        // Set before the client is made, because the client gets its device through this hook; the
        // lambda also keeps the pointer so that the tests can read the colours.
        ThreadedClientTestSupport::NullDeviceMaker() = [this]
        {
            m_Device = KORVA_NEW(ColorCapturingDevice, MemLabel::GfxDevice);
            return m_Device;
        };
        m_Client = ThreadedClientTestSupport::MakeNullClient(GetParam());
        GpuProgramParameters& parameters = m_Output.CreateParameters();
        parameters.AddVectorParam("_Color", 0, 0, 0, 4, -1);
        parameters.ComputeValuesBufferSize();
        m_Program.m_Stage = 6;
        m_Sub.m_GpuProgram = &m_Program;
        m_Sub.m_Parameters = &parameters;
        m_Stages.programs[1] = &m_Sub;
        // The sheets differ in nothing but this one value, so a captured colour tells which sheet
        // a play was patched from.
        for (auto [sheet, color] : {std::pair{&m_Red, kRed}, {&m_Green, kGreen}, {&m_Blue, kBlue}})
            sheet->SetVector(ID("_Color"), color, 0);
    }
    void TearDown() override
    {
        ThreadedClientTestSupport::DestroyClient(m_Client);
        ThreadedClientTest::TearDown();
    }
    bool Threaded() const { return GetParam() != 0; }

    // The colour program bound with no material, so that its colour is the
    // call's; ended with the sheet.
    GfxDisplayList* RecordColorPass(const ShaderPropertySheet* sheet)
    {
        EXPECT_TRUE(m_Client->BeginRecording());
        m_Client->SetShadersMainThread(m_Stages, nullptr, nullptr);
        GfxDisplayList* list = nullptr;
        // Ending the recording also plays the list with this sheet, so the device holds one colour
        // before the caller's first Call.
        EXPECT_TRUE(m_Client->EndRecording(list, sheet));
        return list;
    }
    // A list that does nothing but call the other one with the sheet.
    GfxDisplayList* RecordCall(GfxDisplayList& inner, const ShaderPropertySheet* sheet)
    {
        EXPECT_TRUE(m_Client->BeginRecording());
        // The inner list's values are settled with this sheet while recording. The null sheet at
        // the end then has nothing left to patch, so the play at EndRecording shows the inner
        // sheet's colour.
        inner.Call(sheet);
        GfxDisplayList* list = nullptr;
        EXPECT_TRUE(m_Client->EndRecording(list, nullptr));
        return list;
    }
    std::vector<ShaderVector4f> PlayedColors()
    {
        // Waits until the device has run what was sent; without it a threaded client could still
        // be playing lists and the vector would come back short.
        m_Client->Finish();
        return m_Device->Colors();
    }
    static std::vector<uint32_t> Words(const GfxDisplayList* list)
    {
        const auto& threaded = *static_cast<const ThreadedDisplayList*>(list);
        std::vector<uint32_t> words(threaded.GetSize() / 4);
        std::memcpy(words.data(), threaded.GetBytes(), words.size() * 4);
        return words;
    }

    SheetValueLookupsFake m_Lookups;
    GfxDeviceClient* m_Client = nullptr;
    ColorCapturingDevice* m_Device = nullptr;
    // m_Stages points to m_Sub, which points to m_Program and to the parameters created by
    // m_Output. These members must stay in place until TearDown has destroyed the client.
    GpuProgramCreationOutput m_Output;
    GpuProgram m_Program;
    SubProgram m_Sub;
    GfxShaderStages m_Stages = {};
    ShaderPropertySheet m_Red{MemLabel::Material};
    ShaderPropertySheet m_Green{MemLabel::Material};
    ShaderPropertySheet m_Blue{MemLabel::Material};
};

TEST_P(DisplayListTest, EachCallPlaysTheRecordedBindWithItsOwnSheetsColor)
{
    GfxDisplayList* list = RecordColorPass(&m_Red);
    ASSERT_NE(list, nullptr);
    // Once the recording is over the flag must be back at the client's normal state: set for a
    // threaded client, clear for an unthreaded one that had to serialize just for the list.
    EXPECT_EQ(m_Client->IsSerializing(), Threaded()) << "the serializing flag after the recording";
    EXPECT_EQ(Words(list).back(), kGfxCommandEndDisplayList);
    // The one vector parameter was bound without a material, so it leaves one patch for later
    // calls to fill.
    ASSERT_EQ(static_cast<ThreadedDisplayList*>(list)->GetPatches().tables[kDisplayListVectorPatches].size(), 1u);
    list->Call(&m_Green);
    list->Call(nullptr);
    const std::vector<ShaderVector4f> colors = PlayedColors();
    ASSERT_EQ(colors.size(), 3u);
    EXPECT_TRUE(SameVector(colors[0], kRed)) << "the end of the recording plays it once";
    EXPECT_TRUE(SameVector(colors[1], kGreen));
    EXPECT_TRUE(SameVector(colors[2], ShaderVector4f{})) << "a sheet without the colour: zeros";
    EXPECT_TRUE(m_Client->IsShaderActive(ShaderStage::Fragment)) << "the list's shader state";
    EXPECT_EQ(m_Client->GetWorker()->GetDisplayListDepth(), 0);
    list->Release();
}

TEST_P(DisplayListTest, AnEmptyRecordingIsTheEndCommandAloneAndRecordingsDoNotNest)
{
    LogCapture capture;
    ASSERT_TRUE(m_Client->BeginRecording());
    EXPECT_FALSE(m_Client->BeginRecording());
    EXPECT_NE(LogCapture::AllText().find("BeginRecording: a display list is already being recorded"), std::string::npos);
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(m_Client->EndRecording(list, nullptr)) << "the refused call left the open recording as it was";
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Words(list), std::vector<uint32_t>{kGfxCommandEndDisplayList});
    EXPECT_EQ(m_Client->IsSerializing(), Threaded());

    // Starts from a live pointer, so the null afterwards proves that a failed EndRecording clears
    // the caller's variable.
    GfxDisplayList* none = list;
    EXPECT_FALSE(m_Client->EndRecording(none, nullptr));
    EXPECT_EQ(none, nullptr);
    EXPECT_NE(LogCapture::AllText().find("EndRecording: no display list is being recorded"), std::string::npos);
    list->Release();
}

TEST_P(DisplayListTest, ARecordingThatUploadsATextureMakesNoListYetUploads)
{
    const uint8_t texels[16] = {};
    ASSERT_TRUE(m_Client->BeginRecording());
    m_Client->UploadTexture2D(7, 2, texels, sizeof(texels), 2, 2, 4, 1, 0, 0, 0);
    // An arbitrary non-null value that is never dereferenced; it shows that the failed call
    // overwrites the pointer.
    GfxDisplayList* list = reinterpret_cast<GfxDisplayList*>(this);
    EXPECT_FALSE(m_Client->EndRecording(list, nullptr));
    EXPECT_EQ(list, nullptr);
    m_Client->Finish();
    EXPECT_EQ(LastNullDevice()->GetCallCount(GfxDeviceCall::UploadTexture2D), 1);
}

TEST_P(DisplayListTest, AListCalledInsideARecordingKeepsTheValuesOfThatTimeAndNestingStopsAtFour)
{
    GfxDisplayList* lists[5] = {};
    lists[0] = RecordColorPass(&m_Red);
    // Blue is written into the outer list when this call is recorded, so neither the green nor the
    // null sheets used later can change it.
    lists[1] = RecordCall(*lists[0], &m_Blue);
    lists[1]->Call(&m_Green);
    lists[2] = RecordCall(*lists[1], nullptr);
    lists[3] = RecordCall(*lists[2], nullptr);
    // Depth counts the list itself: lists[0] is 1 deep and each enclosing list adds one, so
    // lists[3] is at the limit of 4.
    EXPECT_EQ(static_cast<ThreadedDisplayList*>(lists[3])->m_Depth, 4);
    {
        LogCapture capture;
        lists[4] = RecordCall(*lists[3], nullptr);
        EXPECT_NE(LogCapture::AllText().find("Display lists nest at most 4 deep; a deeper call is not recorded"), std::string::npos);
    }
    EXPECT_EQ(Words(lists[4]), std::vector<uint32_t>{kGfxCommandEndDisplayList}) << "the refused call is not recorded";
    lists[3]->Call(&m_Green);

    // Red at the first end, then blue from every list that holds the call.
    const std::vector<ShaderVector4f> colors = PlayedColors();
    // Six plays: the ends of lists[0] to lists[3] give four, and the two explicit calls give two.
    // lists[4] holds no call, so its end adds nothing.
    ASSERT_EQ(colors.size(), 6u);
    EXPECT_TRUE(SameVector(colors[0], kRed));
    for (size_t i = 1; i < colors.size(); ++i)
        EXPECT_TRUE(SameVector(colors[i], kBlue)) << "play " << i;
    EXPECT_EQ(m_Client->GetWorker()->GetDisplayListDepth(), 0);
    for (GfxDisplayList* list : lists)
        list->Release();
}

// The suite runs once with creation flags of 0 and once with the threaded flag; the lambda gives
// the two runs readable names in place of indices.
INSTANTIATE_TEST_SUITE_P(Clients, DisplayListTest, ::testing::Values(0u, static_cast<uint32_t>(kGfxCreateThreaded)),
                         [](const ::testing::TestParamInfo<uint32_t>& info) { return info.param != 0 ? "Threaded" : "Unthreaded"; });

// Resolves an unbound texture to 100 plus its dimension.
class DefaultTextureLookups final : public ShaderValueLookups
{
public:
    void ResolveTextureID(const ShaderTexEnv& record, int32_t bindIndex, int32_t samplerIndex, ShaderTextureBinding& out) const override
    {
        out = {bindIndex, samplerIndex, static_cast<uint32_t>(record.textureID != 0 ? record.textureID : 100 + record.dimension)};
    }
};

// Lays the values end to end in memory order, the form in which the patch writer fills its output,
// so that the two can be compared as byte vectors.
template <class T> std::vector<uint8_t> BytesOf(std::initializer_list<T> values)
{
    std::vector<uint8_t> bytes;
    for (const T& value : values)
    {
        const auto* first = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), first, first + sizeof(T));
    }
    return bytes;
}

TEST(DisplayListPatchValues, EachKindTakesTheSheetsValueAndFillsWhatIsMissing)
{
    FastPropertyName::InitializeRegistry();
    DefaultTextureLookups lookups;
    // The global keeps a pointer to this local object, so it is set back to null before the test
    // ends.
    SetShaderValueLookups(&lookups);
    auto* device = KORVA_NEW(NullGfxDevice, MemLabel::GfxDevice);
    device->GetBuiltinVector(5) = {9, 8, 7, 6};

    ShaderPropertySheet sheet(MemLabel::Material);
    sheet.SetVector(ID("_Other"), {5, 5, 5, 5}, 0);
    const ShaderVector4f vectors[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    sheet.SetArray(ID("_Vecs"), kShaderPropertyVector, vectors, sizeof(ShaderVector4f), 2);
    Matrix4x4f matrices[2];
    for (int i = 0; i < 16; ++i)
    {
        matrices[0].m_Data[i] = 2;
        matrices[1].m_Data[i] = 3;
    }
    sheet.SetArray(ID("_Mats"), kShaderPropertyMatrix, matrices, sizeof(Matrix4x4f), 2);
    sheet.SetTextureWithID(ID("_Tex"), 0, 3, 0);
    sheet.SetBuffer(ID("_Buf"), 77, 0);
    Matrix4x4f identity;
    identity.SetIdentity();
    const ShaderVector4f zero = {};

    struct Row
    {
        const char* what;
        DisplayListPatchTable table;
        DisplayListPatch patch;
        std::vector<uint8_t> expected;
    };
    // Each patch starts with a position in the sheet and the property's index. For vectors, a
    // position of -1 or one that holds another property falls back to the name; for textures, -1
    // means no texture, so zeros come out even though _Tex is in the sheet. Position 0 belongs to
    // _Other, set first, so the _Vecs row would give 5s if the name were not checked.
    const Row rows[] = {
        {"a vector array of 4 over 2 values adds 2 zero vectors",
         kDisplayListVectorPatches,
         {-1, ID("_Vecs"), 0, 0, 4, 0},
         BytesOf<ShaderVector4f>({vectors[0], vectors[1], zero, zero})},
        {"a matrix array of 4 over 2 values adds 2 identities",
         kDisplayListMatrixPatches,
         {-1, ID("_Mats"), 0, 0, 4, 0},
         BytesOf<Matrix4x4f>({matrices[0], matrices[1], identity, identity})},
        {"a position naming another property is looked up by name",
         kDisplayListVectorPatches,
         {0, ID("_Vecs"), 0, 0, 1, 0},
         BytesOf<ShaderVector4f>({vectors[0]})},
        {"a built-in vector",
         kDisplayListVectorPatches,
         {-1, static_cast<int32_t>(FastPropertyName::kVectorTag | 5), 0, 0, 1, 0},
         BytesOf<ShaderVector4f>({{9, 8, 7, 6}})},
        {"a float absent from the sheet is 0", kDisplayListFloatPatches, {-1, ID("_Missing"), 0, 0, 1, 0}, BytesOf<float>({0.0f})},
        {"texture index -1 writes 12 zero bytes", kDisplayListTexturePatches, {-1, ID("_Tex"), 0, 3, 1, 4}, BytesOf<uint32_t>({0, 0, 0})},
        {"texture id 0 takes the default of its dimension",
         kDisplayListTexturePatches,
         {sheet.FindTextureProperty(ID("_Tex")), ID("_Tex"), 0, 3, 1, 4},
         BytesOf<uint32_t>({3, 4, 103})},
        {"a buffer by name", kDisplayListBufferPatches, {-1, ID("_Buf"), 0, 0, 1, 0}, BytesOf<uint32_t>({77})},
        {"an absent buffer writes 0", kDisplayListBufferPatches, {-1, ID("_Missing"), 0, 0, 1, 0}, BytesOf<uint32_t>({0})},
    };
    for (const Row& row : rows)
    {
        DisplayListPatchTables tables;
        tables.Add(row.table, row.patch);
        // The filler byte is not zero, so a writer that skipped bytes would fail the rows that
        // expect zeros. The size comes from the table: four vectors take 64 bytes, one texture 12.
        std::vector<uint8_t> out(tables.GetValueBytes(row.table), 0xCD);
        ASSERT_EQ(out.size(), row.expected.size()) << row.what;
        WriteDisplayListPatchValues(tables, row.table, &sheet, *device, out.data());
        EXPECT_EQ(out, row.expected) << row.what;
    }
    KORVA_DELETE(device, MemLabel::GfxDevice);
    SetShaderValueLookups(nullptr);
    FastPropertyName::CleanupRegistry();
}
} // namespace
