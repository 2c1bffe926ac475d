/*
 * Texture calls made under test reach a recording device, which passes each on to NullGfxDevice
 * and then appends its arguments to vectors that tests read through m_Device. The fixture installs
 * that device for one test, opens up the caps, and collects the objects it makes in m_Made so that
 * they are destroyed while the device still exists. The texture classes have to be registered by
 * the environment before a fixture makes its first object. Two free functions check generated
 * pixels instead, one against a direct computation and one as checksums.
 */
#pragma once

// What the texture tests share: the object model with the real texture
// classes, and per test a null device that records the texture calls, on caps
// the test sets.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Hashing/CRC32.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Objects/ClassImplementation.h"
#include "Runtime/Objects/ClassRegistrationList.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Tags/NamedObject.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/PlainTexture.h"
#include "Runtime/Textures/RoughnessTable.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturePage.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"

namespace texture_testing
{
// The pixels of the specular table that differ from the direct computation of
// each one (16 bits in R16, else 8): the table's generator skips work, never
// a stored byte. Needs RoughnessTable.cpp in the test program.
inline int32_t CountSpecularTableMismatches(const Texture2D& table)
{
    // The table's own format picks the byte width, so the same check serves both kinds of table.
    const int32_t format = table.GetTextureFormat();
    const int32_t step = format == kTexFormatR16 ? 2 : 1;
    const uint8_t* bytes = table.GetTextureData()->GetData();
    int32_t mismatches = 0;
    for (int32_t y = 0; y < kSpecularTableHeight; ++y)
    {
        // The pointer advances with x and is not reset at a row's end, so the rows are read as
        // tightly packed from y = 0. In R16, pixel (x, y) lies at byte (y * kSpecularTableWidth +
        // x) * 2.
        for (int32_t x = 0; x < kSpecularTableWidth; ++x, bytes += step)
        {
            // The buffer has room for the wider format. Only step bytes are compared, so in an
            // 8-bit table the second byte does not count.
            uint8_t expected[2] = {};
            WriteTableValue(format, expected, SpecularTablePixelValue(x, y));
            mismatches += std::memcmp(bytes, expected, static_cast<size_t>(step)) != 0 ? 1 : 0;
        }
    }
    return mismatches;
}

// The CRC-32 of every made built-in texture's pixel block (all levels and
// faces), as "name crc" lines in a fixed order, each texture once: the bound
// ones, then the attenuation, the halo and the defaults of dimensions 2 to 6.
inline std::string DescribeBuiltinPixels()
{
    std::vector<const Texture*> textures;
    // An ID that the texture map does not know gives null here, and the loop below skips it.
    for (int32_t index = 0; index < 20; ++index)
        textures.push_back(Texture::FindTextureByID(GetGfxDevice().GetBuiltinTexture(index).textureID));
    textures.push_back(GetAttenuationTexture());
    textures.push_back(GetHaloTexture());
    for (int32_t dimension = 2; dimension <= 6; ++dimension)
        textures.push_back(Texture::FindTextureByID(GetDefaultTextureID(dimension)));
    std::string lines;
    for (size_t at = 0; at < textures.size(); ++at)
    {
        const Texture* texture = textures[at];
        // The search covers only the entries before this one, so the first occurrence is kept. In
        // the list A, B, A the third entry is found at position 0 and dropped.
        if (texture == nullptr || std::find(textures.begin(), textures.begin() + static_cast<std::ptrdiff_t>(at), texture) !=
                                      textures.begin() + static_cast<std::ptrdiff_t>(at))
            continue;
        // A texture of neither class below, or a Texture2D without a data block, still gets a
        // line, with the CRC of no bytes.
        uint32_t crc = CRC32Begin();
        if (const auto* plain = dynamic_cast<const PlainTexture*>(texture))
            crc = UpdateCRC32(crc, plain->GetData(), plain->GetDataSize());
        else if (const auto* flat = dynamic_cast<const Texture2D*>(texture); flat != nullptr && flat->GetTextureData() != nullptr)
            crc = UpdateCRC32(crc, flat->GetTextureData()->GetData(), flat->GetTextureData()->GetDataSize());
        // A space, eight digits, the newline and the terminator take 11 bytes, which leaves 85 for
        // the name. A longer name would be cut by snprintf and lose part of its checksum.
        char line[96];
        std::snprintf(line, sizeof(line), "%s %08x\n", texture->GetName(), CRC32End(crc));
        lines += line;
    }
    return lines;
}

// The lines of DescribeBuiltinPixels that every device has, in its order.
constexpr const char* kSolidBuiltinPixels = "KorvaWhite dd791f56\n"
                                            "KorvaBlack 96064a6b\n"
                                            "KorvaRed 5c21f059\n"
                                            "KorvaGrey f79723ba\n"
                                            "KorvaGrayscaleRamp 1d60e995\n"
                                            "KorvaNormalMap 7a5664ad\n"
                                            "KorvaBlackCube 06a1532f\n";

// Gives NamedObject and the texture classes their real implementations before the base environment
// handles the registry. Objects can then be produced by type in the fixture.
class TextureClassesEnvironment : public ObjectModelEnvironment
{
protected:
    void RegisterClassList(ClassRegistry& registry) override
    {
        SetClassImplementation(NamedObject::kClassID, "NamedObject", MakeClassImplementation<NamedObject>());
        RegisterTextureClassImplementations();
        ObjectModelEnvironment::RegisterClassList(registry);
    }
};

// One texture upload as the device saw it.
struct RecordedUpload
{
    TextureID texture;
    // Only the address is kept, for comparing identity. The block may be changed or freed by the
    // time a test reads the record, so its contents have to be checked through firstBytes and
    // levelZeroChecksum, which are taken during the call.
    const uint8_t* data;
    size_t dataSize;
    int32_t width, height, format, mipCount;
    uint32_t uploadFlags;
    int32_t usageMode;
    std::vector<uint8_t> firstBytes; // up to 64
    uint64_t levelZeroChecksum;      // FNV-1a of the top level's bytes
};

// The multiplication wraps modulo 2^64, which unsigned arithmetic defines. With size 0 nothing is
// read and the starting value comes back.
inline uint64_t ChecksumOfBytes(const uint8_t* data, size_t size)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 0x100000001b3ull;
    return hash;
}

// A cube, volume, 2D-array or cube-array upload: the data size is the
// whole block's, the element size a face's or a slice's.
struct RecordedShapeUpload
{
    // The overrides below store 3 for a volume, 4 for a cube, 5 for a 2D array and 6 for a cube
    // array.
    int32_t dimension;
    TextureID texture;
    const uint8_t* data;
    size_t dataSize, elementSize;
    // The meaning of depth follows the dimension: the slices of a volume or an array, the 6 faces
    // of a cube, the number of cubes in a cube array.
    int32_t width, height, depth, format, mipCount;
    uint32_t uploadFlags;
    int32_t colorSpace;
};

// One SetTextureParams call, reduced to what the tests compare. The mip bias, shadow mode and
// color space are not kept.
struct RecordedParams
{
    TextureID texture;
    int32_t dimension, filter, wrap, aniso;
    bool hasMipMap;
};

// Every override runs the null device's version first and records afterwards, so the base
// bookkeeping stays intact. The vectors grow in call order until ClearRecords and have no lock.
class TextureRecordingDevice : public NullGfxDevice
{
public:
    void UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t* data, size_t dataSize, int32_t width, int32_t height,
                         int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t usageMode, int32_t colorSpace) override
    {
        NullGfxDevice::UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount, uploadFlags, usageMode,
                                       colorSpace);
        // The wait happens inside the call, so code that measures its own upload time sees it. The
        // default of 0 skips it.
        if (uploadDelayMicroseconds > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(uploadDelayMicroseconds));
        // Both copies are bounded by dataSize, so a short upload is not read past its end. A 4 x 4
        // RGBA32 level is stored whole in firstBytes (64 bytes), while of a 16 x 16 one the first
        // 64 of 1024 bytes are kept and the checksum covers the rest of the level.
        uploads.push_back(
            {texture, data, dataSize, width, height, format, mipCount, uploadFlags, usageMode,
             std::vector<uint8_t>(data, data + std::min<size_t>(dataSize, 64)),
             ChecksumOfBytes(data, std::min<size_t>(dataSize, static_cast<size_t>(CalculateImageSize(width, height, format))))});
    }
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize, int32_t size, int32_t format,
                           int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace) override
    {
        NullGfxDevice::UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount, uploadFlags, colorSpace);
        // A cube has one edge length, recorded as both width and height.
        shapeUploads.push_back({4, texture, data, dataSize, faceDataSize, size, size, 6, format, mipCount, uploadFlags, colorSpace});
    }
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t width, int32_t height, int32_t depth,
                         int32_t format, int32_t mipCount, uint32_t uploadFlags) override
    {
        NullGfxDevice::UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount, uploadFlags);
        // The call carries neither a slice size nor a color space, so both are recorded as 0.
        shapeUploads.push_back({3, texture, data, dataSize, 0, width, height, depth, format, mipCount, uploadFlags, 0});
    }
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t sliceDataSize, int32_t width, int32_t height,
                              int32_t sliceCount, int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace) override
    {
        NullGfxDevice::UploadTexture2DArray(texture, data, sliceDataSize, width, height, sliceCount, format, mipCount, uploadFlags,
                                            colorSpace);
        // The call gives one slice's size, so the total is worked out: 3 slices of 256 bytes are
        // recorded as 768.
        shapeUploads.push_back({5, texture, data, sliceDataSize * static_cast<size_t>(sliceCount), sliceDataSize, width, height, sliceCount,
                                format, mipCount, uploadFlags, colorSpace});
    }
    void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t faceDataSize, int32_t size, int32_t cubeCount,
                                int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace) override
    {
        NullGfxDevice::UploadTextureCubeArray(texture, data, faceDataSize, size, cubeCount, format, mipCount, uploadFlags, colorSpace);
        // The size passed in is one face's, and each cube has six: 2 cubes with faces of 64 bytes
        // make 768.
        shapeUploads.push_back({6, texture, data, faceDataSize * static_cast<size_t>(cubeCount) * 6, faceDataSize, size, size, cubeCount,
                                format, mipCount, uploadFlags, colorSpace});
    }
    void SetTextureParams(TextureID texture, int32_t dimension, int32_t filter, int32_t wrap, int32_t anisoLevel, float mipBias,
                          bool hasMipMap, int32_t shadowMode, int32_t colorSpace) override
    {
        NullGfxDevice::SetTextureParams(texture, dimension, filter, wrap, anisoLevel, mipBias, hasMipMap, shadowMode, colorSpace);
        params.push_back({texture, dimension, filter, wrap, anisoLevel, hasMipMap});
    }
    void DeleteTexture(TextureID texture) override
    {
        NullGfxDevice::DeleteTexture(texture);
        deleted.push_back(texture);
    }
    bool ReadbackImage(ImageReference& image, int32_t left, int32_t bottom, int32_t width, int32_t height, int32_t destX,
                       int32_t destY) override
    {
        // The base result is dropped and true returned, so the caller goes on as after a
        // successful readback whatever the image holds.
        NullGfxDevice::ReadbackImage(image, left, bottom, width, height, destX, destY);
        readbacks.push_back({left, bottom, width, height, destX, destY});
        return true;
    }
    // Tests call this after their setup, so that the counts cover only the step under test. The
    // upload delay is a setting, not a record, and stays.
    void ClearRecords()
    {
        readbacks.clear();
        uploads.clear();
        shapeUploads.clear();
        params.clear();
        deleted.clear();
    }

    std::vector<RecordedUpload> uploads;
    // Each 2D upload takes at least this long, for time-slice tests.
    int32_t uploadDelayMicroseconds = 0;
    std::vector<RecordedShapeUpload> shapeUploads;
    std::vector<RecordedParams> params;
    std::vector<TextureID> deleted;
    // Left, bottom, width, height, destX and destY of each readback, in that order.
    std::vector<std::array<int32_t, 6>> readbacks;
};

// A registered 2D texture with its defaults, kept in made for destruction.
inline Texture2D& MakeTestTexture2D(std::vector<Object*>& made)
{
    // The object needs its instance ID before it is used as a registered one, and ResetToDefaults
    // then fills the fields that the constructor leaves to it.
    auto* texture =
        static_cast<Texture2D*>(Object::AllocateAndAssignInstanceID(ProduceObject<Texture2D>(MemLabel::BaseObject, kCreateObjectDefault)));
    texture->ResetToDefaults();
    made.push_back(texture);
    return *texture;
}

// Has the signature the factory override expects. The argument is ignored, so a recording device
// results whatever is asked for.
inline GfxDevice* CreateTextureRecordingDevice(int32_t)
{
    return KORVA_NEW(TextureRecordingDevice, MemLabel::GfxDevice);
}

// Caps of a device with full non-power-of-two support, 4096 pixels, every
// format; tests change what they need.
class TextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        // The override is in force for this one call only. It is also what makes the static_cast
        // below valid, since the factory then yields a TextureRecordingDevice.
        SetGfxDeviceFactoryOverride(&CreateTextureRecordingDevice);
        m_Device = static_cast<TextureRecordingDevice*>(InitializeGfxDevice(0));
        SetGfxDeviceFactoryOverride(nullptr);
        ASSERT_NE(m_Device, nullptr);
        // The caps are written after the device is initialized, so these values stand over
        // anything the initialization put there.
        GraphicsCaps& caps = *GetGraphicsCaps();
        // At 2, GLTextureSettings::Apply leaves the wrap mode of non-power-of-two textures alone.
        // Any lower value forces wrap 1.
        caps.npotTextureSupport = 2;
        caps.maxTextureSize = 4096;
        caps.hasHalfFloatLinearFilter = true;
        caps.hasFloatLinearFilter = true;
        for (bool& supported : caps.supportsTextureFormat)
            supported = true;
    }
    void TearDown() override
    {
        // The objects go first, because a texture hands its ID back to the device while it is
        // being destroyed.
        for (Object* object : m_Made)
            DestroySingleObject(object);
        m_Made.clear();
        // The limit and the anisotropy mode are static and would carry over into the next test.
        // The mode is reset while the device exists, as a change applies the settings of every
        // live texture.
        Texture::SetMasterTextureLimit(0, false);
        Texture::SetAnisotropicFilteringMode(1);
        DestroyGfxDevice();
        GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
    }

    Texture2D& MakeTexture() { return MakeTestTexture2D(m_Made); }
    // Any texture class, registered, with its defaults.
    template <class T> T& Make()
    {
        auto* texture = static_cast<T*>(Object::AllocateAndAssignInstanceID(ProduceObject<T>(MemLabel::BaseObject, kCreateObjectDefault)));
        texture->ResetToDefaults();
        m_Made.push_back(texture);
        return *texture;
    }
    // A texture of the size and format, level 0 filled with a counting
    // pattern (byte i is i * 7 + 1).
    Texture2D& MakeFilled(int32_t width, int32_t height, int32_t format, bool mips)
    {
        Texture2D& texture = MakeTexture();
        // A failed expectation is reported but does not leave the function.
        EXPECT_TRUE(texture.InitTexture(width, height, format, mips ? Texture2D::kMipMaps : 0u));
        uint8_t* bytes = texture.GetTextureData()->GetData();
        const size_t level0 = static_cast<size_t>(CalculateImageSize(width, height, format));
        // Only level 0 is written, also when there are mips. The values wrap at 256: byte 36 is
        // 253 and byte 37 is 4.
        for (size_t i = 0; i < level0; ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + 1);
        return texture;
    }
    // For a test that destroys an object itself, which TearDown would otherwise destroy a second
    // time. Nothing is destroyed here.
    void Forget(Object& object) { std::erase(m_Made, &object); }

    // Valid from SetUp until DestroyGfxDevice in TearDown, which ends the device; tests do not
    // delete it.
    TextureRecordingDevice* m_Device = nullptr;
    std::vector<Object*> m_Made;
};
} // namespace texture_testing
