// The animation playables over the playable handle: adding, replacing,
// setting and removing inputs with the handle's bounds checks, the hash
// equality of the handle values, and the base class of scripts' own
// animation playables.

#include "ApiSupport.h"
#include "tarvic-program.h"

namespace
{
using AnimationPlayablesValue = KorvaEngine_Experimental_Director_Playable;

// Folds the native handle and its version into one 32-bit value: the low 32 bits of m_Handle XOR
// m_Version. Handle 0x10 with version 3 gives 0x13. The version takes part so that the same handle
// under a new version hashes differently. Different pairs can still meet: 0x11 with version 2 also
// gives 0x13. Each GetHashCode and Equals here goes through this function, so they must change
// together.
int32_t AnimationPlayablesHash(const AnimationPlayablesValue& playable)
{
    return static_cast<int32_t>(static_cast<uint32_t>(playable.m_Handle)) ^ playable.m_Version;
}

// Never returns, so callers need no return statement after it, even in bodies that yield a value.
// The caller passes in the class, the message and the constructor.
[[noreturn]] void AnimationPlayablesRaise(TarvicClass* exceptionClass, System_String* message, const TarvicMethodInfo* ctor)
{
    // The managed constructor is called by hand on the new object, and this has to happen before
    // the raise so that the exception carries its message.
    TarvicObject* exception = tarvic::vm::Object::New(exceptionClass);
    System_InvalidOperationException_ctor_String(reinterpret_cast<System_InvalidOperationException*>(exception), message, ctor);
    tarvic::vm::Exception::Raise(exception);
}
} // namespace

// Converts by giving out the inner playable value. Validity isn't tested, so an invalid handle
// converts without an error.
TV_BODY(KorvaEngine_Experimental_Director_AnimationPlayable_op_Implicit)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_AnimationPlayable_op_Implicit);
    (void)method;
    return b.handle;
}

// Appended as the last input: its index.
TV_BODY(KorvaEngine_Experimental_Director_AnimationPlayable_AddInput)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_AnimationPlayable_AddInput);
    (void)method;
    // Both ports are -1: no input slot is named, and the new input is expected to land after the
    // existing ones. A false result from Connect becomes an InvalidOperationException here,
    // whereas SetInput hands it back to its caller.
    if (!KorvaEngine_Experimental_Director_Playable_Connect(
            input, self->handle, -1, -1,
            TV_METHOD(KorvaEngine.Experimental.Director.Playable::Connect(
                KorvaEngine.Experimental.Director.Playable, KorvaEngine.Experimental.Director.Playable, System.Int32, System.Int32))))
        AnimationPlayablesRaise(TV_CLASS(System.InvalidOperationException),
                                TV_STR("AddInput failed. Could not connect the input to this animation playable."),
                                TV_METHOD(System.InvalidOperationException::.ctor(System.String)));
    // The count is read after the connection, so the newest input is the last one: with two inputs
    // before the call the count is now 3 and the result is 2. This holds only while Connect
    // appends for port -1.
    return KorvaEngine_Experimental_Director_Playable_get_inputCount(
               &self->handle, TV_METHOD(KorvaEngine.Experimental.Director.Playable::get_inputCount())) -
           1;
}

// Replaces the input in an existing slot: check the index, disconnect what is there, then connect
// the source to the same index. It doesn't append; AddInput does that.
TV_BODY(KorvaEngine_Experimental_Director_AnimationPlayable_SetInput)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_AnimationPlayable_SetInput);
    (void)method;
    KorvaEngine_Experimental_Director_Playable_CheckInputBounds_Int32(
        &self->handle, index, TV_METHOD(KorvaEngine.Experimental.Director.Playable::CheckInputBounds(System.Int32)));
    const AnimationPlayablesValue current = KorvaEngine_Experimental_Director_Playable_GetInput(
        &self->handle, index, TV_METHOD(KorvaEngine.Experimental.Director.Playable::GetInput(System.Int32)));
    // An empty slot yields a playable that isn't valid, and then there is nothing to disconnect.
    // The const_cast is needed only because IsValid takes a non-const pointer.
    if (KorvaEngine_Experimental_Director_Playable_IsValid(const_cast<AnimationPlayablesValue*>(&current),
                                                           TV_METHOD(KorvaEngine.Experimental.Director.Playable::IsValid())))
    {
        KorvaEngine_Experimental_Director_Playable_CheckInputBounds_Int32(
            &self->handle, index, TV_METHOD(KorvaEngine.Experimental.Director.Playable::CheckInputBounds(System.Int32)));
        KorvaEngine_Experimental_Director_Playable_Disconnect(
            self->handle, index,
            TV_METHOD(KorvaEngine.Experimental.Director.Playable::Disconnect(KorvaEngine.Experimental.Director.Playable, System.Int32)));
    }
    // The target port is the index itself, not -1, so the source takes over the slot just cleared.
    // When Connect returns false the former input has already been disconnected, and it isn't
    // restored.
    return KorvaEngine_Experimental_Director_Playable_Connect(
        source, self->handle, -1, index,
        TV_METHOD(KorvaEngine.Experimental.Director.Playable::Connect(
            KorvaEngine.Experimental.Director.Playable, KorvaEngine.Experimental.Director.Playable, System.Int32, System.Int32)));
}

// Existing inputs disconnected, the sources connected in order with weight 1, the inputs past them weight 0; the enumerator is disposed
// also on failure.
TV_BODY(KorvaEngine_Experimental_Director_AnimationPlayable_SetInputs)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_AnimationPlayable_SetInputs);
    (void)method;
    // Tested before anything is disconnected, so a null sequence leaves the present inputs as they
    // were.
    if (sources == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // The count is fixed before the first disconnect and the loop runs upwards, so it relies on
    // the remaining inputs keeping their indexes while earlier ones are disconnected.
    const int32_t existing = KorvaEngine_Experimental_Director_Playable_get_inputCount(
        &self->handle, TV_METHOD(KorvaEngine.Experimental.Director.Playable::get_inputCount()));
    for (int32_t i = 0; i < existing; ++i)
    {
        KorvaEngine_Experimental_Director_Playable_CheckInputBounds_Int32(
            &self->handle, i, TV_METHOD(KorvaEngine.Experimental.Director.Playable::CheckInputBounds(System.Int32)));
        KorvaEngine_Experimental_Director_Playable_Disconnect(
            self->handle, i,
            TV_METHOD(KorvaEngine.Experimental.Director.Playable::Disconnect(KorvaEngine.Experimental.Director.Playable, System.Int32)));
    }
    // Obtained after the old inputs are gone and outside the try block: if this call raises, there
    // is no enumerator to dispose, but the inputs stay disconnected.
    System_Object* enumerator = korva_api::CallVirtual<System_Object*>(
        sources, TV_METHOD(System.Collections.Generic.IEnumerable<KorvaEngine.Experimental.Director.Playable>::GetEnumerator()));
    const TarvicMethodInfo* dispose = TV_METHOD(System.IDisposable::Dispose());
    // Becomes true once any source connects. An empty sequence leaves it false, and so does a
    // sequence in which each connection fails.
    bool connected = false;
    // Declared outside the try block because the last loop carries on from the slot where the
    // sources ended.
    int32_t i = 0;
    try
    {
        while (korva_api::CallVirtual<bool>(enumerator, TV_METHOD(System.Collections.IEnumerator::MoveNext())))
        {
            const AnimationPlayablesValue source = korva_api::CallVirtual<AnimationPlayablesValue>(
                enumerator, TV_METHOD(System.Collections.Generic.IEnumerator<KorvaEngine.Experimental.Director.Playable>::get_Current()));
            // A source goes into slot i while that slot exists, and is appended with port -1 once
            // i reaches the count. With one slot and three sources, source 0 takes slot 0 and
            // sources 1 and 2 are appended. The count is read again for each source because
            // appending changes it. The |= operator evaluates its right side each time; a
            // short-circuiting || would skip the connections after the first success.
            connected |= i < KorvaEngine_Experimental_Director_Playable_get_inputCount(
                                 &self->handle, TV_METHOD(KorvaEngine.Experimental.Director.Playable::get_inputCount()))
                             ? KorvaEngine_Experimental_Director_Playable_Connect(
                                   source, self->handle, -1, i,
                                   TV_METHOD(KorvaEngine.Experimental.Director.Playable::Connect(KorvaEngine.Experimental.Director.Playable,
                                                                                                 KorvaEngine.Experimental.Director.Playable,
                                                                                                 System.Int32, System.Int32)))
                             : KorvaEngine_Experimental_Director_Playable_Connect(
                                   source, self->handle, -1, -1,
                                   TV_METHOD(KorvaEngine.Experimental.Director.Playable::Connect(KorvaEngine.Experimental.Director.Playable,
                                                                                                 KorvaEngine.Experimental.Director.Playable,
                                                                                                 System.Int32, System.Int32)));
            // The check has to follow the connection, since an appended source gets its slot only
            // then. It runs, and the weight is set, whatever Connect returned.
            KorvaEngine_Experimental_Director_Playable_CheckInputBounds_Int32(
                &self->handle, i, TV_METHOD(KorvaEngine.Experimental.Director.Playable::CheckInputBounds(System.Int32)));
            KorvaEngine_Experimental_Director_Playable_SetInputWeight(
                &self->handle, i, 1.0f, TV_METHOD(KorvaEngine.Experimental.Director.Playable::SetInputWeight(System.Int32, System.Single)));
            ++i;
        }
    }
    catch (const TarvicExceptionWrapper&)
    {
        // C++ has no finally block, so the disposal is written twice: here for a managed exception
        // from the loop, and below for the normal end. The bare throw passes on the original
        // exception.
        if (enumerator != nullptr)
            korva_api::CallVirtual<void>(enumerator, dispose);
        throw;
    }
    if (enumerator != nullptr)
        korva_api::CallVirtual<void>(enumerator, dispose);
    // Starts at the number of sources consumed, so only leftover slots are touched. If the count
    // is 3 and two sources were given, i enters as 2 and just slot 2 gets weight 0. With as many
    // sources as slots the loop doesn't run.
    for (; i < KorvaEngine_Experimental_Director_Playable_get_inputCount(
                   &self->handle, TV_METHOD(KorvaEngine.Experimental.Director.Playable::get_inputCount()));
         ++i)
    {
        KorvaEngine_Experimental_Director_Playable_CheckInputBounds_Int32(
            &self->handle, i, TV_METHOD(KorvaEngine.Experimental.Director.Playable::CheckInputBounds(System.Int32)));
        KorvaEngine_Experimental_Director_Playable_SetInputWeight(
            &self->handle, i, 0.0f, TV_METHOD(KorvaEngine.Experimental.Director.Playable::SetInputWeight(System.Int32, System.Single)));
    }
    // True means at least one source was connected, not that all were: one failure among three
    // sources still gives true.
    return connected;
}

TV_BODY(KorvaEngine_Experimental_Director_AnimationPlayable_RemoveInput)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_AnimationPlayable_RemoveInput);
    (void)method;
    KorvaEngine_Experimental_Director_Playable_CheckInputBounds_Int32(
        &self->handle, index, TV_METHOD(KorvaEngine.Experimental.Director.Playable::CheckInputBounds(System.Int32)));
    KorvaEngine_Experimental_Director_Playable_CheckInputBounds_Int32(
        &self->handle, index, TV_METHOD(KorvaEngine.Experimental.Director.Playable::CheckInputBounds(System.Int32)));
    // Disconnect yields nothing that is used here, so a bad index can be reported only by an
    // exception from the bounds checks above.
    KorvaEngine_Experimental_Director_Playable_Disconnect(
        self->handle, index,
        TV_METHOD(KorvaEngine.Experimental.Director.Playable::Disconnect(KorvaEngine.Experimental.Director.Playable, System.Int32)));
    // The result carries no information about the slot: true is returned even if nothing was
    // connected to it.
    return true;
}

// The count is read once.
TV_BODY(KorvaEngine_Experimental_Director_AnimationPlayable_RemoveAllInputs)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_AnimationPlayable_RemoveAllInputs);
    (void)method;
    const int32_t count = KorvaEngine_Experimental_Director_Playable_get_inputCount(
        &self->handle, TV_METHOD(KorvaEngine.Experimental.Director.Playable::get_inputCount()));
    // Goes through RemoveInput, so each index gets its bounds checks. With a count of 3 it removes
    // 0, 1 and 2, which needs the later inputs to keep their indexes. An exception partway leaves
    // the earlier inputs already disconnected.
    for (int32_t i = 0; i < count; ++i)
        KorvaEngine_Experimental_Director_AnimationPlayable_RemoveInput(
            self, i, TV_METHOD(KorvaEngine.Experimental.Director.AnimationPlayable::RemoveInput(System.Int32)));
    // Also true when there were no inputs and the loop never ran.
    return true;
}

TV_BODY(KorvaEngine_Experimental_Director_AnimationPlayable_GetInputCount)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_AnimationPlayable_GetInputCount);
    (void)method;
    return KorvaEngine_Experimental_Director_Playable_get_inputCount(
        &self->handle, TV_METHOD(KorvaEngine.Experimental.Director.Playable::get_inputCount()));
}

TV_BODY(KorvaEngine_Experimental_Director_AnimationPlayable_GetInput)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_AnimationPlayable_GetInput);
    (void)method;
    // The index is handed on without the CheckInputBounds call that SetInput and RemoveInput make
    // first, so the handling of a bad index is left to Playable::GetInput.
    return KorvaEngine_Experimental_Director_Playable_GetInput(
        &self->handle, index, TV_METHOD(KorvaEngine.Experimental.Director.Playable::GetInput(System.Int32)));
}

TV_BODY(KorvaEngine_Experimental_Director_AnimationPlayable_Connect)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_AnimationPlayable_Connect);
    (void)method;
    // Works on the two playables given and not on an instance. The ports pass through unchanged,
    // -1 included, and a failed connection comes back as false instead of an exception.
    return KorvaEngine_Experimental_Director_Playable_Connect(
        source, target, sourceOutputPort, targetInputPort,
        TV_METHOD(KorvaEngine.Experimental.Director.Playable::Connect(
            KorvaEngine.Experimental.Director.Playable, KorvaEngine.Experimental.Director.Playable, System.Int32, System.Int32)));
}

TV_BODY(KorvaEngine_Experimental_Director_AnimationPlayable_Disconnect)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_AnimationPlayable_Disconnect);
    (void)method;
    // Checked against target because inputPort counts the inputs of the receiving playable, not
    // the outputs of the source.
    KorvaEngine_Experimental_Director_Playable_CheckInputBounds_Int32(
        &target, inputPort, TV_METHOD(KorvaEngine.Experimental.Director.Playable::CheckInputBounds(System.Int32)));
    KorvaEngine_Experimental_Director_Playable_Disconnect(
        target, inputPort,
        TV_METHOD(KorvaEngine.Experimental.Director.Playable::Disconnect(KorvaEngine.Experimental.Director.Playable, System.Int32)));
}

TV_BODY(KorvaEngine_Experimental_Director_AnimationPlayable_GetHashCode)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_AnimationPlayable_GetHashCode);
    (void)method;
    // Computed from the stored handle at each call, so it changes if the handle does.
    return AnimationPlayablesHash(self->handle);
}

// Equal to anything of the same hash.
TV_BODY(KorvaEngine_Experimental_Director_AnimationPlayable_Equals)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_AnimationPlayable_Equals);
    (void)method;
    // Null is answered before its hash could be asked for.
    if (o == nullptr)
        return false;
    // Only hashes are compared, without a type test or a look at the handle fields. For a playable
    // with handle 0x10 and version 3, any object whose hash is 0x13 counts as equal.
    return korva_api::HashCodeOf(o, TV_METHOD(System.Object::GetHashCode())) == AnimationPlayablesHash(self->handle);
}

TV_BODY(KorvaEngine_Experimental_Director_AnimatorControllerPlayable_get_playable)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_AnimatorControllerPlayable_get_playable);
    (void)method;
    // Gives the same value as the implicit conversion below, again without a validity test.
    return self->handle;
}

TV_BODY(KorvaEngine_Experimental_Director_AnimatorControllerPlayable_op_Implicit)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_AnimatorControllerPlayable_op_Implicit);
    (void)method;
    return b.handle;
}

TV_BODY(KorvaEngine_Experimental_Director_AnimatorControllerPlayable_GetHashCode)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_AnimatorControllerPlayable_GetHashCode);
    (void)method;
    return AnimationPlayablesHash(self->handle);
}

TV_BODY(KorvaEngine_Experimental_Director_AnimatorControllerPlayable_Equals)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_AnimatorControllerPlayable_Equals);
    (void)method;
    if (o == nullptr)
        return false;
    // The same rule as for AnimationPlayable, and with the same hash function, so equality can
    // hold across the two types when handle and version match.
    return korva_api::HashCodeOf(o, TV_METHOD(System.Object::GetHashCode())) == AnimationPlayablesHash(self->handle);
}

// A playable object exists only with the handle the engine gave it.
TV_BODY(KorvaEngine_Experimental_Director_CustomAnimationPlayable_ctor)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_CustomAnimationPlayable_ctor);
    (void)method;
    // The base constructor doesn't set the handle, so the handle must already be in the object
    // when this constructor runs. Whoever creates the object has to store it first, as SetHandle
    // does.
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    if (KorvaEngine_Experimental_Director_Playable_IsValid(&self->handle.handle,
                                                           TV_METHOD(KorvaEngine.Experimental.Director.Playable::IsValid())))
        return;
    // A virtual call made while the derived object is still being constructed: an override of
    // ToString runs here before the derived constructor body has finished, and its text becomes
    // the name in the message.
    System_String* type = korva_api::CallVirtual<System_String*>(self, TV_METHOD(System.Object::ToString()));
    // The length 6 has to match both the texts list and the loop bound below; changing the message
    // means changing all three.
    TarvicArray* parts = tarvic::vm::Array::New(TV_CLASS(System.String), 6);
    System_String* texts[] = {type, TV_STR(" must be created by the playable graph, not with new. "),
                              type, TV_STR(" has no valid handle. "),
                              type, TV_STR(" cannot be used.")};
    for (uint32_t i = 0; i < 6; ++i)
        *reinterpret_cast<System_String**>(tarvic::vm::Array::GetElementAddress(parts, sizeof(void*), i)) = texts[i];
    // For an object whose ToString gives Foo, the message reads: Foo must be created by the
    // playable graph, not with new. Foo has no valid handle. Foo cannot be used.
    AnimationPlayablesRaise(TV_CLASS(System.InvalidOperationException),
                            System_String_Concat_StringArray(parts, TV_METHOD(System.String::Concat(System.String[]))),
                            TV_METHOD(System.InvalidOperationException::.ctor(System.String)));
}

TV_BODY(KorvaEngine_Experimental_Director_CustomAnimationPlayable_SetHandle)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_CustomAnimationPlayable_SetHandle);
    (void)method;
    // Handle and version are stored as a pair, since the hash is built from both. The path is two
    // levels deep because this object holds an AnimationPlayable, which in turn holds the
    // Playable. Nothing is checked here; the constructor does the validity test.
    self->handle.handle.m_Handle = playable;
    self->handle.handle.m_Version = version;
}

TV_BODY(KorvaEngine_Experimental_Director_CustomAnimationPlayable_Destroy)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_CustomAnimationPlayable_Destroy);
    (void)method;
    // Acts on the playable behind the handle. The managed object itself remains, and its other
    // members go on using the same handle field.
    KorvaEngine_Experimental_Director_Playable_Destroy(&self->handle.handle,
                                                       TV_METHOD(KorvaEngine.Experimental.Director.Playable::Destroy()));
}

// The base version does nothing, so an override loses nothing by not calling it.
TV_BODY(KorvaEngine_Experimental_Director_CustomAnimationPlayable_PrepareFrame)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_CustomAnimationPlayable_PrepareFrame);
    (void)method;
    (void)self;
    (void)info;
}

// Does nothing with the time; a derived class that needs it has to keep it itself.
TV_BODY(KorvaEngine_Experimental_Director_CustomAnimationPlayable_OnSetTime)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_CustomAnimationPlayable_OnSetTime);
    (void)method;
    (void)self;
    (void)localTime;
}

// The new state isn't recorded here either, so it can't be read back from this base class.
TV_BODY(KorvaEngine_Experimental_Director_CustomAnimationPlayable_OnSetPlayState)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_CustomAnimationPlayable_OnSetPlayState);
    (void)method;
    (void)self;
    (void)newState;
}

TV_BODY(KorvaEngine_Experimental_Director_CustomAnimationPlayable_get_animationPlayable)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_CustomAnimationPlayable_get_animationPlayable);
    (void)method;
    // Returns the AnimationPlayable wrapper, while the members below that need the Playable reach
    // one level further in.
    return self->handle;
}

TV_BODY(KorvaEngine_Experimental_Director_CustomAnimationPlayable_get_inputCount)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_CustomAnimationPlayable_get_inputCount);
    (void)method;
    return KorvaEngine_Experimental_Director_Playable_get_inputCount(
        &self->handle.handle, TV_METHOD(KorvaEngine.Experimental.Director.Playable::get_inputCount()));
}

TV_BODY(KorvaEngine_Experimental_Director_CustomAnimationPlayable_GetInput)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_CustomAnimationPlayable_GetInput);
    (void)method;
    // No bounds check is made on inputPort here, just as in AnimationPlayable's own GetInput.
    return KorvaEngine_Experimental_Director_Playable_GetInput(
        &self->handle.handle, inputPort, TV_METHOD(KorvaEngine.Experimental.Director.Playable::GetInput(System.Int32)));
}

TV_BODY(KorvaEngine_Experimental_Director_CustomAnimationPlayable_SetInputWeight)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_CustomAnimationPlayable_SetInputWeight);
    (void)method;
    // The weight is passed on as given, without clamping, and the index without the separate check
    // that SetInputs makes. The result of the playable's call is returned unchanged.
    return KorvaEngine_Experimental_Director_Playable_SetInputWeight(
        &self->handle.handle, inputIndex, weight,
        TV_METHOD(KorvaEngine.Experimental.Director.Playable::SetInputWeight(System.Int32, System.Single)));
}

TV_BODY(KorvaEngine_Experimental_Director_CustomAnimationPlayable_AddInput)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_CustomAnimationPlayable_AddInput);
    (void)method;
    // Goes to the wrapper's AddInput, so the caller gets the index of the new input, and a failed
    // connection raises InvalidOperationException.
    return KorvaEngine_Experimental_Director_AnimationPlayable_AddInput(
        &self->handle, input,
        TV_METHOD(KorvaEngine.Experimental.Director.AnimationPlayable::AddInput(KorvaEngine.Experimental.Director.Playable)));
}

TV_BODY(KorvaEngine_Experimental_Director_CustomAnimationPlayable_RemoveAllInputs)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_CustomAnimationPlayable_RemoveAllInputs);
    (void)method;
    // Takes over the wrapper's behaviour: the result is true even with no inputs.
    return KorvaEngine_Experimental_Director_AnimationPlayable_RemoveAllInputs(
        &self->handle, TV_METHOD(KorvaEngine.Experimental.Director.AnimationPlayable::RemoveAllInputs()));
}

// The generic mixer's playable sits at the value's start, so the create call
// fills the value in place.
TV_BODY(KorvaEngine_Experimental_Director_GenericMixerPlayable_Create)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_GenericMixerPlayable_Create);
    (void)method;
    // The braces zero the value first, so the create call receives defined contents. It gets the
    // address of m_Playable and writes there, which is why the value is returned only afterwards.
    KorvaEngine_Experimental_Director_GenericMixerPlayable made{};
    KorvaEngine_Experimental_Director_GenericMixerPlayable_InternalCreate(
        &made.m_Playable,
        TV_METHOD(KorvaEngine.Experimental.Director.GenericMixerPlayable::InternalCreate(KorvaEngine.Experimental.Director.Playable&)));
    return made;
}

TV_BODY(KorvaEngine_Experimental_Director_GenericMixerPlayable_Destroy)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_GenericMixerPlayable_Destroy);
    (void)method;
    // Works through self on the caller's own value, so the address of its m_Playable is passed and
    // not that of a temporary.
    KorvaEngine_Experimental_Director_Playable_Destroy(&self->m_Playable, TV_METHOD(KorvaEngine.Experimental.Director.Playable::Destroy()));
}

TV_BODY(KorvaEngine_Experimental_Director_GenericMixerPlayable_op_Implicit)
{
    TV_METHOD_INIT(KorvaEngine_Experimental_Director_GenericMixerPlayable_op_Implicit);
    (void)method;
    // Lets a mixer be passed wherever a Playable is expected, for example as the input of
    // AddInput.
    return s.m_Playable;
}
