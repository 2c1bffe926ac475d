// The device's UploadSparseTextureTile with the tile, level, format and data
// from the input, on a device loaded through the recording table over Mesa
// whose sparse queries, storage, page commitment and texture-data calls are
// scripted: the data call reads every byte GL would read, from the input's
// exact-size copy, so a read past the data is caught. Data shorter than a tile
// must give the upload error and no upload.
// Input: format selector, tile x, tile y, level, flags (bit 0: no data), then
// the tile's bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/TextureFormatServices.h"
#include "Runtime/GfxDevice/opengles/Internal/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Fuzz/GlesFuzzTextureReads.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesRecordedDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

namespace
{
// Uncompressed formats with a known size, and one compressed format without.
constexpr int32_t kGlesSparseFuzzFormats[] = {1, 4, 13, 17, 20, 24};
// The scripted tile, the texture's side and its sparse levels.
constexpr int32_t kGlesSparseFuzzTile = 8;
constexpr int32_t kGlesSparseFuzzSide = 32;
constexpr int32_t kGlesSparseFuzzLevels = 2;

struct GlesSparseFuzzDevice
{
    GlesRecordedDevice gles;
    volatile uint8_t sink = 0;
    int uploads = 0;
};
GlesSparseFuzzDevice* s_GlesSparseFuzz = nullptr;
bool s_GlesSparseFuzzError = false;

bool GlesSparseFuzzQuiet(LogType type, const char*, va_list)
{
    if (type == kLogTypeError)
        s_GlesSparseFuzzError = true;
    return false;
}

GlesSparseFuzzDevice* GlesSparseFuzzStart()
{
    auto* fuzz = new GlesSparseFuzzDevice();
    if (!fuzz->gles.Start(kGLLevelES3, 16, 16))
        std::abort();
    // Mesa has no sparse textures: everything sparse is scripted.
    GetGraphicsCaps()->hasSparseTextures = 1;
    GLESRecordingTable& table = fuzz->gles.Record();
    table.SetLogArguments(false);
    table.AddName("glTexPageCommitmentEXT");
    table.Script<kGLES_glTexPageCommitment>([](GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei, GLboolean) {});
    GLESApi& api = fuzz->gles.Api();
    api.glTexPageCommitment = reinterpret_cast<PFNGLTEXPAGECOMMITMENTEXTPROC>(GLESRecordingTable::Lookup("glTexPageCommitmentEXT", &table));
    table.Script<kGLES_glGetInternalformativ>([](GLenum, GLenum, GLenum, GLsizei, GLint* value) { *value = kGlesSparseFuzzTile; });
    table.Script<kGLES_glGetTexParameteriv>([](GLenum, GLenum, GLint* value) { *value = kGlesSparseFuzzLevels; });
    table.Script<kGLES_glTexStorage2D>([](GLenum, GLsizei, GLenum, GLsizei, GLsizei) {});
    table.Script<kGLES_glTexParameteri>([](GLenum, GLenum, GLint) {});
    table.Script<kGLES_glTexSubImage2D>(
        [](GLenum, GLint, GLint, GLint, GLsizei width, GLsizei height, GLenum format, GLenum type, const void* pixels)
        {
            ++s_GlesSparseFuzz->uploads;
            s_GlesSparseFuzz->sink = GlesFuzzReadPixels(pixels, width, height, format, type);
        });
    table.Script<kGLES_glCompressedTexSubImage2D>(
        [](GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLsizei size, const void* pixels)
        {
            ++s_GlesSparseFuzz->uploads;
            s_GlesSparseFuzz->sink = GlesFuzzSumBytes(pixels, size > 0 ? static_cast<size_t>(size) : 0);
        });
    return fuzz;
}
} // namespace

KORVA_FUZZ_ENTRY(GlesSparseTileFuzzer)(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    if (s_GlesSparseFuzz == nullptr)
        s_GlesSparseFuzz = GlesSparseFuzzStart();
    GfxDeviceGLES& device = s_GlesSparseFuzz->gles.Device();
    const int32_t format = kGlesSparseFuzzFormats[data[0] % (sizeof(kGlesSparseFuzzFormats) / sizeof(kGlesSparseFuzzFormats[0]))];
    const int32_t tileX = data[1] % 8;
    const int32_t tileY = data[2] % 8;
    const int32_t mip = data[3] % 4;
    const bool withData = (data[4] & 1) == 0;
    const size_t tileSize = size - 5;
    // An exact-size heap copy, so that a read one past its end is caught.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[tileSize == 0 ? 1 : tileSize]);
    if (tileSize != 0)
        std::memcpy(exact.get(), data + 5, tileSize);
    const size_t needed = GetTextureFormatServices().CalculateImageSize(kGlesSparseFuzzTile, kGlesSparseFuzzTile, format);
    const bool valid = needed != 0 && tileSize >= needed;

    SetConsolePrintHook(&GlesSparseFuzzQuiet);
    const TextureID texture = device.CreateTextureID();
    const RectInt tile = device.CreateSparseTexture(texture, 2, kGlesSparseFuzzSide, kGlesSparseFuzzSide, format, 6);
    s_GlesSparseFuzzError = false;
    s_GlesSparseFuzz->uploads = 0;
    device.UploadSparseTextureTile(texture, tileX, tileY, mip, withData ? exact.get() : nullptr, tileSize, kGlesSparseFuzzTile * 4);
    SetConsolePrintHook(nullptr);
    KORVA_FUZZ_CHECK(tile.width == kGlesSparseFuzzTile && tile.height == kGlesSparseFuzzTile, "the scripted tile is the texture's");
    if (withData)
    {
        KORVA_FUZZ_CHECK(s_GlesSparseFuzzError == !valid, "short data, and only short data, gets the upload error");
        KORVA_FUZZ_CHECK(s_GlesSparseFuzz->uploads == (valid ? 1 : 0), "a tile is uploaded only from enough data");
    }
    else
        KORVA_FUZZ_CHECK(s_GlesSparseFuzz->uploads == 0 && !s_GlesSparseFuzzError, "freeing a tile uploads nothing");
    device.DeleteTexture(texture);
    // The table logs every call; a long run would otherwise hold all of them.
    s_GlesSparseFuzz->gles.Record().Clear();
    return 0;
}
