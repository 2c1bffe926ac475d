/*
 * Holds the process-wide access point to the text module: a service slot that falls back on a
 * default object, reached on the main thread, beside a separate interface pointer that stays null
 * until it is set.
 */
#include "Runtime/Services/Text.h"

#include "Runtime/Logging/Assert.h"
#include "Runtime/Services/ServiceSlot.h"

namespace
{
TextServices s_DefaultTextServices;
ServiceSlot<TextServices> s_TextServicesSlot{s_DefaultTextServices};
TextRendering::ITextRendering* s_ITextRendering = nullptr;
} // namespace

TextServices& GetTextServices()
{
    KORVA_ASSERT_MAIN_THREAD();
    return s_TextServicesSlot.Get();
}

void SetTextServices(TextServices* services)
{
    KORVA_ASSERT_MAIN_THREAD();
    s_TextServicesSlot.Set(services);
}

bool IsDefaultTextServices()
{
    return s_TextServicesSlot.IsDefault();
}

TextRendering::ITextRendering* GetITextRendering()
{
    return s_ITextRendering;
}

void SetITextRendering(TextRendering::ITextRendering* module)
{
    s_ITextRendering = module;
}
