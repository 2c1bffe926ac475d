// placeholder
#include "Runtime/Animation/AnimatorControllerPlayable.h"

bool SendStateMachineMessage(const AnimatorControllerBehaviourContext&, uint32_t, int32_t, int32_t)
{
    return false;
}

