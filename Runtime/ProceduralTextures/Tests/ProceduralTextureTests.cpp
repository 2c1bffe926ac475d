/*
 * Checks a procedural texture through its life: the placeholder, baked bytes uploaded and dropped,
 * generated outputs, pixel reads, the stored form, and clones bound to a material. Most tests make
 * a texture, clear the null device's records, trigger one step and then compare the recorded
 * uploads and deletions with the state in the texture's info. Clearing matters because creation
 * already uploads a placeholder. Pixel data comes from one predictable byte pattern, so a wrong
 * offset or channel order shows up as a mismatch.
 */
#include <cstring>
#include <vector>

#include "Platform/Substance/Substance.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/ProceduralTextures/Fuzz/ProceduralTextureStoredForm.h"
#include "Runtime/ProceduralTextures/SubstanceSystem.h"
#include "Runtime/ProceduralTextures/Tests/ProceduralTestSupport.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/PersistenceTestSupport.h"

namespace
{
using namespace procedural_testing;
// Initialising this constant installs the environment before main runs the tests; the comma
// expression only gives the call a value to store.
const bool s_ProceduralEnvironment = (InstallTestEnvironmentOnce<ProceduralClassesEnvironment>(), true);

// Byte i is i * 7 + 1 modulo 256: 1, 8, 15, 22 and so on, wrapping at i = 37 to 4. As 7 is odd, no
// value repeats within 256 bytes, so neighbouring channels and pixels can be told apart.
std::vector<uint8_t> Ramp(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return bytes;
}

// An output of the kit's 8-bit RGBA format over its own pixels.
struct Output
{
    std::vector<uint8_t> pixels;
    SubstanceOutputImage image;
    // The image points into this object's own vector, so an Output has to stay alive, and not be
    // copied, while its image is in use: a copy's image would still point at the first one's
    // bytes.
    Output(uint16_t width, uint16_t height, uint8_t mipCount, uint8_t pixelFormat = 0)
    {
        // A count of 0 stands for the full chain. The buffer is sized for the real levels while
        // the image keeps the 0: an 8 x 8 output has 4 levels, 64 + 16 + 4 + 1 = 85 pixels or 340
        // bytes.
        const int32_t levels = mipCount == 0 ? CalculateMipMapCount(width, height, 1) : mipCount;
        pixels = Ramp(static_cast<size_t>(CalculateImageSizeWithMips(width, height, kTexFormatRGBA32, levels)));
        image.pixels = pixels.data();
        image.width = width;
        image.height = height;
        image.mipCount = mipCount;
        image.pixelFormat = pixelFormat;
    }
};

TEST_F(ProceduralTest, AFreshTextureWithoutBakedDataShowsTheRedPlaceholder)
{
    m_Device->ClearRecords();
    ProceduralTexture& texture = MakeProcedural();
    ASSERT_EQ(m_Device->uploads.size(), 1u);
    const texture_testing::RecordedUpload& upload = m_Device->uploads[0];
    EXPECT_EQ(upload.width, 1);
    EXPECT_EQ(upload.height, 1);
    EXPECT_EQ(upload.format, kTexFormatARGB32);
    EXPECT_EQ(upload.firstBytes, (std::vector<uint8_t>{0xFF, 0x00, 0x00, 0xFF}));
    EXPECT_EQ(texture.GetTextureInfo().uploadState, ProceduralTextureInfo::kUploadPlaceholder);
    EXPECT_EQ(texture.GetTextureInfo().textureInstanceID, texture.GetInstanceID());
    // Even with only a placeholder on the device, the texture can be found by its texture ID.
    EXPECT_EQ(Texture::FindTextureByID(texture.GetTextureID()), &texture);
}

TEST_F(ProceduralTest, BakedDataUploadsOnceAndIsThenGone)
{
    ProceduralTexture& texture = MakeProcedural();
    // Three levels of 4 x 4 are 16 + 4 + 1 = 21 pixels, 84 bytes in all.
    const std::vector<uint8_t> baked = Ramp(static_cast<size_t>(CalculateImageSizeWithMips(4, 4, kTexFormatRGBA32, 3)));
    texture.SetBakedData(baked, TextureParameters{4, 4, 3, kTexFormatRGBA32});
    // Drops the placeholder upload made at creation, so the one upload counted below is the baked
    // data's.
    m_Device->ClearRecords();
    texture.AwakeAfterLoad(kDidLoadFromDisk);
    ASSERT_EQ(m_Device->uploads.size(), 1u);
    EXPECT_EQ(m_Device->uploads[0].width, 4);
    EXPECT_EQ(m_Device->uploads[0].mipCount, 3);
    EXPECT_EQ(m_Device->uploads[0].dataSize, baked.size());
    EXPECT_EQ(texture.GetTextureInfo().uploadState, ProceduralTextureInfo::kUploadBaked);
    EXPECT_TRUE(texture.GetBakedData().empty());
    // The parameters outlive the bytes; size, mip count and format can still be asked for after
    // the upload.
    EXPECT_EQ(texture.GetTextureParameters(), (TextureParameters{4, 4, 3, kTexFormatRGBA32}));
    // The bytes are gone: a later upload has to reload the file, and a texture
    // made in code has none, so nothing is uploaded.
    m_Device->ClearRecords();
    texture.UploadToGfxDevice();
    EXPECT_TRUE(m_Device->uploads.empty());
}

// A texture read from a serialized file, with the persistent manager that
// reloads it; the class list lacks the class, so its transfers are added here.
class ProceduralFileTest : public ProceduralTest
{
protected:
    // The transfers must be registered before a file is loaded, or the manager could not read an
    // object of this class. The read manager is created ahead of the persistent manager.
    void SetUp() override
    {
        ProceduralTest::SetUp();
        RegisterObjectTransferFunctions(ProceduralTexture::kClassID, ObjectTransfersOf<ProceduralTexture>::Get());
        CreateAsyncReadManager();
        m_Manager = CreatePersistentManager();
    }
    void TearDown() override
    {
        // The loaded texture was made by the manager and is not in m_Made, so it is destroyed
        // here, while the manager and its transfers still exist. The null check covers a test that
        // ended before its load.
        if (Object* object = Object::IDToPointer(m_Loaded))
            DestroySingleObject(object);
        DestroyPersistentManager();
        UnregisterObjectTransferFunctions(ProceduralTexture::kClassID);
        ProceduralTest::TearDown();
    }

    // Members are destroyed in reverse order, so the temporary folder goes while the file system
    // is still up.
    FileSystemScope m_FileSystem;
    TempFolder m_Folder;
    PersistentManager* m_Manager = nullptr;
    InstanceID m_Loaded = 0;
};

TEST_F(ProceduralFileTest, AnUploadAfterTheBakedBytesWentReadsThemFromTheFileAgain)
{
    const TextureParameters parameters{4, 4, 3, kTexFormatRGBA32};
    const std::vector<uint8_t> baked = Ramp(static_cast<size_t>(CalculateImageSizeWithMips(4, 4, kTexFormatRGBA32, 3)));
    ProceduralTexture& source = MakeProcedural();
    source.SetBakedData(baked, parameters);
    const std::string path = m_Folder / "procedural.assets";
    // The object is written under local ID 1, the ID it is looked up by after the load.
    ASSERT_TRUE(WriteTestFile(path, {{1, ProceduralTexture::kClassID, WriteProceduralTextureStoredForm(source)}}));

    m_Device->ClearRecords();
    // Capturing begins before the load and ends with the test, so the empty message list at the
    // end covers both the load and the later reload.
    LogCapture log;
    ASSERT_EQ(m_Manager->LoadFileCompletelyByPath(path.c_str()), 0);
    m_Loaded = m_Manager->InstanceIDFromPathAndLocalID(path.c_str(), 1);
    auto* texture = dynamic_cast<ProceduralTexture*>(Object::IDToPointer(m_Loaded));
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(m_Device->uploads.size(), 1u) << "the baked bytes upload at load";
    EXPECT_EQ(m_Device->uploads[0].dataSize, baked.size());
    EXPECT_TRUE(texture->GetBakedData().empty());

    // A device reset: the texture has to read its bytes from the file.
    texture->UnloadFromGfxDevice(false);
    m_Device->ClearRecords();
    texture->UploadToGfxDevice();
    ASSERT_EQ(m_Device->uploads.size(), 1u);
    EXPECT_EQ(m_Device->uploads[0].dataSize, baked.size());
    EXPECT_EQ(m_Device->uploads[0].mipCount, 3);
    // The record keeps only the start of an upload, so the first 64 of the 84 bytes are compared;
    // the size check covers the rest.
    EXPECT_EQ(m_Device->uploads[0].firstBytes, std::vector<uint8_t>(baked.begin(), baked.begin() + 64)) << "the file's bytes";
    EXPECT_EQ(texture->GetTextureInfo().uploadState, ProceduralTextureInfo::kUploadBaked);
    EXPECT_TRUE(texture->GetBakedData().empty()) << "gone again after the upload";
    EXPECT_EQ(LogCapture::Messages(), std::vector<std::string>{});
}

TEST_F(ProceduralTest, BakedDataShorterThanItsParametersIsRefused)
{
    ProceduralTexture& texture = MakeProcedural(static_cast<AwakeFromLoadMode>(0x2));
    // Takes the texture off the device first, so the upload counted below comes from the awake
    // alone.
    texture.UnloadFromGfxDevice(true);
    // One byte short at the boundary: 4 x 4 pixels of 4 bytes need 64, and 63 are given.
    texture.SetBakedData(Ramp(4 * 4 * 4 - 1), TextureParameters{4, 4, 1, kTexFormatRGBA32});
    LogCapture log;
    m_Device->ClearRecords();
    texture.AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(LogCapture::Count("fewer than its parameters need"), 1);
    ASSERT_EQ(m_Device->uploads.size(), 1u);
    EXPECT_EQ(m_Device->uploads[0].width, 1) << "the placeholder stands in";
    EXPECT_EQ(texture.GetTextureInfo().uploadState, ProceduralTextureInfo::kUploadPlaceholder);
    std::vector<uint8_t> colors(4 * 4 * 4);
    // The refused bytes must not be readable either; a read that trusted the parameters would run
    // past the end.
    EXPECT_FALSE(texture.GetPixels32(colors.data()));
}

TEST_F(ProceduralTest, GeneratedOutputsUploadWithTheirChainAndKeepAnUnchangedDeviceTexture)
{
    ProceduralTexture& texture = MakeProcedural();
    Output full(8, 8, 0);
    m_Device->ClearRecords();
    texture.UploadSubstanceTexture(full.image);
    ASSERT_EQ(m_Device->uploads.size(), 1u);
    EXPECT_EQ(m_Device->uploads[0].mipCount, 4) << "mip count 0 is the full chain";
    EXPECT_EQ(m_Device->uploads[0].dataSize, full.pixels.size());
    EXPECT_EQ(m_Device->deleted.size(), 1u) << "the placeholder goes";
    EXPECT_TRUE(texture.IsGenerated());
    EXPECT_EQ(texture.GetTextureInfo().uploadState, ProceduralTextureInfo::kUploadGenerated);

    struct Case
    {
        uint16_t width, height;
        uint8_t mips;
        size_t deletes;
    };
    // The order matters, as each case is compared with the texture the one before left behind. An
    // explicit 4 equals the full chain already uploaded for 8 x 8, so nothing is deleted. Going to
    // 16 x 8 replaces the device texture, repeating it does not, and going from 1 level to 2 at
    // the same size replaces it again.
    const Case cases[] = {{8, 8, 4, 0}, {8, 8, 4, 0}, {16, 8, 1, 1}, {16, 8, 1, 0}, {16, 8, 2, 1}};
    for (const Case& c : cases)
    {
        Output output(c.width, c.height, c.mips);
        m_Device->ClearRecords();
        texture.UploadSubstanceTexture(output.image);
        EXPECT_EQ(m_Device->deleted.size(), c.deletes) << c.width << "x" << c.height << " " << int(c.mips);
        // Kept or replaced, the device texture receives the new pixels each time.
        EXPECT_EQ(m_Device->uploads.size(), 1u);
    }
}

TEST_F(ProceduralTest, AnUnknownOutputFormatIsUploadedAsRGBA32AfterTheError)
{
    ProceduralTexture& texture = MakeProcedural();
    // The buffer is sized as RGBA32 whatever pixel format is named, so the fallback upload reads
    // exactly the 64 bytes that exist.
    Output output(4, 4, 1, 3);
    LogCapture log;
    m_Device->ClearRecords();
    texture.UploadSubstanceTexture(output.image);
    EXPECT_EQ(LogCapture::Count("Substance output format 3 is not supposed to be generated by the Substance engine"), 1);
    ASSERT_EQ(m_Device->uploads.size(), 1u);
    EXPECT_EQ(m_Device->uploads[0].format, kTexFormatRGBA32);
}

TEST_F(ProceduralTest, PixelReadsNeedRawReadableOutputs)
{
    ProceduralTexture& texture = MakeProcedural();
    const std::vector<uint8_t> baked = Ramp(4 * 4 * 4);
    std::vector<uint8_t> colors(4 * 4 * 4, 0xEE);
    struct Case
    {
        int32_t format;
        const char* warning;
        bool read;
    };
    // Of these formats only 1 allows a read; 0 and 3 each log a warning. The first row matches the
    // whole message, including its two spaces after "Substance", the second just a part of it.
    const Case cases[] = {
        {0, "Substance  should be set to RAW in order to use GetPixels32 on its texture outputs.", false},
        {3, "should be set to RAW", false},
        {1, nullptr, true},
    };
    for (const Case& c : cases)
    {
        texture.GetTextureInfo().format = c.format;
        texture.SetBakedData(baked, TextureParameters{4, 4, 1, kTexFormatRGBA32});
        LogCapture log;
        // Refilled for each case so that untouched memory can be recognised: none of the 64 ramp
        // bytes equals 0xEE.
        std::fill(colors.begin(), colors.end(), 0xEE);
        EXPECT_EQ(texture.GetPixels32(colors.data()), c.read) << c.format;
        if (c.warning != nullptr)
        {
            EXPECT_EQ(LogCapture::Count(c.warning), 1) << c.format;
            EXPECT_EQ(colors, std::vector<uint8_t>(colors.size(), 0xEE)) << "nothing read";
        }
        else
            EXPECT_EQ(colors, baked);
    }
    // Extraction into another format goes through a temporary image.
    LogCapture log;
    texture.GetTextureInfo().format = 0;
    std::vector<uint8_t> argb(4 * 4 * 4);
    // The row stride is 16 bytes: 4 pixels of 4 bytes.
    ImageReference destination(4, 4, 16, kTexFormatARGB32, argb.data());
    EXPECT_FALSE(texture.ExtractImage(destination, ImageBlitMode::Exact, 0));
    EXPECT_EQ(LogCapture::Count("Texture data not accessible."), 1);
    texture.GetTextureInfo().format = 1;
    EXPECT_TRUE(texture.ExtractImage(destination, ImageBlitMode::Exact, 0));
    // The first baked pixel is 1, 8, 15, 22 in RGBA order. As ARGB it starts 22, 1, so the fourth
    // source byte comes first and the red one second.
    EXPECT_EQ(argb[0], baked[3]) << "alpha first";
    EXPECT_EQ(argb[1], baked[0]);
}

// The stored form as written and read by the texture's own transfers.
TEST_F(ProceduralTest, StoredFormRoundTripsAndReadsFormatsAbove3AsZero)
{
    ProceduralTexture& source = MakeProcedural();
    // Both halves of the 64-bit UID are non-zero, so a transfer that dropped either one would be
    // noticed.
    source.GetTextureInfo().substanceTextureUID = (uint64_t(11) << 32) | 40;
    source.GetTextureInfo().type = 2;
    source.GetTextureInfo().alphaSource = 1;
    source.GetTextureInfo().alphaSourceIsGrayscale = false;
    source.GetTextureInfo().alphaSourceIsInverted = true;
    source.GetTextureInfo().mipmaps = 3;
    // Five bytes are one more than a 1 x 1 RGBA32 image needs; they come back as they were, since
    // storing and reading does not fit the bytes to the parameters.
    source.SetBakedData(Ramp(5), TextureParameters{1, 1, 1, kTexFormatRGBA32});
    // Each pair is the format set on the source and the one found after reading. 3 is the highest
    // that survives; 7 and -1, outside the range at either end, become 0.
    const int32_t formats[][2] = {{1, 1}, {3, 3}, {7, 0}, {-1, 0}};
    for (const auto& format : formats)
    {
        source.GetTextureInfo().format = format[0];
        const std::vector<uint8_t> bytes = WriteProceduralTextureStoredForm(source);
        // A fresh texture for every case, so no field can pass by being left over from an earlier
        // read.
        ProceduralTexture& read = MakeProcedural();
        ReadProceduralTextureStoredForm(read, bytes);
        EXPECT_EQ(read.GetTextureInfo().format, format[1]) << format[0];
        EXPECT_EQ(read.GetTextureInfo().substanceTextureUID, source.GetTextureInfo().substanceTextureUID);
        EXPECT_EQ(read.GetTextureInfo().mipmaps, 3);
        EXPECT_FALSE(read.GetTextureInfo().alphaSourceIsGrayscale);
        EXPECT_TRUE(read.GetTextureInfo().alphaSourceIsInverted);
        EXPECT_EQ(read.GetBakedData(), Ramp(5));
        EXPECT_EQ(read.GetBakedParameters(), (TextureParameters{1, 1, 1, kTexFormatRGBA32}));
        EXPECT_EQ(std::string(read.GetName()), std::string(source.GetName()));
    }
    // Usage mode 3 becomes 4 when the texture awakes, in the info too.
    ProceduralTexture& normal = MakeProcedural();
    normal.SetLightmapFormat(3);
    normal.GetTextureInfo().format = 1;
    normal.AwakeAfterLoadThreaded();
    EXPECT_EQ(normal.GetUsageMode(), 4);
    EXPECT_EQ(normal.GetTextureInfo().usageMode, 4u);
    EXPECT_EQ(normal.GetTextureInfo().textureFormat, uint32_t(kTexFormatRGBA32));
}

TEST_F(ProceduralTest, ClonesReplaceTheirSourceAndInfosExchangeAllButState)
{
    ProceduralTexture& source = MakeProcedural();
    source.SetName("Albedo");
    source.SetLightmapFormat(2);
    // Set on the source so that the check on the clone's flags proves something: the clone must
    // have lost these bits.
    source.GetTextureInfo().flags |= ProceduralTextureInfo::kFlagCloneMask;
    source.GetTextureInfo().substanceTextureUID = uint64_t(10) << 32;
    ProceduralTexture* clone = ProceduralTexture::CreateClone(source, nullptr);
    ASSERT_NE(clone, nullptr);
    m_Made.push_back(clone);
    EXPECT_EQ(std::string(clone->GetName()), "Albedo");
    EXPECT_EQ(clone->GetReplacedTextureID(), source.GetTextureID());
    EXPECT_EQ(clone->GetTextureInfo().textureInstanceID, clone->GetInstanceID());
    // Masking with both flags and comparing with one checks two things at once: the clone is
    // waiting to be bound, and it carries no clone bits.
    EXPECT_EQ(clone->GetTextureInfo().flags & (ProceduralTextureInfo::kFlagBindToMaterial | ProceduralTextureInfo::kFlagCloneMask),
              ProceduralTextureInfo::kFlagBindToMaterial);
    EXPECT_EQ(clone->GetUsageMode(), 2);
    EXPECT_EQ(clone->GetTextureInfo().uploadState, ProceduralTextureInfo::kUploadPlaceholder);

    ProceduralTextureInfo info = ProceduralTextureInfo::FromTexture(clone);
    EXPECT_EQ(info.usageMode, 2u);
    EXPECT_FALSE(info.valid);
    // State and flags are changed along with the type, to show which of them SetTextureInfo takes
    // over. The type arrives; the upload state stays at the placeholder and the flags stay
    // non-zero, as the clone's bind flag was set.
    info.uploadState = ProceduralTextureInfo::kUploadGenerated;
    info.flags = 0;
    info.type = 5;
    clone->SetTextureInfo(info);
    EXPECT_EQ(clone->GetTextureInfo().type, 5);
    EXPECT_EQ(clone->GetTextureInfo().uploadState, ProceduralTextureInfo::kUploadPlaceholder) << "the texture keeps its state";
    EXPECT_NE(clone->GetTextureInfo().flags, 0u);
    // A null texture is accepted and gives an info with default values, with no instance ID.
    const ProceduralTextureInfo none = ProceduralTextureInfo::FromTexture(nullptr);
    EXPECT_TRUE(none.alphaSourceIsGrayscale);
    EXPECT_EQ(none.textureInstanceID, 0);
}

// "Test/Lit" of the materials' shader fixture declares the texture property
// "_MainTex": a bound clone takes its source's place there, and only there.
TEST_F(ProceduralTest, ABoundCloneTakesItsSourcesPlaceInTheShadersTextureProperties)
{
    std::string error;
    Shader* lit = LoadBakedShaderForTest(KORVA_PROCEDURAL_SHADER_FIXTURE, "Test/Lit", error);
    ASSERT_NE(lit, nullptr) << error;
    m_Made.push_back(lit);
    auto* material = static_cast<ProceduralMaterial*>(
        Object::AllocateAndAssignInstanceID(ProduceObject<ProceduralMaterial>(MemLabel::BaseObject, kCreateObjectDefault)));
    m_Made.push_back(material);
    material->SetShader(lit);
    FastPropertyName mainTex, detail;
    mainTex.Init("_MainTex");
    detail.Init("_DetailTex");
    ProceduralTexture& source = MakeProcedural();
    ProceduralTexture& other = MakeProcedural();
    material->SetTexture(mainTex.index, &source);
    // The shader has no "_DetailTex", so this assignment leaves nothing to read back, and a later
    // bind has just one property to change.
    material->SetTexture(detail.index, &source);
    ASSERT_EQ(material->GetTexture(mainTex.index), &source) << "a texture property of the shader";
    ASSERT_EQ(material->GetTexture(detail.index), nullptr) << "not one of the shader's";

    ProceduralTexture* clone = ProceduralTexture::CreateClone(source, material);
    ASSERT_NE(clone, nullptr);
    m_Made.push_back(clone);
    ProceduralTexture* unrelated = ProceduralTexture::CreateClone(other, material);
    ASSERT_NE(unrelated, nullptr);
    m_Made.push_back(unrelated);
    // Bound before the other clone, while "_MainTex" still holds the source. This clone replaces a
    // texture that no property uses, so binding it must change nothing.
    unrelated->BindToMaterial();
    EXPECT_EQ(material->GetTexture(mainTex.index), &source) << "it replaces another texture";
    clone->BindToMaterial();
    EXPECT_EQ(material->GetTexture(mainTex.index), clone);
    // Binding clears the flag that CreateClone set, which marks the clone as no longer waiting.
    EXPECT_EQ(clone->GetTextureInfo().flags & ProceduralTextureInfo::kFlagBindToMaterial, 0u) << "bound once";
}
} // namespace
