/*
 * Keeps one raw pointer per optional module: null at start, replaced by the setter, returned as it
 * is by the getter. Nothing here owns the object or locks access, so an installed implementation
 * must stay alive until its pointer is replaced or cleared.
 */
#include "Runtime/Callbacks/ModuleInterfaces.h"

namespace
{
IAnimation* s_Animation = nullptr;
IEnlighten* s_Enlighten = nullptr;
IIMGUI* s_IMGUI = nullptr;
IRaycast* s_Raycast = nullptr;
TextRendering::ITextRendering* s_TextRendering = nullptr;
} // namespace

IAnimation* GetIAnimation()
{
    return s_Animation;
}
void SetIAnimation(IAnimation* module)
{
    s_Animation = module;
}
IEnlighten* GetIEnlighten()
{
    return s_Enlighten;
}
void SetIEnlighten(IEnlighten* module)
{
    s_Enlighten = module;
}
IIMGUI* GetIIMGUI()
{
    return s_IMGUI;
}
void SetIIMGUI(IIMGUI* module)
{
    s_IMGUI = module;
}
IRaycast* GetIRaycast()
{
    return s_Raycast;
}
void SetIRaycast(IRaycast* module)
{
    s_Raycast = module;
}
TextRendering::ITextRendering* GetITextRendering()
{
    return s_TextRendering;
}
void SetITextRendering(TextRendering::ITextRendering* module)
{
    s_TextRendering = module;
}
