#include "Runtime/Callbacks/ModuleInterfaces.h"

namespace
{
IAnimation* s_Animation = nullptr;
IAudio* s_Audio = nullptr;
IEnlighten* s_Enlighten = nullptr;
IIMGUI* s_IMGUI = nullptr;
IPhysics* s_Physics = nullptr;
IPhysics2D* s_Physics2D = nullptr;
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
IAudio* GetIAudio()
{
    return s_Audio;
}
void SetIAudio(IAudio* module)
{
    s_Audio = module;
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
IPhysics* GetIPhysics()
{
    return s_Physics;
}
void SetIPhysics(IPhysics* module)
{
    s_Physics = module;
}
IPhysics2D* GetIPhysics2D()
{
    return s_Physics2D;
}
void SetIPhysics2D(IPhysics2D* module)
{
    s_Physics2D = module;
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
