#pragma once

// What every program of the font tests, fuzz entries and benchmarks installs
// before it starts the object model, and how it makes objects.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Objects/ClassImplementation.h"
#include "Runtime/Objects/ClassRegistrationList.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Tags/NamedObject.h"
#include "Runtime/Text/TextModule.h"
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
} // namespace font_testing
