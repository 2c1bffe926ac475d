// Image file bytes into a texture through Texture2D::LoadImage, then
// Texture2D::Apply on the null device: the decoders, the placeholder, the
// storage reuse and the upload with its mip rebuild. Pictures whose header
// says more than 1024 pixels a side are passed over (a limit of this harness:
// the engine takes 16384; a 2048-pixel picture's scale and mips take over a
// second under the sanitizers, past the fuzzer's hang limit).

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Objects/ClassImplementation.h"
#include "Runtime/Objects/ClassRegistrationList.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Tags/NamedObject.h"
#include "Runtime/Textures/ImageDecoder.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturePage.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace
{
constexpr uint32_t kImageFileFuzzLargestSide = 1024;
bool s_ImageFileFuzzStarted = false;

void StartImageFileFuzzing()
{
    if (s_ImageFileFuzzStarted)
        return;
    s_ImageFileFuzzStarted = true;
    SilenceEngineConsole();
    RunObjectModelStartup(
        [](ClassRegistry& registry)
        {
            SetClassImplementation(NamedObject::kClassID, "NamedObject", MakeClassImplementation<NamedObject>());
            RegisterTextureClassImplementations();
            RegisterAllClasses(registry);
        });
    GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
    InitializeNullGfxDevice();
}

// The picture's size as its header gives it, 0 when it has none.
bool FitsTheHarness(const uint8_t* data, size_t size)
{
    if (size == 0 || (data[0] != 0xFF && data[0] != 0x89))
        return true;
    if (data[0] == 0xFF)
    {
        JpegDecoder decoder;
        decoder.OpenMemory(data, size);
        return decoder.GetWidth() <= kImageFileFuzzLargestSide && decoder.GetHeight() <= kImageFileFuzzLargestSide;
    }
    PngDecoder decoder;
    decoder.OpenMemory(data, size);
    return decoder.GetWidth() <= kImageFileFuzzLargestSide && decoder.GetHeight() <= kImageFileFuzzLargestSide;
}
} // namespace

KORVA_FUZZ_ENTRY(ImageFileFuzzer)(const uint8_t* data, size_t size)
{
    StartImageFileFuzzing();
    if (!FitsTheHarness(data, size))
        return 0;
    auto* texture =
        static_cast<Texture2D*>(Object::AllocateAndAssignInstanceID(ProduceObject<Texture2D>(MemLabel::BaseObject, kCreateObjectDefault)));
    texture->ResetToDefaults();
    // Half the inputs load into a texture that already has storage and mips.
    if (size > 0 && (data[size - 1] & 1) != 0)
        texture->InitTexture(16, 16, kTexFormatARGB32, Texture2D::kMipMaps);
    if (Texture2D::LoadImage(*texture, data, size, (size & 2) != 0, false))
        texture->Apply(true, (size & 4) != 0);
    DestroySingleObject(texture);
    return 0;
}

KORVA_FUZZ_CLEANUP(ImageFileFuzzer)()
{
    if (!s_ImageFileFuzzStarted)
        return;
    DestroyGfxDevice();
    GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
    DestroyAliveObjects();
    RunObjectModelShutdown();
    RestoreEngineConsole();
    s_ImageFileFuzzStarted = false;
}
