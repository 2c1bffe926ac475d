// The texture path against its library peers, in one run: Texture2D::LoadImage
// of a 2048 x 2048 PNG against libpng's simplified reader into a buffer, and
// of a 2048 x 2048 JPEG against tjDecompress2; EncodeImageToPNGBytes of a
// 1024 x 1024 RGBA32 image against a direct libpng write at compression level
// 1; Texture2D::UploadTexture of a 1024 x 1024 RGBA32 texture with mips on
// llvmpipe against raw glTexImage2D of the same levels, with the pixel blocks
// an upload makes (0: the block is shared with the device, not copied; the
// contrast, a texture the device must take at power-of-two sizes, makes 2).
// Render targets on llvmpipe: the pool's reuse of a matching 512 x 512 texture
// among 16 free ones against a new texture made and destroyed each time;
// RenderTexture::Create and Release of 512 x 512 with depth against the raw
// texture, renderbuffer and framebuffer they amount to; SetActive switching
// between two created textures against raw glBindFramebuffer and glViewport.
// A 16-slice 256 x 256 Texture2DArray upload against raw glTexImage3D; 64
// streamed 512 x 512 textures through the upload manager's 2 ms passes
// against reading and uploading them synchronously; CreateBuiltinTextures
// against raw uploads of the same shapes.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#include <EGL/egl.h>
#include <png.h>
#include <turbojpeg.h>

#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Objects/ClassImplementation.h"
#include "Runtime/Objects/ClassRegistrationList.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Serialize/AsyncReadManager.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Tags/NamedObject.h"
#include "Runtime/Textures/ImageDecoder.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture2DArray.h"
#include "Runtime/Textures/TexturePage.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace
{
void StartTextureObjectModel()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    RunObjectModelStartup(
        [](ClassRegistry& registry)
        {
            SetClassImplementation(NamedObject::kClassID, "NamedObject", MakeClassImplementation<NamedObject>());
            RegisterTextureClassImplementations();
            RegisterAllClasses(registry);
        });
}

// A picture with some structure for the compressors: gradients and noise.
void FillPicture(Image& image)
{
    const int32_t side = image.height;
    uint32_t noise = 12345;
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < image.rowBytes; ++x)
        {
            noise = noise * 1664525u + 1013904223u;
            image.data[y * image.rowBytes + x] = static_cast<uint8_t>((x + y) / 4 + (noise >> 29));
        }
}

std::vector<uint8_t> PictureAsPng(int32_t side)
{
    Image picture(side, side, kTexFormatRGBA32);
    FillPicture(picture);
    dynamic_array<uint8_t> bytes(MemLabel::TempAlloc);
    EncodeImageToPNGBytes(picture, bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<uint8_t> PictureAsJpeg(int32_t side)
{
    Image picture(side, side, kTexFormatRGB24);
    FillPicture(picture);
    tjhandle compressor = tjInitCompress();
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    tjCompress2(compressor, picture.data, side, 0, side, TJPF_RGB, &buffer, &size, TJSAMP_420, 90, 0);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    tjFree(buffer);
    tjDestroy(compressor);
    return bytes;
}

Texture2D& MakeBenchmarkTexture()
{
    StartTextureObjectModel();
    auto* texture =
        static_cast<Texture2D*>(Object::AllocateAndAssignInstanceID(ProduceObject<Texture2D>(MemLabel::BaseObject, kCreateObjectDefault)));
    texture->ResetToDefaults();
    return *texture;
}

// llvmpipe started, or the benchmark marked skipped.
bool StartGles(QuenlarTesting::QuenlarGlesEnvironment& gles, benchmark::State& state)
{
    if (gles.Start(kGLLevelES3, 64, false))
        return true;
    state.SkipWithError("no OpenGL ES context");
    return false;
}

// Uploads of a side x side RGBA32 texture with mips, and the pixel blocks
// each made (0: the texture's block went to the device itself).
void RunTextureUploads(benchmark::State& state, int32_t side, int32_t npotSupport)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!StartGles(gles, state))
        return;
    GetGraphicsCaps()->npotTextureSupport = npotSupport;
    Texture2D& texture = MakeBenchmarkTexture();
    texture.InitTexture(side, side, kTexFormatRGBA32, Texture2D::kMipMaps);
    texture.UploadTexture();
    glFinish();
    const uint64_t blocksBefore = SharedTextureData::GetBlocksMade();
    for (auto _ : state)
    {
        texture.UploadTexture();
        glFinish();
    }
    state.counters["blocks_per_upload"] =
        static_cast<double>(SharedTextureData::GetBlocksMade() - blocksBefore) / static_cast<double>(state.iterations());
    DestroySingleObject(&texture);
}

void BM_UploadTexture1024WithMips(benchmark::State& state)
{
    RunTextureUploads(state, 1024, 2);
}
BENCHMARK(BM_UploadTexture1024WithMips)->Unit(benchmark::kMillisecond);

// The counter's contrast: without non-power-of-two support a 1000 x 1000
// texture is copied into its two GPU-sized blocks at every upload.
void BM_UploadTexture1000WithoutNpotSupport(benchmark::State& state)
{
    RunTextureUploads(state, 1000, 0);
}
BENCHMARK(BM_UploadTexture1000WithoutNpotSupport)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RawTexImage2D1024WithMips(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!StartGles(gles, state))
        return;
    std::vector<uint8_t> chain(static_cast<size_t>(CalculateImageSizeWithFullMipChain(1024, 1024, kTexFormatRGBA32)), 0xCD);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (auto _ : state)
    {
        size_t offset = 0;
        for (int32_t level = 0, side = 1024; side >= 1; ++level, side /= 2)
        {
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, chain.data() + offset);
            offset += static_cast<size_t>(side) * side * 4;
        }
        glFinish();
    }
    glDeleteTextures(1, &name);
}
BENCHMARK(BM_RawTexImage2D1024WithMips)->Unit(benchmark::kMillisecond);

void BM_LoadImagePng2048(benchmark::State& state)
{
    const std::vector<uint8_t> png = PictureAsPng(2048);
    Texture2D& texture = MakeBenchmarkTexture();
    for (auto _ : state)
        benchmark::DoNotOptimize(Texture2D::LoadImage(texture, png.data(), png.size(), false, false));
    DestroySingleObject(&texture);
}
BENCHMARK(BM_LoadImagePng2048)->Unit(benchmark::kMillisecond);

void BM_LibpngSimplifiedRead2048(benchmark::State& state)
{
    const std::vector<uint8_t> png = PictureAsPng(2048);
    std::vector<uint8_t> pixels(2048 * 2048 * 4);
    for (auto _ : state)
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, png.data(), png.size());
        image.format = PNG_FORMAT_ARGB;
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_LibpngSimplifiedRead2048)->Unit(benchmark::kMillisecond);

void BM_LoadImageJpeg2048(benchmark::State& state)
{
    const std::vector<uint8_t> jpeg = PictureAsJpeg(2048);
    Texture2D& texture = MakeBenchmarkTexture();
    for (auto _ : state)
        benchmark::DoNotOptimize(Texture2D::LoadImage(texture, jpeg.data(), jpeg.size(), false, false));
    DestroySingleObject(&texture);
}
BENCHMARK(BM_LoadImageJpeg2048)->Unit(benchmark::kMillisecond);

void BM_TurboJpegDecompress2048(benchmark::State& state)
{
    const std::vector<uint8_t> jpeg = PictureAsJpeg(2048);
    std::vector<uint8_t> pixels(2048 * 2048 * 3);
    tjhandle decompressor = tjInitDecompress();
    for (auto _ : state)
    {
        tjDecompress2(decompressor, jpeg.data(), static_cast<unsigned long>(jpeg.size()), pixels.data(), 2048, 0, 2048, TJPF_RGB,
                      TJFLAG_BOTTOMUP);
        benchmark::DoNotOptimize(pixels.data());
    }
    tjDestroy(decompressor);
}
BENCHMARK(BM_TurboJpegDecompress2048)->Unit(benchmark::kMillisecond);

void BM_EncodeImageToPNGBytes1024(benchmark::State& state)
{
    Image picture(1024, 1024, kTexFormatRGBA32);
    FillPicture(picture);
    for (auto _ : state)
    {
        dynamic_array<uint8_t> bytes(MemLabel::TempAlloc);
        benchmark::DoNotOptimize(EncodeImageToPNGBytes(picture, bytes));
    }
}
BENCHMARK(BM_EncodeImageToPNGBytes1024)->Unit(benchmark::kMillisecond);

void AppendBenchmarkPngBytes(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void BM_LibpngWriteLevel1_1024(benchmark::State& state)
{
    Image picture(1024, 1024, kTexFormatRGBA32);
    FillPicture(picture);
    for (auto _ : state)
    {
        std::vector<uint8_t> out;
        out.reserve(4096);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png)) == 0)
        {
            png_set_write_fn(png, &out, &AppendBenchmarkPngBytes, nullptr);
            png_set_compression_level(png, 1);
            png_set_IHDR(png, info, 1024, 1024, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                         PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            for (int32_t row = 1023; row >= 0; --row)
                png_write_row(png, picture.data + row * picture.rowBytes);
            png_write_end(png, info);
        }
        png_destroy_write_struct(&png, &info);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_LibpngWriteLevel1_1024)->Unit(benchmark::kMillisecond);

RenderTexture& MakeBenchmarkRenderTexture(int32_t width, int32_t height)
{
    StartTextureObjectModel();
    auto* texture = static_cast<RenderTexture*>(
        Object::AllocateAndAssignInstanceID(ProduceObject<RenderTexture>(MemLabel::BaseObject, kCreateObjectDefault)));
    texture->ResetToDefaults();
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->AwakeAfterLoad(kInstantiateOrCreateFromCode);
    return *texture;
}

void BM_PoolReuseOfAMatching512Texture(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!StartGles(gles, state))
        return;
    StartTextureObjectModel();
    RenderTexture::CreateSurfaceRegistry();
    TemporaryRenderTexturePool::Create();
    RenderTexturePool& pool = *GetRenderTexturePool();
    // 15 free textures that do not match, then the matching one: 16 free entries.
    std::vector<RenderTexture*> others;
    for (int32_t i = 0; i < 15; ++i)
        others.push_back(pool.GetTempBuffer(64 + i * 8, 64, 2, 0, 0, 0, 0, 1));
    for (RenderTexture* other : others)
        pool.ReleaseTempBuffer(other);
    pool.ReleaseTempBuffer(pool.GetTempBuffer(512, 512, 2, 0, 0, 0, 0, 1));
    for (auto _ : state)
    {
        RenderTexture* texture = pool.GetTempBuffer(512, 512, 2, 0, 0, 0, 0, 1);
        benchmark::DoNotOptimize(texture);
        pool.ReleaseTempBuffer(texture);
    }
    glFinish();
    pool.ReleaseAll();
    TemporaryRenderTexturePool::Destroy();
    RenderTexture::DestroySurfaceRegistry();
}
BENCHMARK(BM_PoolReuseOfAMatching512Texture)->Unit(benchmark::kMicrosecond);

void BM_NewRenderTexture512MadeAndDestroyed(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!StartGles(gles, state))
        return;
    RenderTexture::CreateSurfaceRegistry();
    for (auto _ : state)
    {
        RenderTexture& texture = MakeBenchmarkRenderTexture(512, 512);
        texture.Create();
        DestroySingleObject(&texture);
    }
    glFinish();
    RenderTexture::DestroySurfaceRegistry();
}
BENCHMARK(BM_NewRenderTexture512MadeAndDestroyed)->Unit(benchmark::kMicrosecond);

void BM_RenderTextureCreateAndRelease512WithDepth(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!StartGles(gles, state))
        return;
    RenderTexture::CreateSurfaceRegistry();
    RenderTexture& texture = MakeBenchmarkRenderTexture(512, 512);
    for (auto _ : state)
    {
        texture.Create();
        RenderTexture::SetActive(&texture);
        RenderTexture::SetActive(nullptr);
        GetGfxDevice().Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        texture.Release();
        glFinish();
    }
    DestroySingleObject(&texture);
    RenderTexture::DestroySurfaceRegistry();
}
BENCHMARK(BM_RenderTextureCreateAndRelease512WithDepth)->Unit(benchmark::kMicrosecond);

// What Create, a first binding and Release of the texture above amount to in GL.
void BM_RawTextureRenderbufferAndFramebuffer512(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!StartGles(gles, state))
        return;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    for (auto _ : state)
    {
        GLuint texture = 0, depth = 0, framebuffer = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 512, 512, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, 512, 512);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        benchmark::DoNotOptimize(glCheckFramebufferStatus(GL_FRAMEBUFFER));
        glViewport(0, 0, 512, 512);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        glClear(GL_COLOR_BUFFER_BIT);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &depth);
        glDeleteTextures(1, &texture);
        glFinish();
    }
}
BENCHMARK(BM_RawTextureRenderbufferAndFramebuffer512)->Unit(benchmark::kMicrosecond);

void BM_SetActiveSwitchingBetweenTwoTextures(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!StartGles(gles, state))
        return;
    RenderTexture::CreateSurfaceRegistry();
    RenderTexture& first = MakeBenchmarkRenderTexture(256, 256);
    RenderTexture& second = MakeBenchmarkRenderTexture(128, 128);
    first.Create();
    second.Create();
    for (auto _ : state)
    {
        RenderTexture::SetActive(&first);
        RenderTexture::SetActive(&second);
    }
    RenderTexture::SetActive(nullptr);
    GetGfxDevice().Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    glFinish();
    DestroySingleObject(&first);
    DestroySingleObject(&second);
    RenderTexture::DestroySurfaceRegistry();
}
BENCHMARK(BM_SetActiveSwitchingBetweenTwoTextures)->Unit(benchmark::kNanosecond);

void BM_RawBindFramebufferAndViewport(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!StartGles(gles, state))
        return;
    GLuint framebuffers[2] = {};
    GLuint textures[2] = {};
    glGenFramebuffers(2, framebuffers);
    glGenTextures(2, textures);
    for (int i = 0; i < 2; ++i)
    {
        const int side = 256 >> i;
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[i], 0);
    }
    for (auto _ : state)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[0]);
        glViewport(0, 0, 256, 256);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[1]);
        glViewport(0, 0, 128, 128);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(2, framebuffers);
    glDeleteTextures(2, textures);
}
BENCHMARK(BM_RawBindFramebufferAndViewport)->Unit(benchmark::kNanosecond);
} // namespace

// A 16-slice 256 x 256 RGBA32 Texture2DArray upload (one level) against raw
// glTexImage3D of the same bytes.
void BM_Texture2DArrayUpload16x256(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!StartGles(gles, state))
        return;
    StartTextureObjectModel();
    GetGraphicsCaps()->has2DArrayTextures = true;
    auto* array = static_cast<Texture2DArray*>(
        Object::AllocateAndAssignInstanceID(ProduceObject<Texture2DArray>(MemLabel::BaseObject, kCreateObjectDefault)));
    array->ResetToDefaults();
    array->InitTexture(256, 256, 16, kTexFormatRGBA32, false);
    array->UploadTexture();
    glFinish();
    for (auto _ : state)
    {
        array->UploadTexture();
        glFinish();
    }
    DestroySingleObject(array);
}
BENCHMARK(BM_Texture2DArrayUpload16x256)->Unit(benchmark::kMillisecond);

void BM_RawTexImage3D16x256(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!StartGles(gles, state))
        return;
    std::vector<uint8_t> slices(static_cast<size_t>(256) * 256 * 4 * 16, 0xFF);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D_ARRAY, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (auto _ : state)
    {
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, 256, 256, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, slices.data());
        glFinish();
    }
    glDeleteTextures(1, &name);
}
BENCHMARK(BM_RawTexImage3D16x256)->Unit(benchmark::kMillisecond);

// 64 textures of 512 x 512 RGBA32 from one stream file: through the upload
// manager with a 2 ms slice and a 4 MB buffer, pass after pass until every
// one arrived (the longest pass as a counter), against reading each region
// and uploading it synchronously.
constexpr int32_t kStreamedBenchmarkCount = 64;
constexpr size_t kStreamedBenchmarkBytes = static_cast<size_t>(512) * 512 * 4;

std::string WriteStreamedBenchmarkFile()
{
    const std::string file = "/tmp/korva-texture-benchmark-" + std::to_string(::getpid()) + ".stream";
    std::FILE* out = std::fopen(file.c_str(), "wb");
    std::vector<uint8_t> bytes(kStreamedBenchmarkBytes);
    for (int32_t i = 0; i < kStreamedBenchmarkCount; ++i)
    {
        std::fill(bytes.begin(), bytes.end(), static_cast<uint8_t>(i * 3));
        std::fwrite(bytes.data(), 1, bytes.size(), out);
    }
    std::fclose(out);
    return file;
}

// The streamed file (64 MiB), removed when the program ends.
struct StreamedBenchmarkPath
{
    std::string path;
    ~StreamedBenchmarkPath() { std::remove(path.c_str()); }
};

std::string StreamedBenchmarkFile()
{
    static const StreamedBenchmarkPath file{WriteStreamedBenchmarkFile()};
    return file.path;
}

std::vector<Texture2D*> MakeStreamedBenchmarkTextures()
{
    std::vector<Texture2D*> textures;
    for (int32_t i = 0; i < kStreamedBenchmarkCount; ++i)
    {
        Texture2D& texture = MakeBenchmarkTexture();
        texture.InitTexture(512, 512, kTexFormatRGBA32, 0);
        texture.SetIsReadable(false);
        StreamingInfo stream;
        stream.offset = static_cast<uint32_t>(i * kStreamedBenchmarkBytes);
        stream.size = static_cast<uint32_t>(kStreamedBenchmarkBytes);
        stream.path = StreamedBenchmarkFile().c_str();
        texture.SetStreamData(stream);
        textures.push_back(&texture);
    }
    return textures;
}

void BM_StreamedUpload64x512(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!StartGles(gles, state))
        return;
    FileSystemScope files;
    CreateAsyncReadManager();
    CreateAsyncUploadManager();
    AsyncUploadManager& manager = *GetAsyncUploadManager();
    std::vector<Texture2D*> textures = MakeStreamedBenchmarkTextures();
    int64_t passes = 0;
    for (auto _ : state)
    {
        for (Texture2D* texture : textures)
            texture->AwakeAfterLoadThreaded();
        bool done = false;
        while (!done)
        {
            manager.AsyncResourceUpload(gles.Device(), 2, 4, 0);
            ++passes;
            done = true;
            for (Texture2D* texture : textures)
            {
                const TextureUploadFence upload = texture->GetAsyncUploadFence();
                done = done && AsyncUploadManager::IsUploadPending(upload.request, upload.fence);
            }
        }
        glFinish();
    }
    state.counters["longest_pass_ms"] = static_cast<double>(manager.GetLongestPassNanoseconds()) / 1e6;
    state.counters["passes"] = static_cast<double>(passes) / static_cast<double>(state.iterations());
    for (Texture2D* texture : textures)
        DestroySingleObject(texture);
    DestroyAsyncUploadManager();
    DestroyAsyncReadManager();
}
BENCHMARK(BM_StreamedUpload64x512)->Unit(benchmark::kMillisecond);

void BM_SynchronousUpload64x512(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!StartGles(gles, state))
        return;
    std::vector<Texture2D*> textures;
    for (int32_t i = 0; i < kStreamedBenchmarkCount; ++i)
    {
        Texture2D& texture = MakeBenchmarkTexture();
        texture.InitTexture(512, 512, kTexFormatRGBA32, 0);
        textures.push_back(&texture);
    }
    const std::string path = StreamedBenchmarkFile();
    for (auto _ : state)
    {
        std::FILE* in = std::fopen(path.c_str(), "rb");
        for (Texture2D* texture : textures)
        {
            if (std::fread(texture->GetTextureData()->GetData(), 1, kStreamedBenchmarkBytes, in) != kStreamedBenchmarkBytes)
                state.SkipWithError("short stream file");
            texture->UploadTexture();
        }
        std::fclose(in);
        glFinish();
    }
    for (Texture2D* texture : textures)
        DestroySingleObject(texture);
}
BENCHMARK(BM_SynchronousUpload64x512)->Unit(benchmark::kMillisecond);

// The driver's first texture work in a process (its code paged in, its
// per-format state made) costs about as much as all the built-ins after it,
// and falls on whichever of the three runs first. Each of them first makes and
// deletes one texture of every target and format the built-ins use, untimed,
// so that the three compare the same warm driver.
void WarmTextureDriver()
{
    struct Warm
    {
        GLenum target, internalFormat, format, type;
        int32_t depth;
    };
    static const Warm kWarm[] = {
        {GL_TEXTURE_2D, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 1},
        {GL_TEXTURE_2D, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1},
        {GL_TEXTURE_2D, GL_R16_EXT, GL_RED, GL_UNSIGNED_SHORT, 1},
        {GL_TEXTURE_CUBE_MAP, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 1},
        {GL_TEXTURE_3D, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 2},
        {GL_TEXTURE_2D_ARRAY, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 1},
        {GL_TEXTURE_CUBE_MAP_ARRAY, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 6},
    };
    const std::vector<uint8_t> bytes(2 * 2 * 6 * 8, 0x80);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (const Warm& warm : kWarm)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(warm.target, name);
        glTexParameteri(warm.target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        if (warm.target == GL_TEXTURE_2D || warm.target == GL_TEXTURE_CUBE_MAP)
        {
            glTexStorage2D(warm.target, 2, warm.internalFormat, 2, 2);
            const GLenum first = warm.target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : GL_TEXTURE_2D;
            const GLenum faces = warm.target == GL_TEXTURE_CUBE_MAP ? 6 : 1;
            for (GLenum face = 0; face < faces; ++face)
                glTexSubImage2D(first + face, 0, 0, 0, 2, 2, warm.format, warm.type, bytes.data());
        }
        else
        {
            glTexStorage3D(warm.target, 1, warm.internalFormat, 2, 2, warm.depth);
            glTexSubImage3D(warm.target, 0, 0, 0, 0, 2, 2, warm.depth, warm.format, warm.type, bytes.data());
        }
        glBindTexture(warm.target, 0);
        glDeleteTextures(1, &name);
    }
    glFinish();
}

// CreateBuiltinTextures makes its textures once per process: each run of the
// program measures one call, against one round of raw uploads of the same
// shapes and bytes, the two tables in R16 as llvmpipe takes them (run the trio
// in several processes for the ratio). The job system runs, as it does when
// the player makes them. Target: at most 1.5 times the raw uploads. Two raw
// peers: mutable level-0 images (the first one), and the GL work the device's
// path must do (immutable storage, every level, the swizzle of the
// one-channel formats, the parameters, the labels). Nine processes each on two
// cores of the busy machine (`taskset -c 9,10`, the three in each process,
// load average 9 to 17), min / median / max: with the specular table computed
// in the call on two jobs, 690 / 1007 / 1159 us against 166 / 203 / 241 and
// 181 / 211 / 243 us, per process 2.95 / 5.32 / 6.69 and 3.27 / 4.62 / 6.39
// times; with the table's bytes written at build time and copied, 412 / 546 /
// 658 us against 119 / 168 / 207 and 134 / 213 / 281 us, per process 2.67 /
// 3.47 / 4.11 and 2.03 / 2.50 / 3.99 times, old and new processes interleaved.
// The first texture's 125 us were mostly not ours: the job system's workers,
// started just before the call, ran on the same two cores, and the driver's
// first texture work fell on the engine. With the job system started and the
// driver warmed before the timed call (all three), and the rotation's, halo's
// and attenuation's bytes also written at build time, 25 processes each, old
// benchmark, its engine under the new benchmark and new, interleaved (load
// average 8 to 15): 528 / 417 / 357 us at the median against the storage
// peer's 215 / 179 / 190, per process 1.55 / 2.45 / 3.09, 1.15 / 2.20 / 3.58
// and 1.39 / 1.95 / 2.90 times (against the level-0 peer 2.90, 2.31 and 2.20
// at the median). What is left, by samples of the new call: the driver about
// 43 % (the peer's GL work), first-touch page faults of the built-ins' new
// pixel blocks and of the texture allocator's new pool about 20 %, and the
// engine's object creation, registration, block allocation and device
// bookkeeping spread over the 18 textures, none above 3 %. The peers upload
// one buffer touched before the call and keep no pixels.
void BM_CreateBuiltinTextures(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!StartGles(gles, state))
        return;
    StartTextureObjectModel();
    CreateJobSystem();
    WarmTextureDriver();
    for (auto _ : state)
    {
        CreateBuiltinTextures();
        glFinish();
    }
    DestroyJobSystem();
}
BENCHMARK(BM_CreateBuiltinTextures)->Unit(benchmark::kMicrosecond)->Iterations(1);

void BM_RawBuiltinTextureUploads(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!StartGles(gles, state))
        return;
    WarmTextureDriver();
    struct Shape
    {
        GLenum target;
        int32_t width, height, depth;
        GLenum internalFormat, format, type;
        int32_t bytesPerPixel;
    };
    const Shape shapes[] = {
        {GL_TEXTURE_2D, 4, 4, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
        {GL_TEXTURE_2D, 4, 4, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
        {GL_TEXTURE_2D, 4, 4, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
        {GL_TEXTURE_2D, 16, 16, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
        {GL_TEXTURE_2D, 4, 4, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
        {GL_TEXTURE_2D, 2, 2, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
        {GL_TEXTURE_2D, 1, 1, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
        {GL_TEXTURE_2D, 4, 4, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
        {GL_TEXTURE_2D, 256, 2, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
        {GL_TEXTURE_2D, 64, 64, 1, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1},
        {GL_TEXTURE_2D, 1024, 1, 1, GL_R16_EXT, GL_RED, GL_UNSIGNED_SHORT, 2},
        {GL_TEXTURE_CUBE_MAP, 1, 1, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
        {GL_TEXTURE_2D, 16, 16, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
        {GL_TEXTURE_3D, 1, 1, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
        {GL_TEXTURE_2D_ARRAY, 1, 1, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
        {GL_TEXTURE_CUBE_MAP_ARRAY, 1, 1, 6, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
        {GL_TEXTURE_CUBE_MAP, 1, 1, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
        {GL_TEXTURE_2D, 4, 64, 1, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1},
        {GL_TEXTURE_3D, 4, 4, 16, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1},
        {GL_TEXTURE_2D, 256, 64, 1, GL_R16_EXT, GL_RED, GL_UNSIGNED_SHORT, 2},
    };
    std::vector<uint8_t> bytes(1024 * 4 * 16, 0x80);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (auto _ : state)
    {
        for (const Shape& shape : shapes)
        {
            GLuint name = 0;
            glGenTextures(1, &name);
            glBindTexture(shape.target, name);
            if (shape.target == GL_TEXTURE_CUBE_MAP)
            {
                for (GLenum face = 0; face < 6; ++face)
                    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, static_cast<GLint>(shape.internalFormat), shape.width,
                                 shape.height, 0, shape.format, shape.type, bytes.data());
            }
            else if (shape.target == GL_TEXTURE_2D)
                glTexImage2D(shape.target, 0, static_cast<GLint>(shape.internalFormat), shape.width, shape.height, 0, shape.format,
                             shape.type, bytes.data());
            else
                glTexImage3D(shape.target, 0, static_cast<GLint>(shape.internalFormat), shape.width, shape.height, shape.depth, 0,
                             shape.format, shape.type, bytes.data());
            glTexParameteri(shape.target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        }
        glFinish();
    }
}
BENCHMARK(BM_RawBuiltinTextureUploads)->Unit(benchmark::kMicrosecond)->Iterations(1);

// The same textures with the GL work the device's upload path must do, in
// raw calls: immutable storage of every level (the filters, base and top
// level set first), the one-channel formats' swizzle, the levels as
// sub-images, the sampling parameters where they differ from a new texture's,
// the debug label. The peer of equal GL work; the one above defines mutable
// level-0 images only, which llvmpipe makes without zeroing the storage.
void BM_RawBuiltinTextureStorageUploads(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment gles;
    if (!StartGles(gles, state))
        return;
    WarmTextureDriver();
    const GraphicsCaps& caps = *GetGraphicsCaps();
    struct Shape
    {
        GLenum target;
        int32_t width, height, depth, levels;
        GLenum internalFormat, format, type;
        bool swizzle, clamp, point;
        const char* label;
    };
    const Shape shapes[] = {
        {GL_TEXTURE_2D, 4, 4, 1, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false, false, false, "KorvaNormalMap"},
        {GL_TEXTURE_2D, 4, 4, 1, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false, false, false, "KorvaWhite"},
        {GL_TEXTURE_2D, 4, 4, 1, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false, false, false, "KorvaBlack"},
        {GL_TEXTURE_2D, 16, 16, 1, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false, false, false, "KorvaRandomRotation"},
        {GL_TEXTURE_2D, 4, 4, 1, 3, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false, false, false, "KorvaRed"},
        {GL_TEXTURE_2D, 4, 4, 1, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false, false, false, "KorvaGrey"},
        {GL_TEXTURE_2D, 256, 2, 1, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false, true, false, "KorvaGrayscaleRamp"},
        {GL_TEXTURE_2D, 64, 64, 1, 1, GL_R8, GL_RED, GL_UNSIGNED_BYTE, true, true, false, "KorvaHalo"},
        {GL_TEXTURE_2D, 1024, 1, 1, 1, GL_R16_EXT, GL_RED, GL_UNSIGNED_SHORT, true, true, false, "KorvaAttenuation"},
        {GL_TEXTURE_CUBE_MAP, 1, 1, 1, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false, true, false, "KorvaBlackCube"},
        {GL_TEXTURE_2D, 16, 16, 1, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false, false, false, "KorvaDefault2D"},
        {GL_TEXTURE_3D, 1, 1, 1, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false, false, false, "KorvaDefault3D"},
        {GL_TEXTURE_2D_ARRAY, 1, 1, 1, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false, false, false, "KorvaDefault2DArray"},
        {GL_TEXTURE_CUBE_MAP_ARRAY, 1, 1, 6, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false, false, false, "KorvaDefaultCubeArray"},
        {GL_TEXTURE_CUBE_MAP, 1, 1, 1, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false, true, false, "KorvaDefaultCube"},
        {GL_TEXTURE_2D, 4, 64, 1, 1, GL_R8, GL_RED, GL_UNSIGNED_BYTE, true, false, true, "KorvaDitherMask2D"},
        {GL_TEXTURE_3D, 4, 4, 16, 1, GL_R8, GL_RED, GL_UNSIGNED_BYTE, true, false, true, "KorvaDitherMask3D"},
        {GL_TEXTURE_2D, 256, 64, 1, 1, GL_R16_EXT, GL_RED, GL_UNSIGNED_SHORT, true, true, false, "KorvaNHxRoughness"},
    };
    auto objectLabel = reinterpret_cast<PFNGLOBJECTLABELKHRPROC>(eglGetProcAddress("glObjectLabel"));
    if (!caps.gles.hasDebugLabels)
        objectLabel = nullptr;
    std::vector<uint8_t> bytes(1024 * 4 * 16, 0x80);
    for (auto _ : state)
    {
        for (const Shape& shape : shapes)
        {
            GLuint name = 0;
            glGenTextures(1, &name);
            glBindTexture(shape.target, name);
            GLint immutable = 0;
            glGetTexParameteriv(shape.target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
            glTexParameteri(shape.target, GL_TEXTURE_MIN_FILTER, shape.levels == 1 ? GL_NEAREST : GL_NEAREST_MIPMAP_NEAREST);
            glTexParameteri(shape.target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(shape.target, GL_TEXTURE_BASE_LEVEL, 0);
            glTexParameteri(shape.target, GL_TEXTURE_MAX_LEVEL, shape.levels - 1);
            const bool layered = shape.target != GL_TEXTURE_2D && shape.target != GL_TEXTURE_CUBE_MAP;
            if (layered)
                glTexStorage3D(shape.target, shape.levels, shape.internalFormat, shape.width, shape.height, shape.depth);
            else
                glTexStorage2D(shape.target, shape.levels, shape.internalFormat, shape.width, shape.height);
            if (shape.swizzle)
            {
                glTexParameteri(shape.target, GL_TEXTURE_SWIZZLE_R, GL_ZERO);
                glTexParameteri(shape.target, GL_TEXTURE_SWIZZLE_G, GL_ZERO);
                glTexParameteri(shape.target, GL_TEXTURE_SWIZZLE_B, GL_ZERO);
                glTexParameteri(shape.target, GL_TEXTURE_SWIZZLE_A, GL_RED);
            }
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            if (shape.target == GL_TEXTURE_CUBE_MAP)
            {
                for (GLenum face = 0; face < 6; ++face)
                    glTexSubImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, 0, 0, shape.width, shape.height, shape.format, shape.type,
                                    bytes.data());
            }
            else if (shape.target == GL_TEXTURE_2D)
            {
                for (int32_t level = 0; level < shape.levels; ++level)
                    glTexSubImage2D(shape.target, level, 0, 0, std::max(shape.width >> level, 1), std::max(shape.height >> level, 1),
                                    shape.format, shape.type, bytes.data());
            }
            else if (shape.target == GL_TEXTURE_3D)
                glTexSubImage3D(shape.target, 0, 0, 0, 0, shape.width, shape.height, shape.depth, shape.format, shape.type, bytes.data());
            else
            {
                for (int32_t layer = 0; layer < shape.depth; ++layer)
                    glTexSubImage3D(shape.target, 0, 0, 0, layer, shape.width, shape.height, 1, shape.format, shape.type, bytes.data());
            }
            if (shape.clamp)
            {
                glTexParameteri(shape.target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(shape.target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            }
            const GLint filter = shape.point ? GL_NEAREST : GL_LINEAR;
            glTexParameteri(shape.target, GL_TEXTURE_MAG_FILTER, filter);
            glTexParameteri(shape.target, GL_TEXTURE_MIN_FILTER, shape.levels > 1 ? GL_LINEAR_MIPMAP_NEAREST : filter);
            if (objectLabel != nullptr)
                objectLabel(GL_TEXTURE, name, -1, shape.label);
        }
        glFinish();
    }
}
BENCHMARK(BM_RawBuiltinTextureStorageUploads)->Unit(benchmark::kMicrosecond)->Iterations(1);

BENCHMARK_MAIN();
