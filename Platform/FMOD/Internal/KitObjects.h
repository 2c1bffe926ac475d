#pragma once

// The kit's objects behind the public handles, and the mixer's state. Which
// thread writes what: the main thread changes every field under the system's
// lock (but a group's audibility factor, which only it reads); the mixer thread
// reads them and writes the voices' playback state and the DSP clock under the
// same lock, block by block.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>

#include "Platform/FMOD/FMOD.h"
#include "Platform/FMOD/Internal/Decoders.h"
#include "Platform/FMOD/Internal/KitMemory.h"

namespace FMOD::Kit
{
struct SystemImpl;
struct GroupImpl;
struct DSPImpl;
struct ChannelSlot;

struct ConnectionImpl : DSPConnection
{
    DSPImpl* input = nullptr;
    DSPImpl* output = nullptr;
    float mix = 1.0f;
};

enum class UnitKind
{
    Mixer,  // sums its inputs
    Custom, // a description's read callback
    Lowpass,
    Channel, // a channel's voice, or the DSP it plays
    Reverb,  // "SFX Reverb": the channels' reverb sends
    Output,  // the sound card's unit at the graph's root
};

struct DSPImpl : DSP
{
    SystemImpl* system = nullptr;
    UnitKind kind = UnitKind::Mixer;
    FMOD_DSP_TYPE type = FMOD_DSP_TYPE_MIXER;
    FMOD_DSP_DESCRIPTION description{};
    FMOD_DSP_STATE state{};
    bool active = true;
    bool bypass = false;
    void* userData = nullptr;
    GroupImpl* group = nullptr;     // set on a group's own mixing unit
    ChannelSlot* channel = nullptr; // set on a channel's unit
    Vector<ConnectionImpl*> inputs;
    Vector<ConnectionImpl*> outputs;
    Vector<float> parameters;
    Vector<float, FMOD_MEMORY_DSP_OUTPUTBUFFER> buffer;
    uint64_t processedBlock = ~0ull;
    bool processing = false;
    // Low-pass state, per output channel.
    float lowpass[8][4] = {};
};

struct GroupImpl : ChannelGroup
{
    SystemImpl* system = nullptr;
    char name[64] = {};
    GroupImpl* parent = nullptr;
    Vector<GroupImpl*> children;
    DSPImpl* unit = nullptr; // the group's mixing unit: its channels and child groups meet here
    DSPImpl* head = nullptr; // the last unit of the group's chain, connected to the parent
    float volume = 1.0f;
    float pitch = 1.0f;
    bool mute = false;
    // Read only by the caller's thread (voice ranking at update), so set
    // without the system's lock; atomic so that no reader can race it.
    std::atomic<float> audibility{1.0f};
    bool master = false;
    // The in-use channel slots whose group this is, kept by JoinGroup as they
    // join and leave it, so counting them scans no slots.
    int channelCount = 0;
};

struct SoundImpl : Sound
{
    SystemImpl* system = nullptr;
    FMOD_MODE mode = 0;
    std::atomic<int> openState{FMOD_OPENSTATE_LOADING};
    FMOD_RESULT openResult = FMOD_OK;
    std::atomic<bool> cancelled{false};
    FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_PCMFLOAT;
    int channels = 1;
    int rate = 44100;
    uint64_t frames = 0;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0; // inclusive, in PCM frames
    void* userData = nullptr;
    FMOD_CREATESOUNDEXINFO info{};
    Vector<char> name;
    const char* nameObject = nullptr; // the name as given, when the sound's own callbacks open it
    // Sample: decoded frames. Compressed sample and bank: the encoded bytes.
    Vector<float, FMOD_MEMORY_SAMPLEDATA> samples;
    Vector<uint8_t, FMOD_MEMORY_SAMPLEDATA> encoded;
    uint64_t encodedOffset = 0; // a bank sub-sound's window of its parent's bytes
    uint64_t encodedLength = 0;
    // Stream: the one decoder over the file, given to the channel that plays it.
    Decoder* stream = nullptr;
    bool streamInUse = false;
    SoundImpl* parent = nullptr;
    Vector<SoundImpl*> subSounds;
    bool released = false;
};

struct ReverbImpl : Reverb
{
    SystemImpl* system = nullptr;
    FMOD_REVERB_PROPERTIES properties{};
    FMOD_VECTOR position{};
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    bool active = true;
    bool placed = false;
};

struct Vector3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct ChannelSlot
{
    uint32_t generation = 1;
    int index = 0;
    bool inUse = false;
    bool ended = false; // reached its end in the mixer; the end callback runs at the next update
    SoundImpl* sound = nullptr;
    DSPImpl* playedDSP = nullptr;
    DSPImpl* unit = nullptr;
    GroupImpl* group = nullptr;
    Decoder* decoder = nullptr; // compressed sample or stream
    bool ownsDecoder = false;
    Vector<float, FMOD_MEMORY_STREAM_DECODE> window; // decoded frames [windowStart, windowStart + windowFrames)
    uint64_t windowStart = 0;
    uint64_t windowFrames = 0;
    uint64_t decoderNext = 0; // the frame the decoder reads next
    uint64_t position = 0;    // 32.32 fixed-point frames
    bool paused = false;
    bool mute = false;
    float volume = 1.0f;
    float frequency = 0.0f;
    float pan = 0.0f;
    int priority = 128;
    FMOD_MODE mode = 0;
    uint64_t delay[4] = {};
    bool hasDelay[4] = {};
    Vector3 position3D, velocity3D;
    float minDistance = 1.0f, maxDistance = 10000.0f;
    float panLevel = 1.0f, spread = 0.0f, dopplerLevel = 1.0f;
    float coneInside = 360.0f, coneOutside = 360.0f, coneOutsideVolume = 1.0f;
    FMOD_VECTOR coneOrientation{0.0f, 0.0f, 1.0f};
    FMOD_REVERB_CHANNELPROPERTIES reverb{0, 0, 0, nullptr};
    FMOD_CHANNEL_CALLBACK callback = nullptr;
    void* userData = nullptr;
    bool isVirtual = false;
    bool reportedVirtual = false;
    bool rendered = false; // mixed or advanced in the current block
    // Computed at update on the main thread.
    float attenuation = 1.0f;
    float pan3D = 0.0f;
    float doppler = 1.0f;
};

struct DriverInfo
{
    HostOutput output = HostOutput::None;
    char wavPath[512] = {};
};

struct SystemImpl : System
{
    int slot = 0;
    std::recursive_mutex lock;
    bool initialised = false;
    void* userData = nullptr;
    // Settings before init.
    FMOD_OUTPUTTYPE outputType = FMOD_OUTPUTTYPE_AUTODETECT;
    DriverInfo drivers;
    int driver = 0;
    FMOD_SPEAKERMODE speakerMode = FMOD_SPEAKERMODE_STEREO;
    unsigned int bufferLength = 1024;
    int bufferCount = 4;
    int rate = 48000;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_PCMFLOAT;
    int maxInputs = 8;
    FMOD_DSP_RESAMPLER resampler = FMOD_DSP_RESAMPLER_LINEAR;
    int softwareChannels = 64;
    unsigned int streamBufferSize = 16384;
    FMOD_SYSTEM_CALLBACK callback = nullptr;
    FMOD_3D_ROLLOFFCALLBACK rolloff = nullptr;
    float dopplerScale = 1.0f, distanceFactor = 1.0f, rolloffScale = 1.0f;
    Vector3 listenerPosition, listenerVelocity;
    Vector3 listenerForward{0.0f, 0.0f, 1.0f}, listenerUp{0.0f, 1.0f, 0.0f};
    FMOD_FILE_OPENCALLBACK fileOpen = nullptr;
    FMOD_FILE_CLOSECALLBACK fileClose = nullptr;
    FMOD_FILE_READCALLBACK fileRead = nullptr;
    FMOD_FILE_SEEKCALLBACK fileSeek = nullptr;
    bool driversChanged = false;

    // Running state.
    int outChannels = 2;
    Vector<ChannelSlot> channels;
    Vector<GroupImpl*> groups;
    Vector<DSPImpl*> dsps;
    Vector<SoundImpl*> sounds;
    Vector<ReverbImpl*> reverbs;
    GroupImpl* masterGroup = nullptr;
    DSPImpl* outputUnit = nullptr;
    DSPImpl* reverbUnit = nullptr;
    Vector<float, FMOD_MEMORY_DSP_OUTPUTBUFFER> reverbSend;
    Vector<float, FMOD_MEMORY_DSP_OUTPUTBUFFER> voiceScratch;
    Vector<float, FMOD_MEMORY_DSP_OUTPUTBUFFER> reverbState; // comb and all-pass delay lines
    uint32_t reverbCursor[8] = {};
    float reverbFilter[4] = {};
    float reverbGain = 0.0f; // from the reverbs' properties and places, set at update
    float reverbFeedback = 0.0f;
    uint64_t block = 0;
    std::atomic<uint64_t> dspClock{0}; // frames mixed; the mixer thread writes it under mixMutex
    FILE* wavFile = nullptr;
    uint64_t wavFrames = 0;
    Vector<int16_t> wavBlock;
    double clockStart = 0.0;

    // The mixer thread mixes every block up to target, then says so.
    std::thread mixer;
    std::mutex mixMutex;
    std::condition_variable mixWake;
    std::condition_variable mixDone;
    std::atomic<uint64_t> targetClock{0};
    std::atomic<bool> stopMixer{false};

    // The stream thread reads streams' files ahead (System.cpp, StreamSource).
    std::thread streamer;
    std::mutex streamMutex;
    std::condition_variable streamWake;
    std::condition_variable streamFilled;
    Vector<ByteSource*> streams;
    size_t streamTurn = 0;
    bool stopStreamer = false;

    // The open thread runs non-blocking opens in order.
    std::thread opener;
    std::mutex openMutex;
    std::condition_variable openWake;
    std::condition_variable openIdle;
    Vector<SoundImpl*> openQueue;
    SoundImpl* opening = nullptr;
    bool stopOpener = false;
};
} // namespace FMOD::Kit
