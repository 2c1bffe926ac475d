// Body of the progress driver, written as converted code calls its callees.

#include "libtarvic/include/vm/Exception.h"
#include "tarvic-program.h"

// frame++;
// if (frame == 2 || frame == 3) GameProgress.instance.LevelCompleted("Level1");
// if (frame == 4) GameProgress.instance.TrackLevelFailed("Level2");
// if (frame == 12) Probe.Say("texts " + textA.text + " " + textB.text);
TV_BODY(Test_ProgressDriver_Update)
{
    TV_METHOD_INIT(Test_ProgressDriver_Update);
    (void)method;
    self->frame = self->frame + 1;
    // Read afresh on every update, though the calls on frames 2 to 4 are what need it.
    GameProgress* progress = tarvic::codegen::StaticFieldsOf<GameProgress_StaticFields>(TV_CLASS(GameProgress))->instance;
    // One test covers the three frames that use the instance. On frame 1 or 12 a null instance
    // passes without an exception.
    if ((self->frame >= 2 && self->frame <= 4) && progress == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // Two frames in a row complete the same level, so the second call meets a level that was
    // already completed.
    if (self->frame == 2 || self->frame == 3)
        GameProgress_LevelCompleted(progress, TV_STR("Level1"), TV_METHOD(GameProgress::LevelCompleted(System.String)));
    if (self->frame == 4)
        GameProgress_TrackLevelFailed(progress, TV_STR("Level2"), TV_METHOD(GameProgress::TrackLevelFailed(System.String)));
    if (self->frame == 12)
    {
        const TarvicMethodInfo* concat = TV_METHOD(System.String::Concat(System.String, System.String));
        const TarvicMethodInfo* getText = TV_METHOD(KorvaEngine.UI.Text::get_text());
        // Both references are checked before either text is read, so a null textB raises before
        // textA is touched.
        if (self->textA == nullptr || self->textB == nullptr)
            tarvic::vm::Exception::RaiseNullReferenceException();
        // Built up in three two-part joins: texts "x" and "y" give "texts x", then "texts x ",
        // then "texts x y".
        System_String* line =
            System_String_Concat_String_String(TV_STR("texts "), KorvaEngine_UI_Text_get_text(self->textA, getText), concat);
        line = System_String_Concat_String_String(line, TV_STR(" "), concat);
        line = System_String_Concat_String_String(line, KorvaEngine_UI_Text_get_text(self->textB, getText), concat);
        Test_Probe_Say(line, TV_METHOD(Test.Probe::Say(System.String)));
    }
}
