// Managed members of the playable handle: the by-address calls, the input
// bounds check that keeps bad indices from the engine, the input list and the
// handle's hash equality.

#include "ApiSupport.h"
#include "tarvic-program.h"

namespace
{
using PlayablesValue = KorvaEngine_Experimental_Director_Playable;

// The hash is the low 32 bits of the handle XORed with the version; any higher handle bits are
// dropped. Handle 16 with version 3 gives 19, but so does handle 17 with version 2, so equal
// hashes do not prove equal fields. GetHashCode and Equals both depend on this one formula.
int32_t PlayablesHash(const PlayablesValue& playable)
{
    return static_cast<int32_t>(static_cast<uint32_t>(playable.m_Handle)) ^ playable.m_Version;
}
} // namespace

// No field is tested here: the engine call decides from the handle, which goes by address as self.
// The getters and setters below forward in the same way.
TV_BODY(KorvaEngine_Experimental_Director_Playable_IsValid)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_Playable_IsValid);
    (void)method;
    return KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_IsValidInternal(
        self,
        TV_METHOD(KorvaEngine.Experimental.Director.Playable::INTERNAL_CALL_IsValidInternal(KorvaEngine.Experimental.Director.Playable&)));
}

// The number is asked of the engine on each call and not cached, so two reads can differ if the
// engine's count changes in between.
TV_BODY(KorvaEngine_Experimental_Director_Playable_get_inputCount)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_Playable_get_inputCount);
    (void)method;
    return KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_GetInputCountInternal(
        self, TV_METHOD(KorvaEngine.Experimental.Director.Playable::INTERNAL_CALL_GetInputCountInternal(
                  KorvaEngine.Experimental.Director.Playable&)));
}

// No other body here reads this count; the bounds check works on inputs alone.
TV_BODY(KorvaEngine_Experimental_Director_Playable_get_outputCount)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_Playable_get_outputCount);
    (void)method;
    return KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_GetOutputCountInternal(
        self, TV_METHOD(KorvaEngine.Experimental.Director.Playable::INTERNAL_CALL_GetOutputCountInternal(
                  KorvaEngine.Experimental.Director.Playable&)));
}

TV_BODY(KorvaEngine_Experimental_Director_Playable_get_state)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_Playable_get_state);
    (void)method;
    return KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_GetPlayStateInternal(
        self, TV_METHOD(KorvaEngine.Experimental.Director.Playable::INTERNAL_CALL_GetPlayStateInternal(
                  KorvaEngine.Experimental.Director.Playable&)));
}

// The new state goes straight to the engine and no copy is kept, so get_state has to ask the
// engine again.
TV_BODY(KorvaEngine_Experimental_Director_Playable_set_state)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_Playable_set_state);
    (void)method;
    KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_SetPlayStateInternal(
        self, value,
        TV_METHOD(KorvaEngine.Experimental.Director.Playable::INTERNAL_CALL_SetPlayStateInternal(
            KorvaEngine.Experimental.Director.Playable&, KorvaEngine.Experimental.Director.PlayState)));
}

TV_BODY(KorvaEngine_Experimental_Director_Playable_get_time)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_Playable_get_time);
    (void)method;
    return KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_GetTimeInternal(
        self,
        TV_METHOD(KorvaEngine.Experimental.Director.Playable::INTERNAL_CALL_GetTimeInternal(KorvaEngine.Experimental.Director.Playable&)));
}

// The time is passed on as a double and is not compared with the duration here; any limit is the
// engine's to apply.
TV_BODY(KorvaEngine_Experimental_Director_Playable_set_time)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_Playable_set_time);
    (void)method;
    KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_SetTimeInternal(
        self, value,
        TV_METHOD(KorvaEngine.Experimental.Director.Playable::INTERNAL_CALL_SetTimeInternal(KorvaEngine.Experimental.Director.Playable&,
                                                                                            System.Double)));
}

TV_BODY(KorvaEngine_Experimental_Director_Playable_get_duration)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_Playable_get_duration);
    (void)method;
    return KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_GetDurationInternal(
        self, TV_METHOD(KorvaEngine.Experimental.Director.Playable::INTERNAL_CALL_GetDurationInternal(
                  KorvaEngine.Experimental.Director.Playable&)));
}

// Changing the duration does not adjust the time in this body.
TV_BODY(KorvaEngine_Experimental_Director_Playable_set_duration)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_Playable_set_duration);
    (void)method;
    KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_SetDurationInternal(
        self, value,
        TV_METHOD(KorvaEngine.Experimental.Director.Playable::INTERNAL_CALL_SetDurationInternal(KorvaEngine.Experimental.Director.Playable&,
                                                                                                System.Double)));
}

// This must not call CheckInputBounds: that check builds its count through GetInputs, which calls
// this method for each port, so the calls would recurse without end.
TV_BODY(KorvaEngine_Experimental_Director_Playable_GetInput)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_Playable_GetInput);
    (void)method;
    // The engine hands back the input through the address in the last argument. Zeroing first
    // means that a call that writes nothing yields an all-zero handle and not stack garbage.
    PlayablesValue value{};
    KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_GetInputInternal(
        self, inputPort, &value,
        TV_METHOD(KorvaEngine.Experimental.Director.Playable::INTERNAL_CALL_GetInputInternal(
            KorvaEngine.Experimental.Director.Playable&, System.Int32, KorvaEngine.Experimental.Director.Playable&)));
    return value;
}

// The result comes back through a zeroed local as in GetInput. The port belongs to the range of
// get_outputCount, not to that of the inputs.
TV_BODY(KorvaEngine_Experimental_Director_Playable_GetOutput)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_Playable_GetOutput);
    (void)method;
    PlayablesValue value{};
    KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_GetOutputInternal(
        self, outputPort, &value,
        TV_METHOD(KorvaEngine.Experimental.Director.Playable::INTERNAL_CALL_GetOutputInternal(
            KorvaEngine.Experimental.Director.Playable&, System.Int32, KorvaEngine.Experimental.Director.Playable&)));
    return value;
}

// This is one engine call; it builds no input list, which SetInputWeight does through its check.
TV_BODY(KorvaEngine_Experimental_Director_Playable_GetInputWeight)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_Playable_GetInputWeight);
    (void)method;
    return KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_GetInputWeightInternal(
        self, index,
        TV_METHOD(KorvaEngine.Experimental.Director.Playable::INTERNAL_CALL_GetInputWeightInternal(
            KorvaEngine.Experimental.Director.Playable&, System.Int32)));
}

TV_BODY(KorvaEngine_Experimental_Director_Playable_SetInputWeight)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_Playable_SetInputWeight);
    (void)method;
    // The result is not looked at because a bad index leaves by an exception, so the weight call
    // below is not reached. This overload does not accept -1 as any input, so -1 raises too.
    KorvaEngine_Experimental_Director_Playable_CheckInputBounds_Int32(
        self, inputIndex, TV_METHOD(KorvaEngine.Experimental.Director.Playable::CheckInputBounds(System.Int32)));
    KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_SetInputWeightFromIndexInternal(
        self, inputIndex, weight,
        TV_METHOD(KorvaEngine.Experimental.Director.Playable::INTERNAL_CALL_SetInputWeightFromIndexInternal(
            KorvaEngine.Experimental.Director.Playable&, System.Int32, System.Single)));
    // Reached only after the check has passed; a bad index gives an exception, never false.
    return true;
}

// One element an input, in order.
TV_BODY(KorvaEngine_Experimental_Director_Playable_GetInputs)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_Playable_GetInputs);
    (void)method;
    // Read once, so that the array length and the loop bound agree even if the engine's count
    // changes meanwhile.
    const int32_t count = KorvaEngine_Experimental_Director_Playable_get_inputCount(
        self, TV_METHOD(KorvaEngine.Experimental.Director.Playable::get_inputCount()));
    // A count below zero becomes an empty array instead of a negative length, and the loop then
    // does not run.
    TarvicArray* inputs = tarvic::vm::Array::New(TV_CLASS(KorvaEngine.Experimental.Director.Playable), count > 0 ? count : 0);
    // The elements are structs stored in the array itself, so the address is worked out from the
    // struct size and the whole value is copied in. Three inputs mean three GetInput calls,
    // filling elements 0, 1 and 2.
    for (int32_t i = 0; i < count; ++i)
        *reinterpret_cast<PlayablesValue*>(tarvic::vm::Array::GetElementAddress(inputs, sizeof(PlayablesValue), uint32_t(i))) =
            KorvaEngine_Experimental_Director_Playable_GetInput(
                self, i, TV_METHOD(KorvaEngine.Experimental.Director.Playable::GetInput(System.Int32)));
    return inputs;
}

// The strict form: passing false for acceptAny makes -1 fail like any other negative index.
TV_BODY(KorvaEngine_Experimental_Director_Playable_CheckInputBounds_Int32)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_Playable_CheckInputBounds_Int32);
    (void)method;
    return KorvaEngine_Experimental_Director_Playable_CheckInputBounds_Int32_Boolean(
        self, inputIndex, false, TV_METHOD(KorvaEngine.Experimental.Director.Playable::CheckInputBounds(System.Int32, System.Boolean)));
}

// -1 stands for any input where the caller accepts it; the engine sees no index that fails.
TV_BODY(KorvaEngine_Experimental_Director_Playable_CheckInputBounds_Int32_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_Playable_CheckInputBounds_Int32_Boolean);
    (void)method;
    // This has to come before the negative test, which would otherwise raise for -1. Other
    // negative values, such as -2, fail even when acceptAny is set.
    if (inputIndex == -1 && acceptAny)
        return true;
    // Tested before the list is built, so a negative index costs no engine call.
    if (inputIndex < 0)
    {
        TarvicObject* negative = tarvic::vm::Object::New(TV_CLASS(System.IndexOutOfRangeException));
        System_IndexOutOfRangeException_ctor(reinterpret_cast<System_IndexOutOfRangeException*>(negative),
                                             TV_STR("The input index must not be negative."),
                                             TV_METHOD(System.IndexOutOfRangeException::.ctor(System.String)));
        // The path has to end here: further down, the test against the count would let a negative
        // index through.
        tarvic::vm::Exception::Raise(negative);
    }
    // The count is the length of the full input list, so a check costs one engine call for the
    // count and one more for each input.
    TarvicArray* inputs =
        KorvaEngine_Experimental_Director_Playable_GetInputs(self, TV_METHOD(KorvaEngine.Experimental.Director.Playable::GetInputs()));
    int32_t count = int32_t(tarvic::vm::Array::GetLength(inputs));
    // With three inputs, 0 to 2 pass and 3 goes on to the error. With no inputs, even 0 fails.
    if (inputIndex < count)
        return true;
    TarvicClass* intClass = TV_CLASS(System.Int32);
    // Concat takes an object array, so the two integers are boxed first. Index 5 on a playable
    // with three inputs reads "The input index 5 is out of range: the playable has 3 inputs."
    System_String* message = System_String_Concat_ObjectArray(
        [&]
        {
            // The length, the initializer list and the loop bound must all stay at five when the
            // message changes.
            TarvicArray* parts = tarvic::vm::Array::New(TV_CLASS(System.Object), 5);
            System_Object* values[] = {reinterpret_cast<System_Object*>(TV_STR("The input index ")),
                                       reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(intClass, &inputIndex)),
                                       reinterpret_cast<System_Object*>(TV_STR(" is out of range: the playable has ")),
                                       reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(intClass, &count)),
                                       reinterpret_cast<System_Object*>(TV_STR(" inputs."))};
            for (uint32_t i = 0; i < 5; ++i)
                *reinterpret_cast<System_Object**>(tarvic::vm::Array::GetElementAddress(parts, sizeof(void*), i)) = values[i];
            return parts;
        }(),
        TV_METHOD(System.String::Concat(System.Object[])));
    TarvicObject* outside = tarvic::vm::Object::New(TV_CLASS(System.IndexOutOfRangeException));
    System_IndexOutOfRangeException_ctor(reinterpret_cast<System_IndexOutOfRangeException*>(outside), message,
                                         TV_METHOD(System.IndexOutOfRangeException::.ctor(System.String)));
    // No return follows, so this path relies on the raise not coming back.
    tarvic::vm::Exception::Raise(outside);
}

// The engine call belongs to the Playables class, not to Playable. This body itself does not reset
// the handle's fields.
TV_BODY(KorvaEngine_Experimental_Director_Playable_Destroy)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_Playable_Destroy);
    (void)method;
    KorvaEngine_Experimental_Director_Playables_INTERNAL_CALL_InternalDestroy(
        self,
        TV_METHOD(KorvaEngine.Experimental.Director.Playables::INTERNAL_CALL_InternalDestroy(KorvaEngine.Experimental.Director.Playable&)));
}

// self plays no part; both ends are arguments. The ports follow the order of the handles: linking
// output 0 of the source to input 2 of the target passes 0, then 2. The engine's answer is
// returned unchanged.
TV_BODY(KorvaEngine_Experimental_Director_Playable_Connect)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_Playable_Connect);
    (void)method;
    return KorvaEngine_Experimental_Director_Playables_INTERNAL_CALL_ConnectInternal(
        &source, &target, sourceOutputPort, targetInputPort,
        TV_METHOD(KorvaEngine.Experimental.Director.Playables::INTERNAL_CALL_ConnectInternal(
            KorvaEngine.Experimental.Director.Playable&, KorvaEngine.Experimental.Director.Playable&, System.Int32, System.Int32)));
}

// The link is named from the receiving end: the target and its input port are enough, so no source
// is passed.
TV_BODY(KorvaEngine_Experimental_Director_Playable_Disconnect)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_Playable_Disconnect);
    (void)method;
    KorvaEngine_Experimental_Director_Playables_INTERNAL_CALL_DisconnectInternal(
        &target, inputPort,
        TV_METHOD(KorvaEngine.Experimental.Director.Playables::INTERNAL_CALL_DisconnectInternal(KorvaEngine.Experimental.Director.Playable&,
                                                                                                System.Int32)));
}

// Computed from the handle's own fields without an engine call.
TV_BODY(KorvaEngine_Experimental_Director_Playable_GetHashCode)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_Playable_GetHashCode);
    (void)method;
    return PlayablesHash(*self);
}

// Any object of the same hash, a boxed integer included.
TV_BODY(KorvaEngine_Experimental_Director_Playable_Equals)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_Playable_Equals);
    (void)method;
    // Null is answered first because the next step asks p for its hash code.
    if (p == nullptr)
        return false;
    // The class of p is not tested. A handle of 16 with version 3 equals whatever reports the hash
    // code 19.
    return korva_api::HashCodeOf(p, TV_METHOD(System.Object::GetHashCode())) == PlayablesHash(*self);
}
