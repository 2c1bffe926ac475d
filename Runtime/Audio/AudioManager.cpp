/*
 * Owns the FMOD system and drives everything that plays through it. AwakeAfterLoad starts the
 * system with InitFMOD, or restarts it with ResetSoundSystem when a stored setting differs from
 * its m_Active copy. Each frame, Update advances the mixers, moves scheduled sources to the
 * playing list, updates listeners and sources, runs the kit's own update and then handles resets
 * and change notices that were put off. The two source lists share m_SourceListsMutex, and loops
 * run over copies so that an updated source may unlist itself. When m_DisableAudio is set, most
 * entry points do nothing.
 */
#include "Runtime/Audio/AudioManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioKitCallbacks.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioLists.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/ReverbZone.h"
#include "Runtime/Audio/ScriptSampleBuffers.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileTypes.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Player/NativePlugins.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Time/TimeManager.h"

namespace
{
constexpr const char kAudioManagerSourcePath[] = "Runtime/Audio/AudioManager";
constexpr FMOD_DEBUGLEVEL kWantedDebugLevel = 0x09000000;

// One record for the process: InitFMOD fills it, Update refreshes the rate and flags, and the
// master DSP advances the clock from the mixer thread, which is why that field is atomic.
AudioHostInfo s_AudioHostInfo;
std::atomic<uint64_t> s_FMODAllocationCount{0};
std::atomic<uint64_t> s_FMODFileOpenCount{0};
// The manager whose system raised the device callback; one system per process.
AudioManager* s_DeviceCallbackManager = nullptr;

// The master DSP passes its input through and counts the mixed frames into
// the host clock. Mixer thread.
int MasterDSPProcess(AudioEffectState* state, float* in, float* out, unsigned int length, int inChannels, int)
{
    // The length counts frames, so the copy multiplies by channels and sample size: 1024 stereo
    // frames are 1024 * 2 * 4 = 8192 bytes. The output must have room for as many channels as the
    // input.
    std::memcpy(out, in, static_cast<size_t>(length) * static_cast<size_t>(inChannels) * sizeof(float));
    // Adds frames, not samples: a block of 1024 stereo frames moves the clock by 1024. Relaxed
    // order is enough because the counter publishes no other data.
    static_cast<AudioHostInfo*>(state->hostRecord)->dspClock.fetch_add(length, std::memory_order_relaxed);
    return 0;
}

// A null pointer counts as zero too, so SetOutputDevice treats both as a request for the default
// driver.
bool IsZeroGUID(const FMOD_GUID* guid)
{
    static const FMOD_GUID kZero = {};
    return guid == nullptr || std::memcmp(guid, &kZero, sizeof(FMOD_GUID)) == 0;
}

bool SameGUID(const FMOD_GUID& a, const FMOD_GUID& b)
{
    return std::memcmp(&a, &b, sizeof(FMOD_GUID)) == 0;
}

// Splits the float into exponent and mantissa and fits a cubic over the mantissa, which meets 0
// and 1 at its ends so that powers of two join up. For 8 the exponent is 3 and m is 0, giving 3;
// for 3 it is 1 plus about 0.585. Zero gives -127 instead of minus infinity, and the sign bit is
// ignored.
float AudioManagerFastLog2(float x)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &x, 4);
    const float exponent = static_cast<float>(static_cast<int32_t>((bits >> 23) & 0xFFu) - 127);
    const uint32_t mantissaBits = (bits & 0x7FFFFFu) | 0x3F800000u;
    float m = 0.0f;
    std::memcpy(&m, &mantissaBits, 4);
    m -= 1.0f;
    return exponent + m * 1.4379071f + m * m * (0.19438113f * m - 0.6322882f);
}
} // namespace

// The kit's memory type selects the label: streams, samples and DSP buffers
// each have their own, everything else is the kit's general label.
MemoryLabel LabelForFMODMemoryType(FMOD_MEMORY_TYPE type)
{
    // Just the low 16 bits choose, so flags above them do not matter. The match is on whole
    // values: a type with several of these bits set, such as 3, falls to the general label.
    switch (type & 0xFFFFu)
    {
    case 1:
    case 2:
        return MemLabel::FMODStream;
    case 4:
        return MemLabel::FMODSample;
    case 8:
        return MemLabel::FMODExtraDSP;
    default:
        return MemLabel::FMOD;
    }
}

// Blocks are aligned to 16 bytes. The label comes from the type alone, so FMODMemoryFree reaches
// the same one as long as the kit passes the same type again.
void* FMODMemoryAlloc(unsigned int size, FMOD_MEMORY_TYPE type)
{
    s_FMODAllocationCount.fetch_add(1, std::memory_order_relaxed);
    return MallocWithLabel(size, 16, LabelForFMODMemoryType(type), kAllocateOptionsNone, __FILE__, __LINE__);
}

void* FMODMemoryRealloc(void* pointer, unsigned int size, FMOD_MEMORY_TYPE type)
{
    s_FMODAllocationCount.fetch_add(1, std::memory_order_relaxed);
    return ReallocWithLabel(pointer, size, 16, LabelForFMODMemoryType(type), kAllocateOptionsNone, __FILE__, __LINE__);
}

void FMODMemoryFree(void* pointer, FMOD_MEMORY_TYPE type)
{
    FreeWithLabel(pointer, LabelForFMODMemoryType(type));
}

// The kit reads every file through the engine's file system, so archives and
// packed data work; these run on the kit's open and stream threads too.
FMOD_RESULT FMODFileOpen(const char* name, int, unsigned int* fileSize, void** handle, void**)
{
    // Counts every request, including those that fail below.
    s_FMODFileOpenCount.fetch_add(1, std::memory_order_relaxed);
    if (name == nullptr || fileSize == nullptr || handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    const EngineString path = PathToAbsolute(name);
    // The accessor becomes the kit's file handle. From a successful open until FMODFileClose the
    // kit holds it; on a failed open it is deleted here and the handle is left unset.
    FileAccessor* accessor = KORVA_NEW(FileAccessor, MemLabel::Audio);
    if (accessor == nullptr)
        return FMOD_ERR_MEMORY;
    if (!accessor->Open(path.c_str(), kFileOpenRead))
    {
        KORVA_DELETE(accessor, MemLabel::Audio);
        return FMOD_ERR_FILE_NOTFOUND;
    }
    // The kit's size is 32 bits wide, so a larger file is reported at the limit: 5 GB becomes
    // 0xFFFFFFFF rather than wrapping round to 1 GB.
    const uint64_t size = accessor->Size();
    *fileSize = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned int>(size);
    *handle = accessor;
    return FMOD_OK;
}

FMOD_RESULT FMODFileClose(void* handle, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_INVALID_HANDLE_FILE;
    FileAccessor* accessor = static_cast<FileAccessor*>(handle);
    const bool closed = accessor->Close();
    // Deleted even when closing failed, so the handle is dead after this call whatever the result
    // says.
    KORVA_DELETE(accessor, MemLabel::Audio);
    return closed ? FMOD_OK : FMOD_ERR_FILE_BAD;
}

FMOD_RESULT FMODFileRead(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_INVALID_HANDLE_FILE;
    uint64_t read = 0;
    if (!static_cast<FileAccessor*>(handle)->Read(size, buffer, &read))
        return FMOD_ERR_FILE_BAD;
    if (bytesRead != nullptr)
        *bytesRead = static_cast<unsigned int>(read);
    // A short read is the end of the file, and the bytes that were read still count: asking for
    // 4096 with 1000 left stores 1000 and returns the end-of-file code.
    return read < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT FMODFileSeek(void* handle, unsigned int position, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_INVALID_HANDLE_FILE;
    return static_cast<FileAccessor*>(handle)->Seek(position, kFileSeekBegin) ? FMOD_OK : FMOD_ERR_FILE_BAD;
}

// For use inside AudioManager members, since it calls ReportFMODError on this object. The call is
// evaluated once, and the do/while makes the macro a single statement, which the unbraced if/else
// in RestoreFilterBypassStates depends on. A failure is logged and execution goes on.
#define FMOD_REPORT(call, text)                                                                                                            \
    do                                                                                                                                     \
    {                                                                                                                                      \
        const FMOD_RESULT reportResult = (call);                                                                                           \
        if (reportResult != FMOD_OK)                                                                                                       \
            ReportFMODError(reportResult, __LINE__, text);                                                                                 \
    } while (false)

AudioHostInfo& GetAudioHostInfo()
{
    return s_AudioHostInfo;
}

uint64_t GetFMODAllocationCount()
{
    return s_FMODAllocationCount.load(std::memory_order_relaxed);
}

uint64_t GetFMODFileOpenCount()
{
    return s_FMODFileOpenCount.load(std::memory_order_relaxed);
}

// The sign of the time selects its meaning. A positive time is a point on the clock without
// pauses, so paused ticks are added: 2.0 at 48000 Hz with 1000 paused ticks gives 97000. A
// negative time is a delay from now: -0.5 with now at 10000 gives 34000. Zero gives 0, no
// scheduled start.
uint64_t ComputeScheduledStartClock(double time, uint64_t now, int32_t outputRate, uint64_t pausedTicks)
{
    if (time > 0.0)
        return static_cast<uint64_t>(time * outputRate) + pausedTicks;
    if (time < 0.0)
        return now + static_cast<uint64_t>(-time * outputRate);
    return 0;
}

// Gives the share of the remaining distance to cover per sample so that the given fraction is
// covered after that many samples. For 0.5 in 2 samples, log2(0.5) / 2 is -0.5, the power is about
// 0.71 and the result about 0.29; two such steps leave 0.71 * 0.71, about one half.
float ComputeSmoothingCoefficient(float fraction, float samples)
{
    if (samples <= 0.0f)
        return 1.0f;
    // With a fraction of 1 the logarithm is that of zero, which the fast version gives as -127.
    // The limit keeps fewer than one sample from pushing the exponent lower still.
    const float y = std::max(AudioManagerFastLog2(1.0f - fraction) * (1.0f / samples), -127.0f);
    return 1.0f - AudioFastExp2(y);
}

float AudioFastExp2(float y)
{
    // The exponent becomes an int: outside the float's range (or NaN, from a
    // damaged stored level) it is limited first, which gives 0 or infinity.
    y = y > -127.0f ? std::min(y, 128.0f) : -127.0f;
    // Whole part and remainder are handled apart: 1.5 gives 2^1 times a mantissa of about 1.42, so
    // about 2.84. Rounding down keeps the remainder in 0 to 1 for negative input too, so -0.5
    // becomes -1 and 0.5.
    const float whole = std::floor(y);
    const float f = y - whole;
    const float mantissa = 1.0f + 0.6822701f * f + 0.31772992f * f * f;
    // The power of two built from its bits and multiplied in: exactly what
    // ldexp gives (one rounding, at the ends too), without its library call.
    // The ends (2^-127, 2^128) lie outside the normal exponents: one step
    // inside and a second, exact factor.
    const int exponent = static_cast<int>(whole);
    const int inside = std::clamp(exponent, -126, 127);
    const float scale = std::bit_cast<float>(static_cast<uint32_t>(inside + 127) << 23);
    const float edge = exponent < -126 ? 0.5f : exponent > 127 ? 2.0f : 1.0f;
    return mantissa * scale * edge;
}

KORVA_IMPLEMENT_OBJECT_CLASS(AudioManager)

AudioManager::AudioManager(MemoryLabel label, ObjectCreationMode mode)
    : AudioManagerBase(label, mode), m_Sources(MemLabel::Audio), m_Listeners(MemLabel::Audio), m_ScheduledSources(MemLabel::Audio),
      m_Mixers(MemLabel::Audio), m_ReverbZones(MemLabel::Audio), m_EffectDefinitions(MemLabel::Audio)
{
    SetDefaultValues();
    // The registration is left out for a manager created off the main thread; the callback list is
    // shared by the whole process.
    if (mode != ObjectCreationMode::kCreateObjectFromNonMainThread)
        GetGlobalCallbacks().worldDestroyed.Register(&AudioManager::WorldUnloadHook);
}

AudioManager::~AudioManager()
{
    GetGlobalCallbacks().worldDestroyed.Unregister(&AudioManager::WorldUnloadHook);
    // The device callback is a plain function that finds its manager through this pointer, so it
    // must not outlive the object. A newer manager that has taken the place is left alone.
    if (s_DeviceCallbackManager == this)
        s_DeviceCallbackManager = nullptr;
}

// The managed arrays die with the world's scripts; each loaded world gets new ones.
void AudioManager::WorldUnloadHook()
{
    // Being static, the hook looks the manager up itself. Buffers that were never asked for are
    // not created here.
    if (AudioManager* manager = GetAudioManagerPtr())
        if (manager->m_ScriptSampleBuffers != nullptr)
            manager->m_ScriptSampleBuffers->Allocate();
}

// Created on first use and owned by the manager. The reference stays good until
// CleanupBeforeDestroy deletes the object; WorldUnloadHook renews the contents in place.
ScriptSampleBuffers& AudioManager::GetScriptSampleBuffers()
{
    if (m_ScriptSampleBuffers == nullptr)
        m_ScriptSampleBuffers = new ScriptSampleBuffers();
    return *m_ScriptSampleBuffers;
}

void AudioManager::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<AudioManager>::Get());
}

void AudioManager::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

// A sample rate or buffer size of 0 means that the driver's own value is used; InitNormal resolves
// both when the system starts.
void AudioManager::SetDefaultValues()
{
    m_Volume = 1.0f;
    m_RolloffScale = 1.0f;
    m_DopplerFactor = 1.0f;
    m_SpeakerMode = FMOD_SPEAKERMODE_STEREO;
    m_SampleRate = 0;
    m_DSPBufferSize = 0;
    m_VirtualVoiceCount = 512;
    m_RealVoiceCount = 32;
    m_SpatializerPlugin.clear();
    m_DisableAudio = false;
    m_VirtualizeEffects = true;
}

void AudioManager::ResetToDefaults()
{
    AudioManagerBase::ResetToDefaults();
    SetDefaultValues();
    m_RequestedDevice = {};
    m_CurrentDevice = {};
}

// Stores the values unchecked and leaves the running system as it is. InitNormal limits them
// through CheckConsistency, and AwakeAfterLoad is what notices the difference and restarts.
void AudioManager::SetRawSettings(float volume, float rolloff, float doppler, int32_t speakerMode, int32_t sampleRate, int32_t bufferSize,
                                  int32_t virtualVoices, int32_t realVoices)
{
    m_Volume = volume;
    m_RolloffScale = rolloff;
    m_DopplerFactor = doppler;
    m_SpeakerMode = speakerMode;
    m_SampleRate = sampleRate;
    m_DSPBufferSize = bufferSize;
    m_VirtualVoiceCount = virtualVoices;
    m_RealVoiceCount = realVoices;
}

// Brings stored settings into the ranges that the start-up code passes to the kit. For the rate
// and the buffer size 0 stays allowed as the choice of the driver's value, while a rate of 192000
// becomes 96000.
void AudioManager::CheckConsistency()
{
    AudioManagerBase::CheckConsistency();
    m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
    m_RolloffScale = std::clamp(m_RolloffScale, 0.0f, 10.0f);
    m_DopplerFactor = std::clamp(m_DopplerFactor, 0.0f, 10.0f);
    m_SpeakerMode = std::clamp(m_SpeakerMode, 1, 7);
    m_SampleRate = std::clamp(m_SampleRate, 0, 96000);
    m_DSPBufferSize = std::clamp(m_DSPBufferSize, 0, 8192);
    m_VirtualVoiceCount = std::clamp(m_VirtualVoiceCount, 1, 4095);
    m_RealVoiceCount = std::clamp(m_RealVoiceCount, 1, 255);
}

// Lets go of everything that depends on the kit before the system itself, and of the effect
// definitions last, because the DSPs made from them must be gone first.
void AudioManager::CleanupBeforeDestroy()
{
    {
        // The lock ends with this block. The mutex is not recursive, so holding it across
        // CloseFMOD would block a source that unlists itself through RemoveSource while it is
        // being released.
        std::lock_guard<std::mutex> lists(m_SourceListsMutex);
        m_Sources.clear();
        m_ScheduledSources.clear();
    }
    m_Listeners.clear();
    // Runtimes are released while the system still exists. The list is emptied next, so the mixer
    // loop in CloseFMOD finds nothing left to do.
    if (m_FMODSystem != nullptr)
        for (AudioMixer* mixer : m_Mixers)
            mixer->ReleaseRuntime(m_FMODSystem);
    m_Mixers.clear();
    m_ReverbZones.clear();
    if (m_FMODSystem != nullptr)
    {
        CloseFMOD();
        m_FMODSystem->release();
        m_FMODSystem = nullptr;
    }
    delete m_ScriptSampleBuffers;
    m_ScriptSampleBuffers = nullptr;
    m_EffectDefinitions.clear();
    m_MasterDefinition.Release();
    AudioManagerBase::CleanupBeforeDestroy();
}

// Logs the failure and no more: the stored last error stays as it was, unlike with
// ValidateFMODResult.
void AudioManager::ReportFMODError(FMOD_RESULT result, int line, const char* callText) const
{
    ErrorString(Format("%s(%d) : Error executing %s (%s)", kAudioManagerSourcePath, line, callText, (FMOD::ErrorString)(result)));
}

void AudioManager::SetLastFMODError(FMOD_RESULT result)
{
    m_LastErrorString = (FMOD::ErrorString)(result);
    m_LastErrorCode = result;
}

// For steps whose failure should stop the caller: it keeps the code and text as the last error,
// logs them after the message and returns false. Success leaves an earlier stored error in place.
bool AudioManager::ValidateFMODResult(FMOD_RESULT result, const char* message)
{
    if (result == FMOD_OK)
        return true;
    SetLastFMODError(result);
    ErrorString(EngineString(message) + m_LastErrorString);
    return false;
}

// Brings the kit in line with the stored settings: a first start, a change in place or a full
// restart. The restart settings are compared with their m_Active copies, so going from a rate of 0
// to 44100 restarts the system, while a new volume is just applied at the end.
void AudioManager::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    AudioManagerBase::AwakeAfterLoad(mode);
    if (m_DisableAudio)
        return;
    if (m_FMODSystem == nullptr)
    {
        const bool started = InitFMOD();
        m_ListenerPause = false;
        if (!started)
            return;
    }
    else if (m_SampleRate == m_ActiveSampleRate && m_DSPBufferSize == m_ActiveDSPBufferSize &&
             m_VirtualVoiceCount == m_ActiveVirtualVoiceCount && m_SpeakerMode == m_ActiveSpeakerMode &&
             m_RealVoiceCount == m_ActiveRealVoiceCount)
    {
        // Sources rebuild their effect chains once they exist; the value
        // becomes active in place.
        if (m_VirtualizeEffects != m_ActiveVirtualizeEffects)
            m_ActiveVirtualizeEffects = m_VirtualizeEffects;
    }
    else
    {
        // These settings are fixed when the kit is initialized, so a change means closing it and
        // starting again. A failed start can leave the system pointer null, hence the check that
        // follows.
        ResetSoundSystem();
        if (m_FMODSystem == nullptr)
            return;
    }
    // Comes after the start or restart because the channel groups may be new and would not have
    // the volume yet.
    m_AppliedVolume = m_Volume;
    if (m_ChannelGroup_FX_UseVol != nullptr)
        FMOD_REPORT(m_ChannelGroup_FX_UseVol->setVolume(m_Volume), "m_ChannelGroup_FX_UseVol->setVolume(m_Volume)");
    if (m_ChannelGroup_NoFX_UseVol != nullptr)
        FMOD_REPORT(m_ChannelGroup_NoFX_UseVol->setVolume(m_Volume), "m_ChannelGroup_NoFX_UseVol->setVolume(m_Volume)");
    // The kit's own Doppler stays off: sources compute their Doppler pitch.
    FMOD_REPORT(m_FMODSystem->set3DSettings(0.0f, 1.0f, m_RolloffScale), "m_FMODSystem->set3DSettings(0, 1, m_RolloffScale)");
}

// Creates the system if there is none, sets its callbacks, initializes the output and builds the
// channel groups. After ResetSoundSystem it runs on a closed but still existing system, so the
// creation part is skipped then.
bool AudioManager::InitFMOD()
{
    if (m_DisableAudio)
        return false;

    FMOD_DEBUGLEVEL level = 0;
    if (FMOD::Debug_GetLevel(&level) == FMOD_OK && level != kWantedDebugLevel &&
        FMOD::Debug_SetLevel(kWantedDebugLevel) == FMOD_ERR_UNSUPPORTED)
        ErrorString(
            "This version of FMOD does not support debug output. Please rebuild Korva with the Debug (-D postfixed) version of the FMOD "
            "libraries, or turn off the FMOD logging switches.");

    if (m_FMODSystem == nullptr)
    {
        // FMOD takes its allocator before the first system is created; afterwards it would already
        // hold memory from another one.
        FMOD::Memory_Initialize(nullptr, 0, &FMODMemoryAlloc, &FMODMemoryRealloc, &FMODMemoryFree, FMOD_MEMORY_ALL);
        if (!ValidateFMODResult(FMOD::System_Create(&m_FMODSystem), "FMOD failed to initialize ... "))
        {
            m_FMODSystem = nullptr;
            return false;
        }
        m_FMODSystem->setFileSystem(&FMODFileOpen, &FMODFileClose, &FMODFileRead, &FMODFileSeek, nullptr, nullptr, -1);
    }
    // Set before the callback is registered, so a device event finds its manager from the start.
    s_DeviceCallbackManager = this;

    unsigned int version = 0;
    FMOD_REPORT(m_FMODSystem->getVersion(&version), "m_FMODSystem->getVersion(&version)");
    if (!ValidateFMODResult(m_FMODSystem->setStreamBufferSize(64000, FMOD_TIMEUNIT_RAWBYTES), "FMOD failed to initialize ... "))
        return false;
    if (!ValidateFMODResult(m_FMODSystem->setCallback(&AudioManager::DeviceCallback), "FMOD failed to setup system callbacks ... "))
        return false;
    if (!ValidateFMODResult(m_FMODSystem->set3DRolloffCallback(&AudioSourceRolloffCallback), "FMOD failed to setup channel callbacks ... "))
        return false;

    if (!InitNormal())
    {
        // Undoes the partial start: kit objects first, then the system, then the pointer the
        // device callback uses. With m_DisableAudio set below, later calls return early instead of
        // trying a dead system again.
        CloseFMOD();
        m_FMODSystem->release();
        m_FMODSystem = nullptr;
        if (s_DeviceCallbackManager == this)
            s_DeviceCallbackManager = nullptr;
        m_DisableAudio = true;
        return false;
    }

    if (!ValidateFMODResult(m_FMODSystem->getMasterChannelGroup(&m_ChannelGroup_FMODMaster), "FMOD failed to setup channel groups ... "))
        return false;

    // The host record takes the values the kit really runs with, which may differ from the
    // settings when these are 0 or were refused.
    int rate = 0;
    m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    unsigned int bufferLength = 0;
    m_FMODSystem->getDSPBufferSize(&bufferLength, nullptr);
    unsigned int clockHigh = 0;
    unsigned int clockLow = 0;
    m_FMODSystem->getDSPClock(&clockHigh, &clockLow);
    s_AudioHostInfo.sampleRate = static_cast<uint32_t>(rate);
    s_AudioHostInfo.dspBufferLength = bufferLength;
    // The clock arrives in two 32-bit halves: high 1 and low 5 make 4294967301. From this start
    // value the master DSP goes on counting.
    s_AudioHostInfo.dspClock.store((static_cast<uint64_t>(clockHigh) << 32) | clockLow, std::memory_order_relaxed);

    // The master DSP through the plug-in wrapper, as any native effect.
    if (!m_MasterDefinition)
    {
        AudioEffectDefinitionRecord master = {};
        master.structSize = sizeof(AudioEffectDefinitionRecord);
        master.parameterStructSize = sizeof(AudioEffectParameterDefinition);
        std::snprintf(master.name, sizeof(master.name), "%s", "MasterDSP");
        master.process = &MasterDSPProcess;
        m_MasterDefinition = AudioEffectDefinitionWrapper::Create(master);
    }
    m_MasterDSP = AudioEffectDefinitionWrapper::CreateDSP(m_MasterDefinition, m_FMODSystem, nullptr, nullptr, nullptr);
    if (m_MasterDSP != nullptr)
        FMOD_REPORT(m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, nullptr), "m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, NULL)");

    const char* const kGroupMessage = "FMOD failed to setup channel groups ... ";
    // Two branches hang under the master group: FX_IgnoreVol holding FX_UseVol, and NoFX_IgnoreVol
    // holding NoFX_UseVol. The volume is set on the two inner groups, so sounds in the outer ones
    // keep their level. Listener filters sit on FX_IgnoreVol and so also reach FX_UseVol, but not
    // the NoFX branch.
    if (!ValidateFMODResult(m_FMODSystem->createChannelGroup("FX_IgnoreVol", &m_ChannelGroup_FX_IgnoreVol), kGroupMessage) ||
        !ValidateFMODResult(m_FMODSystem->createChannelGroup("FX_UseVol", &m_ChannelGroup_FX_UseVol), kGroupMessage) ||
        !ValidateFMODResult(m_FMODSystem->createChannelGroup("NoFX_IgnoreVol", &m_ChannelGroup_NoFX_IgnoreVol), kGroupMessage) ||
        !ValidateFMODResult(m_FMODSystem->createChannelGroup("NoFX_UseVol", &m_ChannelGroup_NoFX_UseVol), kGroupMessage) ||
        !ValidateFMODResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_FX_IgnoreVol), kGroupMessage) ||
        !ValidateFMODResult(m_ChannelGroup_FX_IgnoreVol->addGroup(m_ChannelGroup_FX_UseVol), kGroupMessage) ||
        !ValidateFMODResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_NoFX_IgnoreVol), kGroupMessage) ||
        !ValidateFMODResult(m_ChannelGroup_NoFX_IgnoreVol->addGroup(m_ChannelGroup_NoFX_UseVol), kGroupMessage))
        return false;

    // Follows the group set-up because it finds its target through the inputs of the master group.
    RerouteSFXReverb();

    // Records the stored settings once more, replacing the lowered speaker mode that InitNormal
    // may have set. AwakeAfterLoad would otherwise see a difference on a driver with fewer
    // speakers and restart on each call.
    RecordActiveSettings();

    m_SoundManager = KORVA_NEW(SoundManager, MemLabel::Audio, *m_FMODSystem);
    return true;
}

// The settings the running system was started with; AwakeAfterLoad compares
// the stored ones with them.
void AudioManager::RecordActiveSettings()
{
    m_ActiveSpeakerMode = m_SpeakerMode;
    m_ActiveSampleRate = m_SampleRate;
    m_ActiveDSPBufferSize = m_DSPBufferSize;
    m_ActiveVirtualVoiceCount = m_VirtualVoiceCount;
    m_ActiveRealVoiceCount = m_RealVoiceCount;
    m_ActiveVirtualizeEffects = m_VirtualizeEffects;
}

bool AudioManager::SelectNoSoundOutput()
{
    return ValidateFMODResult(m_FMODSystem->setOutput(FMOD_OUTPUTTYPE_NOSOUND), "FMOD failed to initialize nosound device ... ");
}

// Chooses the output, speaker mode, buffer length, mix format and voice counts and then
// initializes the kit. The order matters: FMOD takes these settings before its init call.
bool AudioManager::InitNormal()
{
    CheckConsistency();
    int driverCount = 0;
    if (!ValidateFMODResult(m_FMODSystem->getNumDrivers(&driverCount), "FMOD failed to get number of drivers ... "))
    {
        // Without a usable driver the silent output is selected, so the system still runs and its
        // clock still advances.
        driverCount = 0;
        if (!SelectNoSoundOutput())
            return false;
    }
    else if (driverCount == 0 || m_DisableAudio)
    {
        if (!SelectNoSoundOutput())
            return false;
    }

    int driver = 0;
    m_FMODSystem->getDriver(&driver);
    FMOD_SPEAKERMODE driverSpeakerMode = FMOD_SPEAKERMODE_STEREO;
    if (!ValidateFMODResult(m_FMODSystem->getDriverCaps(driver, &m_DriverCaps, nullptr, &driverSpeakerMode),
                            "FMOD failed to get driver capabilities ... "))
        return false;
    m_DriverSpeakerMode = driverSpeakerMode;

    RecordActiveSettings();
    // The request is lowered to what the driver can do, so quad on a stereo driver runs as stereo.
    // Prologic is exempt although its value is higher, because it is carried in a stereo signal.
    if (m_DriverSpeakerMode < m_SpeakerMode && m_SpeakerMode != FMOD_SPEAKERMODE_PROLOGIC)
        m_ActiveSpeakerMode = m_DriverSpeakerMode;

    // The audio-session record of the device; this kit ignores it.
    struct ExtraDriverData
    {
        uint32_t audioSessionCategory;
        uint8_t forceSpeakerOutput;
        uint8_t mixWithOthers;
    } extraDriverData = {};
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    const bool prepareForRecording = settings != nullptr && settings->prepareIOSForRecording;
    const bool muteOthers = settings != nullptr && settings->muteOtherAudioSources;
    // Preparing for recording takes precedence over muting other apps for the category; the mixing
    // flag below follows the mute setting alone.
    extraDriverData.audioSessionCategory = prepareForRecording ? 4u : (muteOthers ? 2u : 1u);
    extraDriverData.forceSpeakerOutput = 0;
    extraDriverData.mixWithOthers = muteOthers ? 0 : 1;

    // The active mode is tried first. Stereo is the fallback, and start-up fails just when that is
    // refused too.
    if (m_FMODSystem->setSpeakerMode(static_cast<FMOD_SPEAKERMODE>(m_ActiveSpeakerMode)) != FMOD_OK)
    {
        WarningString("FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo.");
        if (!ValidateFMODResult(m_FMODSystem->setSpeakerMode(FMOD_SPEAKERMODE_STEREO), "FMOD failed to set speaker mode ... "))
            return false;
    }

    // Read once, before the first change. The same system lives through a restart, so asking later
    // would return the last value set: with a default of 1024 and a setting changed from 256 back
    // to 0, this still gives 1024.
    if (m_DefaultDSPBufferLength == 0)
        m_FMODSystem->getDSPBufferSize(&m_DefaultDSPBufferLength, nullptr);
    int bufferCount = 0;
    if (!ValidateFMODResult(m_FMODSystem->getDSPBufferSize(nullptr, &bufferCount), "FMOD failed to get number of DSP buffers"))
        return false;
    const unsigned int bufferLength = m_DSPBufferSize != 0 ? static_cast<unsigned int>(m_DSPBufferSize) : m_DefaultDSPBufferLength;
    if (!ValidateFMODResult(m_FMODSystem->setDSPBufferSize(bufferLength, bufferCount), "FMOD failed to set DSP Buffer size ... "))
        return false;

    int driverRate = 0;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
    FMOD_DSP_RESAMPLER resampler = FMOD_DSP_RESAMPLER_LINEAR;
    if (!ValidateFMODResult(m_FMODSystem->getSoftwareFormat(&driverRate, &format, nullptr, nullptr, &resampler, nullptr),
                            "FMOD failed to get driver capabilities ... "))
        return false;
    FMOD_RESULT result =
        m_FMODSystem->setSoftwareFormat(m_ActiveSampleRate != 0 ? m_ActiveSampleRate : driverRate, format, 0, 8, resampler);
    // A rate the kit rejects as invalid is replaced by the driver's rate. Other errors are not
    // retried and end the start.
    if (result == FMOD_ERR_INVALID_PARAM)
        result = m_FMODSystem->setSoftwareFormat(driverRate, format, 0, 8, resampler);
    if (!ValidateFMODResult(result, "FMOD failed to get driver capabilities ... "))
        return false;

    if (!ValidateFMODResult(m_FMODSystem->setSoftwareChannels(m_RealVoiceCount), "FMOD failed to set software channel count ... "))
        return false;

    // The virtual voice count is the number of channels the kit offers; the real voice count set
    // above is how many of them are mixed in software at once.
    if (m_FMODSystem->init(m_VirtualVoiceCount, 0, &extraDriverData) != FMOD_OK)
    {
        ErrorString("FMOD failed to initialize the output device, attempting to initialize the null output.");
        // The device may be taken or broken even though a driver is listed. A second attempt on
        // the silent output keeps the rest of the engine running.
        m_FMODSystem->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
        if (!ValidateFMODResult(m_FMODSystem->init(m_VirtualVoiceCount, 0, &extraDriverData), "FMOD failed to initialize ... "))
            return false;
    }
    return true;
}

// Releases what was built on the system and closes it, but keeps the system object so that
// InitFMOD can start it again. Callers that are finished with it release it themselves.
void AudioManager::CloseFMOD()
{
    if (m_FMODSystem == nullptr)
        return;
    // Must come first: the bypass is read from the DSPs, and the releases below take those away.
    SaveFilterBypassStates();
    // Every live source (listed or not: a stopped one keeps its groups) and
    // listener lets go of its kit objects (their script filters' DSPs with
    // them), every listed reverb zone of its reverb and every mixer of its
    // runtime.
    {
        dynamic_array<Object*> live(MemLabel::TempAlloc);
        Object::FindObjectsOfType(AudioSource::GetClassRecordStatic(), live, false);
        for (Object* source : live)
            static_cast<AudioSource*>(source)->ReleaseFMODObjects();
        live.clear();
        Object::FindObjectsOfType(AudioListener::GetClassRecordStatic(), live, false);
        for (Object* listener : live)
            static_cast<AudioListener*>(listener)->ReleaseFilters();
        for (ReverbZone* zone : m_ReverbZones)
            zone->Cleanup();
        for (AudioMixer* mixer : m_Mixers)
            mixer->ReleaseRuntime(m_FMODSystem);
    }
    // Inner groups go before the outer ones that contain them. The master group belongs to the
    // system, so its pointer is just dropped further down.
    if (m_ChannelGroup_NoFX_UseVol != nullptr)
        m_ChannelGroup_NoFX_UseVol->release();
    if (m_ChannelGroup_NoFX_IgnoreVol != nullptr)
        m_ChannelGroup_NoFX_IgnoreVol->release();
    if (m_ChannelGroup_FX_UseVol != nullptr)
        m_ChannelGroup_FX_UseVol->release();
    if (m_ChannelGroup_FX_IgnoreVol != nullptr)
        m_ChannelGroup_FX_IgnoreVol->release();
    m_ChannelGroup_FX_IgnoreVol = m_ChannelGroup_FX_UseVol = m_ChannelGroup_NoFX_IgnoreVol = m_ChannelGroup_NoFX_UseVol = nullptr;
    if (m_MasterDSP != nullptr)
        m_MasterDSP->release();
    m_MasterDSP = nullptr;
    m_ChannelGroup_FMODMaster = nullptr;
    // Deleted while the system is still open, since the sound manager was built on it.
    if (m_SoundManager != nullptr)
        KORVA_DELETE(m_SoundManager, MemLabel::Audio);
    m_SoundManager = nullptr;
    m_FMODSystem->close();
}

// A full restart on the same system object. Sources and listeners are attached again first, which
// creates their DSPs anew; then the saved bypass can be written to them, and the reverb zones and
// the notification follow.
void AudioManager::ResetSoundSystem()
{
    if (m_FMODSystem == nullptr)
        return;
    CloseFMOD();
    InitFMOD();
    dynamic_array<Object*> live(MemLabel::TempAlloc);
    // Looks for all live sources rather than the listed ones, because a source that is not playing
    // also lost its kit objects in CloseFMOD.
    Object::FindObjectsOfType(AudioSource::GetClassRecordStatic(), live, false);
    for (Object* source : live)
        static_cast<AudioSource*>(source)->AwakeAfterLoad(kDefaultAwakeFromLoad);
    for (AudioListener* listener : m_Listeners)
        listener->ApplyFilters();
    RestoreFilterBypassStates();
    for (ReverbZone* zone : m_ReverbZones)
        zone->Init();
    m_ConfigurationChanged = true;
    ProcessConfigurationChanged();
}

// Script filters outlive the kit's restart; their DSPs do not, so the bypass
// (the behaviour's enabled state as the mixer saw it) is carried across.
void AudioManager::SaveFilterBypassStates()
{
    dynamic_array<Object*> behaviours(MemLabel::TempAlloc);
    Object::FindObjectsOfType(MonoBehaviour::GetClassRecordStatic(), behaviours, false);
    for (Object* object : behaviours)
    {
        // Asks just for DSPs that exist, so saving creates none. A DSP without user data has no
        // filter object to store the state in and is passed over.
        FMOD::DSP* dsp = static_cast<FMOD::DSP*>(static_cast<MonoBehaviour*>(object)->GetAudioFilterDSPIfCreated());
        if (dsp == nullptr)
            continue;
        AudioCustomFilter* customFilter = nullptr;
        FMOD_RESULT result = dsp->getUserData(reinterpret_cast<void**>(&customFilter));
        FMOD_REPORT(result, "result = dsp->getUserData((void**)&customFilter)");
        if (result != FMOD_OK || customFilter == nullptr)
            continue;
        bool bypass = false;
        result = dsp->getBypass(&bypass);
        FMOD_REPORT(result, "result = dsp->getBypass(&customFilter->m_SavedBypassState)");
        customFilter->m_SavedBypassState = bypass;
    }
}

// The counterpart of SaveFilterBypassStates, run once the DSPs exist again. Without a custom
// filter there is no saved state, and the behaviour's enabled flag decides: disabled means
// bypassed.
void AudioManager::RestoreFilterBypassStates()
{
    dynamic_array<Object*> behaviours(MemLabel::TempAlloc);
    Object::FindObjectsOfType(MonoBehaviour::GetClassRecordStatic(), behaviours, false);
    for (Object* object : behaviours)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
        FMOD::DSP* dsp = static_cast<FMOD::DSP*>(behaviour->GetAudioFilterDSPIfCreated());
        if (dsp == nullptr)
            continue;
        if (AudioCustomFilter* customFilter = AudioCustomFilter::FromDSP(dsp))
            FMOD_REPORT(dsp->setBypass(customFilter->m_SavedBypassState), "dsp->setBypass(customFilter->m_SavedBypassState)");
        else
            FMOD_REPORT(dsp->setBypass(!behaviour->GetEnabled()), "dsp->setBypass(!behaviour->GetEnabled())");
    }
}

// Moves units named "SFX Reverb" from the inputs of the master's parent to a unit below the
// master, so that their sound passes through the master's chain instead of joining after it.
void AudioManager::RerouteSFXReverb()
{
    if (m_ChannelGroup_FMODMaster == nullptr)
        return;
    // Each step that fails is reported, and the steps that need it are skipped.
    const auto step = [this](FMOD_RESULT result, int line, const char* callText)
    {
        if (result != FMOD_OK)
            ReportFMODError(result, line, callText);
        return result == FMOD_OK;
    };
    FMOD::DSP* dspMaster = nullptr;
    FMOD::DSP* dspMasterParent = nullptr;
    FMOD::DSP* dspFirst = nullptr;
    FMOD::DSP* dspTarget = nullptr;
    int inputCount = 0;
    if (!step(m_ChannelGroup_FMODMaster->getDSPHead(&dspMaster), __LINE__, "m_ChannelGroup_FMODMaster->getDSPHead(&dspMaster)") ||
        !step(dspMaster->getOutput(0, &dspMasterParent, nullptr), __LINE__, "dspMaster->getOutput(0, &dspMasterParent, NULL)") ||
        !step(dspMaster->getInput(0, &dspFirst, nullptr), __LINE__, "dspMaster->getInput(0, &dspFirst, NULL)") ||
        !step(dspFirst->getInput(0, &dspTarget, nullptr), __LINE__, "dspFirst->getInput(0, &dspTarget, NULL)") ||
        !step(dspMasterParent->getNumInputs(&inputCount), __LINE__, "dspMasterParent->getNumInputs(&numInputs)"))
        return;
    // With inputs A, reverb and B, the reverb is moved at index 1 and B slides into its place; the
    // step back makes the loop visit index 1 again, and the count falls from 3 to 2. A unit with
    // another name is skipped without a message.
    for (int i = 0; i < inputCount; ++i)
    {
        FMOD::DSP* dspToBeRerouted = nullptr;
        char name[32] = {};
        if (!step(dspMasterParent->getInput(i, &dspToBeRerouted, nullptr), __LINE__,
                  "dspMasterParent->getInput(i, &dspToBeRerouted, NULL)") ||
            !step(dspToBeRerouted->getInfo(name, nullptr, nullptr, nullptr, nullptr), __LINE__,
                  "dspToBeRerouted->getInfo(name, NULL, NULL, NULL, NULL)") ||
            std::strcmp(name, "SFX Reverb") != 0 ||
            !step(dspToBeRerouted->disconnectAll(false, true), __LINE__, "dspToBeRerouted->disconnectAll(false, true)"))
            continue;
        step(dspTarget->addInput(dspToBeRerouted, nullptr), __LINE__, "dspTarget->addInput(dspToBeRerouted, NULL)");
        // The unit left the parent's inputs: the next one took its index.
        --i;
        --inputCount;
    }
}

// Called by the kit, so it does little: it tries to select the device again and leaves flags for
// Update, which carries out resets and notifications after the kit's own update has returned.
FMOD_RESULT AudioManager::DeviceCallback(FMOD_SYSTEM*, FMOD_SYSTEM_CALLBACKTYPE type, void*, void* commandData2)
{
    if (type == FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED)
    {
        AudioManager* manager = s_DeviceCallbackManager;
        if (manager == nullptr || manager->m_FMODSystem == nullptr)
            return FMOD_OK;
        int driverCount = 0;
        const FMOD_RESULT result = manager->m_FMODSystem->getNumDrivers(&driverCount);
        if (result != FMOD_OK || driverCount == 0)
            return result;
        // A copy, because SetOutputDevice writes m_CurrentDevice while it still works with the
        // GUID it was given.
        const FMOD_GUID current = manager->m_CurrentDevice;
        if (manager->SetOutputDevice(&current))
        {
            manager->m_ConfigurationChanged = true;
            manager->m_DeviceWasChanged = true;
        }
        else
        {
            WarningString(Format("Default audio device was changed, but the audio system failed to initialize it (%s). Attempting to reset "
                                 "sound system.",
                                 (FMOD::ErrorString)(result)));
            // The restart is put off: ResetSoundSystem closes the very system that is making this
            // call.
            manager->m_ResetRequested = true;
        }
        return FMOD_OK;
    }
    // Type 7 asks whether the callback takes over a command; it takes none
    // that carries data.
    if (static_cast<int>(type) == 7)
        return commandData2 != nullptr ? FMOD_ERR_INVALID_PARAM : FMOD_OK;
    return FMOD_OK;
}

// Selects a driver by GUID; a null or zero one selects driver 0. Returns true without touching the
// driver when that device is already in use, and false when no listed driver matches or the change
// fails.
bool AudioManager::SetOutputDevice(const FMOD_GUID* guid)
{
    if (m_FMODSystem == nullptr || m_DisableAudio)
        return false;
    if (IsZeroGUID(guid))
    {
        m_CurrentDevice = {};
        return m_FMODSystem->setDriver(0) == FMOD_OK;
    }
    int driverCount = 0;
    int currentDriver = 0;
    if (m_FMODSystem->getNumDrivers(&driverCount) != FMOD_OK || m_FMODSystem->getDriver(&currentDriver) != FMOD_OK)
        return false;
    char name[64];
    FMOD_GUID currentGuid = {};
    if (m_FMODSystem->getDriverInfo(currentDriver, name, sizeof(name), &currentGuid) == FMOD_OK && SameGUID(currentGuid, *guid))
        return true;
    bool selected = false;
    for (int i = 0; i < driverCount && !selected; ++i)
    {
        FMOD_GUID driverGuid = {};
        if (m_FMODSystem->getDriverInfo(i, name, sizeof(name), &driverGuid) != FMOD_OK || !SameGUID(driverGuid, *guid))
            continue;
        const FMOD_RESULT result = m_FMODSystem->setDriver(i);
        if (result == FMOD_OK)
            selected = true;
        else if (result == FMOD_ERR_OUTPUT_INIT)
        {
            m_FMODSystem->setDriver(currentDriver);
            return false;
        }
    }
    if (!selected)
        return false;
    // Reached just after a real change of driver, so scripts hear of it at the next
    // ProcessConfigurationChanged.
    m_ConfigurationChanged = true;
    m_DeviceWasChanged = true;
    m_CurrentDevice = *guid;
    return true;
}

void AudioManager::SetRequestedOutputDevice(const FMOD_GUID* guid)
{
    // Stores the wish and changes no driver; null is kept as the zero GUID.
    m_RequestedDevice = guid != nullptr ? *guid : FMOD_GUID{};
}

void AudioManager::ProcessConfigurationChanged()
{
    if (!m_ConfigurationChanged)
        return;
    // Cleared before the callbacks run, so a change made by one of them sets it again and is not
    // lost.
    m_ConfigurationChanged = false;
    // A handler may change the configuration and so land here again. The outer call sees depth 0
    // and the nested one 1, and both notify; a third level sees 2 and just logs, which ends an
    // endless chain of resets.
    const int32_t depthBefore = m_NotificationDepth++;
    if (depthBefore < 2)
    {
        GetGlobalCallbacks().audioConfigurationChanged.Invoke();
        const ScriptingMethodPtr method = GetAudioScriptingClasses().invokeOnAudioConfigurationChanged;
        if (!method.IsNull())
        {
            ScriptingInvocation invocation(method);
            invocation.AddBoolean(m_DeviceWasChanged);
            // Receives an exception from the script, so that the depth counter below is still
            // lowered.
            ScriptingExceptionPtr exception = nullptr;
            invocation.Invoke(&exception);
        }
    }
    else
    {
        ErrorString(
            "It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls have been aborted after "
            "two recursions. Use the deviceWasChanged argument to only call AudioSettings.SetConfiguration in response to device "
            "changes.");
    }
    --m_NotificationDepth;
}

// One frame of audio. Mixers come first and start what they need on first use; sources and
// listeners then write their state, and the kit's update picks it all up.
void AudioManager::Update()
{
    if (m_FMODSystem == nullptr || m_DisableAudio)
        return;
    const TimeManager* time = GetTimeManager();
    for (AudioMixer* mixer : m_Mixers)
    {
        float dt = 0.0f;
        if (time != nullptr)
            dt = mixer->GetUseUnscaledTime() ? static_cast<float>(time->GetUnscaledDeltaTime()) : time->GetDeltaTime();
        UpdateMixer(mixer, dt);
    }

    // Scheduled starts; the list always ends empty.
    int rate = 0;
    m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    dynamic_array<AudioSource*> scheduled(MemLabel::TempAlloc);
    {
        // Entries move from the waiting list to the playing list in one locked step, so another
        // thread never finds a source in neither or both. The work on the sources follows outside
        // the lock, on the local copy.
        std::lock_guard<std::mutex> lists(m_SourceListsMutex);
        scheduled.assign(m_ScheduledSources.begin(), m_ScheduledSources.end());
        m_ScheduledSources.clear();
        m_Sources.reserve(m_Sources.size() + scheduled.size());
        for (AudioSource* source : scheduled)
            m_Sources.push_back(source);
    }
    if (!scheduled.empty())
    {
        // Read once for the whole batch, so sources scheduled with the same delay get the same
        // start clock.
        const uint64_t now = GetDSPClock();
        // All start clocks are set before the first channel is touched in the next loop. A time of
        // 0 leaves the source's clock alone.
        for (AudioSource* source : scheduled)
        {
            const double time = source->GetScheduledStartTime();
            if (time != 0.0)
                source->SetScheduledStartClock(ComputeScheduledStartClock(time, now, rate, m_PausedDSPTicks));
        }
        for (AudioSource* source : scheduled)
        {
            source->UpdateAllChannels();
            source->UpdatePauseState();
        }
    }
    // Walk copies: an update may end a source's last channel and unlist it.
    {
        dynamic_array<AudioListener*> listeners(MemLabel::TempAlloc);
        listeners.assign(m_Listeners.begin(), m_Listeners.end());
        for (AudioListener* listener : listeners)
            listener->Update();
        dynamic_array<AudioSource*> sources(MemLabel::TempAlloc);
        CopyListedSources(sources);
        // The copy may name a source that an earlier update removed. IsListed compares pointers
        // without following them, so the check comes before the first use.
        for (AudioSource* source : sources)
            if (IsListed(source))
                source->Update();
    }

    s_AudioHostInfo.sampleRate = static_cast<uint32_t>(rate);
    // Bit 0 is set on every update and bit 1 while the player is paused, so the value is 1 or 3.
    s_AudioHostInfo.flags = 1u | (GetPlayerPause() != 0 ? 2u : 0u);

    FMOD_REPORT(m_FMODSystem->update(), "m_FMODSystem->update()");
    // Handled after the kit's update has returned, since the request may come from its device
    // callback. The flag is cleared first so that a request made during the reset survives to the
    // next frame.
    if (m_ResetRequested)
    {
        m_ResetRequested = false;
        ResetSoundSystem();
    }
    ProcessConfigurationChanged();
}

// The fixed-step counterpart of Update: it gives listeners and sources their step and leaves
// scheduling, mixers and the kit's own update to the frame.
void AudioManager::FixedUpdate()
{
    if (m_FMODSystem == nullptr || m_DisableAudio)
        return;
    dynamic_array<AudioListener*> listeners(MemLabel::TempAlloc);
    listeners.assign(m_Listeners.begin(), m_Listeners.end());
    for (AudioListener* listener : listeners)
        listener->FixedUpdate();
    dynamic_array<AudioSource*> sources(MemLabel::TempAlloc);
    CopyListedSources(sources);
    for (AudioSource* source : sources)
        if (IsListed(source))
            source->FixedUpdate();
}

// Sets the running volume and leaves the stored m_Volume as it is, so the next AwakeAfterLoad goes
// back to the stored one. The value is not limited here.
void AudioManager::SetVolume(float volume)
{
    if (m_FMODSystem == nullptr || m_DisableAudio)
        return;
    if (m_ChannelGroup_FX_UseVol != nullptr)
        FMOD_REPORT(m_ChannelGroup_FX_UseVol->setVolume(volume), "m_ChannelGroup_FX_UseVol->setVolume(volume)");
    if (m_ChannelGroup_NoFX_UseVol != nullptr)
        FMOD_REPORT(m_ChannelGroup_NoFX_UseVol->setVolume(volume), "m_ChannelGroup_NoFX_UseVol->setVolume(volume)");
    m_AppliedVolume = volume;
}

// Pauses for the listener; sources that ignore the listener's pause play on, as IsPausedFor shows.
// Setting the same state again does nothing.
void AudioManager::SetPause(bool pause)
{
    if (m_ListenerPause == pause)
        return;
    m_ListenerPause = pause;
    UpdatePauseBookkeeping();
}

void AudioManager::SetPauseAll(bool pause)
{
    if (m_GlobalPause == pause)
        return;
    m_GlobalPause = pause;
    UpdatePauseBookkeeping();
    // The whole output pauses: the master group stops every channel under it.
    if (m_ChannelGroup_FMODMaster != nullptr && !m_DisableAudio)
        FMOD_REPORT(m_ChannelGroup_FMODMaster->setMute(pause), "m_ChannelGroup_FMODMaster->setMute(pause)");
}

void AudioManager::UpdatePauseBookkeeping()
{
    if (m_FMODSystem == nullptr || m_DisableAudio)
        return;
    // A pause may start at clock 0, so whether one is recorded is its own flag.
    const uint64_t now = GetDSPClock();
    // The two pauses form one interval, from the first that starts to the last that ends. Listener
    // pause at 100, global pause at 200, listener resumed at 300 and global at 400 add 300 ticks,
    // not 400. The total shifts absolute start times in ComputeScheduledStartClock.
    if ((m_ListenerPause || m_GlobalPause) && !m_PauseRecorded)
    {
        m_PauseStartTicks = now;
        m_PauseRecorded = true;
    }
    else if (!m_ListenerPause && !m_GlobalPause && m_PauseRecorded)
    {
        m_PausedDSPTicks += now - m_PauseStartTicks;
        m_PauseStartTicks = 0;
        m_PauseRecorded = false;
    }
    dynamic_array<AudioSource*> sources(MemLabel::TempAlloc);
    CopyListedSources(sources);
    for (AudioSource* source : sources)
        if (IsListed(source))
            source->UpdatePauseState();
}

// The global pause holds for everyone; the listener's pause holds just for callers that do not
// ignore it.
bool AudioManager::IsPausedFor(bool ignoreListenerPause) const
{
    return m_GlobalPause || (m_ListenerPause && !ignoreListenerPause);
}

// Returns mixed frames since the system started, joined from two 32-bit halves. Without a running
// system it returns 0, which a system that has just started may also give.
uint64_t AudioManager::GetDSPClock() const
{
    if (m_FMODSystem == nullptr || m_DisableAudio)
        return 0;
    unsigned int high = 0;
    unsigned int low = 0;
    m_FMODSystem->getDSPClock(&high, &low);
    return (static_cast<uint64_t>(high) << 32) | low;
}

int AudioManager::GetNumOutputDrivers()
{
    if (m_FMODSystem == nullptr || m_DisableAudio)
        return 0;
    int numDrivers = 0;
    const FMOD_RESULT result = m_FMODSystem->getNumDrivers(&numDrivers);
    if (result != FMOD_OK)
    {
        ReportFMODError(result, __LINE__, "m_FMODSystem->getNumDrivers (&numDrivers)");
        return 0;
    }
    return numDrivers;
}

// The start takes effect in the next Update. The sign of the time has the meaning given by
// ComputeScheduledStartClock: positive for a point on the clock, negative for a delay, 0 for no
// scheduled start.
void AudioManager::ScheduleSource(AudioSource* source, double time)
{
    if (m_DisableAudio || source == nullptr)
        return;
    source->SetScheduledStartTime(time);
    std::lock_guard<std::mutex> lists(m_SourceListsMutex);
    // Removing it from both lists first keeps the source in one list and there once, however often
    // it is scheduled or played.
    AudioListRemove(m_Sources, source);
    AudioListRemove(m_ScheduledSources, source);
    m_ScheduledSources.push_back(source);
}

void AudioManager::AddPlayingSource(AudioSource* source)
{
    if (m_DisableAudio || source == nullptr)
        return;
    std::lock_guard<std::mutex> lists(m_SourceListsMutex);
    AudioListRemove(m_Sources, source);
    AudioListRemove(m_ScheduledSources, source);
    m_Sources.push_back(source);
}

// Has no check for disabled audio, so a source can still leave the lists after a failed start. An
// unlisted source is no error.
void AudioManager::RemoveSource(AudioSource* source)
{
    std::lock_guard<std::mutex> lists(m_SourceListsMutex);
    AudioListRemove(m_Sources, source);
    AudioListRemove(m_ScheduledSources, source);
}

// Cancels a waiting start; a source already in the playing list stays there.
void AudioManager::UnscheduleSource(AudioSource* source)
{
    std::lock_guard<std::mutex> lists(m_SourceListsMutex);
    AudioListRemove(m_ScheduledSources, source);
}

bool AudioManager::IsScheduled(const AudioSource* source) const
{
    std::lock_guard<std::mutex> lists(m_SourceListsMutex);
    return AudioListContains(m_ScheduledSources, source);
}

// True for playing sources alone; one still waiting for its start is found by IsScheduled.
bool AudioManager::IsListed(const AudioSource* source) const
{
    if (source == nullptr)
        return false;
    std::lock_guard<std::mutex> lists(m_SourceListsMutex);
    return AudioListContains(m_Sources, source);
}

// The lock covers just the copying. Callers then update the sources without it, which lets a
// source call RemoveSource or ScheduleSource on the way.
void AudioManager::CopyListedSources(dynamic_array<AudioSource*>& out) const
{
    std::lock_guard<std::mutex> lists(m_SourceListsMutex);
    out.assign(m_Sources.begin(), m_Sources.end());
}

// The listener list is not covered by m_SourceListsMutex, so calls must not overlap with each
// other or with the updates. A listener already in the list is not added twice.
void AudioManager::AddListener(AudioListener* listener)
{
    if (listener != nullptr && !AudioListContains(m_Listeners, listener))
        m_Listeners.push_back(listener);
}

void AudioManager::RemoveListener(AudioListener* listener)
{
    AudioListRemove(m_Listeners, listener);
}

// A zone already listed is ignored, so Init runs once per registration; ResetSoundSystem runs it
// again after a restart.
void AudioManager::AddReverbZone(ReverbZone* zone)
{
    if (zone == nullptr || AudioListContains(m_ReverbZones, zone))
        return;
    m_ReverbZones.push_back(zone);
    zone->Init();
}

void AudioManager::RemoveReverbZone(ReverbZone* zone)
{
    // Cleaned up while still listed, and just then, so a zone that was never added is not asked to
    // release anything.
    if (zone != nullptr && AudioListContains(m_ReverbZones, zone))
        zone->Cleanup();
    AudioListRemove(m_ReverbZones, zone);
}

// Brings the list up to date with the loaded plug-ins: entries are unmarked, those still offered
// are marked again or added, and the rest are dropped. The result points into the member array, so
// use it before the next call, which may move entries.
AudioEffectDefinitionEntry* AudioManager::GetAudioEffectDefinitions(size_t& count)
{
    count = 0;
    if (m_DisableAudio)
        return nullptr;
    // Room for 1024 entries up front, so that additions below that number do not move the array.
    if (m_EffectDefinitions.capacity() == 0)
        m_EffectDefinitions.reserve(1024);
    for (AudioEffectDefinitionEntry& entry : m_EffectDefinitions)
        entry.seen = entry.builtInType != 0;
    const int32_t pluginCount = GetNativePluginCount();
    for (int32_t plugin = 0; plugin < pluginCount; ++plugin)
    {
        AudioEffectDefinitionRecord** definitions = nullptr;
        const int32_t definitionCount = GetNativePluginAudioEffectDefinitions(plugin, &definitions);
        for (int32_t d = 0; definitions != nullptr && d < definitionCount; ++d)
        {
            const AudioEffectDefinitionRecord* definition = definitions[d];
            if (definition == nullptr)
                continue;
            char name[32];
            // At most 31 characters are taken and the end is written by hand, so a name that fills
            // its field without a terminator is still a valid string.
            const size_t length = strnlen(definition->name, sizeof(name) - 1);
            std::memcpy(name, definition->name, length);
            name[length] = '\0';
            AudioEffectDefinitionEntry* found = nullptr;
            for (AudioEffectDefinitionEntry& entry : m_EffectDefinitions)
                if (entry.wrapper && std::strcmp(entry.wrapper->GetDefinition().name, name) == 0)
                    found = &entry;
            // The name is the key: when two plug-ins offer the same one, the definition met first
            // stays.
            if (found != nullptr)
            {
                found->seen = true;
                continue;
            }
            AudioEffectDefinitionEntry entry;
            entry.wrapper = AudioEffectDefinitionWrapper::Create(*definition);
            entry.creationFailed = !entry.wrapper;
            // A failed definition is not stored, so it is tried again on the next call.
            if (entry.creationFailed)
                continue;
            entry.seen = true;
            m_EffectDefinitions.push_back(entry);
        }
    }
    for (size_t i = 0; i < m_EffectDefinitions.size();)
    {
        if (m_EffectDefinitions[i].seen)
        {
            ++i;
            continue;
        }
        // The last entry fills the gap and the index stays, so that entry is tested next. Of A, B
        // and C with B gone, C moves to B's place and is then checked. The order of the list is
        // therefore not kept.
        m_EffectDefinitions[i] = m_EffectDefinitions.back();
        m_EffectDefinitions.pop_back();
    }
    count = m_EffectDefinitions.size();
    return count > 0 ? m_EffectDefinitions.data() : nullptr;
}

// Appends to the given array without clearing it. The pointers lead into m_EffectDefinitions and
// have the same short life as the result of GetAudioEffectDefinitions.
void AudioManager::GetSpatializerDefinitions(dynamic_array<AudioEffectDefinitionEntry*>& out)
{
    size_t count = 0;
    AudioEffectDefinitionEntry* entries = GetAudioEffectDefinitions(count);
    for (size_t i = 0; i < count; ++i)
        if (entries[i].wrapper && (entries[i].wrapper->GetDefinition().flags & kAudioEffectDefinitionSpatializer) != 0)
            out.push_back(&entries[i]);
}

// Refreshes the plug-in list on each call and returns the first spatializer whose name equals the
// chosen plug-in, or null when it is not loaded.
const AudioEffectDefinitionEntry* AudioManager::FindSpatializerDefinition()
{
    dynamic_array<AudioEffectDefinitionEntry*> spatializers(MemLabel::TempAlloc);
    GetSpatializerDefinitions(spatializers);
    for (const AudioEffectDefinitionEntry* entry : spatializers)
        if (m_SpatializerPlugin == entry->wrapper->GetDefinition().name)
            return entry;
    return nullptr;
}

// Just lists the mixer; its runtime is created on first use by EnsureMixerInitialized.
void AudioManager::AddMixer(AudioMixer* mixer)
{
    if (mixer != nullptr && !AudioListContains(m_Mixers, mixer))
        m_Mixers.push_back(mixer);
}

void AudioManager::RemoveMixer(AudioMixer* mixer)
{
    if (mixer == nullptr || !AudioListContains(m_Mixers, mixer))
        return;
    // The runtime is made of kit objects, so it is released against the system that made it before
    // the mixer is forgotten.
    if (m_FMODSystem != nullptr)
        mixer->ReleaseRuntime(m_FMODSystem);
    AudioListRemove(m_Mixers, mixer);
}

// A mixer with memory counts as ready, which also covers the calls below that come back here:
// CreateRuntime must have set the memory by then, or ApplyMixerMuteSolo would start the creation
// over.
bool AudioManager::EnsureMixerInitialized(AudioMixer* mixer)
{
    if (m_DisableAudio || mixer == nullptr || m_FMODSystem == nullptr)
        return false;
    if (mixer->GetMemory() != nullptr)
        return true;
    if (!mixer->CreateRuntime(m_FMODSystem))
        return false;
    ApplyMixerMuteSolo(mixer);
    UpdateMixerEffectBypass(*mixer->GetConstant(), *mixer->GetMemory());
    return true;
}

void AudioManager::UpdateMixer(AudioMixer* mixer, float dt)
{
    if (m_DisableAudio)
        return;
    if (!EnsureMixerInitialized(mixer))
    {
        ErrorString("Mixer is not initialized");
        return;
    }
    // The exponent scales with the threshold: 0 gives a level of 1 and -10 gives about 0.1.
    // Without suspending the level is 0.
    const float level = mixer->GetSuspendEnabled() ? AudioFastExp2(0.3322996f * mixer->GetSuspendThreshold()) : 0.0f;
    UpdateMixerMemory(*mixer->GetConstant(), *mixer->GetMemory(), *m_FMODSystem, dt, level);
}

void AudioManager::RouteMixerOutput(AudioMixer* mixer)
{
    if (m_DisableAudio)
        return;
    if (!EnsureMixerInitialized(mixer))
    {
        ErrorString("Mixer is not initialized");
        return;
    }
    // Mixer groups are no classes of this system, so no mixer has an output
    // group and every master goes to "FX_UseVol".
    if (m_ChannelGroup_FX_UseVol != nullptr)
        ConnectMixerOutput(*mixer->GetMemory(), m_ChannelGroup_FX_UseVol);
}

// Works out which groups are silent and then connects the mixer's output. Solo wins over mute:
// once one group is soloed, mute flags no longer count.
void AudioManager::ApplyMixerMuteSolo(AudioMixer* mixer)
{
    if (m_DisableAudio)
        return;
    if (!EnsureMixerInitialized(mixer))
    {
        ErrorString("Mixer is not initialized");
        return;
    }
    const MixerConstant& constant = *mixer->GetConstant();
    bool anySolo = false;
    for (uint32_t g = 0; g < constant.groupCount; ++g)
        anySolo = anySolo || constant.groups[g].solo != 0;
    for (uint32_t g = 0; g < constant.groupCount; ++g)
    {
        // The group or an ancestor decides; parents come before children.
        bool soloed = false;
        bool muted = false;
        // Climbs to the root, whose parent index is negative. Since parents have lower indices
        // than their children, the walk always ends.
        for (int32_t at = static_cast<int32_t>(g); at >= 0; at = constant.groups[at].parentIndex)
        {
            soloed = soloed || constant.groups[at].solo != 0;
            muted = muted || constant.groups[at].mute != 0;
        }
        // If group 1 is soloed, its child 2 inherits the solo and stays audible, while its sibling
        // 3 is muted even with its own mute flag off. With no solo, a mute on group 1 silences 2
        // as well.
        SetMixerGroupMuted(constant, *mixer->GetMemory(), g, anySolo ? !soloed : muted);
    }
    RouteMixerOutput(mixer);
}

// Creates the mixer's runtime if needed, so a lookup may come before the first update. The GUID's
// 16 bytes are copied into four words, the form the group search takes.
FMOD::ChannelGroup* AudioManager::FindMixerGroup(AudioMixer* mixer, const FMOD_GUID& guid)
{
    if (m_DisableAudio || !EnsureMixerInitialized(mixer))
        return nullptr;
    uint32_t words[4];
    std::memcpy(words, &guid, sizeof(words));
    return FindMixerGroupChannelGroup(*mixer->GetConstant(), *mixer->GetMemory(), words);
}

// Takes the mixer out of suspension; its groups, effects and values are not rebuilt here.
void AudioManager::ResetMixerChain(AudioMixer* mixer)
{
    if (m_DisableAudio)
        return;
    if (!EnsureMixerInitialized(mixer))
    {
        ErrorString("Mixer is not initialized");
        return;
    }
    SetMixerSuspended(*mixer->GetMemory(), false);
}

// Callers must check for null, as the listener does, because the manager may not exist yet or any
// more.
AudioManager* GetAudioManagerPtr()
{
    return GetManagerOfClass<AudioManager>(AudioManager::kManagerTableIndex);
}

#undef FMOD_REPORT
