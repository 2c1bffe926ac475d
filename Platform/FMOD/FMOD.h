/*
 * Declares the types and calls through which a program drives the mixer: plain C records, codes
 * and callback signatures first, then C++ classes that use them. Control starts at System_Create;
 * the System it hands back makes sounds, DSP units, groups and reverbs, and playSound or playDSP
 * gives the Channel that steers one voice. Since the return value carries the result code, answers
 * come back through pointer parameters. Output, file callbacks and buffer sizes are chosen before
 * System::init, and System::update is then called regularly to move playback on.
 */
#pragma once

// The audio kit: a software mixer with the calls the audio manager, sources,
// channels and filters make. Objects are handles owned by the kit; every call
// answers an FMOD_RESULT (0 = success). See README.md for the threads.

#include <cstdint>

// A plain int, so the compiler does not check that a value is one of the named codes. Success is
// zero, so compare with FMOD_OK instead of testing the result for truth.
typedef int FMOD_RESULT;
typedef unsigned int FMOD_MODE;
typedef unsigned int FMOD_TIMEUNIT;
typedef unsigned int FMOD_MEMORY_TYPE;
typedef unsigned int FMOD_INITFLAGS;
typedef unsigned int FMOD_CAPS;
typedef unsigned int FMOD_DEBUGLEVEL;
typedef int FMOD_BOOL;

// To the compiler these incomplete structs are unrelated to FMOD::System, FMOD::Sound and the
// other classes. Callbacks receive these pointers, so a callback that wants to call a class method
// has to cast first.
typedef struct FMOD_SYSTEM FMOD_SYSTEM;
typedef struct FMOD_SOUND FMOD_SOUND;
typedef struct FMOD_CHANNEL FMOD_CHANNEL;
typedef struct FMOD_DSP FMOD_DSP;

// The fixed underlying type is int, so a code converts to FMOD_RESULT without a cast. The numbers
// have gaps, so a table indexed by code needs entries for the unnamed values too.
enum : FMOD_RESULT
{
    FMOD_OK = 0,
    FMOD_ERR_CHANNEL_ALLOC = 10,
    FMOD_ERR_FILE_BAD = 19,
    FMOD_ERR_FILE_COULDNOTSEEK = 20,
    FMOD_ERR_FILE_EOF = 22,
    FMOD_ERR_FILE_NOTFOUND = 23,
    FMOD_ERR_FORMAT = 25,
    FMOD_ERR_INVALID_HANDLE_FILE = 33,
    FMOD_ERR_INVALID_FLOAT = 35,
    FMOD_ERR_INVALID_HANDLE = 36,
    FMOD_ERR_INVALID_PARAM = 37,
    FMOD_ERR_MEMORY = 43,
    FMOD_ERR_NOTREADY = 54,
    FMOD_ERR_OUTPUT_INIT = 60,
    FMOD_ERR_UNSUPPORTED = 80,
    FMOD_ERR_LAST = 95,
};

// Mode bits.
constexpr FMOD_MODE FMOD_DEFAULT = 0x0;
// From here on each mode is one distinct bit, so modes are joined with |. FMOD_CREATESTREAM |
// FMOD_LOOP_OFF | FMOD_2D is 0x80 + 0x1 + 0x8 = 0x89. Loop off has a bit of its own, so it can be
// told apart from a mode that says nothing about looping.
constexpr FMOD_MODE FMOD_LOOP_OFF = 0x1;
constexpr FMOD_MODE FMOD_LOOP_NORMAL = 0x2;
constexpr FMOD_MODE FMOD_LOOP_BIDI = 0x4;
constexpr FMOD_MODE FMOD_2D = 0x8;
constexpr FMOD_MODE FMOD_3D = 0x10;
constexpr FMOD_MODE FMOD_HARDWARE = 0x20;
constexpr FMOD_MODE FMOD_SOFTWARE = 0x40;
constexpr FMOD_MODE FMOD_CREATESTREAM = 0x80;
constexpr FMOD_MODE FMOD_CREATESAMPLE = 0x100;
constexpr FMOD_MODE FMOD_CREATECOMPRESSEDSAMPLE = 0x200;
constexpr FMOD_MODE FMOD_OPENUSER = 0x400;
constexpr FMOD_MODE FMOD_OPENMEMORY = 0x800;
// Raw data has no header to read, so the channel count, rate and sample format must come from
// FMOD_CREATESOUNDEXINFO.
constexpr FMOD_MODE FMOD_OPENRAW = 0x1000;
constexpr FMOD_MODE FMOD_ACCURATETIME = 0x4000;
constexpr FMOD_MODE FMOD_MPEGSEARCH = 0x8000;
constexpr FMOD_MODE FMOD_NONBLOCKING = 0x10000;
constexpr FMOD_MODE FMOD_IGNORETAGS = 0x2000000;

// The same moment has a different number in each unit. Half a second of 16-bit stereo at 44100 Hz
// is 500 in MS, 22050 in PCM and 22050 * 2 channels * 2 bytes = 88200 in PCMBYTES.
constexpr FMOD_TIMEUNIT FMOD_TIMEUNIT_MS = 0x1;
constexpr FMOD_TIMEUNIT FMOD_TIMEUNIT_PCM = 0x2;
constexpr FMOD_TIMEUNIT FMOD_TIMEUNIT_PCMBYTES = 0x4;
constexpr FMOD_TIMEUNIT FMOD_TIMEUNIT_RAWBYTES = 0x8;

// Memory types handed to the allocation callbacks.
constexpr FMOD_MEMORY_TYPE FMOD_MEMORY_NORMAL = 0x0;
// The named types from here on are single bits, but FMOD_MEMORY_NORMAL is zero, so masking with it
// gives zero for any value. Test for it by equality.
constexpr FMOD_MEMORY_TYPE FMOD_MEMORY_STREAM_FILE = 0x1;
constexpr FMOD_MEMORY_TYPE FMOD_MEMORY_STREAM_DECODE = 0x2;
constexpr FMOD_MEMORY_TYPE FMOD_MEMORY_SAMPLEDATA = 0x4;
constexpr FMOD_MEMORY_TYPE FMOD_MEMORY_DSP_OUTPUTBUFFER = 0x8;
// Has every bit set, so as the memtypeflags mask of Memory_Initialize it lets each type through.
constexpr FMOD_MEMORY_TYPE FMOD_MEMORY_ALL = 0xFFFFFFFF;

enum FMOD_OUTPUTTYPE
{
    FMOD_OUTPUTTYPE_AUTODETECT = 0,
    FMOD_OUTPUTTYPE_UNKNOWN = 1,
    FMOD_OUTPUTTYPE_NOSOUND = 2,
    FMOD_OUTPUTTYPE_WAVWRITER = 3,
};

// The values are labels, not speaker counts: QUAD is 3 for four speakers and 5POINT1 is 5 for six.
enum FMOD_SPEAKERMODE
{
    FMOD_SPEAKERMODE_RAW = 0,
    FMOD_SPEAKERMODE_MONO = 1,
    FMOD_SPEAKERMODE_STEREO = 2,
    FMOD_SPEAKERMODE_QUAD = 3,
    FMOD_SPEAKERMODE_SURROUND = 4,
    FMOD_SPEAKERMODE_5POINT1 = 5,
    FMOD_SPEAKERMODE_7POINT1 = 6,
    FMOD_SPEAKERMODE_PROLOGIC = 7,
};

// PCM8 to PCM32 happen to equal their bytes per sample, 1 to 4, but PCMFLOAT is 5 and takes 4
// bytes. Don't use the value as a size.
enum FMOD_SOUND_FORMAT
{
    FMOD_SOUND_FORMAT_NONE = 0,
    FMOD_SOUND_FORMAT_PCM8 = 1,
    FMOD_SOUND_FORMAT_PCM16 = 2,
    FMOD_SOUND_FORMAT_PCM24 = 3,
    FMOD_SOUND_FORMAT_PCM32 = 4,
    FMOD_SOUND_FORMAT_PCMFLOAT = 5,
};

// Only a hint for the opener: formats are recognised by their first bytes.
enum FMOD_SOUND_TYPE
{
    FMOD_SOUND_TYPE_UNKNOWN = 0,
    FMOD_SOUND_TYPE_FSB = 8,
    FMOD_SOUND_TYPE_MPEG = 13,
    FMOD_SOUND_TYPE_OGGVORBIS = 14,
    FMOD_SOUND_TYPE_RAW = 16,
    FMOD_SOUND_TYPE_USER = 18,
    FMOD_SOUND_TYPE_WAV = 20,
};

enum FMOD_DSP_RESAMPLER
{
    FMOD_DSP_RESAMPLER_NOINTERP = 0,
    FMOD_DSP_RESAMPLER_LINEAR = 1,
};

// Matters most with FMOD_NONBLOCKING, where the create call can return while the sound is still
// loading. Poll it through Sound::getOpenState.
enum FMOD_OPENSTATE
{
    FMOD_OPENSTATE_READY = 0,
    FMOD_OPENSTATE_LOADING = 1,
    FMOD_OPENSTATE_ERROR = 2,
};

// Negative, so they cannot collide with a real channel index, which starts at 0. FREE lets the kit
// choose a channel; REUSE takes the one already held in the channel argument of playSound.
enum FMOD_CHANNELINDEX
{
    FMOD_CHANNEL_FREE = -1,
    FMOD_CHANNEL_REUSE = -2,
};

// END_MS is counted in milliseconds, while the DSPCLOCK kinds are positions on the mixer's sample
// clock, so the two numbers passed to Channel::setDelay depend on the kind.
enum FMOD_DELAYTYPE
{
    FMOD_DELAYTYPE_END_MS = 0,
    FMOD_DELAYTYPE_DSPCLOCK_START = 1,
    FMOD_DELAYTYPE_DSPCLOCK_END = 2,
    FMOD_DELAYTYPE_DSPCLOCK_PAUSE = 3,
};

// FMOD_DSP_TYPE_FORCEINT does not fit in 16 bits, which stops a compiler from storing the enum in
// a smaller type.
enum FMOD_DSP_TYPE
{
    FMOD_DSP_TYPE_UNKNOWN = 0,
    FMOD_DSP_TYPE_MIXER = 1,
    FMOD_DSP_TYPE_LOWPASS = 4,
    // Any other type a caller names is answered FMOD_ERR_UNSUPPORTED.
    FMOD_DSP_TYPE_FORCEINT = 65536,
};

// Low-pass parameters: the cutoff in Hz and the resonance.
enum FMOD_DSP_LOWPASS
{
    // These are the index arguments for DSP::setParameter and DSP::getParameter on a low-pass
    // unit.
    FMOD_DSP_LOWPASS_CUTOFF = 0,
    FMOD_DSP_LOWPASS_RESONANCE = 1,
};

enum FMOD_SYSTEM_CALLBACKTYPE
{
    FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED = 0,
};

// One function, set by Channel::setCallback, serves both events, so it has to look at the type
// before acting.
enum FMOD_CHANNEL_CALLBACKTYPE
{
    FMOD_CHANNEL_CALLBACKTYPE_END = 0,
    FMOD_CHANNEL_CALLBACKTYPE_VIRTUALVOICE = 1,
};

// The fields have no initialisers: a local vector holds garbage until x, y and z are all set.
struct FMOD_VECTOR
{
    float x;
    float y;
    float z;
};

// 4 + 2 + 2 + 8 = 16 bytes with no padding, the same layout as a Windows GUID.
struct FMOD_GUID
{
    unsigned int Data1;
    unsigned short Data2;
    unsigned short Data3;
    unsigned char Data4[8];
};

// These three are handed over together through Memory_Initialize. The type is passed on free as
// well, so a host can keep a pool or a count for each type. A size is an unsigned int, so one
// request stays below 4 GB.
typedef void* (*FMOD_MEMORY_ALLOCCALLBACK)(unsigned int size, FMOD_MEMORY_TYPE type);
typedef void* (*FMOD_MEMORY_REALLOCCALLBACK)(void* ptr, unsigned int size, FMOD_MEMORY_TYPE type);
typedef void (*FMOD_MEMORY_FREECALLBACK)(void* ptr, FMOD_MEMORY_TYPE type);

// Open reports the file size and a handle of the host's own making, which comes back to read, seek
// and close. What that handle points to is the host's business and must live until close.
typedef FMOD_RESULT (*FMOD_FILE_OPENCALLBACK)(const char* name, int unicode, unsigned int* filesize, void** handle, void** userdata);
typedef FMOD_RESULT (*FMOD_FILE_CLOSECALLBACK)(void* handle, void* userdata);
// The count in bytesread is separate from the result: a read cut short by the end of the file
// still reports the bytes it delivered, together with FMOD_ERR_FILE_EOF.
typedef FMOD_RESULT (*FMOD_FILE_READCALLBACK)(void* handle, void* buffer, unsigned int sizebytes, unsigned int* bytesread, void* userdata);
// The position is absolute, counted in bytes from the start of the file; being unsigned, it cannot
// express a step backwards.
typedef FMOD_RESULT (*FMOD_FILE_SEEKCALLBACK)(void* handle, unsigned int pos, void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_ASYNCREADCALLBACK)(void* info, void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_ASYNCCANCELCALLBACK)(void* handle, void* userdata);

typedef FMOD_RESULT (*FMOD_SYSTEM_CALLBACK)(FMOD_SYSTEM* system, FMOD_SYSTEM_CALLBACKTYPE type, void* commanddata1, void* commanddata2);
typedef FMOD_RESULT (*FMOD_CHANNEL_CALLBACK)(FMOD_CHANNEL* channel, FMOD_CHANNEL_CALLBACKTYPE type, void* commanddata1, void* commanddata2);
// Returns the gain itself instead of a result code, so it has no way to report a failure.
typedef float (*FMOD_3D_ROLLOFFCALLBACK)(FMOD_CHANNEL* channel, float distance);
typedef FMOD_RESULT (*FMOD_SOUND_NONBLOCKCALLBACK)(FMOD_SOUND* sound, FMOD_RESULT result);
// The length counts bytes, not samples: 4096 bytes of 16-bit stereo are 1024 frames.
typedef FMOD_RESULT (*FMOD_SOUND_PCMREADCALLBACK)(FMOD_SOUND* sound, void* data, unsigned int datalen);
typedef FMOD_RESULT (*FMOD_SOUND_PCMSETPOSCALLBACK)(FMOD_SOUND* sound, int subsound, unsigned int position, FMOD_TIMEUNIT postype);

// What createSound reads beyond the name and mode. The size field is not read.
struct FMOD_CREATESOUNDEXINFO
{
    // No field in this record has an initialiser. Clear the whole record before setting the few
    // fields needed, or the pointers and callbacks below hold garbage.
    int cbsize;
    // In bytes. With FMOD_OPENMEMORY the data argument is a bare pointer that carries no size, so
    // the size has to travel here.
    unsigned int length;
    unsigned int fileoffset;
    int numchannels;
    int defaultfrequency;
    FMOD_SOUND_FORMAT format;
    unsigned int decodebuffersize;
    int initialsubsound;
    int numsubsounds;
    // An array of inclusionlistnum subsound indices; the pointer and the count must be set
    // together.
    int* inclusionlist;
    int inclusionlistnum;
    // Supplies the samples of a sound made with FMOD_OPENUSER, which has no file behind it.
    FMOD_SOUND_PCMREADCALLBACK pcmreadcallback;
    FMOD_SOUND_PCMSETPOSCALLBACK pcmsetposcallback;
    FMOD_SOUND_NONBLOCKCALLBACK nonblockcallback;
    const char* dlsname;
    const char* encryptionkey;
    int maxpolyphony;
    void* userdata;
    FMOD_SOUND_TYPE suggestedsoundtype;
    // File callbacks for this one sound, in place of those given to System::setFileSystem.
    FMOD_FILE_OPENCALLBACK useropen;
    FMOD_FILE_CLOSECALLBACK userclose;
    FMOD_FILE_READCALLBACK userread;
    FMOD_FILE_SEEKCALLBACK userseek;
    FMOD_FILE_ASYNCREADCALLBACK userasyncread;
    FMOD_FILE_ASYNCCANCELCALLBACK userasynccancel;
    int speakermap;
    void* initialsoundgroup;
    // Counted in the unit named by initialseekpostype, so the two fields are set as a pair.
    unsigned int initialseekposition;
    FMOD_TIMEUNIT initialseekpostype;
    int ignoresetfilesystem;
    int cddaforceaspi;
    unsigned int audioqueuepolicy;
    unsigned int minmidigranularity;
    int nonblockthreadid;
};

// Declared ahead of its definition because the callback types name it, while the definition
// further down needs only a pointer to it to exist.
struct FMOD_DSP_STATE;
typedef FMOD_RESULT (*FMOD_DSP_CREATECALLBACK)(FMOD_DSP_STATE* dsp_state);
typedef FMOD_RESULT (*FMOD_DSP_RELEASECALLBACK)(FMOD_DSP_STATE* dsp_state);
typedef FMOD_RESULT (*FMOD_DSP_RESETCALLBACK)(FMOD_DSP_STATE* dsp_state);
// The length counts frames and the samples are interleaved, so a buffer holds length * channels
// floats: 1024 frames of stereo are 2048 floats. Input and output channel counts come separately,
// so size each buffer by its own.
typedef FMOD_RESULT (*FMOD_DSP_READCALLBACK)(FMOD_DSP_STATE* dsp_state, float* inbuffer, float* outbuffer, unsigned int length,
                                             int inchannels, int outchannels);
typedef FMOD_RESULT (*FMOD_DSP_SETPOSITIONCALLBACK)(FMOD_DSP_STATE* dsp_state, unsigned int pos);
typedef FMOD_RESULT (*FMOD_DSP_SETPARAMCALLBACK)(FMOD_DSP_STATE* dsp_state, int index, float value);
typedef FMOD_RESULT (*FMOD_DSP_GETPARAMCALLBACK)(FMOD_DSP_STATE* dsp_state, int index, float* value, char* valuestr);
typedef FMOD_RESULT (*FMOD_DSP_DIALOGCALLBACK)(FMOD_DSP_STATE* dsp_state, void* hwnd, int show);

struct FMOD_DSP_PARAMETERDESC
{
    float min;
    float max;
    float defaultval;
    // Room for 15 characters and the terminating zero; the same goes for the label.
    char name[16];
    char label[16];
    const char* description;
};

struct FMOD_DSP_DESCRIPTION
{
    char name[32];
    unsigned int version;
    int channels;
    FMOD_DSP_CREATECALLBACK create;
    FMOD_DSP_RELEASECALLBACK release;
    FMOD_DSP_RESETCALLBACK reset;
    FMOD_DSP_READCALLBACK read;
    FMOD_DSP_SETPOSITIONCALLBACK setposition;
    int numparameters;
    // Points to numparameters descriptions. The position in this array is the index that
    // setParameter and getParameter receive, so with two entries the indices are 0 and 1, and
    // reordering the entries renumbers them for callers.
    FMOD_DSP_PARAMETERDESC* paramdesc;
    FMOD_DSP_SETPARAMCALLBACK setparameter;
    FMOD_DSP_GETPARAMCALLBACK getparameter;
    FMOD_DSP_DIALOGCALLBACK config;
    int configwidth;
    int configheight;
    void* userdata;
};

// What a custom DSP's callbacks receive: the unit and its description's user
// data.
struct FMOD_DSP_STATE
{
    // The C handle, not an FMOD::DSP pointer, so a callback casts it before calling a method such
    // as getUserData.
    FMOD_DSP* instance;
    void* plugindata;
    unsigned short speakermask;
};

// A reverb's properties (80 bytes); levels in millibels, times in seconds.
struct FMOD_REVERB_PROPERTIES
{
    int Instance;
    int Environment;
    float EnvDiffusion;
    // Millibels are hundredths of a decibel: -600 is -6 dB, a gain of about 0.5, and -10000 is
    // -100 dB, a gain of 0.00001.
    int Room;
    int RoomHF;
    int RoomLF;
    float DecayTime;
    float DecayHFRatio;
    float DecayLFRatio;
    int Reflections;
    float ReflectionsDelay;
    int Reverb;
    float ReverbDelay;
    float ModulationTime;
    float ModulationDepth;
    float HFReference;
    float LFReference;
    float Diffusion;
    float Density;
    unsigned int Flags;
};
// Twenty fields of four bytes each make 80. Adding, dropping or widening a field stops the build
// here, but swapping two fields does not, so their order has to be kept by hand.
static_assert(sizeof(FMOD_REVERB_PROPERTIES) == 80, "the reverb record is 80 bytes");

// A channel's reverb send: Room is the send level in millibels (-10000 silent).
struct FMOD_REVERB_CHANNELPROPERTIES
{
    int Direct;
    int Room;
    unsigned int Flags;
    FMOD_DSP* ConnectionPoint;
};

namespace FMOD
{
// Named ahead of their definitions because the classes refer to each other: a System creates a
// Sound, and a Sound answers its System.
class System;
class Sound;
class Channel;
class ChannelGroup;
class DSP;
class DSPConnection;
class Reverb;

// The kit's reverb presets, in this order: off, generic, padded cell, room,
// bathroom, living room, stone room, auditorium, concert hall, cave, arena,
// hangar, carpeted hallway, hallway, stone corridor, alley, forest, city,
// mountains, quarry, plain, parking lot, sewer pipe, underwater, drugged,
// dizzy, psychotic.
constexpr int kReverbPresetCount = 27;
// Valid indices run from 0 (off) to 26 (psychotic). The result is a reference to a const record,
// so copy it before adjusting a value.
const FMOD_REVERB_PROPERTIES& ReverbPreset(int index);

// Belongs before System_Create, so that memory is not taken from one allocator and given back to
// another. The host supplies either a pool with its length or the callbacks.
FMOD_RESULT Memory_Initialize(void* poolmem, int poollen, FMOD_MEMORY_ALLOCCALLBACK useralloc, FMOD_MEMORY_REALLOCCALLBACK userrealloc,
                              FMOD_MEMORY_FREECALLBACK userfree, FMOD_MEMORY_TYPE memtypeflags);
FMOD_RESULT Memory_GetStats(int* currentalloced, int* maxalloced);
// The way to get a System, since its constructor is protected. Give the object back with
// System::release, not delete.
FMOD_RESULT System_Create(System** system);
// The release kit has no debug output: both answer FMOD_ERR_UNSUPPORTED.
FMOD_RESULT Debug_SetLevel(FMOD_DEBUGLEVEL level);
FMOD_RESULT Debug_GetLevel(FMOD_DEBUGLEVEL* level);
// The text for a result code; "Unknown error." beyond the last one. The
// parentheses keep the engine's logging macro of the same name off it.
const char*(ErrorString)(FMOD_RESULT result);

// What the host sets before the engine starts the kit: the output (no driver,
// or one driver that writes a WAV file) and the clock the outputs consume
// samples by. The clock answers seconds; without one the kit uses the time
// since init.
enum class HostOutput
{
    None,
    WavFile,
};
// The path concerns the WAV output; the fuzzer passes null with None.
void Host_SetOutput(HostOutput output, const char* wavPath);
// Takes no System, so the setting outlives any one of them. A caller that installs a temporary
// clock sets it back to null afterwards, as the fuzzer does. The user pointer is handed to the
// clock on each call.
void Host_SetClock(double (*clock)(void* user), void* user);
// Changes the driver list of every live system: its device callback (type 0)
// runs at its next update.
void Host_SetDrivers(HostOutput output, const char* wavPath);

// Has no data members or virtual methods: the pointer is just a handle, and the state behind it is
// kept elsewhere. The protected constructor and destructor stop callers from putting one on the
// stack or deleting it. The other classes below follow the same pattern.
class System
{
public:
    FMOD_RESULT release();
    FMOD_RESULT init(int maxchannels, FMOD_INITFLAGS flags, void* extradriverdata);
    // Undoes init but keeps the object, which can then be set up and started again; release ends
    // the object itself.
    FMOD_RESULT close();
    // Call it regularly from the host's loop. The device callback is run from here, so without
    // updates the host does not hear of a changed driver list.
    FMOD_RESULT update();

    FMOD_RESULT setOutput(FMOD_OUTPUTTYPE output);
    FMOD_RESULT getOutput(FMOD_OUTPUTTYPE* output);
    FMOD_RESULT getNumDrivers(int* numdrivers);
    FMOD_RESULT getDriverInfo(int id, char* name, int namelen, FMOD_GUID* guid);
    FMOD_RESULT getDriverCaps(int id, FMOD_CAPS* caps, int* controlpaneloutputrate, FMOD_SPEAKERMODE* controlpanelspeakermode);
    FMOD_RESULT setDriver(int driver);
    FMOD_RESULT getDriver(int* driver);
    FMOD_RESULT setSpeakerMode(FMOD_SPEAKERMODE speakermode);
    FMOD_RESULT getSpeakerMode(FMOD_SPEAKERMODE* speakermode);
    // Set before init. The two numbers multiply into the amount buffered: 1024 samples in 4
    // buffers are 4096, about 85 ms at 48000 Hz. Smaller values react faster but leave less slack
    // for a late mix.
    FMOD_RESULT setDSPBufferSize(unsigned int bufferlength, int numbuffers);
    FMOD_RESULT getDSPBufferSize(unsigned int* bufferlength, int* numbuffers);
    FMOD_RESULT setSoftwareFormat(int samplerate, FMOD_SOUND_FORMAT format, int numoutputchannels, int maxinputchannels,
                                  FMOD_DSP_RESAMPLER resamplemethod);
    FMOD_RESULT getSoftwareFormat(int* samplerate, FMOD_SOUND_FORMAT* format, int* numoutputchannels, int* maxinputchannels,
                                  FMOD_DSP_RESAMPLER* resamplemethod, int* bits);
    FMOD_RESULT setSoftwareChannels(int numsoftwarechannels);
    FMOD_RESULT getSoftwareChannels(int* numsoftwarechannels);
    // The number means nothing without its unit: 16384 is 16 KB of file in RAWBYTES but more than
    // 16 seconds in MS.
    FMOD_RESULT setStreamBufferSize(unsigned int filebuffersize, FMOD_TIMEUNIT filebuffersizetype);
    FMOD_RESULT setCallback(FMOD_SYSTEM_CALLBACK callback);
    FMOD_RESULT set3DRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback);
    // The distance factor says how many game units make a metre, for example 100 when the game
    // works in centimetres.
    FMOD_RESULT set3DSettings(float dopplerscale, float distancefactor, float rolloffscale);
    // Forward and up are directions and should be of unit length and at right angles, since the
    // panning is worked out from them.
    FMOD_RESULT set3DListenerAttributes(int listener, const FMOD_VECTOR* pos, const FMOD_VECTOR* vel, const FMOD_VECTOR* forward,
                                        const FMOD_VECTOR* up);
    // Install the callbacks before the first createSound that needs them. The fuzzer gives null
    // for both async callbacks, and -1 as the block alignment.
    FMOD_RESULT setFileSystem(FMOD_FILE_OPENCALLBACK useropen, FMOD_FILE_CLOSECALLBACK userclose, FMOD_FILE_READCALLBACK userread,
                              FMOD_FILE_SEEKCALLBACK userseek, FMOD_FILE_ASYNCREADCALLBACK userasyncread,
                              FMOD_FILE_ASYNCCANCELCALLBACK userasynccancel, int blockalign);
    FMOD_RESULT getVersion(unsigned int* version);
    // A 64-bit count of samples split in two: hi * 4294967296 + lo. A count of 5000000000 is hi 1
    // and lo 705032704. The low half alone wraps after about 25 hours at 48000 Hz, so compare
    // both.
    FMOD_RESULT getDSPClock(unsigned int* hi, unsigned int* lo);

    FMOD_RESULT getMasterChannelGroup(ChannelGroup** channelgroup);
    FMOD_RESULT createChannelGroup(const char* name, ChannelGroup** channelgroup);
    // The mode decides whether the first argument is a file name or, with FMOD_OPENMEMORY, the
    // data itself. The exinfo may be null when the source describes itself. Check the result
    // before using the sound: after a refusal the fuzzer expects its null pointer to be unchanged.
    FMOD_RESULT createSound(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound);
    FMOD_RESULT createStream(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound);
    // Start paused to set volume, position or delay before the first sample is heard, then call
    // setPaused(false).
    FMOD_RESULT playSound(FMOD_CHANNELINDEX channelid, Sound* sound, bool paused, Channel** channel);
    FMOD_RESULT playDSP(FMOD_CHANNELINDEX channelid, DSP* dsp, bool paused, Channel** channel);
    FMOD_RESULT createDSP(FMOD_DSP_DESCRIPTION* description, DSP** dsp);
    FMOD_RESULT createDSPByType(FMOD_DSP_TYPE type, DSP** dsp);
    FMOD_RESULT createReverb(Reverb** reverb);

    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);

protected:
    System() = default;
    ~System() = default;
};

// Holds the audio and its defaults, while what belongs to one playback, such as position and
// current volume, sits on the Channel. A bank is a Sound whose audio is in its subsounds.
class Sound
{
public:
    FMOD_RESULT release();
    FMOD_RESULT getSystemObject(System** system);
    FMOD_RESULT getLength(unsigned int* length, FMOD_TIMEUNIT lengthtype);
    FMOD_RESULT getFormat(FMOD_SOUND_TYPE* type, FMOD_SOUND_FORMAT* format, int* channels, int* bits);
    // Outputs the caller does not want may be null; the fuzzer asks for the frequency alone.
    FMOD_RESULT getDefaults(float* frequency, float* volume, float* pan, int* priority);
    FMOD_RESULT getOpenState(FMOD_OPENSTATE* openstate, unsigned int* percentbuffered, bool* starving);
    FMOD_RESULT getNumSubSounds(int* numsubsounds);
    // Indices run from 0 to getNumSubSounds - 1. A subsound belongs to its parent, so release the
    // parent and drop pointers to the subsounds with it.
    FMOD_RESULT getSubSound(int index, Sound** subsound);
    FMOD_RESULT setMode(FMOD_MODE mode);
    FMOD_RESULT getMode(FMOD_MODE* mode);
    // Start and end each carry their own unit, so a loop may start at a PCM sample and end at a
    // millisecond.
    FMOD_RESULT setLoopPoints(unsigned int loopstart, FMOD_TIMEUNIT loopstarttype, unsigned int loopend, FMOD_TIMEUNIT loopendtype);
    FMOD_RESULT getLoopPoints(unsigned int* loopstart, FMOD_TIMEUNIT loopstarttype, unsigned int* loopend, FMOD_TIMEUNIT loopendtype);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);

protected:
    Sound() = default;
    ~Sound() = default;
};

// A channel is a generational handle: once its voice ends, or another sound
// takes its slot, every call answers FMOD_ERR_INVALID_HANDLE.
class Channel
{
public:
    FMOD_RESULT stop();
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT getPaused(bool* paused);
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    // In Hz, and it changes pitch and duration together: a 44100 Hz sound set to 88200 plays an
    // octave up in half the time.
    FMOD_RESULT setFrequency(float frequency);
    FMOD_RESULT getFrequency(float* frequency);
    FMOD_RESULT setPan(float pan);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT setPriority(int priority);
    FMOD_RESULT setMode(FMOD_MODE mode);
    FMOD_RESULT getMode(FMOD_MODE* mode);
    FMOD_RESULT setPosition(unsigned int position, FMOD_TIMEUNIT postype);
    FMOD_RESULT getPosition(unsigned int* position, FMOD_TIMEUNIT postype);
    // For the clock kinds the two values are the high and low halves of a 64-bit time, as read
    // from System::getDSPClock. Add an offset to the joined number, not to the low half, or a
    // carry is lost.
    FMOD_RESULT setDelay(FMOD_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo);
    FMOD_RESULT getDelay(FMOD_DELAYTYPE delaytype, unsigned int* delayhi, unsigned int* delaylo);
    FMOD_RESULT setChannelGroup(ChannelGroup* channelgroup);
    FMOD_RESULT getChannelGroup(ChannelGroup** channelgroup);
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel);
    FMOD_RESULT set3DMinMaxDistance(float mindistance, float maxdistance);
    FMOD_RESULT set3DPanLevel(float level);
    FMOD_RESULT set3DSpread(float angle);
    FMOD_RESULT set3DDopplerLevel(float level);
    // Angles are in degrees, with the inside cone no wider than the outside one; outsidevolume is
    // the gain beyond the outer cone.
    FMOD_RESULT set3DConeSettings(float insideconeangle, float outsideconeangle, float outsidevolume);
    FMOD_RESULT set3DConeOrientation(FMOD_VECTOR* orientation);
    FMOD_RESULT get3DConeOrientation(FMOD_VECTOR* orientation);
    FMOD_RESULT setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* prop);
    FMOD_RESULT getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* prop);
    FMOD_RESULT setCallback(FMOD_CHANNEL_CALLBACK callback);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);
    // The handle goes stale when the voice ends, so polling code must take an error as "no longer
    // playing" too, not just a false answer.
    FMOD_RESULT isPlaying(bool* isplaying);
    // A virtual voice keeps its place in time without being mixed, so it still counts as playing
    // although it is not heard.
    FMOD_RESULT isVirtual(bool* isvirtual);
    FMOD_RESULT getCurrentSound(Sound** sound);

protected:
    Channel() = default;
    ~Channel() = default;
};

// Groups form a tree under the master group that System::getMasterChannelGroup returns; addGroup
// hangs one group below another.
class ChannelGroup
{
public:
    FMOD_RESULT release();
    FMOD_RESULT addGroup(ChannelGroup* group);
    FMOD_RESULT getParentGroup(ChannelGroup** group);
    // Scales what is below it in the tree: a channel at 0.5 in a group at 0.5 is heard at 0.25,
    // while the channel's own volume stays as set.
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    FMOD_RESULT setPitch(float pitch);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT addDSP(DSP* dsp, DSPConnection** connection);
    FMOD_RESULT getDSPHead(DSP** dsp);
    FMOD_RESULT getNumChannels(int* numchannels);
    // Indices follow the current membership, which changes as voices end, so don't keep an index
    // between updates.
    FMOD_RESULT getChannel(int index, Channel** channel);
    FMOD_RESULT getNumGroups(int* numgroups);
    FMOD_RESULT getGroup(int index, ChannelGroup** group);
    FMOD_RESULT getName(char* name, int namelen);
    // Weighs the group's channels when ranking them for real voices; no gain.
    FMOD_RESULT setAudibilityFactor(float factor);

protected:
    ChannelGroup() = default;
    ~ChannelGroup() = default;
};

// A node in the mixing graph. Audio flows from inputs to outputs, and each link between two units
// is a DSPConnection.
class DSP
{
public:
    FMOD_RESULT release();
    // The target feeds this unit, not the other way round: a.addInput(b) sends b's signal into a.
    FMOD_RESULT addInput(DSP* target, DSPConnection** connection);
    FMOD_RESULT disconnectFrom(DSP* target);
    FMOD_RESULT disconnectAll(bool inputs, bool outputs);
    // Takes the unit out and joins its neighbours, whereas disconnectAll just cuts links and can
    // leave what fed the unit unheard.
    FMOD_RESULT remove();
    FMOD_RESULT getNumInputs(int* numinputs);
    FMOD_RESULT getNumOutputs(int* numoutputs);
    FMOD_RESULT getInput(int index, DSP** input, DSPConnection** inputconnection);
    FMOD_RESULT getOutput(int index, DSP** output, DSPConnection** outputconnection);
    FMOD_RESULT setActive(bool active);
    FMOD_RESULT getActive(bool* active);
    // A bypassed unit lets the signal through unprocessed; an inactive one is not run at all, and
    // neither are the inputs that feed it.
    FMOD_RESULT setBypass(bool bypass);
    FMOD_RESULT getBypass(bool* bypass);
    FMOD_RESULT reset();
    FMOD_RESULT setParameter(int index, float value);
    FMOD_RESULT getParameter(int index, float* value, char* valuestr, int valuestrlen);
    FMOD_RESULT getNumParameters(int* numparams);
    FMOD_RESULT getInfo(char* name, unsigned int* version, int* channels, int* configwidth, int* configheight);
    FMOD_RESULT getType(FMOD_DSP_TYPE* type);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);

protected:
    DSP() = default;
    ~DSP() = default;
};

// Has no release method: the link lasts as long as the two units are joined, so drop the pointer
// when they are disconnected.
class DSPConnection
{
public:
    FMOD_RESULT getInput(DSP** input);
    FMOD_RESULT getOutput(DSP** output);
    // A gain on this link alone, so one unit can feed two outputs at different levels.
    FMOD_RESULT setMix(float volume);
    FMOD_RESULT getMix(float* volume);

protected:
    DSPConnection() = default;
    ~DSPConnection() = default;
};

class Reverb
{
public:
    FMOD_RESULT release();
    // The effect is full within mindistance of the position and fades to nothing at maxdistance.
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* position, float mindistance, float maxdistance);
    FMOD_RESULT setProperties(const FMOD_REVERB_PROPERTIES* properties);
    FMOD_RESULT getProperties(FMOD_REVERB_PROPERTIES* properties);
    FMOD_RESULT setActive(bool active);
    FMOD_RESULT getActive(bool* active);

protected:
    Reverb() = default;
    ~Reverb() = default;
};
} // namespace FMOD
