// The device's UploadTexture2D and UploadTextureSubData2D with the width,
// height, format, mip count and data from the input, on a device loaded
// through the recording table over Mesa whose texture-data calls are scripted:
// each reads every byte GL would read, from the input's exact-size copy, so a
// read past the data is caught. A size mismatch must give the upload error.
// Input: width - 1, height - 1, format selector, mip count - 1, sub-rectangle
// byte (bit 7 on: x and y from its low bits), then the image bytes.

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
constexpr int32_t kGlesUploadFuzzFormats[] = {1, 2, 3, 4, 5, 7, 13, 14, 17, 20, 24};

struct GlesUploadFuzzDevice
{
    GlesRecordedDevice gles;
    volatile uint8_t sink = 0;
};
GlesUploadFuzzDevice* s_GlesUploadFuzz = nullptr;
bool s_GlesUploadFuzzError = false;

bool GlesUploadFuzzQuiet(LogType type, const char*, va_list)
{
    if (type == kLogTypeError)
        s_GlesUploadFuzzError = true;
    return false;
}

GlesUploadFuzzDevice* GlesUploadFuzzStart()
{
    auto* fuzz = new GlesUploadFuzzDevice();
    if (!fuzz->gles.Start(kGLLevelES3, 16, 16))
        std::abort();
    GLESRecordingTable& table = fuzz->gles.Record();
    table.SetLogArguments(false);
    table.Script<kGLES_glTexImage2D>(
        [](GLenum, GLint, GLint, GLsizei width, GLsizei height, GLint, GLenum format, GLenum type, const void* pixels)
        { s_GlesUploadFuzz->sink = GlesFuzzReadPixels(pixels, width, height, format, type); });
    table.Script<kGLES_glTexSubImage2D>(
        [](GLenum, GLint, GLint, GLint, GLsizei width, GLsizei height, GLenum format, GLenum type, const void* pixels)
        { s_GlesUploadFuzz->sink = GlesFuzzReadPixels(pixels, width, height, format, type); });
    table.Script<kGLES_glTexStorage2D>([](GLenum, GLsizei, GLenum, GLsizei, GLsizei) {});
    return fuzz;
}
} // namespace

KORVA_FUZZ_ENTRY(GlesUploadFuzzer)(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    if (s_GlesUploadFuzz == nullptr)
        s_GlesUploadFuzz = GlesUploadFuzzStart();
    GfxDeviceGLES& device = s_GlesUploadFuzz->gles.Device();
    const int32_t width = 1 + data[0] % 64;
    const int32_t height = 1 + data[1] % 64;
    const int32_t format = kGlesUploadFuzzFormats[data[2] % (sizeof(kGlesUploadFuzzFormats) / sizeof(kGlesUploadFuzzFormats[0]))];
    const int32_t mips = 1 + data[3] % 8;
    const bool subRect = (data[4] & 0x80) != 0;
    const size_t imageSize = size - 5;
    std::vector<uint8_t> image(data + 5, data + size);
    // An exact-size heap copy, so that a read one past its end is caught.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[imageSize == 0 ? 1 : imageSize]);
    if (imageSize != 0)
        std::memcpy(exact.get(), image.data(), imageSize);

    TextureFormatServices& formats = GetTextureFormatServices();
    size_t needed = 0;
    for (int32_t level = 0; level < (subRect ? 1 : mips); ++level)
    {
        const size_t levelSize = formats.CalculateImageSize(std::max(width >> level, 1), std::max(height >> level, 1), format);
        needed = levelSize == 0 ? 0 : needed + levelSize;
        if (levelSize == 0)
            break;
    }
    const bool valid = needed != 0 && imageSize >= needed;

    SetConsolePrintHook(&GlesUploadFuzzQuiet);
    s_GlesUploadFuzzError = false;
    const TextureID texture = device.CreateTextureID();
    if (subRect)
    {
        // The texture exists first, then a rectangle inside it is replaced.
        std::vector<uint8_t> base(static_cast<size_t>(width + 3) * static_cast<size_t>(height + 3) * 16);
        device.UploadTexture2D(texture, 2, base.data(), base.size(), width + 3, height + 3, 4, 1, 0, 0, 0);
        s_GlesUploadFuzzError = false;
        device.UploadTextureSubData2D(texture, exact.get(), imageSize, 0, data[4] & 3, (data[4] >> 2) & 3, width, height, format, 0);
    }
    else
        device.UploadTexture2D(texture, 2, exact.get(), imageSize, width, height, format, mips, 0, 0, 0);
    SetConsolePrintHook(nullptr);
    KORVA_FUZZ_CHECK(s_GlesUploadFuzzError == !valid, "a size mismatch, and only a mismatch, gets the upload error");
    const TextureRecordGLES* record = device.FindTexture(texture);
    KORVA_FUZZ_CHECK(record != nullptr, "the texture has its record");
    if (!subRect && valid)
        KORVA_FUZZ_CHECK(record->width == width && record->height == height && record->mipCount == mips, "the record holds the upload");
    device.DeleteTexture(texture);
    // The table logs every call; a long run would otherwise hold all of them.
    s_GlesUploadFuzz->gles.Record().Clear();
    return 0;
}
