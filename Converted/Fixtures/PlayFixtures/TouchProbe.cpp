// Body of the touch probe, written as converted code calls its callees.

#include <cstdio>
#include <cstring>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

// m_Frame++;
// for (int i = 0; i < Input.touchCount; i++)
// {
//     Touch t = Input.GetTouch(i);
//     Probe.SayFloats("touch " + m_Frame, new float[] { t.fingerId, (int)t.phase, t.position.x, t.position.y,
//                     t.rawPosition.x, t.rawPosition.y, t.deltaPosition.x, t.deltaPosition.y });
// }
TV_BODY(Test_TouchProbe_Update)
{
    TV_METHOD_INIT(Test_TouchProbe_Update);
    (void)method;
    ++self->m_Frame;
    const int32_t count = KorvaEngine_Input_get_touchCount(TV_METHOD(KorvaEngine.Input::get_touchCount()));
    for (int32_t i = 0; i < count; ++i)
    {
        KorvaEngine_Touch touch = KorvaEngine_Input_GetTouch(i, TV_METHOD(KorvaEngine.Input::GetTouch(System.Int32)));
        const KorvaEngine_Vector2 position = KorvaEngine_Touch_get_position(&touch, TV_METHOD(KorvaEngine.Touch::get_position()));
        const KorvaEngine_Vector2 raw = KorvaEngine_Touch_get_rawPosition(&touch, TV_METHOD(KorvaEngine.Touch::get_rawPosition()));
        const KorvaEngine_Vector2 delta = KorvaEngine_Touch_get_deltaPosition(&touch, TV_METHOD(KorvaEngine.Touch::get_deltaPosition()));
        const float values[] = {static_cast<float>(KorvaEngine_Touch_get_fingerId(&touch, TV_METHOD(KorvaEngine.Touch::get_fingerId()))),
                                static_cast<float>(KorvaEngine_Touch_get_phase(&touch, TV_METHOD(KorvaEngine.Touch::get_phase()))),
                                position.x,
                                position.y,
                                raw.x,
                                raw.y,
                                delta.x,
                                delta.y};
        TarvicArray* array = tarvic::vm::Array::New(TV_CLASS(System.Single), 8);
        std::memcpy(tarvic::vm::Array::GetFirstElementAddress(array), values, sizeof(values));
        char label[32];
        std::snprintf(label, sizeof(label), "touch %d", self->m_Frame);
        Test_Probe_SayFloats(reinterpret_cast<System_String*>(tarvic::vm::String::New(label)), array,
                             TV_METHOD(Test.Probe::SayFloats(System.String, System.Single[])));
    }
}
