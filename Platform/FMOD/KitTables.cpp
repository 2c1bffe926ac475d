// The kit's error texts and reverb presets: its own values.

#include "Platform/FMOD/FMOD.h"

namespace
{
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
static_assert(sizeof(kErrorTexts) / sizeof(kErrorTexts[0]) == FMOD_ERR_LAST + 1, "a text for every code");

// Instance, environment, environment diffusion, room, room HF, room LF, decay
// time, decay HF ratio, decay LF ratio, reflections, reflections delay, reverb,
// reverb delay, modulation time, modulation depth, HF reference, LF
// reference, diffusion, density, flags.
constexpr FMOD_REVERB_PROPERTIES Preset(int environment, int room, int roomHF, float decay, float decayHF, int reflections, float reflectionsDelay,
                                        int reverb, float reverbDelay, float diffusion, float density)
{
    return FMOD_REVERB_PROPERTIES{0,      environment,      1.0f,   room,        roomHF,      0,      decay,   decayHF, 1.0f, reflections,
                                  reflectionsDelay, reverb, reverbDelay, 0.25f, 0.0f, 5000.0f, 250.0f, diffusion, density, 0x3F};
}

const FMOD_REVERB_PROPERTIES kPresets[FMOD::kReverbPresetCount] = {
    Preset(-1, -10000, -10000, 1.0f, 1.0f, -2600, 0.007f, 200, 0.011f, 0.0f, 0.0f),    // off
    Preset(0, -1000, -100, 1.5f, 0.83f, -2600, 0.007f, 200, 0.011f, 100.0f, 100.0f),   // generic
    Preset(1, -1000, -6000, 0.17f, 0.10f, -1200, 0.001f, 207, 0.002f, 100.0f, 100.0f), // padded cell
    Preset(2, -1000, -450, 0.40f, 0.83f, -1650, 0.002f, 53, 0.003f, 100.0f, 100.0f),   // room
    Preset(3, -1000, -1200, 1.50f, 0.54f, -370, 0.007f, 1030, 0.011f, 100.0f, 60.0f),  // bathroom
    Preset(4, -1000, -6000, 0.50f, 0.10f, -1380, 0.003f, -1100, 0.004f, 100.0f, 100.0f), // living room
    Preset(5, -1000, -300, 2.30f, 0.64f, -710, 0.012f, 80, 0.017f, 100.0f, 100.0f),    // stone room
    Preset(6, -1000, -476, 4.30f, 0.59f, -790, 0.020f, -290, 0.030f, 100.0f, 100.0f),  // auditorium
    Preset(7, -1000, -500, 3.90f, 0.70f, -1230, 0.020f, -2, 0.029f, 100.0f, 100.0f),   // concert hall
    Preset(8, -1000, 0, 2.90f, 1.30f, -600, 0.015f, -300, 0.022f, 100.0f, 100.0f),     // cave
    Preset(9, -1000, -698, 7.20f, 0.33f, -1100, 0.020f, -200, 0.030f, 100.0f, 100.0f), // arena
    Preset(10, -1000, -1000, 10.0f, 0.23f, -600, 0.020f, 200, 0.030f, 100.0f, 100.0f), // hangar
    Preset(11, -1000, -4000, 0.30f, 0.10f, -1800, 0.002f, -1630, 0.030f, 100.0f, 100.0f), // carpeted hallway
    Preset(12, -1000, -300, 1.50f, 0.59f, -1200, 0.007f, 440, 0.011f, 100.0f, 100.0f), // hallway
    Preset(13, -1000, -237, 2.70f, 0.79f, -1210, 0.013f, 300, 0.020f, 100.0f, 100.0f), // stone corridor
    Preset(14, -1000, -270, 1.50f, 0.86f, -1200, 0.007f, -2, 0.011f, 30.0f, 100.0f),   // alley
    Preset(15, -1000, -3300, 1.50f, 0.54f, -2560, 0.162f, -230, 0.088f, 79.0f, 100.0f), // forest
    Preset(16, -1000, -800, 1.50f, 0.67f, -2270, 0.007f, -1690, 0.011f, 50.0f, 100.0f), // city
    Preset(17, -1000, -2500, 1.50f, 0.21f, -2780, 0.300f, -1430, 0.100f, 27.0f, 100.0f), // mountains
    Preset(18, -1000, -1000, 1.50f, 0.83f, -10000, 0.061f, 500, 0.025f, 100.0f, 100.0f), // quarry
    Preset(19, -1000, -2000, 1.50f, 0.50f, -2470, 0.179f, -2520, 0.100f, 21.0f, 100.0f), // plain
    Preset(20, -1000, 0, 1.65f, 1.50f, -1360, 0.008f, -1050, 0.012f, 100.0f, 100.0f),  // parking lot
    Preset(21, -1000, -1000, 2.80f, 0.14f, 430, 0.014f, 650, 0.021f, 80.0f, 60.0f),    // sewer pipe
    Preset(22, -1000, -4000, 1.50f, 0.10f, -450, 0.007f, 1700, 0.011f, 100.0f, 100.0f), // underwater
    Preset(23, -1000, 0, 8.30f, 1.39f, -115, 0.002f, 985, 0.030f, 50.0f, 100.0f),      // drugged
    Preset(24, -1000, -400, 17.2f, 0.56f, -1710, 0.020f, -1700, 0.030f, 60.0f, 100.0f), // dizzy
    Preset(25, -1000, -151, 7.50f, 0.91f, -626, 0.020f, 800, 0.030f, 50.0f, 100.0f),   // psychotic
};
} // namespace

namespace FMOD
{
const char* ErrorString(FMOD_RESULT result)
{
    if (result < 0 || result > FMOD_ERR_LAST)
        return "Unknown error.";
    return kErrorTexts[result];
}

const FMOD_REVERB_PROPERTIES& ReverbPreset(int index)
{
    return kPresets[index >= 0 && index < kReverbPresetCount ? index : 0];
}
} // namespace FMOD
