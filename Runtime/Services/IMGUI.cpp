#include "Runtime/Services/IMGUI.h"

namespace
{
IIMGUI* s_IIMGUI = nullptr;
} // namespace

IIMGUI* GetIIMGUI()
{
    return s_IIMGUI;
}

void SetIIMGUI(IIMGUI* module)
{
    s_IIMGUI = module;
}
