// Body of the screen probe, written as converted code calls its callees.

#include "libtarvic/include/vm/Array.h"
#include "tarvic-program.h"

// m_Frames++; Probe.SayInts("screen", new[] { Screen.width, Screen.height });
// if (m_Frames == 2) Screen.SetResolution(320, 240, true);
TV_BODY(Test_ScreenProbe_Update)
{
    TV_METHOD_INIT(Test_ScreenProbe_Update);
    (void)method;
    self->m_Frames = self->m_Frames + 1;
    TarvicArray* size = tarvic::vm::Array::New(TV_CLASS(System.Int32), 2);
    auto* slots = reinterpret_cast<int32_t*>(tarvic::vm::Array::GetFirstElementAddress(size));
    slots[0] = KorvaEngine_Screen_get_width(TV_METHOD(KorvaEngine.Screen::get_width()));
    slots[1] = KorvaEngine_Screen_get_height(TV_METHOD(KorvaEngine.Screen::get_height()));
    Test_Probe_SayInts(TV_STR("screen"), size, TV_METHOD(Test.Probe::SayInts(System.String, System.Int32[])));
    if (self->m_Frames == 2)
        KorvaEngine_Screen_SetResolution(320, 240, true,
                                         TV_METHOD(KorvaEngine.Screen::SetResolution(System.Int32, System.Int32, System.Boolean)));
}
