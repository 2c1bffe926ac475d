#pragma once

// What every program of the font tests, fuzz entries and benchmarks installs
// before it starts the object model, and how it makes objects.

#include "Runtime/Objects/ClassImplementation.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Tags/NamedObject.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Textures/TexturePage.h"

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

} // namespace font_testing
