/*
 * Opens, reloads and releases the sounds behind audio clips. A resource clip is opened either on
 * the loading thread, where AwakeAfterLoadThreaded parks the instance for AwakeAfterLoad to take
 * over, or on the main thread through LoadSound. An AudioClip with a download goes through
 * CreateSound instead and reads its bytes by callbacks. Each path asks for the sound manager first
 * and does without a sound when audio is disabled, so clips still load and unload normally then.
 */
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"

#include <cstring>
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Strings/Format.h"

KORVA_IMPLEMENT_OBJECT_CLASS(SampleClip)
KORVA_IMPLEMENT_OBJECT_CLASS(AudioClip)

namespace
{
const char* const kAudioClipSourcePath = "Runtime/Audio/AudioClip";

// The running sound manager, or null when audio is disabled or not started.
// Reached through the manager so that the loading thread may ask too.
SoundManager* ClipSoundManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled())
        return nullptr;
    return manager->GetSoundManager();
}
} // namespace

SampleClip::SampleClip(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    // Gives the plain members their first values, as they have no initializers. The qualified name
    // makes plain that no derived override runs from a constructor.
    SampleClip::ResetToDefaults();
}

SampleClip::~SampleClip()
{
    // Non-null only when a sound opened on the loading thread was never taken over by
    // AwakeAfterLoad.
    delete m_SoundBeingCreated;
}

void SampleClip::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<SampleClip>::Get());
}

void SampleClip::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

void SampleClip::ResetToDefaults()
{
    NamedObject::ResetToDefaults();
    m_LoadType = 0;
    m_Channels = 0;
    m_Frequency = 0;
    m_BitsPerSample = 0;
    m_Length = 0.0f;
    m_IsTrackerFormat = false;
    m_SubsoundIndex = 0;
    m_PreloadAudioData = true;
    m_LoadInBackground = false;
    m_Legacy3D = false;
    m_Resource = StreamedResource();
    m_CompressionFormat = 0;
}

SoundHandle::LoadState SampleClip::GetLoadState() const
{
    if (ClipSoundManager() == nullptr)
        return SoundHandle::kLoadStateNone;
    return m_Sound.GetLoadState();
}

FMOD_MODE SampleClip::GetFMODMode() const
{
    // The warning changes nothing in the result: ComputeFMODMode leaves the non-blocking flag out
    // for tracker clips.
    if (m_IsTrackerFormat && m_LoadInBackground)
        WarningStringObject("At present background loading of tracked music files is not supported and will therefore block the system. "
                            "Consider changing the load type of the AudioClip such that it is loaded when the scene is initialized.",
                            GetInstanceID());
    return ComputeFMODMode();
}

FMOD_MODE SampleClip::ComputeFMODMode() const
{
    const bool hardware = m_CompressionFormat == 4 || m_CompressionFormat == 5 || m_CompressionFormat == 8;
    FMOD_MODE mode = (hardware ? FMOD_HARDWARE : FMOD_SOFTWARE) | FMOD_3D | FMOD_LOOP_NORMAL;
    // Module music is always opened blocking.
    if (m_IsTrackerFormat)
        mode |= FMOD_ACCURATETIME;
    else if (m_LoadInBackground)
        mode |= FMOD_NONBLOCKING;

    // Works on a copy, so the stored load type stays as it was. A stereo clip of 0.3 seconds
    // stored as 2 opens as 1, a compressed sample.
    int32_t loadType = m_LoadType;
    // With three or more channels the rule turns round: a six-channel clip of load type 1 with a
    // non-zero compression format becomes a stream, and a short stream stays one.
    if (m_Channels < 3)
    {
        // A stream this short costs more than keeping it compressed.
        if (loadType == 2 && m_Length < 0.5f)
            loadType = 1;
    }
    else if (loadType == 1 && m_CompressionFormat != 0)
        loadType = 2;

    if (loadType == 2)
        mode |= FMOD_CREATESTREAM;
    else if (loadType == 1)
        mode |= FMOD_CREATECOMPRESSEDSAMPLE;
    else
        mode |= FMOD_CREATESAMPLE;
    return mode;
}

uint32_t SampleClip::GetSoundFlags() const
{
    // Tests the effective type, so a clip that was switched to streaming above is flagged too,
    // whatever its stored load type says.
    if ((ComputeFMODMode() & FMOD_CREATESTREAM) != 0)
        return SoundHandle::Instance::kFlagStreamed;
    if (m_IsTrackerFormat && m_LoadType == 1)
        return SoundHandle::Instance::kFlagStreamed;
    return 0;
}

void SampleClip::LoadSound()
{
    SoundManager* sounds = ClipSoundManager();
    // Leaves m_Sound as it is; callers that want a fresh sound release the old one first.
    if (sounds == nullptr || m_Resource.m_Source.empty())
        return;
    m_Sound = sounds->GetHandle(m_Resource, m_SubsoundIndex, GetFMODMode(), GetSoundFlags(), this, false);
}

bool SampleClip::LoadAudioData()
{
    SoundManager* sounds = ClipSoundManager();
    if (sounds == nullptr)
        return true;
    LoadSound();
    // A clip that does not preload now differs from its stored state, so it is noted as modified.
    // UnloadAudioData does the same for the opposite case.
    if (!m_PreloadAudioData)
        sounds->RegisterModifiedClip(this);
    // True does not mean that a sound was opened; GetLoadState tells that.
    return true;
}

bool SampleClip::UnloadAudioData()
{
    SoundManager* sounds = ClipSoundManager();
    if (sounds == nullptr)
        return true;
    // Read before the release below, which empties the handle.
    const SoundHandle::LoadState state = m_Sound.GetLoadState();
    if (m_Sound.IsValid() && state != SoundHandle::kLoadStateLoaded && state != SoundHandle::kLoadStateFailed)
        WarningStringObject(
            "Dynamically unloading a sound that hasn't finished loading yet. If you see this message a lot, some scripts may be "
            "doing too many dynamic load/unload operations which will negatively affect performance.",
            GetInstanceID());
    m_Sound.Release();
    // Releasing the handle drops only this clip's hold; the manager is told separately to unload
    // what it has for the clip.
    sounds->UnloadClip(this);
    if (m_PreloadAudioData)
        sounds->RegisterModifiedClip(this);
    return true;
}

SoundChannel SampleClip::CreateChannel(bool paused, uint64_t startDSPClock)
{
    if (ClipSoundManager() == nullptr)
        return SoundChannel();
    // Opens on demand, which is how clips that were not preloaded, and streams, get their sound.
    if (m_Sound.IsNull())
        LoadSound();
    SoundChannel channel = m_Sound.CreateChannel(paused);
    if (channel.IsValid() && startDSPClock != 0)
    {
        // FMOD takes the 64-bit clock as two halves, high word first: 0x100000002 is passed as 1
        // and 2. A failure is logged, and the channel is still returned without the delay.
        const FMOD_RESULT result = channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, static_cast<uint32_t>(startDSPClock >> 32),
                                                     static_cast<uint32_t>(startDSPClock & 0xFFFFFFFFu));
        if (result != FMOD_OK)
            ErrorStringObject(Format("%s(%d) : Error executing %s (%s)", kAudioClipSourcePath, __LINE__,
                                     "channel->setDelay (FMOD_DELAYTYPE_DSPCLOCK_START, Korva_HiWord(startTime), Korva_LoWord(startTime))",
                                     (FMOD::ErrorString)(result)),
                              GetInstanceID());
    }
    return channel;
}

void SampleClip::ReleaseSoundIfSame(const SoundHandle& handle)
{
    // The null test keeps two empty handles from counting as the same sound.
    if (m_Sound.GetInstance() != nullptr && m_Sound.GetInstance() == handle.GetInstance())
        m_Sound.Release();
}

void SampleClip::AwakeAfterLoadThreaded()
{
    SoundManager* sounds = ClipSoundManager();
    // Streams are left for first use. The last test keeps a second call from overwriting, and so
    // leaking, an instance that has not been taken over yet.
    if (sounds == nullptr || !m_PreloadAudioData || m_LoadType == 2 || m_Resource.m_Source.empty() || m_SoundBeingCreated != nullptr)
        return;
    SoundHandle::Instance* instance = nullptr;
    // On failure the member stays null, and AwakeAfterLoad then has nothing to integrate.
    if (sounds->CreateFMODSound(&instance, m_Resource.m_Source.c_str(), GetFMODMode(), this, m_Resource.m_Size, m_Resource.m_Offset,
                                nullptr) == FMOD_OK)
        m_SoundBeingCreated = instance;
}

void SampleClip::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    SoundManager* sounds = ClipSoundManager();
    if (sounds == nullptr)
        return;
    // Bit 2 of the mode separates the two ways in: set, the sound opened on the loading thread is
    // adopted; clear, the clip opens its sound anew here. With the bit set and nothing opened,
    // neither branch runs.
    if ((mode & 2) != 0 && m_SoundBeingCreated != nullptr)
    {
        m_Sound = sounds->IntegrateFMODSound(m_SoundBeingCreated, m_Resource, GetSoundFlags(), m_SubsoundIndex,
                                             SoundHandle::kLoadStateOpeningContainer);
        // Cleared because the handle now refers to the instance; otherwise the destructor would
        // delete it as well.
        m_SoundBeingCreated = nullptr;
    }
    else if ((mode & 2) == 0 && m_PreloadAudioData && m_LoadType != 2)
    {
        // A sound opened on the loading thread is not wanted here.
        delete m_SoundBeingCreated;
        m_SoundBeingCreated = nullptr;
        // ReloadSound is not virtual and exists only in AudioClip, where it also covers downloads
        // and the manager's instances, hence the cast.
        if (AudioClip* clip = dynamic_cast<AudioClip*>(this))
            clip->ReloadSound();
        else
        {
            m_Sound.Release();
            LoadSound();
        }
    }
}

void SampleClip::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    // Released before the manager test, so the handle is emptied even when audio is disabled.
    m_Sound.Release();
    if (SoundManager* sounds = ClipSoundManager())
        sounds->UnloadClip(this);
}

AudioClip::AudioClip(MemoryLabel label, ObjectCreationMode mode) : SampleClip(label, mode)
{
}

AudioClip::~AudioClip()
{
    // CleanupBeforeDestroy sets the download to null after deleting it, so this frees it only when
    // that step did not run.
    if (m_Legacy != nullptr)
        delete m_Legacy->download;
    delete m_Legacy;
}

void AudioClip::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<AudioClip>::Get());
}

void AudioClip::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

void AudioClip::ReleaseSound()
{
    m_Sound.Release();
    SoundManager* sounds = ClipSoundManager();
    // A download clip has no resource source, so the manager has no resource instances to unload
    // for it.
    if (sounds != nullptr && !GetResource().m_Source.empty())
        sounds->UnloadClip(this);
}

bool AudioClip::ReloadSound()
{
    ReleaseSound();
    // For a resource clip, CreateSound has already stored the sound in m_Sound and this assigns
    // the same handle again; for a download it is the only assignment.
    m_Sound = CreateSound();
    if (!m_Sound.IsValid())
        return false;
    if (m_Legacy != nullptr)
        m_Legacy->state = 0;
    return true;
}

SoundHandle AudioClip::CreateSound()
{
    SoundManager* sounds = ClipSoundManager();
    if (sounds == nullptr)
        return SoundHandle();
    // Without a download the clip behaves as a plain resource clip, even if a legacy record
    // exists.
    if (m_Legacy == nullptr || m_Legacy->download == nullptr)
    {
        LoadSound();
        return m_Sound;
    }
    // A streamed download may be opened while data still arrives; the others need all their bytes
    // first.
    if (!m_Legacy->stream && !m_Legacy->download->IsDone())
        return SoundHandle();
    return sounds->GetHandleFromFMODSound(OpenDownloadSound(), 0, this);
}

FMOD::Sound* AudioClip::OpenDownloadSound()
{
    // Not tested for null: CreateSound, the only caller, has just obtained the sound manager
    // through it. The legacy record and its download must exist as well.
    AudioManager* manager = GetAudioManagerPtr();
    const bool mpeg = m_Legacy->type == FMOD_SOUND_TYPE_MPEG;
    FMOD_MODE mode = FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_OFF | (mpeg ? FMOD_MPEGSEARCH : FMOD_IGNORETAGS);
    // Streaming wins over compression: with both flags set the sound is opened as a stream.
    mode |= m_Legacy->stream ? FMOD_CREATESTREAM : m_Legacy->compressed ? FMOD_CREATECOMPRESSEDSAMPLE : FMOD_CREATESAMPLE;
    if (m_Legacy->type == FMOD_SOUND_TYPE_RAW)
        mode |= FMOD_OPENRAW;
    FMOD_CREATESOUNDEXINFO info = {};
    info.cbsize = 216;
    info.decodebuffersize = 16384;
    info.suggestedsoundtype = m_Legacy->type;
    info.numchannels = GetChannels();
    info.defaultfrequency = GetFrequency();
    // The download serves as user data and, below, in place of a file name, so that the callbacks
    // can find it. It must therefore outlive the sound.
    info.userdata = m_Legacy->download;
    info.useropen = AudioDownloadOpen;
    info.userclose = AudioDownloadClose;
    info.userread = AudioDownloadRead;
    info.userseek = AudioDownloadSeek;
    FMOD::Sound* sound = nullptr;
    const FMOD_RESULT result =
        manager->GetFMODSystem()->createSound(reinterpret_cast<const char*>(m_Legacy->download), mode, &info, &sound);
    if (result != FMOD_OK)
    {
        manager->SetLastFMODError(result);
        return nullptr;
    }
    return sound;
}

bool AudioClip::InitStream(AudioDownload* download, const char* url, bool stream, bool compressed, FMOD_SOUND_TYPE type)
{
    if (m_Legacy == nullptr)
        m_Legacy = new LegacyRecord();
    // An empty record is enough here; CreateSound keeps using the resource until a download is
    // set.
    if (download == nullptr)
        return true;
    // An explicit type is taken as given; only an unknown one is looked up from the URL.
    if (type == FMOD_SOUND_TYPE_UNKNOWN)
        type = AudioTypeOfURL(url);
    if (type == FMOD_SOUND_TYPE_UNKNOWN)
    {
        ErrorStringObject(
            Format("Unable to determine the audio type from the URL (%s) . Please specify the type.", url != nullptr ? url : ""),
            GetInstanceID());
        return false;
    }
    if (stream && IsTrackerSoundType(type))
    {
        ErrorStringObject("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play.",
                          GetInstanceID());
        return false;
    }
    if (type == FMOD_SOUND_TYPE_OGGVORBIS)
    {
        // Only the last extension is quoted: "theme.v2.ogg" gives "ogg". A null URL or one without
        // a dot gives an empty name.
        const char* dot = url != nullptr ? std::strrchr(url, '.') : nullptr;
        ErrorStringObject(Format("Streaming of '%s' on this platform is not supported", dot != nullptr ? dot + 1 : ""), GetInstanceID());
        return false;
    }
    // Reached only after all checks, so a refused call keeps the previous download and leaves the
    // new one with the caller.
    delete m_Legacy->download;
    m_Legacy->type = type;
    m_Legacy->download = download;
    m_Legacy->needsCreate = true;
    m_Legacy->stream = stream;
    m_Legacy->compressed = compressed;
    // The result is not passed on, since a download that is still running has no sound yet; that
    // is not a failure.
    ReloadSound();
    return true;
}

bool AudioClip::IsURLTypeSupported(const char* url)
{
    const FMOD_SOUND_TYPE type = AudioTypeOfURL(url);
    // Matches what InitStream refuses by type, so a URL rejected here would be rejected there when
    // no type is given.
    return type != FMOD_SOUND_TYPE_UNKNOWN && type != FMOD_SOUND_TYPE_OGGVORBIS;
}

void AudioClip::CleanupBeforeDestroy()
{
    // The base cleanup releases the sound before the download is deleted, because the sound reads
    // through that download.
    Super::CleanupBeforeDestroy();
    if (m_Legacy != nullptr)
    {
        delete m_Legacy->download;
        m_Legacy->download = nullptr;
    }
}

void AudioClip::RestoreFromDisk()
{
    // Only releases; CreateChannel opens the stored resource again when the clip is next played.
    ReleaseSound();
}
