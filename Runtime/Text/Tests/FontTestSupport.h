/*
 * Gives font tests a fixed list of shell font names, the class setup, a recording graphics device
 * and factories for fonts. FontClassesEnvironment installs the shell and the font classes before
 * the base environment registers its class list, and FontTest then sets up a device and caps for
 * each test. Objects made through Make are remembered in m_Made, and TearDown destroys them while
 * the device and the caps still exist. Partial texture uploads go to the base device first and are
 * then copied into a list that a test reads through m_Device.
 */
#pragma once

// What the font tests share: the object model with the real font and texture
// classes (the font's class initialisation starts FreeType), and per test a
// null device that records the atlas uploads.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Objects/ClassImplementation.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Tags/NamedObject.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Tests/FontClassSetup.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturePage.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"

namespace font_testing
{
// The shell's font families as the Linux shell answers them.
class FakeShellFonts : public ShellDeviceServices
{
public:
    const char* const* GetLocaleFontRecord() override
    {
        // The null entry ends the list, since the function returns a bare pointer without a count.
        // Static storage keeps the array valid after the return.
        static const char* const s_Names[] = {
            "Noto Sans CJK JP", "Noto Sans CJK TC", "Noto Sans CJK SC", "Noto Sans CJK KR", "DejaVu Sans", ".LastResort", nullptr};
        return s_Names;
    }
};

class FontClassesEnvironment : public ObjectModelEnvironment
{
protected:
    void RegisterClassList(ClassRegistry& registry) override
    {
        // Static because SetShellDeviceServices gets its address, which has to stay valid after
        // this call returns.
        static FakeShellFonts s_Shell;
        SetShellDeviceServices(&s_Shell);
        InstallFontClassImplementations();
        ObjectModelEnvironment::RegisterClassList(registry);
    }
};

struct RecordedSubUpload
{
    TextureID texture;
    int32_t x, y, width, height, format;
    std::vector<uint8_t> data;
};

class AtlasRecordingDevice : public NullGfxDevice
{
public:
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t mipLevel, int32_t x, int32_t y,
                                int32_t width, int32_t height, int32_t format, int32_t colorSpace) override
    {
        NullGfxDevice::UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format, colorSpace);
        // The record owns a copy of the dataSize bytes, so a test can still read them after the
        // caller's buffer has changed or gone.
        uploads.push_back({texture, x, y, width, height, format, std::vector<uint8_t>(data, data + dataSize)});
    }
    std::vector<RecordedSubUpload> uploads;
};

inline GfxDevice* CreateAtlasRecordingDevice(int32_t)
{
    return KORVA_NEW(AtlasRecordingDevice, MemLabel::GfxDevice);
}

class FontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        // The override is set only around InitializeGfxDevice. That makes the static_cast below
        // valid, and clearing it keeps the recording factory out of later device creation.
        SetGfxDeviceFactoryOverride(&CreateAtlasRecordingDevice);
        m_Device = static_cast<AtlasRecordingDevice*>(InitializeGfxDevice(0));
        SetGfxDeviceFactoryOverride(nullptr);
        ASSERT_NE(m_Device, nullptr);
        GraphicsCaps& caps = *GetGraphicsCaps();
        caps.npotTextureSupport = 2;
        caps.maxTextureSize = 4096;
        for (bool& supported : caps.supportsTextureFormat)
            supported = true;
    }
    void TearDown() override
    {
        // Newest first: a dynamic font's texture, made after the font, goes before it.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            DestroySingleObject(*it);
        m_Made.clear();
        DestroyGfxDevice();
        GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
    }

    // TearDown destroys what this returns, so a test must not destroy the object itself.
    template <class T> T& Make()
    {
        T& object = MakeFontTestObject<T>();
        m_Made.push_back(&object);
        return object;
    }

    TextRendering::Font& MakeStaticFont(int32_t size)
    {
        TextRendering::Font& font = Make<TextRendering::Font>();
        font.SetName("static");
        font.SetFontSize(size);
        return font;
    }

    // A dynamic font of the size over the file's bytes (none for system fonts
    // only), with its 256 x 256 atlas texture, awakened as a loaded font.
    TextRendering::Font& MakeDynamicFont(int32_t size, const char* path = kDejaVuSansPath, const char* name = "Arial")
    {
        TextRendering::Font& font = Make<TextRendering::Font>();
        font.SetName("dynamic");
        font.SetFontSize(size);
        TextRendering::FontContent& content = font.GetContent();
        content.m_ConvertCase = TextRendering::FontContent::kDynamicMode;
        if (path != nullptr)
        {
            const std::vector<char> bytes = ReadFontFile(path);
            content.m_FontData.assign(bytes.begin(), bytes.end());
        }
        if (name != nullptr)
            content.m_FontNames.emplace_back(name);
        Texture2D& texture = Make<Texture2D>();
        // The texture, the names and the font bytes are all set before AwakeAfterLoad, so the font
        // awakes with complete content.
        font.SetTexture(texture.GetInstanceID());
        font.AwakeAfterLoad(kDidLoadFromDisk);
        return font;
    }

    AtlasRecordingDevice* m_Device = nullptr;
    std::vector<Object*> m_Made;
};
} // namespace font_testing
