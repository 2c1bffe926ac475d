/*
 * Keeps one voice's settings together from before its FMOD channel exists until FMOD reports its
 * end. Setters store a value and mark it with MarkPending; with a kit channel attached they also
 * pass it straight on. SetFMODChannel ties the two objects together and replays the marked values
 * through ParameterBuffer::Apply, then pushes volume, pitch and pause, which live in members
 * outside the buffer. Update retries seeks that could not be done yet. FMODChannelCallback ends
 * the life of the instance, while SoundChannel handles refer to it through a counted block that
 * can outlive it.
 */
#include "Runtime/Audio/sound/SoundChannel.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Audio/AudioLists.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"

namespace
{
constexpr const char kSoundChannelSourcePath[] = "Runtime/Audio/sound/SoundChannel";

// Pending bits: A0-A12 in pendingA, B0-B15 in pendingB.
constexpr uint16_t kPendingPosition = 1u << 0;
constexpr uint16_t kPendingVelocity = 1u << 1;
constexpr uint16_t kPendingConeOrientation = 1u << 2;
// Three bits, one each for the inside angle, outside angle and outside volume. The kit takes the
// three values in one call, so they are tested and cleared as one mask.
constexpr uint16_t kPendingConeSettings = (1u << 3) | (1u << 4) | (1u << 5);
constexpr uint16_t kPendingDopplerLevel = 1u << 6;
constexpr uint16_t kPendingMinMaxDistance = (1u << 7) | (1u << 8);
constexpr uint16_t kPendingPanLevel = 1u << 9;
constexpr uint16_t kPendingSpread = 1u << 10;
constexpr uint16_t kPendingCallback = 1u << 11;
constexpr uint16_t kPendingChannelGroup = 1u << 12;
// From here on the bits belong to pendingB. Their numbers overlap the A bits (kPendingPan and the
// upper half of kPendingMinMaxDistance are both 1 << 8), so a constant passed as the wrong
// argument of MarkPending would mark another parameter without any compile error.
constexpr uint16_t kPendingPan = 1u << 8;
constexpr uint16_t kPendingPositionPCM = 1u << 9;
constexpr uint16_t kPendingPositionMS = 1u << 10;
constexpr uint16_t kPendingPriority = 1u << 11;
constexpr uint16_t kPendingReverb = 1u << 12;
constexpr uint16_t kPendingMute = 1u << 13;
constexpr uint16_t kPendingLoop = 1u << 14;
constexpr uint16_t kPendingAny = 1u << 15;

// Each delay type owns two B bits, one for the high word and one for the low word of its clock
// value. Type 1 gives bits 1 and 5 (0x22) and type 3 gives bits 3 and 7 (0x88), so types 0 to 3
// fill B0-B7 and stay below kPendingPan at B8.
uint16_t DelayBits(int type)
{
    return static_cast<uint16_t>((1u << type) | (1u << (4 + type)));
}

// A free function, because ParameterBuffer::Apply and the static FMOD callback have no instance on
// which to call Report. Failures are logged and execution goes on; the parentheses around
// FMOD::ErrorString would keep a function-like macro of that name from expanding there.
void ReportChannelCall(FMOD_RESULT result, int line, const char* callText)
{
    if (result != FMOD_OK)
        ErrorString(Format("%s(%d) : Error executing %s (%s)", kSoundChannelSourcePath, line, callText, (FMOD::ErrorString)(result)));
}

} // namespace

#define CHANNEL_CHECK(signature) SoundCheckMainThread(signature, true)
// Yields the FMOD result, so a setter can report and return in one expression. It works only
// inside SoundChannelInstance's non-static members because it calls Report, and __LINE__ is the
// line of the use.
#define CHANNEL_CALL(call, text) Report((call), __LINE__, text)

// An explicit specialization has to come before the first use that would instantiate it, so it
// stays above the constructor and the callback.
template <> const char* SoundUserDataGeneric<SoundChannelInstance>::GetUserDataString()
{
    return "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundChannelInstance]";
}

// ---- SoundChannel ----

SoundChannel::SoundChannel(SoundWeakData<SoundChannelInstance>* data) : m_Data(data)
{
    if (m_Data != nullptr)
        m_Data->AddRef();
}

// A copy shares the block and takes its own reference, so each handle gives back exactly one
// reference when it is destroyed.
SoundChannel::SoundChannel(const SoundChannel& other) : m_Data(other.m_Data)
{
    if (m_Data != nullptr)
        m_Data->AddRef();
}

SoundChannel& SoundChannel::operator=(const SoundChannel& other)
{
    if (other.m_Data != nullptr)
        other.m_Data->AddRef();
    Release();
    m_Data = other.m_Data;
    return *this;
}

SoundChannel::~SoundChannel()
{
    Release();
}

// Clearing the pointer makes a second call harmless: the destructor can run after an explicit
// Release without dropping the reference twice.
void SoundChannel::Release()
{
    if (m_Data != nullptr)
        m_Data->Release();
    m_Data = nullptr;
}

SoundChannelInstance* SoundChannel::operator->() const
{
    CHANNEL_CHECK("SoundChannelInstance *SoundChannel::operator->() const");
    // The handle stores the shared block and not the instance, so the instance is looked up at
    // each use.
    return GetInstance();
}

// ---- SoundChannelInstance ----

SoundChannelInstance::SoundChannelInstance(const SoundHandle& sound, bool paused)
    : m_Sound(sound), m_SoundInstance(sound.GetInstance()), m_Manager(GetSoundManager()), m_Paused(paused)
{
    // Zeroes both pending masks, so nothing counts as set yet. It also gives the buffered values a
    // defined start, which matters for getters that read the buffer and for a position sent before
    // any velocity was set.
    std::memset(&m_Buffer, 0, sizeof(m_Buffer));
    m_UserData.Set(this);
    // This block is what handles hold. The instance keeps its own reference to it until the
    // destructor, so the block exists for MakeHandle even while no handle does.
    m_SharedData = new SoundWeakData<SoundChannelInstance>(this);
    if (m_Manager != nullptr)
        m_Manager->m_Channels.push_back(this);
}

SoundChannelInstance::~SoundChannelInstance()
{
    if (AudioSource* owner = m_Owner)
    {
        // The owner link is cleared before the call out, so anything DetachChannel does with this
        // channel already sees it without an owner.
        m_Owner = nullptr;
        owner->DetachChannel(this);
    }
    if (m_SoundInstance != nullptr)
    {
        // The instance does not record which of the two lists it is on, so both are searched.
        // Leaving an entry behind would leave the sound with a pointer to a deleted channel.
        AudioListRemove(m_SoundInstance->m_Channels, this);
        AudioListRemove(m_SoundInstance->m_PendingChannels, this);
    }
    if (m_Manager != nullptr)
        AudioListRemove(m_Manager->m_Channels, this);
    // The target is cleared before the reference is given up: handles that outlive the channel
    // keep the block alive, and must no longer reach the instance through it.
    m_SharedData->ClearTarget();
    m_SharedData->Release();
    m_SharedData = nullptr;
    // The sound is let go last, once its lists no longer name this channel.
    m_Sound.Release();
}

// The handle references only the shared block, so holding one does not keep the channel alive.
SoundChannel SoundChannelInstance::MakeHandle()
{
    return SoundChannel(m_SharedData);
}

FMOD_RESULT SoundChannelInstance::Report(FMOD_RESULT result, int line, const char* callText) const
{
    ReportChannelCall(result, line, callText);
    return result;
}

// Without a kit channel this records what has to be replayed; with one it drops the marks, since
// the setter passes the new value on itself. setPan before attachment leaves pendingB at 0x8100
// (B8 and B15); the same call afterwards clears B8 only.
void SoundChannelInstance::MarkPending(uint16_t bitsA, uint16_t bitsB)
{
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.pendingA |= bitsA;
        // B15 is set even when only A bits are given, because Apply tests pendingB alone to decide
        // whether there is work. set3DSpread, for example, gives pendingA 0x0400 and pendingB
        // 0x8000.
        m_Buffer.pendingB |= static_cast<uint16_t>(bitsB | kPendingAny);
    }
    else
    {
        m_Buffer.pendingA &= static_cast<uint16_t>(~bitsA);
        m_Buffer.pendingB &= static_cast<uint16_t>(~bitsB);
    }
}

// Attaches a kit channel, or with null only detaches it, after which setters go back to buffering.
void SoundChannelInstance::SetFMODChannel(FMOD::Channel* channel)
{
    CHANNEL_CHECK("void SoundChannelInstance::SetFMODChannel(FMOD::Channel *)");
    m_FMODChannel = channel;
    if (channel == nullptr)
        return;
    // The user data goes in before the callback, because the callback finds its instance through
    // it and ignores a channel without one.
    ReportChannelCall(channel->setUserData(&m_UserData), __LINE__, "fmodchannel->setUserData(&m_UserData)");
    ReportChannelCall(channel->setCallback(&SoundChannelInstance::FMODChannelCallback), __LINE__,
                      "fmodchannel->setCallback(FMODChannelCallback)");
    // The channel's own frequency must be read before the buffered parameters are applied:
    // UpdatePitch multiplies by it and then overwrites the channel's frequency with the product.
    ReportChannelCall(channel->getFrequency(&m_BaseFrequency), __LINE__, "fmodchannel->getFrequency(&m_BaseFrequency)");
    ApplyBufferedParameters();
}

void SoundChannelInstance::ApplyBufferedParameters()
{
    CHANNEL_CHECK("void SoundChannelInstance::ApplyBufferedParameters()");
    if (m_FMODChannel == nullptr)
        return;
    m_Buffer.Apply(m_FMODChannel);
    // Volume, pitch and pause have no pending bits and are sent each time. Pause goes last, so a
    // kit channel that was paused until now starts with its other parameters in place.
    UpdateVolume();
    UpdatePitch();
    UpdatePauseState();
}

// Sends the marked values to the channel and clears their marks, leaving unmarked parameters at
// whatever the kit channel already has.
void SoundChannelInstance::ParameterBuffer::Apply(FMOD::Channel* channel)
{
    if ((pendingB & kPendingAny) == 0)
        return;
    pendingB &= static_cast<uint16_t>(~kPendingAny);
    // The kit call arrives as a lambda so that it runs only when one of its bits is set; a plain
    // argument would be evaluated before the test. Any one bit of a multi-bit mask is enough, and
    // the whole mask is cleared after the call.
    const auto applyB = [&](uint16_t bits, auto&& call, int line, const char* text)
    {
        if ((pendingB & bits) == 0)
            return;
        ReportChannelCall(call(), line, text);
        pendingB &= static_cast<uint16_t>(~bits);
    };
    const auto applyA = [&](uint16_t bits, auto&& call, int line, const char* text)
    {
        if ((pendingA & bits) == 0)
            return;
        ReportChannelCall(call(), line, text);
        pendingA &= static_cast<uint16_t>(~bits);
    };
    applyB(
        kPendingMute, [&] { return channel->setMute(mute); }, __LINE__, "channel->setMute(mute)");
    applyA(
        kPendingCallback, [&] { return channel->setCallback(callback); }, __LINE__, "channel->setCallback(callback)");
    applyB(
        kPendingLoop, [&] { return channel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF); }, __LINE__,
        "channel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF)");
    // If both positions are pending, the millisecond one is sent second and is the one that
    // stands.
    applyB(
        kPendingPositionPCM, [&] { return channel->setPosition(positionPCM, FMOD_TIMEUNIT_PCM); }, __LINE__,
        "channel->setPosition(position_pcm, FMOD_TIMEUNIT_PCM)");
    applyB(
        kPendingPositionMS, [&] { return channel->setPosition(positionMS, FMOD_TIMEUNIT_MS); }, __LINE__,
        "channel->setPosition(position_ms, FMOD_TIMEUNIT_MS)");
    applyA(
        kPendingChannelGroup, [&] { return channel->setChannelGroup(channelGroup); }, __LINE__, "channel->setChannelGroup(group)");
    applyB(
        kPendingPriority, [&] { return channel->setPriority(priority); }, __LINE__, "channel->setPriority(priority)");
    applyB(
        kPendingReverb, [&] { return channel->setReverbProperties(&reverbProperties); }, __LINE__,
        "channel->setReverbProperties(&reverbproperties)");
    // The literal indices 1, 2 and 3 in these three calls are the values of the start, end and
    // pause delay types, the same slots setDelay fills. Their masks are 0x22, 0x44 and 0x88.
    applyB(
        DelayBits(FMOD_DELAYTYPE_DSPCLOCK_START),
        [&] { return channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, delayHigh[1], delayLow[1]); }, __LINE__,
        "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, delayhi[FMOD_DELAYTYPE_DSPCLOCK_START], "
        "delaylo[FMOD_DELAYTYPE_DSPCLOCK_START])");
    applyB(
        DelayBits(FMOD_DELAYTYPE_DSPCLOCK_END), [&] { return channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, delayHigh[2], delayLow[2]); },
        __LINE__,
        "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, delayhi[FMOD_DELAYTYPE_DSPCLOCK_END], delaylo[FMOD_DELAYTYPE_DSPCLOCK_END])");
    applyB(
        DelayBits(FMOD_DELAYTYPE_DSPCLOCK_PAUSE),
        [&] { return channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_PAUSE, delayHigh[3], delayLow[3]); }, __LINE__,
        "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_PAUSE, delayhi[FMOD_DELAYTYPE_DSPCLOCK_PAUSE], "
        "delaylo[FMOD_DELAYTYPE_DSPCLOCK_PAUSE])");
    applyB(
        kPendingPan, [&] { return channel->setPan(pan); }, __LINE__, "channel->setPan(pan)");
    // A velocity alone is not applied: it goes with the next position.
    if ((pendingA & kPendingPosition) != 0)
    {
        // The buffered velocity goes along even if its bit is not set: it is the last one given,
        // or zero if there was none.
        ReportChannelCall(channel->set3DAttributes(&position, &velocity), __LINE__, "channel->set3DAttributes(&pos, &vel)");
        pendingA &= static_cast<uint16_t>(~(kPendingPosition | kPendingVelocity));
    }
    applyA(
        kPendingConeOrientation, [&] { return channel->set3DConeOrientation(&coneOrientation); }, __LINE__,
        "channel->set3DConeOrientation(&orientation)");
    applyA(
        kPendingConeSettings, [&] { return channel->set3DConeSettings(coneInsideAngle, coneOutsideAngle, coneOutsideVolume); }, __LINE__,
        "channel->set3DConeSettings(insideconeangle, outsideconeangle, outsidevolume)");
    applyA(
        kPendingDopplerLevel, [&] { return channel->set3DDopplerLevel(dopplerLevel); }, __LINE__,
        "channel->set3DDopplerLevel(dopplerlevel)");
    applyA(
        kPendingMinMaxDistance, [&] { return channel->set3DMinMaxDistance(minDistance, maxDistance); }, __LINE__,
        "channel->set3DMinMaxDistance(minDist, maxDist)");
    applyA(
        kPendingPanLevel, [&] { return channel->set3DPanLevel(panLevel3D); }, __LINE__, "channel->set3DPanLevel(panlevel)");
    applyA(
        kPendingSpread, [&] { return channel->set3DSpread(spread3D); }, __LINE__, "channel->set3DSpread(spread)");
}

// Does not delete the instance. A waiting channel is cut from its owner and flagged, which callers
// can read through IsStopRequested; a playing one is stopped in the kit, and the end callback does
// the deletion.
void SoundChannelInstance::Stop()
{
    CHANNEL_CHECK("void SoundChannelInstance::Stop()");
    if (m_IsPending)
    {
        if (AudioSource* owner = m_Owner)
        {
            m_Owner = nullptr;
            owner->DetachChannel(this);
        }
        m_StopRequested = true;
    }
    // Stopping can bring on the end callback, which deletes this instance, so no member may be
    // read after this call. Report qualifies because it uses only its arguments.
    if (m_FMODChannel != nullptr)
        CHANNEL_CALL(m_FMODChannel->stop(), "m_FMODChannel->stop()");
}

// Retries seeks that are still marked. A failure is not logged here, as the mark simply stays for
// the next Update; only FMOD_OK clears it.
void SoundChannelInstance::Update()
{
    CHANNEL_CHECK("void SoundChannelInstance::Update()");
    if (m_FMODChannel == nullptr)
        return;
    if ((m_Buffer.pendingB & kPendingPositionPCM) != 0 && m_FMODChannel->setPosition(m_Buffer.positionPCM, FMOD_TIMEUNIT_PCM) == FMOD_OK)
        m_Buffer.pendingB &= static_cast<uint16_t>(~kPendingPositionPCM);
    if ((m_Buffer.pendingB & kPendingPositionMS) != 0 && m_FMODChannel->setPosition(m_Buffer.positionMS, FMOD_TIMEUNIT_MS) == FMOD_OK)
        m_Buffer.pendingB &= static_cast<uint16_t>(~kPendingPositionMS);
}

// Either pointer may be null, and then that half keeps its buffered value. With a kit channel the
// pointers are passed on as given, nulls included.
FMOD_RESULT SoundChannelInstance::set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity)
{
    CHANNEL_CHECK("FMOD_RESULT SoundChannelInstance::set3DAttributes(const FMOD_VECTOR *, const FMOD_VECTOR *)");
    uint16_t bits = 0;
    if (position != nullptr)
    {
        m_Buffer.position = *position;
        bits |= kPendingPosition;
    }
    if (velocity != nullptr)
    {
        m_Buffer.velocity = *velocity;
        bits |= kPendingVelocity;
    }
    MarkPending(bits, 0);
    if (m_FMODChannel == nullptr)
        return FMOD_OK;
    return CHANNEL_CALL(m_FMODChannel->set3DAttributes(position, velocity), "m_FMODChannel->set3DAttributes(pos, vel)");
}

FMOD_RESULT SoundChannelInstance::set3DConeOrientation(const FMOD_VECTOR& orientation)
{
    CHANNEL_CHECK("FMOD_RESULT SoundChannelInstance::set3DConeOrientation(FMOD_VECTOR *)");
    m_Buffer.coneOrientation = orientation;
    MarkPending(kPendingConeOrientation, 0);
    if (m_FMODChannel == nullptr)
        return FMOD_OK;
    return CHANNEL_CALL(m_FMODChannel->set3DConeOrientation(&m_Buffer.coneOrientation), "m_FMODChannel->set3DConeOrientation(orientation)");
}

FMOD_RESULT SoundChannelInstance::set3DDopplerLevel(float level)
{
    CHANNEL_CHECK("FMOD_RESULT SoundChannelInstance::set3DDopplerLevel(float)");
    m_Buffer.dopplerLevel = level;
    MarkPending(kPendingDopplerLevel, 0);
    if (m_FMODChannel == nullptr)
        return FMOD_OK;
    return CHANNEL_CALL(m_FMODChannel->set3DDopplerLevel(level), "m_FMODChannel->set3DDopplerLevel(dopplerlevel)");
}

FMOD_RESULT SoundChannelInstance::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    CHANNEL_CHECK("FMOD_RESULT SoundChannelInstance::set3DMinMaxDistance(float, float)");
    m_Buffer.minDistance = minDistance;
    m_Buffer.maxDistance = maxDistance;
    MarkPending(kPendingMinMaxDistance, 0);
    if (m_FMODChannel == nullptr)
        return FMOD_OK;
    // Keeps the pair sent to the kit ordered and non-negative, with the minimum settled first:
    // (-1, -5) becomes (0, 0), and (5, 2) becomes (5, 5).
    const float minDist = std::max(minDistance, 0.0f);
    const float maxDist = std::max(minDist, maxDistance);
    return CHANNEL_CALL(m_FMODChannel->set3DMinMaxDistance(minDist, maxDist), "m_FMODChannel->set3DMinMaxDistance(minDist, maxDist)");
}

FMOD_RESULT SoundChannelInstance::set3DPanLevel(float level)
{
    CHANNEL_CHECK("FMOD_RESULT SoundChannelInstance::set3DPanLevel(float)");
    m_Buffer.panLevel3D = level;
    MarkPending(kPendingPanLevel, 0);
    if (m_FMODChannel == nullptr)
        return FMOD_OK;
    return CHANNEL_CALL(m_FMODChannel->set3DPanLevel(std::clamp(level, 0.0f, 1.0f)), "m_FMODChannel->set3DPanLevel(panlevel)");
}

FMOD_RESULT SoundChannelInstance::set3DSpread(float spread)
{
    CHANNEL_CHECK("FMOD_RESULT SoundChannelInstance::set3DSpread(float)");
    m_Buffer.spread3D = spread;
    MarkPending(kPendingSpread, 0);
    if (m_FMODChannel == nullptr)
        return FMOD_OK;
    return CHANNEL_CALL(m_FMODChannel->set3DSpread(std::clamp(spread, 0.0f, 360.0f)), "m_FMODChannel->set3DSpread(spread)");
}

FMOD_RESULT SoundChannelInstance::setChannelGroup(FMOD::ChannelGroup* group)
{
    CHANNEL_CHECK("FMOD_RESULT SoundChannelInstance::setChannelGroup(FMOD::ChannelGroup *)");
    m_Buffer.channelGroup = group;
    MarkPending(kPendingChannelGroup, 0);
    if (m_FMODChannel == nullptr)
        return FMOD_OK;
    return CHANNEL_CALL(m_FMODChannel->setChannelGroup(group), "m_FMODChannel->setChannelGroup(group)");
}

FMOD_RESULT SoundChannelInstance::setDelay(FMOD_DELAYTYPE type, uint32_t high, uint32_t low)
{
    CHANNEL_CHECK("FMOD_RESULT SoundChannelInstance::setDelay(FMOD_DELAYTYPE, unsigned int, unsigned int)");
    // The type indexes the four-entry delay arrays and selects shift counts in DelayBits, so it is
    // checked before either use.
    if (type < 0 || type > 3)
        return FMOD_ERR_INVALID_PARAM;
    m_Buffer.delayHigh[type] = high;
    m_Buffer.delayLow[type] = low;
    MarkPending(0, DelayBits(type));
    if (m_FMODChannel == nullptr)
        return FMOD_OK;
    return CHANNEL_CALL(m_FMODChannel->setDelay(type, high, low), "m_FMODChannel->setDelay(delaytype, delayhi, delaylo)");
}

FMOD_RESULT SoundChannelInstance::setMute(bool mute)
{
    CHANNEL_CHECK("FMOD_RESULT SoundChannelInstance::setMute(bool)");
    m_Buffer.mute = mute;
    MarkPending(0, kPendingMute);
    if (m_FMODChannel == nullptr)
        return FMOD_OK;
    return CHANNEL_CALL(m_FMODChannel->setMute(mute), "m_FMODChannel->setMute(mute)");
}

FMOD_RESULT SoundChannelInstance::setPan(float pan)
{
    CHANNEL_CHECK("FMOD_RESULT SoundChannelInstance::setPan(float)");
    m_Buffer.pan = pan;
    MarkPending(0, kPendingPan);
    if (m_FMODChannel == nullptr)
        return FMOD_OK;
    return CHANNEL_CALL(m_FMODChannel->setPan(pan), "m_FMODChannel->setPan(pan)");
}

FMOD_RESULT SoundChannelInstance::setPriority(int32_t priority)
{
    CHANNEL_CHECK("FMOD_RESULT SoundChannelInstance::setPriority(int)");
    m_Buffer.priority = priority;
    MarkPending(0, kPendingPriority);
    if (m_FMODChannel == nullptr)
        return FMOD_OK;
    return CHANNEL_CALL(m_FMODChannel->setPriority(priority), "m_FMODChannel->setPriority(priority)");
}

FMOD_RESULT SoundChannelInstance::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* properties)
{
    CHANNEL_CHECK("FMOD_RESULT SoundChannelInstance::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES *)");
    // A null pointer leaves the buffered properties and their mark as they are; with a kit channel
    // it is still passed on.
    if (properties != nullptr)
    {
        m_Buffer.reverbProperties = *properties;
        MarkPending(0, kPendingReverb);
    }
    if (m_FMODChannel == nullptr)
        return FMOD_OK;
    return CHANNEL_CALL(m_FMODChannel->setReverbProperties(properties), "m_FMODChannel->setReverbProperties(reverbproperties)");
}

FMOD_RESULT SoundChannelInstance::SetPositionPCM(uint32_t samples)
{
    CHANNEL_CHECK("FMOD_RESULT SoundChannelInstance::SetPositionPCM(unsigned int)");
    m_Buffer.positionPCM = samples;
    MarkPending(0, kPendingPositionPCM);
    if (m_FMODChannel == nullptr)
        return FMOD_OK;
    // Called without CHANNEL_CALL because "not ready" is an expected answer for a stream and
    // should not be logged as an error. Other failures are reported below.
    const FMOD_RESULT result = m_FMODChannel->setPosition(samples, FMOD_TIMEUNIT_PCM);
    if (result == FMOD_ERR_NOTREADY)
    {
        // Update retries it once the stream is ready.
        m_Buffer.pendingB |= static_cast<uint16_t>(kPendingPositionPCM | kPendingAny);
        return result;
    }
    return CHANNEL_CALL(result, "result");
}

FMOD_RESULT SoundChannelInstance::SetLoop(bool loop)
{
    CHANNEL_CHECK("FMOD_RESULT SoundChannelInstance::SetLoop(bool)");
    m_Buffer.loop = loop;
    MarkPending(0, kPendingLoop);
    if (m_FMODChannel == nullptr)
        return FMOD_OK;
    return CHANNEL_CALL(m_FMODChannel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF),
                        "m_FMODChannel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF)");
}

// Answers from the buffer even with a kit channel attached. setDelay stores its words in both
// cases, so this is the last delay asked for, including one the kit refused.
FMOD_RESULT SoundChannelInstance::getDelay(FMOD_DELAYTYPE type, uint32_t* high, uint32_t* low)
{
    CHANNEL_CHECK("FMOD_RESULT SoundChannelInstance::getDelay(FMOD_DELAYTYPE, unsigned int *, unsigned int *)");
    if (type < 0 || type > 3)
        return FMOD_ERR_INVALID_PARAM;
    if (high != nullptr)
        *high = m_Buffer.delayHigh[type];
    if (low != nullptr)
        *low = m_Buffer.delayLow[type];
    return FMOD_OK;
}

// The buffered value is written first, so the caller gets an answer before a kit channel exists;
// once there is one, the kit is asked to fill in its own.
FMOD_RESULT SoundChannelInstance::get3DConeOrientation(FMOD_VECTOR* orientation)
{
    CHANNEL_CHECK("FMOD_RESULT SoundChannelInstance::get3DConeOrientation(FMOD_VECTOR *)");
    if (orientation == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *orientation = m_Buffer.coneOrientation;
    if (m_FMODChannel == nullptr)
        return FMOD_OK;
    return CHANNEL_CALL(m_FMODChannel->get3DConeOrientation(orientation), "m_FMODChannel->get3DConeOrientation(orientation)");
}

FMOD_RESULT SoundChannelInstance::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties)
{
    CHANNEL_CHECK("FMOD_RESULT SoundChannelInstance::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES *)");
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *properties = m_Buffer.reverbProperties;
    if (m_FMODChannel == nullptr)
        return FMOD_OK;
    return CHANNEL_CALL(m_FMODChannel->getReverbProperties(properties), "m_FMODChannel->getReverbProperties(reverbproperties)");
}

FMOD_RESULT SoundChannelInstance::isPlaying(bool* playing)
{
    CHANNEL_CHECK("FMOD_RESULT SoundChannelInstance::isPlaying(bool *)");
    if (playing == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *playing = false;
    if (m_FMODChannel == nullptr)
        return FMOD_OK;
    return CHANNEL_CALL(m_FMODChannel->isPlaying(playing), "m_FMODChannel->isPlaying(playing)");
}

// A voice without a kit channel counts as virtual, as nothing of it can be heard yet, just as
// isPlaying answers false for it.
FMOD_RESULT SoundChannelInstance::isVirtual(bool* isVirtual)
{
    CHANNEL_CHECK("FMOD_RESULT SoundChannelInstance::isVirtual(bool *)");
    if (isVirtual == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *isVirtual = true;
    if (m_FMODChannel == nullptr)
        return FMOD_OK;
    return CHANNEL_CALL(m_FMODChannel->isVirtual(isVirtual), "m_FMODChannel->isVirtual(isVirtual)");
}

void SoundChannelInstance::UpdateVolume()
{
    CHANNEL_CHECK("void SoundChannelInstance::UpdateVolume()");
    if (m_FMODChannel == nullptr)
        return;
    // The scale counts only while flag bit 0 is set, which SetOneShot controls. With volume 0.5,
    // scale 0.8 and both factors 1, the result is 0.4 with the flag and 0.5 without.
    const float mixVolume = m_Volume * ((m_Flags & 1u) != 0 ? m_VolumeScale : 1.0f) * m_VolumeFactorA * m_VolumeFactorB;
    CHANNEL_CALL(m_FMODChannel->setVolume(mixVolume), "m_FMODChannel->setVolume(mixVolume)");
}

void SoundChannelInstance::UpdatePitch()
{
    CHANNEL_CHECK("void SoundChannelInstance::UpdatePitch()");
    if (m_FMODChannel == nullptr)
        return;
    // Starts from the frequency read at attachment and not from the current one, so repeated
    // updates do not compound. A base of 44100 with pitch 1.5 and Doppler pitch 1 gives 66150.
    CHANNEL_CALL(m_FMODChannel->setFrequency(m_Pitch * m_DopplerPitch * m_BaseFrequency),
                 "m_FMODChannel->setFrequency(m_Pitch * m_DopplerPitch * m_BaseFrequency)");
}

void SoundChannelInstance::UpdatePauseState()
{
    CHANNEL_CHECK("void SoundChannelInstance::UpdatePauseState()");
    if (m_FMODChannel == nullptr)
        return;
    // The two pause sources are independent; the channel runs only when both are off.
    CHANNEL_CALL(m_FMODChannel->setPaused(m_Paused || m_SecondPause != 0), "m_FMODChannel->setPaused(paused)");
}

// Called by FMOD for every channel event, but acts on two. A virtual-voice change only tells the
// owner to update its effect activity; the end of the voice does that too and then destroys the
// instance.
FMOD_RESULT SoundChannelInstance::FMODChannelCallback(FMOD_CHANNEL* fmodChannelHandle, FMOD_CHANNEL_CALLBACKTYPE type, void*, void*)
{
    FMOD::Channel* fmodchannel = reinterpret_cast<FMOD::Channel*>(fmodChannelHandle);
    void* userData = nullptr;
    ReportChannelCall(fmodchannel->getUserData(&userData), __LINE__, "fmodchannel->getUserData ((void**)&userData)");
    SoundChannelInstance* channel = SoundUserDataGeneric<SoundChannelInstance>::OwnerOf(userData);
    if (channel == nullptr)
        return FMOD_OK;
    if (type != FMOD_CHANNEL_CALLBACKTYPE_VIRTUALVOICE && type != FMOD_CHANNEL_CALLBACKTYPE_END)
        return FMOD_OK;
    if (channel->m_Owner != nullptr)
        channel->m_Owner->UpdateEffectActivity(false);
    if (type == FMOD_CHANNEL_CALLBACKTYPE_VIRTUALVOICE)
        return FMOD_OK;
    // The user data points at a member of the instance about to be deleted, so the kit's channel
    // must forget it first.
    ReportChannelCall(fmodchannel->setUserData(nullptr), __LINE__, "fmodchannel->setUserData(NULL)");
    // Cleared before the deletion, so that setters or updates reached from the destructor through
    // DetachChannel do not call into a channel that has ended.
    channel->m_FMODChannel = nullptr;
    // A stream's owning clip would drop its sound here so the next play opens
    // a fresh stream; clips hold no sounds yet.
    delete channel;
    return FMOD_OK;
}

#undef CHANNEL_CALL
#undef CHANNEL_CHECK
