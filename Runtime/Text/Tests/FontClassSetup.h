#pragma once

// What every program of the font tests, fuzz entries and benchmarks installs
// before it starts the object model, and how it makes objects.

#include <fstream>
#include <iterator>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Objects/ClassImplementation.h"
#include "Runtime/Objects/ClassRegistrationList.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Tags/NamedObject.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturePage.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace font_testing
{
// The real font and texture classes with the texture page, for a program
// that starts the object model itself (tests, fuzz entries, benchmarks).
inline void InstallFontClassImplementations()
{
    SetTextureServices(&GetTexturePage());
    SetClassImplementation(NamedObject::kClassID, "NamedObject", MakeClassImplementation<NamedObject>());
    RegisterTextureClassImplementations();
    RegisterTextClassImplementations();
}

inline const char* const kDejaVuSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* const kDejaVuSansBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The file's bytes; none for a file that cannot be read.
inline std::vector<char> ReadFontFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A registered object of the class with its defaults.
template <class T> T& MakeFontTestObject()
{
    auto* object = static_cast<T*>(Object::AllocateAndAssignInstanceID(ProduceObject<T>(MemLabel::BaseObject, kCreateObjectDefault)));
    object->ResetToDefaults();
    return *object;
}

// The object model with every registered class and the font classes, over
// the null device with 2048-texel textures: what the fuzz entries and the
// layout benchmarks run on.
inline void StartFontClassesOnNullDevice()
{
    RunObjectModelStartup(
        [](ClassRegistry& registry)
        {
            InstallFontClassImplementations();
            RegisterAllClasses(registry);
        });
    GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
    GetGraphicsCaps()->maxTextureSize = 2048;
    InitializeNullGfxDevice();
}

// A dynamic font of the size over DejaVu Sans, named "Arial", with its own
// texture; `prepare` may fill its content before it wakes.
template <class Prepare> TextRendering::Font& MakeDynamicDejaVuFont(int size, Prepare prepare)
{
    auto& font = MakeFontTestObject<TextRendering::Font>();
    font.SetFontSize(size);
    TextRendering::FontContent& content = font.GetContent();
    content.m_ConvertCase = TextRendering::FontContent::kDynamicMode;
    const std::vector<char> data = ReadFontFile(kDejaVuSansPath);
    content.m_FontData.assign(data.begin(), data.end());
    content.m_FontNames.emplace_back("Arial");
    prepare(content);
    font.SetTexture(MakeFontTestObject<Texture2D>().GetInstanceID());
    font.AwakeAfterLoad(kDidLoadFromDisk);
    return font;
}
} // namespace font_testing
