#pragma once

class AnimationServices;

// The animation module's line of the engine module list: the playable half of
// the animation page over the director's playables. The animator half answers
// as an engine without animators until they are built.
void RegisterAnimationModule();
void RemoveAnimationModule();
AnimationServices& GetAnimationPage();
