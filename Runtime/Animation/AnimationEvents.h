#pragma once

#include <cstdint>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationPlayable.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class AnimationClip;
class Animator;

// Fires the events of one played stretch of a clip, from the previous time to
// the current one, over the clip's repetitions when it loops. Main thread.
void FireClipEvents(AnimationClip& clip, Animator& animator, const AnimationEventRequest& request, bool reversed, float from, float to);
// Calls the event on every script behaviour of the Animator's game object
// that has a method of its name, in component order. False when the game
// object is not active in the hierarchy.
bool FireAnimationEvent(Animator& animator, AnimationClip& clip, int32_t eventIndex, const AnimationEventRequest& request);
// Fills a managed "AnimationEvent" from the event and its call context.
void ConvertAnimationEvent(const AnimationClip::Event& event, ScriptingObjectPtr managed);

// Scripts may not destroy objects immediately while this lives.
class DisallowDestructionScope
{
public:
    DisallowDestructionScope() : m_Previous(SetDisallowImmediateDestruction(kDisallowImmediateDestruction)) {}
    ~DisallowDestructionScope() { SetDisallowImmediateDestruction(m_Previous); }
    DisallowDestructionScope(const DisallowDestructionScope&) = delete;
    DisallowDestructionScope& operator=(const DisallowDestructionScope&) = delete;

private:
    int32_t m_Previous;
};
