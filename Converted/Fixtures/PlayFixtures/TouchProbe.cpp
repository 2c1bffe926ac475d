// Bodies of the touch, keyboard and preferences probes, written as converted code calls its callees.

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
    // Counted on each update, with or without touches, so the number in the label is the update's
    // number and not a count of reports.
    ++self->m_Frame;
    // The count is read once before the loop. With no touches the loop body doesn't run and the
    // update reports nothing.
    const int32_t count = KorvaEngine_Input_get_touchCount(TV_METHOD(KorvaEngine.Input::get_touchCount()));
    for (int32_t i = 0; i < count; ++i)
    {
        // The getters below take the touch by address, so it's kept in a local that outlives all
        // of these calls.
        KorvaEngine_Touch touch = KorvaEngine_Input_GetTouch(i, TV_METHOD(KorvaEngine.Input::GetTouch(System.Int32)));
        const KorvaEngine_Vector2 position = KorvaEngine_Touch_get_position(&touch, TV_METHOD(KorvaEngine.Touch::get_position()));
        const KorvaEngine_Vector2 raw = KorvaEngine_Touch_get_rawPosition(&touch, TV_METHOD(KorvaEngine.Touch::get_rawPosition()));
        const KorvaEngine_Vector2 delta = KorvaEngine_Touch_get_deltaPosition(&touch, TV_METHOD(KorvaEngine.Touch::get_deltaPosition()));
        // The finger id and phase are integers, cast so that all eight values fit one float array.
        // Their order is what the reader of the report goes by: id, phase, then x and y of
        // position, raw position and delta.
        const float values[] = {static_cast<float>(KorvaEngine_Touch_get_fingerId(&touch, TV_METHOD(KorvaEngine.Touch::get_fingerId()))),
                                static_cast<float>(KorvaEngine_Touch_get_phase(&touch, TV_METHOD(KorvaEngine.Touch::get_phase()))),
                                position.x,
                                position.y,
                                raw.x,
                                raw.y,
                                delta.x,
                                delta.y};
        // The length 8 has to match the number of entries in values, because the copy below writes
        // sizeof(values), 32 bytes, whatever the array's length is.
        TarvicArray* array = tarvic::vm::Array::New(TV_CLASS(System.Single), 8);
        std::memcpy(tarvic::vm::Array::GetFirstElementAddress(array), values, sizeof(values));
        char label[32];
        // Touches of one update share a label: two fingers in update 5 give two "touch 5" reports,
        // told apart by the finger id in the first value. The longest label, 6 characters plus an
        // 11 character number and the terminator, fits in the 32 bytes.
        std::snprintf(label, sizeof(label), "touch %d", self->m_Frame);
        Test_Probe_SayFloats(reinterpret_cast<System_String*>(tarvic::vm::String::New(label)), array,
                             TV_METHOD(Test.Probe::SayFloats(System.String, System.Single[])));
    }
}

// m_Frame++;
// if (m_Frame == 2) m_Keyboard = TouchScreenKeyboard.Open("x", TouchScreenKeyboardType.Default, false, false);
// if (m_Keyboard != null)
//     Probe.SayTexts("keyboard " + m_Frame, new string[] { m_Keyboard.text, m_Keyboard.active ? "1" : "0",
//                    m_Keyboard.done ? "1" : "0", m_Keyboard.wasCanceled ? "1" : "0" });
TV_BODY(Test_KeyboardProbe_Update)
{
    TV_METHOD_INIT(Test_KeyboardProbe_Update);
    (void)method;
    ++self->m_Frame;
    // The counter equals 2 in one update only, so the keyboard is opened once and not again on
    // later updates.
    if (self->m_Frame == 2)
        self->m_Keyboard = KorvaEngine_TouchScreenKeyboard_Open_String_TouchScreenKeyboardType_Boolean_Boolean(
            TV_STR("x"), 0, false, false,
            TV_METHOD(
                KorvaEngine.TouchScreenKeyboard::Open(System.String, KorvaEngine.TouchScreenKeyboardType, System.Boolean, System.Boolean)));
    // Read after the open, so update 2 can already report the keyboard it has just opened.
    KorvaEngine_TouchScreenKeyboard* keyboard = self->m_Keyboard;
    // Until a keyboard is there the update ends here without a report, though it has been counted.
    if (keyboard == nullptr)
        return;
    // Turns a bool into a managed "1" or "0", since the report takes an array of strings.
    auto flag = [](bool value) { return value ? TV_STR("1") : TV_STR("0"); };
    // The order is text, active, done, cancelled. The flags are read anew on each update, so
    // successive reports show how the keyboard's state moves on.
    System_String* values[] = {
        KorvaEngine_TouchScreenKeyboard_get_text(keyboard, TV_METHOD(KorvaEngine.TouchScreenKeyboard::get_text())),
        flag(KorvaEngine_TouchScreenKeyboard_get_active(keyboard, TV_METHOD(KorvaEngine.TouchScreenKeyboard::get_active()))),
        flag(KorvaEngine_TouchScreenKeyboard_get_done(keyboard, TV_METHOD(KorvaEngine.TouchScreenKeyboard::get_done()))),
        flag(KorvaEngine_TouchScreenKeyboard_get_wasCanceled(keyboard, TV_METHOD(KorvaEngine.TouchScreenKeyboard::get_wasCanceled()))),
    };
    TarvicArray* array = tarvic::vm::Array::New(TV_CLASS(System.String), 4);
    // Stores each reference in its own slot, with the pointer size as the element size. Slot 2,
    // for instance, gets the done flag. The bound 4 has to agree with both the array's length and
    // the entries in values.
    for (uint32_t i = 0; i < 4; ++i)
        *reinterpret_cast<System_String**>(tarvic::vm::Array::GetElementAddress(array, sizeof(System_String*), i)) = values[i];
    char label[32];
    std::snprintf(label, sizeof(label), "keyboard %d", self->m_Frame);
    Test_Probe_SayTexts(reinterpret_cast<System_String*>(tarvic::vm::String::New(label)), array,
                        TV_METHOD(Test.Probe::SayTexts(System.String, System.String[])));
}

// Probe.SayInt("read", PlayerPrefs.GetInt("a_b", -1));
// PlayerPrefs.SetInt("a@b", 7);
TV_BODY(Test_PrefsProbe_Start)
{
    TV_METHOD_INIT(Test_PrefsProbe_Start);
    (void)method;
    (void)self;
    // The read comes before the write below, so it reports what was stored before this Start wrote
    // anything; -1 is the default handed in for a key with no value. The two keys differ in their
    // middle character, "a_b" here and "a@b" below.
    Test_Probe_SayInt(TV_STR("read"),
                      KorvaEngine_PlayerPrefs_GetInt_String_Int32(TV_STR("a_b"), -1,
                                                                  TV_METHOD(KorvaEngine.PlayerPrefs::GetInt(System.String, System.Int32))),
                      TV_METHOD(Test.Probe::SayInt(System.String, System.Int32)));
    KorvaEngine_PlayerPrefs_SetInt(TV_STR("a@b"), 7, TV_METHOD(KorvaEngine.PlayerPrefs::SetInt(System.String, System.Int32)));
}
