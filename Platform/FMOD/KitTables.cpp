// The kit's error texts and reverb presets: its own values.

#include "Platform/FMOD/FMOD.h"

namespace
{
// The result code is the index, so the order of these lines is part of the data: code 0 answers
// "No errors.", code 31 "The kit was not initialised first." and code 95, the last one, the text
// on reverb channel properties. A text for a new code belongs at that code's position; a line put
// in too early shifts the meaning of those after it.
const char* const kErrorTexts[] = {
    "No errors.",
    "The sound is already playing on a locked channel.",
    "A tag or buffer was too small for the value.",
    "The CD drive could not be initialised.",
    "The CD drive could not be found.",
    "The CD drive could not be opened in its exclusive mode.",
    "The CD drive could not be read.",
    "The CD drive stopped answering.",
    "The CD holds no audio tracks.",
    "The channel could not be accessed.",
    "No channel could be allocated: every virtual channel is in use.",
    "The channel was stolen or is not playing.",
    "The system could not be created with COM.",
    "The DMA channel could not be set up.",
    "A DSP connection would make a loop in the graph.",
    "The DSP unit is not in the format the call needs.",
    "The DSP unit is not connected where the call expects.",
    "The DSP unit has too many inputs.",
    "The plug-in file could not be read.",
    "The file is damaged or not of the format it claims.",
    "The file could not be seeked.",
    "The media was removed while the file was read.",
    "The end of the file was reached while data was still expected.",
    "The file was not found.",
    "The file is not ready.",
    "The format is not supported.",
    "The HTTP request failed.",
    "The HTTP server denied access.",
    "The HTTP server asked for a password.",
    "The HTTP server is not available.",
    "The HTTP request timed out.",
    "The kit was not initialised first.",
    "The kit was initialised twice.",
    "A file callback was given no handle.",
    "The sound is not suited to hardware playback.",
    "A float argument is not a number or infinite.",
    "The handle is invalid or out of date.",
    "A parameter is out of its range.",
    "The call is not allowed for a software sound.",
    "The call is not allowed from a callback.",
    "The speaker is not present in the current speaker mode.",
    "The call needs a channel group or DSP that is not there.",
    "A reference counted object was released too often.",
    "Not enough memory or resources.",
    "The memory pool was not set up.",
    "The call needs the software engine, which was not started.",
    "The mixer ran out of its own memory.",
    "The operation needs hardware the device lacks.",
    "A host name could not be resolved.",
    "The network connection failed.",
    "The network socket could not be created.",
    "The network call failed.",
    "The network call would block.",
    "The sound is not a sub-sound of a bank.",
    "The object is not ready: an open or stream is still loading.",
    "The output device could not be allocated.",
    "The output device could not be created.",
    "The output device is missing a feature.",
    "The output driver failed to answer.",
    "The output driver stopped answering.",
    "The output device could not be initialised.",
    "The output device could not be started.",
    "The output device is not reachable.",
    "The plug-in failed.",
    "The plug-in instance could not be made.",
    "The plug-in is missing.",
    "The plug-in needs a resource that is missing.",
    "The playlist is damaged.",
    "The recording call failed.",
    "The reverb instance index is invalid.",
    "The sound is being freed by another thread.",
    "The sub-sound was not found.",
    "The sub-sound is already part of a sentence.",
    "The sub-sound is not part of a sentence.",
    "The tag was not found.",
    "Too many channels for this call.",
    "The call is not supported yet.",
    "The operation is not allowed on an uninitialised object.",
    "An internal error.",
    "The object's version does not match.",
    "The call is not supported by this kit.",
    "The event system failed.",
    "The event is already loaded.",
    "The event failed to load.",
    "The event has no sounds.",
    "The event parameter is out of range.",
    "The event was not found.",
    "The event project is damaged.",
    "The event reached its instance limit.",
    "The music system failed.",
    "The music cue was not found.",
    "The music parameter is out of range.",
    "The music entity was not found.",
    "The recorder was not set up.",
    "The event is in use by another project.",
    "The reverb channel properties are out of range.",
};
// Only the count is compared, 96 texts against FMOD_ERR_LAST + 1. Two swapped lines still compile,
// so check the order by hand whenever a code or a text is added.
static_assert(sizeof(kErrorTexts) / sizeof(kErrorTexts[0]) == FMOD_ERR_LAST + 1, "a text for every code");

// Our own values: room level and its high-frequency cut, decay time and its
// high-frequency ratio, early reflections and their delay, late reverb and its
// delay, diffusion and density. The other fields are the same for all: the
// environment index, full environment diffusion, a flat low end, a slow
// modulation, references at 4 kHz and 200 Hz, no flags.
constexpr FMOD_REVERB_PROPERTIES Preset(int environment, int room, int roomHF, float decay, float decayHF, int reflections,
                                        float reflectionsDelay, int reverb, float reverbDelay, float diffusion, float density)
{
    // The values are positional: they follow the declaration order of FMOD_REVERB_PROPERTIES, not
    // that of the parameters, which is why diffusion and density come after the two references.
    // Neighbouring values of one type can be swapped without a compile error. Levels are in
    // millibels, which the mixer turns into a gain of 10^(level / 2000): a room of -800 gives
    // about 0.40.
    return FMOD_REVERB_PROPERTIES{0,      environment, 1.0f, room, roomHF,  0,      decay,     decayHF, 1.0f, reflections, reflectionsDelay,
                                  reverb, reverbDelay, 0.3f, 0.0f, 4000.0f, 200.0f, diffusion, density, 0};
}

// Row n holds environment n - 1, because row 0 is the silent one: 27 rows for environments -1 to
// 25. A surplus row would not compile, but a missing one would be filled with zeros, and a level
// of zero means full gain, not silence. Of a row, UpdateChannels in the mixer uses Room, Reverb
// and DecayTime: the generic row gives 10^(-0.4) * 10^(-0.1), a gain of about 0.32 next to the
// reverb, and a decay of 1.2 seconds.
const FMOD_REVERB_PROPERTIES kPresets[FMOD::kReverbPresetCount] = {
    Preset(-1, -10000, -10000, 1.0f, 1.0f, -10000, 0.0f, -10000, 0.0f, 0.0f, 0.0f),   // off
    Preset(0, -800, -200, 1.2f, 0.8f, -1800, 0.01f, -200, 0.015f, 90.0f, 90.0f),      // generic
    Preset(1, -1200, -4000, 0.2f, 0.2f, -2000, 0.002f, -600, 0.003f, 90.0f, 90.0f),   // padded cell
    Preset(2, -900, -500, 0.5f, 0.8f, -1500, 0.003f, -100, 0.005f, 90.0f, 90.0f),     // room
    Preset(3, -700, -1000, 1.3f, 0.6f, -500, 0.006f, 700, 0.01f, 80.0f, 70.0f),       // bathroom
    Preset(4, -1100, -4500, 0.6f, 0.2f, -1600, 0.003f, -900, 0.005f, 90.0f, 90.0f),   // living room
    Preset(5, -800, -400, 2.0f, 0.7f, -900, 0.01f, 0, 0.015f, 90.0f, 90.0f),          // stone room
    Preset(6, -800, -500, 3.8f, 0.6f, -1000, 0.018f, -300, 0.025f, 90.0f, 90.0f),     // auditorium
    Preset(7, -800, -600, 3.2f, 0.7f, -1300, 0.018f, -100, 0.025f, 90.0f, 90.0f),     // concert hall
    Preset(8, -700, -100, 2.6f, 1.2f, -800, 0.014f, -200, 0.02f, 90.0f, 90.0f),       // cave
    Preset(9, -800, -700, 6.0f, 0.4f, -1300, 0.018f, -300, 0.028f, 90.0f, 90.0f),     // arena
    Preset(10, -800, -900, 8.5f, 0.3f, -800, 0.018f, 0, 0.028f, 90.0f, 90.0f),        // hangar
    Preset(11, -1100, -3500, 0.4f, 0.2f, -1900, 0.003f, -1500, 0.025f, 90.0f, 90.0f), // carpeted hallway
    Preset(12, -900, -400, 1.3f, 0.6f, -1400, 0.006f, 300, 0.01f, 90.0f, 90.0f),      // hallway
    Preset(13, -900, -300, 2.4f, 0.8f, -1400, 0.012f, 200, 0.018f, 90.0f, 90.0f),     // stone corridor
    Preset(14, -900, -300, 1.3f, 0.8f, -1300, 0.006f, -100, 0.01f, 40.0f, 90.0f),     // alley
    Preset(15, -1000, -3000, 1.3f, 0.5f, -2400, 0.15f, -400, 0.08f, 70.0f, 90.0f),    // forest
    Preset(16, -1000, -900, 1.3f, 0.6f, -2300, 0.006f, -1600, 0.01f, 45.0f, 90.0f),   // city
    Preset(17, -1100, -2400, 1.3f, 0.3f, -2600, 0.28f, -1500, 0.09f, 30.0f, 90.0f),   // mountains
    Preset(18, -900, -900, 1.3f, 0.8f, -9000, 0.055f, 400, 0.022f, 90.0f, 90.0f),     // quarry
    Preset(19, -1000, -1900, 1.3f, 0.5f, -2500, 0.16f, -2400, 0.09f, 25.0f, 90.0f),   // plain
    Preset(20, -800, -100, 1.5f, 1.3f, -1400, 0.007f, -900, 0.011f, 90.0f, 90.0f),    // parking lot
    Preset(21, -800, -900, 2.5f, 0.2f, 300, 0.012f, 600, 0.018f, 75.0f, 65.0f),       // sewer pipe
    Preset(22, -1000, -3500, 1.3f, 0.15f, -500, 0.006f, 1500, 0.01f, 90.0f, 90.0f),   // underwater
    Preset(23, -900, -100, 7.5f, 1.3f, -200, 0.003f, 900, 0.028f, 50.0f, 90.0f),      // drugged
    Preset(24, -900, -500, 15.0f, 0.5f, -1600, 0.018f, -1500, 0.028f, 55.0f, 90.0f),  // dizzy
    Preset(25, -900, -200, 6.5f, 0.9f, -700, 0.018f, 700, 0.028f, 50.0f, 90.0f),      // psychotic
};
} // namespace

namespace FMOD
{
// Answers a string literal, which lives as long as the program, so the caller neither copies nor
// frees it. There is no null answer: codes the table does not know get a text of their own.
const char* ErrorString(FMOD_RESULT result)
{
    // Both ends are tested because the result indexes an array: -1 and FMOD_ERR_LAST + 1 get the
    // fallback, while FMOD_ERR_LAST itself still has an entry.
    if (result < 0 || result > FMOD_ERR_LAST)
        return "Unknown error.";
    // Reached only with 0 to FMOD_ERR_LAST, the range whose size the static_assert above ties to
    // the table.
    return kErrorTexts[result];
}

// Gives a reference into the constant table, valid for the whole run. Callers that want to alter a
// preset copy it first, as System::createReverb does when it assigns row 0 to a new reverb.
const FMOD_REVERB_PROPERTIES& ReverbPreset(int index)
{
    // An index outside the table falls back to row 0, "off", so a wrong number yields silence and
    // not some other room. Index 1 is generic, index 26 the last row; 27 and -1 both give "off".
    return kPresets[index >= 0 && index < kReverbPresetCount ? index : 0];
}
} // namespace FMOD
