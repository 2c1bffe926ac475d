#include "Runtime/Services/Text.h"

namespace
{
TextRendering::ITextRendering* s_ITextRendering = nullptr;
} // namespace

TextRendering::ITextRendering* GetITextRendering()
{
    return s_ITextRendering;
}

void SetITextRendering(TextRendering::ITextRendering* module)
{
    s_ITextRendering = module;
}
