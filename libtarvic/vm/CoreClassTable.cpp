/*
 * Fills the global table of core classes by looking up each listed name in mscorlib.dll; the table
 * is reset first, so if the library is missing no earlier binding remains.
 */
#include "libtarvic/include/vm/CoreClassTable.h"

#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Image.h"

namespace tarvic::vm
{
CoreClassTable g_CoreClasses;

void BindCoreClasses()
{
    g_CoreClasses = CoreClassTable{};
    const TarvicAssemblyDefinition* corlib = Assembly::Load("mscorlib.dll");
    if (corlib == nullptr)
        return;
    const TarvicImage* image = Assembly::GetImage(corlib);
    g_CoreClasses.corlib = image;
#define TARVIC_BIND_CORE_CLASS(field, namespaze, name) g_CoreClasses.field = Image::ClassFromName(image, namespaze, name);
    TARVIC_CORE_CLASSES(TARVIC_BIND_CORE_CLASS)
#undef TARVIC_BIND_CORE_CLASS
}
} // namespace tarvic::vm
