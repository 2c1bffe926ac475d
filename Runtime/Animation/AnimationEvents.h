#pragma once

#include <cstdint>

#include "Runtime/Animation/AnimationPlayable.h"

class AnimationClip;
class Animator;

// Fires the events of one played stretch of a clip, from the previous time to
// the current one, over the clip's repetitions when it loops. Main thread.
void FireClipEvents(AnimationClip& clip, Animator& animator, const AnimationEventRequest& request, bool reversed, float from, float to);
// False when the Animator's game object is not active in the hierarchy.
bool FireAnimationEvent(Animator& animator, const AnimationClip& clip, int32_t eventIndex, const AnimationEventRequest& request);
