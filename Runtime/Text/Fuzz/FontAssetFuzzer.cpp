// A stored Font object (its fields and embedded font bytes) read through the
// stream transfer, awakened as a loaded font (faces opened over FreeType) and
// asked for 16 glyphs into its atlas on the null device: the read, the face
// opening, the glyph copy and rotation and the bitmap conversion.

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Objects/ClassImplementation.h"
#include "Runtime/Objects/ClassRegistrationList.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Tags/NamedObject.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontAtlas.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturePage.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"
#include "Runtime/Text/Tests/FontClassSetup.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace
{
constexpr uint64_t kFontAssetFuzzBlockSize = 4096;
bool s_FontAssetFuzzStarted = false;

void StartFontAssetFuzzing()
{
    if (s_FontAssetFuzzStarted)
        return;
    s_FontAssetFuzzStarted = true;
    SilenceEngineConsole();
    font_testing::StartFontClassesOnNullDevice();
}

} // namespace

KORVA_FUZZ_ENTRY(FontAssetFuzzer)(const uint8_t* data, size_t size)
{
    StartFontAssetFuzzing();
    // The last 32 bytes, when there are that many, choose the 16 characters.
    char16_t request[16] = {};
    for (size_t i = 0; i < 16; ++i)
        request[i] = size >= 32 ? static_cast<char16_t>(data[size - 32 + 2 * i] | (data[size - 31 + 2 * i] << 8)) : u'A' + i;
    std::vector<uint8_t> bytes(data, data + size);
    std::vector<uint8_t*> blocks;
    for (size_t at = 0; at < bytes.size() || blocks.empty(); at += kFontAssetFuzzBlockSize)
        blocks.push_back(bytes.data() + at);
    MemoryCacherReadBlocks source(blocks.data(), bytes.size(), kFontAssetFuzzBlockSize);
    auto& font = font_testing::MakeFontTestObject<TextRendering::Font>();
    {
        StreamReadTransfer transfer;
        transfer.GetCachedReader().InitRead(source, 0, bytes.size());
        font.Transfer(transfer);
        transfer.GetCachedReader().End();
    }
    auto& texture = font_testing::MakeFontTestObject<Texture2D>();
    font.SetTexture(texture.GetInstanceID());
    font.AwakeAfterLoad(kDidLoadFromDisk);
    TextRendering::EnsureCharactersInAtlas(font.GetContent(), request, 16, 0, 0, nullptr, 1.0f);
    DestroySingleObject(&font);
    DestroySingleObject(&texture);
    // The system table learns every family an input names; kept across inputs
    // it grew with each and slowed every later lookup (a font run after 1,300
    // inputs took three times as long as alone).
    TextRendering::ForgetSystemFontLookups();
    return 0;
}

KORVA_FUZZ_CLEANUP(FontAssetFuzzer)()
{
    if (!s_FontAssetFuzzStarted)
        return;
    DestroyGfxDevice();
    GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
    DestroyAliveObjects();
    RunObjectModelShutdown();
    RestoreEngineConsole();
    s_FontAssetFuzzStarted = false;
}
