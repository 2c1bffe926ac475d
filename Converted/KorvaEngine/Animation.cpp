// Managed members of the animator that forward to its internal calls.

#include "tarvic-program.h"

TV_BODY(KorvaEngine_Animator_SetTrigger)
{
    TV_METHOD_INIT(KorvaEngine_Animator_SetTrigger);
    (void)method;
    KorvaEngine_Animator_SetTriggerString(self, name, TV_METHOD(KorvaEngine.Animator::SetTriggerString(System.String)));
}

TV_BODY(KorvaEngine_Animator_ResetTrigger)
{
    TV_METHOD_INIT(KorvaEngine_Animator_ResetTrigger);
    (void)method;
    KorvaEngine_Animator_ResetTriggerString(self, name, TV_METHOD(KorvaEngine.Animator::ResetTriggerString(System.String)));
}
