// Body of the graph probe, written as converted code calls its callees.

#include "tarvic-program.h"

namespace
{
using DirectorPlayable = KorvaEngine_Experimental_Director_Playable;
} // namespace

// Builds three mixers, links source to mixer, and reports what the link did to counts and weights.
// It then tries cases at the limits: a weight index past the inputs, a second target for the same
// output, a port that was never made, and a handle whose playable is gone. Later reports depend on
// earlier calls, so the order must be kept.
TV_BODY(Test_GraphProbe_Start)
{
    TV_METHOD_INIT(Test_GraphProbe_Start);
    (void)method;
    (void)self;
    const TarvicMethodInfo* sayInt = TV_METHOD(Test.Probe::SayInt(System.String, System.Int32));
    const TarvicMethodInfo* sayText = TV_METHOD(Test.Probe::SayText(System.String, System.String));
    // Create returns a GenericMixerPlayable while Connect and the other calls work on Playable, so
    // every new mixer goes through op_Implicit. Both infos are used three times.
    const TarvicMethodInfo* create = TV_METHOD(KorvaEngine.Experimental.Director.GenericMixerPlayable::Create());
    const TarvicMethodInfo* toPlayable = TV_METHOD(
        KorvaEngine.Experimental.Director.GenericMixerPlayable::op_Implicit(KorvaEngine.Experimental.Director.GenericMixerPlayable));
    const TarvicMethodInfo* connect = TV_METHOD(KorvaEngine.Experimental.Director.Playable::Connect(
        KorvaEngine.Experimental.Director.Playable, KorvaEngine.Experimental.Director.Playable, System.Int32, System.Int32));
    const TarvicMethodInfo* weight = TV_METHOD(KorvaEngine.Experimental.Director.Playable::GetInputWeight(System.Int32));
    const TarvicMethodInfo* floatText = TV_METHOD(System.Single::ToString());
    // Probe.SayText(label, weight.ToString());
    const auto sayWeight = [&](System_String* label, float value)
    { Test_Probe_SayText(label, System_Single_ToString_0(&value, floatText), sayText); };

    // Playable mixer = GenericMixerPlayable.Create(); Playable source = GenericMixerPlayable.Create();
    DirectorPlayable mixer = KorvaEngine_Experimental_Director_GenericMixerPlayable_op_Implicit(
        KorvaEngine_Experimental_Director_GenericMixerPlayable_Create(create), toPlayable);
    DirectorPlayable source = KorvaEngine_Experimental_Director_GenericMixerPlayable_op_Implicit(
        KorvaEngine_Experimental_Director_GenericMixerPlayable_Create(create), toPlayable);
    // Not linked at first; it serves as the second target further down.
    DirectorPlayable other = KorvaEngine_Experimental_Director_GenericMixerPlayable_op_Implicit(
        KorvaEngine_Experimental_Director_GenericMixerPlayable_Create(create), toPlayable);

    // Probe.SayInt("connect", Playable.Connect(source, mixer, 0, -1) ? 1 : 0);
    Test_Probe_SayInt(TV_STR("connect"), KorvaEngine_Experimental_Director_Playable_Connect(source, mixer, 0, -1, connect) ? 1 : 0, sayInt);
    // The input count is read on mixer and the output count on source, so the two reports describe
    // both ends of the one link just made.
    Test_Probe_SayInt(TV_STR("inputs"),
                      KorvaEngine_Experimental_Director_Playable_get_inputCount(
                          &mixer, TV_METHOD(KorvaEngine.Experimental.Director.Playable::get_inputCount())),
                      sayInt);
    Test_Probe_SayInt(TV_STR("outputs"),
                      KorvaEngine_Experimental_Director_Playable_get_outputCount(
                          &source, TV_METHOD(KorvaEngine.Experimental.Director.Playable::get_outputCount())),
                      sayInt);

    // The new input's weight, then 0.5, then a read past the inputs.
    sayWeight(TV_STR("weight"), KorvaEngine_Experimental_Director_Playable_GetInputWeight(&mixer, 0, weight));
    // 0.5 has an exact binary form, so the value read back can be printed without rounding noise.
    KorvaEngine_Experimental_Director_Playable_SetInputWeight(
        &mixer, 0, 0.5f, TV_METHOD(KorvaEngine.Experimental.Director.Playable::SetInputWeight(System.Int32, System.Single)));
    sayWeight(TV_STR("weight"), KorvaEngine_Experimental_Director_Playable_GetInputWeight(&mixer, 0, weight));
    // Only input 0 has been connected, so index 1 is the first one past it.
    sayWeight(TV_STR("weight past the inputs"), KorvaEngine_Experimental_Director_Playable_GetInputWeight(&mixer, 1, weight));

    // A second target on the taken output, and a port that does not exist.
    Test_Probe_SayInt(TV_STR("second target"), KorvaEngine_Experimental_Director_Playable_Connect(source, other, 0, -1, connect) ? 1 : 0,
                      sayInt);
    // The result is not reported. The lines that follow show that the run carried on after the
    // call.
    KorvaEngine_Experimental_Director_Playable_Disconnect(
        mixer, 3,
        TV_METHOD(KorvaEngine.Experimental.Director.Playable::Disconnect(KorvaEngine.Experimental.Director.Playable, System.Int32)));

    // Playable stale = source; source.Destroy(); Probe.SayInt("valid", stale.IsValid() ? 1 : 0);
    DirectorPlayable stale = source;
    // Destroy gets the address of source and may change that copy. stale was copied beforehand and
    // keeps the old handle, so IsValid has to judge a handle to a destroyed playable, not one that
    // Destroy may have reset.
    KorvaEngine_Experimental_Director_Playable_Destroy(&source, TV_METHOD(KorvaEngine.Experimental.Director.Playable::Destroy()));
    Test_Probe_SayInt(
        TV_STR("valid"),
        KorvaEngine_Experimental_Director_Playable_IsValid(&stale, TV_METHOD(KorvaEngine.Experimental.Director.Playable::IsValid())) ? 1
                                                                                                                                     : 0,
        sayInt);
    // source is already gone, so destroying mixer and other here means that each of the three
    // playables is destroyed exactly once.
    KorvaEngine_Experimental_Director_Playable_Destroy(&mixer, TV_METHOD(KorvaEngine.Experimental.Director.Playable::Destroy()));
    KorvaEngine_Experimental_Director_Playable_Destroy(&other, TV_METHOD(KorvaEngine.Experimental.Director.Playable::Destroy()));
}
