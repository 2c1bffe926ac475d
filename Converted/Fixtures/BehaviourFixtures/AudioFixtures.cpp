// Bodies of the audio fixtures.

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

// Holds audio filters that change the sample array in place and a listener for audio configuration
// changes. One filter marks the first sample, one scales the samples, and one overwrites them and
// then raises an exception. Subscribe stores a delegate to the listener's static method in the
// static fields of AudioSettings, Unsubscribe clears that field, and the listener itself reports
// through the journal.
TV_BODY(Fixtures_Audio_Filter_OnAudioFilterRead)
{
    TV_METHOD_INIT(Fixtures_Audio_Filter_OnAudioFilterRead);
    (void)self;
    (void)method;
    // Null and empty arrays are left alone, since there is no first element to write. Otherwise
    // the channel count replaces the first sample, so 2 channels leave 2.0 there.
    if (data != nullptr && tarvic::vm::Array::GetLength(data) > 0)
        *reinterpret_cast<float*>(tarvic::vm::Array::GetFirstElementAddress(data)) = static_cast<float>(channels);
}

TV_BODY(Fixtures_Audio_Halver_OnAudioFilterRead)
{
    TV_METHOD_INIT(Fixtures_Audio_Halver_OnAudioFilterRead);
    (void)self;
    (void)method;
    (void)channels;
    // A null array is treated as an empty one: the count is 0, the pointer stays null and the loop
    // never touches it.
    const auto count = data != nullptr ? static_cast<size_t>(tarvic::vm::Array::GetLength(data)) : 0;
    float* samples = count > 0 ? reinterpret_cast<float*>(tarvic::vm::Array::GetFirstElementAddress(data)) : nullptr;
    // Halves every element whatever the channel layout, so 0.8 becomes 0.4.
    for (size_t i = 0; i < count; ++i)
        samples[i] *= 0.5f;
}

TV_BODY(Fixtures_Audio_Thrower_OnAudioFilterRead)
{
    TV_METHOD_INIT(Fixtures_Audio_Thrower_OnAudioFilterRead);
    (void)self;
    (void)method;
    (void)channels;
    const auto count = data != nullptr ? static_cast<size_t>(tarvic::vm::Array::GetLength(data)) : 0;
    float* samples = count > 0 ? reinterpret_cast<float*>(tarvic::vm::Array::GetFirstElementAddress(data)) : nullptr;
    // The samples are overwritten before the exception is raised, so the array already holds 9.0
    // throughout when the call fails.
    for (size_t i = 0; i < count; ++i)
        samples[i] = 9.0f;
    auto* exception =
        reinterpret_cast<System_InvalidOperationException*>(tarvic::vm::Object::New(TV_CLASS(System.InvalidOperationException)));
    System_InvalidOperationException_ctor_String(exception, TV_STR("filter"),
                                                 TV_METHOD(System.InvalidOperationException::.ctor(System.String)));
    // Raised even for a null or empty array, as nothing above returns early.
    tarvic::vm::Exception::Raise(reinterpret_cast<TarvicObject*>(exception));
}

TV_BODY(Fixtures_Audio_ConfigurationListener_OnAudioConfigurationChanged)
{
    TV_METHOD_INIT(Fixtures_Audio_ConfigurationListener_OnAudioConfigurationChanged);
    (void)method;
    // The flag is spelled out in the line, so a test can check its value as well as the call.
    const char* line = deviceWasChanged ? "OnAudioConfigurationChanged true" : "OnAudioConfigurationChanged false";
    Fixtures_Journal_Add(reinterpret_cast<System_String*>(tarvic::vm::String::New(line)), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Audio_ConfigurationListener_Subscribe)
{
    TV_METHOD_INIT(Fixtures_Audio_ConfigurationListener_Subscribe);
    (void)method;
    auto* handler = reinterpret_cast<KorvaEngine_AudioSettings_ConfigurationChangedHandler*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.AudioSettings + ConfigurationChangedHandler)));
    // The handler is static, so the target is null and its method record is passed as the IntPtr.
    KorvaEngine_AudioSettings_ConfigurationChangedHandler_ctor(
        handler, nullptr,
        reinterpret_cast<intptr_t>(TV_METHOD(Fixtures.Audio.ConfigurationListener::OnAudioConfigurationChanged(System.Boolean))),
        TV_METHOD(KorvaEngine.AudioSettings + ConfigurationChangedHandler::.ctor(System.Object, System.IntPtr)));
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_AudioSettings_StaticFields>(TV_CLASS(KorvaEngine.AudioSettings));
    // A plain assignment, not a combine: a handler already in the field is replaced, and
    // subscribing twice still leaves one.
    statics->configurationChangedHandler = handler;
}

TV_BODY(Fixtures_Audio_ConfigurationListener_Unsubscribe)
{
    TV_METHOD_INIT(Fixtures_Audio_ConfigurationListener_Unsubscribe);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_AudioSettings_StaticFields>(TV_CLASS(KorvaEngine.AudioSettings));
    // Clears the field whichever handler it holds; doing so when it is already null changes
    // nothing.
    statics->configurationChangedHandler = nullptr;
}
