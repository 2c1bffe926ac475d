// The DSP graph, the voices and the calls of Channel, ChannelGroup, DSP,
// DSPConnection and Reverb.

#include "Platform/FMOD/Internal/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace FMOD
{
namespace Kit
{
namespace
{
// How many frames VoiceFrame decodes at once into a slot's window. For a stereo voice that is 2048
// * 2 floats, 16 KB per playing slot; a smaller window saves memory but calls the decoder more
// often from the mixer.
constexpr size_t kVoiceWindowFrames = 2048;
// One silent frame, handed out by VoiceFrame where there is no data and used as the second frame
// when nothing is interpolated. Readers take as many floats as the sound has channels, so its
// eight entries must cover the widest sound, like the array first in RenderVoice.
constexpr float kMixerZeros[8] = {};
// Comb and all-pass lengths at 44.1 kHz, scaled to the software rate.
constexpr uint32_t kCombLengths[4] = {1116, 1188, 1277, 1356};
// At 48 kHz the all-pass lines become 605 and 480 samples and the combs 1214, 1293, 1389 and 1475.
// BuildGraph sizes the shared buffer with the same rounding that RunReverb walks it with; change
// the formula in both or in neither.
constexpr uint32_t kAllPassLengths[2] = {556, 441};

// Hundredths of a decibel to a linear factor: 0 gives 1, -600 about 0.5, -2000 gives 0.1, and
// positive levels amplify, 2000 giving 10.
float MillibelsToGain(int millibels)
{
    // The bottom of the scale is exactly zero instead of 0.00001. RenderVoice and MixSampleVoice
    // rely on that: a send of exactly 0 selects the loop that leaves the reverb buffer alone.
    if (millibels <= -10000)
        return 0.0f;
    return std::pow(10.0f, static_cast<float>(millibels) / 2000.0f);
}

// Packs a channel's identity into a pointer-sized number that is never dereferenced: generation
// from bit 32, system slot from bit 24, index + 1 from bit 4, low four bits zero. Generation 3,
// system slot 2 and index 4 make 0x302000050. LockChannel takes it apart again, so the two must
// change together.
Channel* HandleOf(SystemImpl* system, const ChannelSlot& slot)
{
    // The shifts need a 64-bit uintptr_t, and index + 1 has to stay below 2^20 or it would run
    // into the system's bits. Adding 1 keeps an index field of zero free to mean "no channel".
    const uintptr_t value = (static_cast<uintptr_t>(slot.generation) << 32) | (static_cast<uintptr_t>(system->slot) << 24) |
                            (static_cast<uintptr_t>(slot.index + 1) << 4);
    return reinterpret_cast<Channel*>(value);
}

// The slot a handle names, with its system's lock held; null for a stale handle.
ChannelSlot* LockChannel(const Channel* channel, SystemImpl*& system, std::unique_lock<std::recursive_mutex>& held)
{
    // Only the number is examined until the system is found, so a null or invented handle costs no
    // memory access. A null channel gives index -1 and is refused below.
    const uintptr_t value = reinterpret_cast<uintptr_t>(channel);
    const uint32_t generation = static_cast<uint32_t>(value >> 32);
    const int index = static_cast<int>((value >> 4) & 0xFFFFF) - 1;
    system = SystemOfSlot(static_cast<int>((value >> 24) & 0xFF));
    // The low four bits are zero in each handle HandleOf makes, so anything else there did not
    // come from it.
    if (!system || index < 0 || (value & 0xF) != 0)
        return nullptr;
    // The lock goes to the caller through held and lasts as long as the caller's variable, so the
    // returned slot cannot be freed by another thread while it is used. The mutex is recursive,
    // which lets a channel callback, run with the lock held, call Channel methods.
    held = std::unique_lock<std::recursive_mutex>(system->lock);
    // After TearDownGraph the slot array is empty, and handles from before fail here.
    if (static_cast<size_t>(index) >= system->channels.size())
        return nullptr;
    ChannelSlot& slot = system->channels[static_cast<size_t>(index)];
    // FreeSlot raises the generation, so a handle to an earlier sound does not reach the sound
    // that uses the same slot now.
    if (!slot.inUse || slot.generation != generation)
        return nullptr;
    return &slot;
}

// Makes a unit that is neither connected nor listed in system->dsps: the caller does both where
// needed and owns the result. Null when memory is out.
DSPImpl* NewUnit(SystemImpl* system, UnitKind kind, const char* name)
{
    DSPImpl* unit = New<DSPImpl>(FMOD_MEMORY_NORMAL);
    if (!unit)
        return nullptr;
    unit->system = system;
    unit->kind = kind;
    std::snprintf(unit->description.name, sizeof(unit->description.name), "%s", name);
    // The cast to DSP comes first because a base class pointer may differ from the object's
    // address. A callback can then turn state.instance back into a DSP pointer.
    unit->state.instance = reinterpret_cast<FMOD_DSP*>(static_cast<DSP*>(unit));
    return unit;
}

// Sound flows from input to output, and the link is entered in the lists of both units. Neither
// duplicates nor loops are looked for: linking the same pair twice adds the signal twice, and a
// loop is cut later by ProcessUnit. On failure both lists are unchanged.
ConnectionImpl* Connect(DSPImpl* output, DSPImpl* input)
{
    ConnectionImpl* connection = New<ConnectionImpl>(FMOD_MEMORY_NORMAL);
    if (!connection)
        return nullptr;
    connection->input = input;
    connection->output = output;
    output->inputs.push_back(connection);
    input->outputs.push_back(connection);
    return connection;
}

// Removes the first match and keeps the order of the rest, which matters for inputs because
// ProcessUnit handles them in list order. A missing item is no error.
template <class List> void Erase(List& list, const typename List::value_type& item)
{
    auto found = std::find(list.begin(), list.end(), item);
    if (found != list.end())
        list.erase(found);
}

// The link must leave both lists before it is deleted, or a unit would keep a pointer to freed
// memory. A DSPConnection pointer given to the caller earlier is dead after this.
void Disconnect(ConnectionImpl* connection)
{
    Erase(connection->output->inputs, connection);
    Erase(connection->input->outputs, connection);
    Delete(connection, FMOD_MEMORY_NORMAL);
}

// Each Disconnect shortens the list being tested, so the loops end; taking the last link avoids
// moving the others along.
void DisconnectUnit(DSPImpl* unit, bool inputs, bool outputs)
{
    while (inputs && !unit->inputs.empty())
        Disconnect(unit->inputs.back());
    while (outputs && !unit->outputs.empty())
        Disconnect(unit->outputs.back());
}

// Takes the unit out of the chain it is in, joining its first input to its
// outputs in its place.
void RemoveUnit(SystemImpl* system, DSPImpl* unit)
{
    // Only the first input survives the removal. In A -> unit -> C the result is A -> C; a second
    // input of the unit is simply cut off.
    DSPImpl* upstream = unit->inputs.empty() ? nullptr : unit->inputs.front()->input;
    // A group whose head goes away needs another one at once, since Parent and DeleteGroup
    // disconnect through head. Without an upstream unit the group's own mixer unit takes over.
    for (GroupImpl* group : system->groups)
        if (group->head == unit)
            group->head = upstream ? upstream : group->unit;
    if (upstream)
        while (!unit->outputs.empty())
        {
            // The link object is re-pointed, not made anew: it keeps its mix, its place among the
            // receiver's inputs and its address, so a DSPConnection the caller holds stays good.
            ConnectionImpl* connection = unit->outputs.front();
            unit->outputs.erase(unit->outputs.begin());
            connection->input = upstream;
            upstream->outputs.push_back(connection);
        }
    // With an upstream unit the outputs have already moved and only inputs are left to drop;
    // without one both sides are cut.
    DisconnectUnit(unit, true, true);
}

// Moves an in-use slot to the group (null: to none), keeping both groups'
// channel counts.
void JoinGroup(ChannelSlot& slot, GroupImpl* group)
{
    // Leaving comes before joining, so moving to the same group leaves its count unchanged. The
    // graph is not touched here: callers relink slot.unit themselves.
    if (slot.group)
        --slot.group->channelCount;
    slot.group = group;
    if (group)
        ++group->channelCount;
}

// Gives a slot back to the pool, with the lock held. The slot keeps its unit and index for the
// next play; the links, the decoder it owns, the window and the group membership go. The end
// callback is not run here, so whoever needs it calls it first, as RunChannelCallbacks does.
void FreeSlot(SystemImpl* system, ChannelSlot& slot)
{
    if (slot.playedDSP)
    {
        for (ConnectionImpl* connection : slot.unit->inputs)
            if (connection->input == slot.playedDSP)
            {
                Disconnect(connection);
                // Disconnect has just erased from the list this loop walks, so going on would use
                // an invalid iterator.
                break;
            }
    }
    DisconnectUnit(slot.unit, true, true);
    // A decoder made for this play by StartChannel is the slot's own; a stream's decoder belongs
    // to the sound and is only handed back, by clearing streamInUse below.
    if (slot.decoder && slot.ownsDecoder)
        Delete(slot.decoder, FMOD_MEMORY_STREAM_DECODE);
    // Has to run before sound and decoder are cleared. The pointers are compared, not followed;
    // for a plain sample both are null and the flag of a sound without a stream is merely set to
    // false.
    if (slot.sound && slot.sound->stream == slot.decoder)
        slot.sound->streamInUse = false;
    slot.decoder = nullptr;
    slot.ownsDecoder = false;
    slot.window.clear();
    slot.windowFrames = 0;
    slot.sound = nullptr;
    slot.playedDSP = nullptr;
    // Needs slot.group still set, to lower the channel count that getNumChannels answers.
    JoinGroup(slot, nullptr);
    slot.inUse = false;
    slot.ended = false;
    // Makes handles to the finished play stale; LockChannel compares this number. After 2^32 plays
    // of one slot it wraps and skips 0.
    ++slot.generation;
    if (slot.generation == 0)
        slot.generation = 1;
    (void)system;
}

// Pitch multiplies up the tree: a group at 2.0 inside a parent at 0.5 plays at 1.0. A zero
// anywhere stops the voice where it is, as its step becomes 0. No group gives 1.
float GroupPitch(const GroupImpl* group)
{
    float pitch = 1.0f;
    for (; group; group = group->parent)
        pitch *= group->pitch;
    return pitch;
}

// Used to rank voices, not to mix them. It includes the factor from setAudibilityFactor, which
// ProcessUnit leaves out of the sound. The walk ends at the master group because addGroup refuses
// loops.
float GroupAudibility(const GroupImpl* group)
{
    float audibility = 1.0f;
    for (; group; group = group->parent)
        audibility *= (group->mute ? 0.0f : group->volume) * group->audibility.load(std::memory_order_relaxed);
    return audibility;
}

// Left and right gains of the pan law: at pan p, left min(1, 1 - p), right min(1, 1 + p).
void PanGains(float pan, float& left, float& right)
{
    // The middle plays both sides at full level and a move only lowers the far side: pan 0.25
    // gives left 0.75 and right 1, pan -1 gives left 1 and right 0.
    pan = std::clamp(pan, -1.0f, 1.0f);
    left = std::min(1.0f, 1.0f - pan);
    right = std::min(1.0f, 1.0f + pan);
}

// Volume, mute, distance and pan of one channel. Group volumes are missing on purpose of the
// graph: ProcessUnit applies them at each group's mixer unit, and adding them here would count
// them twice.
void ChannelGains(const ChannelSlot& slot, float& left, float& right)
{
    float gain = slot.mute ? 0.0f : slot.volume;
    float pan = slot.pan;
    if (slot.mode & FMOD_3D)
    {
        // panLevel blends from 2D (0) to full 3D (1): attenuation 0.5 at level 0.5 gives 0.75, and
        // a 3D pan of 0.8 over a set pan of 0 gives 0.4. The audibility ranking in UpdateChannels
        // repeats the gain formula; keep them equal.
        gain *= 1.0f + (slot.attenuation - 1.0f) * slot.panLevel;
        pan = slot.pan + (slot.pan3D - slot.pan) * slot.panLevel;
    }
    PanGains(pan, left, right);
    left *= gain;
    right *= gain;
}

// Answers a pointer to one interleaved frame. For a decoded voice it points into slot.window and
// holds only until the next call for that slot, which may refill the window.
const float* VoiceFrame(ChannelSlot& slot, uint64_t frame)
{
    const SoundImpl* sound = slot.sound;
    const size_t channels = static_cast<size_t>(sound->channels);
    if (frame >= sound->frames)
        return kMixerZeros;
    // Samples held in memory need no window. The test against the buffer's size covers a frame
    // count larger than the data really there.
    if (!slot.decoder)
        return frame * channels < sound->samples.size() ? &sound->samples[frame * channels] : kMixerZeros;
    if (frame >= slot.windowStart && frame < slot.windowStart + slot.windowFrames)
        return &slot.window[(frame - slot.windowStart) * channels];
    // Reading on in order needs no seek: with frames 0 to 2047 in the window, frame 2048 equals
    // decoderNext and is simply read. A jump back to the loop start or a setPosition does seek.
    if (slot.decoderNext != frame && !slot.decoder->Seek(frame))
        return kMixerZeros;
    slot.window.resize(kVoiceWindowFrames * channels);
    const size_t got = slot.decoder->Read(slot.window.data(), kVoiceWindowFrames);
    slot.windowStart = frame;
    // A short read is kept at its true length, so the next frame beyond it causes a new read.
    // Nothing read leaves an empty window and this call answers silence.
    slot.windowFrames = got;
    slot.decoderNext = frame + got;
    return got ? slot.window.data() : kMixerZeros;
}

// The gains a sample voice mixes with: dry into the unit, wet into the reverb's send.
struct VoiceGains
{
    // Worked out once per block in RenderVoice from pan, volume and the reverb levels, so the
    // inner loops only multiply.
    float left, right, sendLeft, sendRight;
};

// The fraction of a 32.32 position as the interpolation weight.
inline float PositionFraction(uint64_t position)
{
    // The cast drops the upper half, the frame index, and scales the rest by 2^-32: a position of
    // 2.5 frames is 0x280000000 and gives 0.5.
    return static_cast<float>(static_cast<uint32_t>(position) * (1.0 / 4294967296.0));
}

// Frames [from, to) of a voice whose every frame lies before the last one it
// may play: the next frame is always index + 1 and no step wraps, so the loop
// holds no branch. Answers the position after the span.
template <bool Mono, bool Sending>
uint64_t MixSampleRun(const float* __restrict data, float* __restrict out, float* __restrict wet, unsigned int from, unsigned int to,
                      uint64_t position, uint64_t step, VoiceGains gains)
{
    // The caller guarantees that each frame in the run starts before the last playable one; that
    // is what makes reading index + 1 valid without a test. The __restrict pointers promise that
    // sample data, mix and send do not overlap.
    for (unsigned int f = from; f < to; ++f)
    {
        const size_t index = static_cast<size_t>(position >> 32);
        const float fraction = PositionFraction(position);
        float vl, vr;
        if constexpr (Mono)
        {
            const float a = data[index];
            const float b = data[index + 1];
            vl = vr = a + (b - a) * fraction;
        }
        else
        {
            const float a0 = data[index * 2], a1 = data[index * 2 + 1];
            const float b0 = data[index * 2 + 2], b1 = data[index * 2 + 3];
            vl = a0 + (b0 - a0) * fraction;
            vr = a1 + (b1 - a1) * fraction;
        }
        // Added, not assigned: other voices that feed the same unit have already left their sound
        // in the buffer.
        out[f * 2] += vl * gains.left;
        out[f * 2 + 1] += vr * gains.right;
        if constexpr (Sending)
        {
            wet[f * 2] += vl * gains.sendLeft;
            wet[f * 2 + 1] += vr * gains.sendRight;
        }
        position += step;
    }
    return position;
}

// The mono-or-stereo sample voice into stereo: the hot loop. Runs of frames
// before the last one go through MixSampleRun; the last frame, which
// interpolates towards the loop start or silence, and the wrap at the loop's
// end are handled here, one frame at a time. Answers false when the voice
// ended inside the span.
template <bool Mono, bool Sending>
bool MixSampleFrames(ChannelSlot& slot, float* out, float* wet, unsigned int from, unsigned int to, uint64_t step, VoiceGains gains,
                     bool looping)
{
    const SoundImpl* sound = slot.sound;
    const float* data = sound->samples.data();
    constexpr size_t kChannels = Mono ? 1 : 2;
    // Counted from the data itself, not from sound->frames, so the fast path stays inside the
    // buffer it reads.
    const uint64_t frames = sound->samples.size() / kChannels;
    // The last frame that may play: the loop's end, or the end of the data when that comes first
    // or the voice does not loop. loopStart is held at or below it, so the span that follows is at
    // least one frame.
    const uint64_t last = looping ? std::min<uint64_t>(sound->loopEnd, frames - 1) : frames - 1;
    const uint64_t loopStart = std::min<uint64_t>(sound->loopStart, last);
    // The loop's length in 32.32, both ends included: a loop from 100 to 299 is 200 frames.
    const uint64_t loopSpan = (last - loopStart + 1) << 32;
    const uint64_t lastStart = last << 32;
    uint64_t position = slot.position;
    // A position already past the last frame ends the voice without mixing anything.
    if ((position >> 32) > last)
        return false;
    unsigned int f = from;
    while (f < to)
    {
        if (position < lastStart)
        {
            // As many frames as start before the last one: ceil((lastStart - position) / step).
            unsigned int run = to - f;
            // With 10 frames to go and a step of 1.5, frames start at 0, 1.5 and so on up to 9.0:
            // 7 of them, the rounded-up 10 / 1.5. The minimum is taken in 64 bits before
            // narrowing. A step of 0 would divide by zero and never gets to the end, so it takes
            // the whole span.
            if (step)
                run = static_cast<unsigned int>(std::min<uint64_t>(run, (lastStart - position - 1) / step + 1));
            position = MixSampleRun<Mono, Sending>(data, out, wet, f, f + run, position, step, gains);
            f += run;
        }
        else
        {
            // The last frame: towards the loop start when looping, else towards silence.
            const float fraction = PositionFraction(position);
            const size_t index = static_cast<size_t>(last) * kChannels;
            // The neighbour of the last frame is the loop's first one, which keeps the seam smooth
            // at fractional positions. Without a loop the sound fades towards 0 within this one
            // frame.
            const size_t next = static_cast<size_t>(loopStart) * kChannels;
            float v[2];
            for (size_t c = 0; c < 2; ++c)
            {
                const size_t channel = Mono ? 0 : c;
                const float a = data[index + channel];
                const float b = looping ? data[next + channel] : 0.0f;
                v[c] = a + (b - a) * fraction;
            }
            out[f * 2] += v[0] * gains.left;
            out[f * 2 + 1] += v[1] * gains.right;
            if constexpr (Sending)
            {
                wet[f * 2] += v[0] * gains.sendLeft;
                wet[f * 2 + 1] += v[1] * gains.sendRight;
            }
            position += step;
            ++f;
        }
        // Tested after both branches, as a run can step over the last frame altogether when the
        // step is larger than one.
        if ((position >> 32) > last)
        {
            if (!looping)
            {
                // The position is kept even at the end, so getPosition still has an answer until
                // the slot is freed.
                slot.position = position;
                return false;
            }
            // A step can be longer than a very short loop, hence a loop and not a single
            // subtraction. Subtracting the whole span keeps the fraction, so the pitch does not
            // jitter at the seam, and the result never falls below loopStart.
            while ((position >> 32) > last)
                position -= loopSpan;
        }
    }
    slot.position = position;
    return true;
}

bool MixSampleVoice(ChannelSlot& slot, float* out, float* wet, unsigned int from, unsigned int to, uint64_t step, VoiceGains gains,
                    bool looping)
{
    // Chooses one of four compiled loops once per call, so neither the channel count nor the send
    // is tested per frame. Anything but mono is read as stereo; RenderVoice lets only one or two
    // channels through.
    const bool sending = gains.sendLeft != 0.0f || gains.sendRight != 0.0f;
    if (slot.sound->channels == 1)
        return sending ? MixSampleFrames<true, true>(slot, out, wet, from, to, step, gains, looping)
                       : MixSampleFrames<true, false>(slot, out, wet, from, to, step, gains, looping);
    return sending ? MixSampleFrames<false, true>(slot, out, wet, from, to, step, gains, looping)
                   : MixSampleFrames<false, false>(slot, out, wet, from, to, step, gains, looping);
}

// Advances one voice through this block, mixing it into out (with the
// connection's level) unless it is virtual.
void RenderVoice(SystemImpl* system, ChannelSlot& slot, float* out, float mix, bool render)
{
    // Called at most once per voice and block, from ProcessUnit or, for voices the graph missed,
    // from MixBlock. The slot must have a sound: channels that play a DSP are handled in
    // ProcessUnit instead. With render false only the position moves, so a virtual voice is in the
    // right place when it becomes real again.
    const unsigned int frames = system->bufferLength;
    const int outChannels = system->outChannels;
    const uint64_t blockStart = system->dspClock.load(std::memory_order_relaxed);
    const uint64_t blockEnd = blockStart + frames;
    unsigned int from = 0;
    unsigned int to = frames;
    bool endAfter = false;
    bool pauseAfter = false;
    // Delays are absolute DSP clock values that narrow the block to [from, to). With a block of
    // 1024 starting at 2048, a start at 2560 gives from = 512; a start at 3072 or later leaves the
    // voice untouched for this block.
    if (slot.hasDelay[FMOD_DELAYTYPE_DSPCLOCK_START] && slot.delay[FMOD_DELAYTYPE_DSPCLOCK_START] > blockStart)
    {
        if (slot.delay[FMOD_DELAYTYPE_DSPCLOCK_START] >= blockEnd)
            return;
        from = static_cast<unsigned int>(slot.delay[FMOD_DELAYTYPE_DSPCLOCK_START] - blockStart);
    }
    if (slot.hasDelay[FMOD_DELAYTYPE_DSPCLOCK_END] && slot.delay[FMOD_DELAYTYPE_DSPCLOCK_END] < blockEnd)
    {
        // An end already passed is pulled up to the block's start, giving to = 0 and not a
        // negative difference. In the block from 2048, an end at 2100 leaves 52 frames to mix.
        to = static_cast<unsigned int>(std::max<uint64_t>(slot.delay[FMOD_DELAYTYPE_DSPCLOCK_END], blockStart) - blockStart);
        endAfter = true;
    }
    if (slot.hasDelay[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] && slot.delay[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] < blockEnd)
    {
        // The smaller limit wins, so an earlier end is not stretched by a later pause.
        to =
            std::min(to, static_cast<unsigned int>(std::max<uint64_t>(slot.delay[FMOD_DELAYTYPE_DSPCLOCK_PAUSE], blockStart) - blockStart));
        pauseAfter = true;
    }
    // After the delays are read but before they act: while a voice is paused, its end and pause
    // marks stay pending and its position stands still.
    if (slot.paused)
        return;
    const SoundImpl* sound = slot.sound;
    // Either loop flag makes the position go back to loopStart after loopEnd.
    const bool looping = (slot.mode & FMOD_LOOP_NORMAL) || (slot.mode & FMOD_LOOP_BIDI);
    const uint64_t loopStart = sound->loopStart;
    const uint64_t loopEnd = sound->loopEnd;
    // Source frames per output frame. The channel's own frequency, the pitch of its groups and the
    // Doppler factor multiply, so changes to any of them are heard from the next block on.
    const double rate = static_cast<double>(slot.frequency) * GroupPitch(slot.group) * slot.doppler / system->rate;
    // A 32.32 step, rounded to nearest: 44100 Hz into a 48000 Hz mix is 0.91875 frames, or
    // 3946001203. A rate of zero gives step 0, a voice that holds its place.
    const uint64_t step = rate > 0.0 ? static_cast<uint64_t>(rate * 4294967296.0 + 0.5) : 0;
    float left = 0.0f;
    float right = 0.0f;
    ChannelGains(slot, left, right);
    // The connection's mix scales the dry sound only; the reverb send below goes by the channel's
    // own Room level.
    const float direct = MillibelsToGain(slot.reverb.Direct) * mix;
    // Without a reverb shaping the sound the sends are not heard: skip them.
    const float send = system->reverbGain > 0.0f ? MillibelsToGain(slot.reverb.Room) : 0.0f;
    const int channels = sound->channels;
    const bool interpolate = system->resampler == FMOD_DSP_RESAMPLER_LINEAR;
    float* reverb = system->reverbSend.data();
    const float dryLeft = left * direct, dryRight = right * direct;
    const float wetLeft = left * send, wetRight = right * send;
    // The fast path wants samples in memory, linear interpolation, stereo output and at most two
    // source channels. Decoded voices, other speaker modes and virtual voices take the general
    // loop below.
    if (render && !slot.decoder && interpolate && outChannels == 2 && channels <= 2 && sound->frames && !sound->samples.empty())
    {
        if (!MixSampleVoice(slot, out, reverb, from, to, step, VoiceGains{dryLeft, dryRight, wetLeft, wetRight}, looping))
            slot.ended = true;
    }
    else
        for (unsigned int f = from; f < to && sound->frames; ++f)
        {
            const uint64_t index = slot.position >> 32;
            if (render)
            {
                float first[8];
                // Copied out because the next VoiceFrame call may refill the window that this
                // pointer leads into.
                std::memcpy(first, VoiceFrame(slot, index), sizeof(float) * channels);
                const float fraction = static_cast<float>(static_cast<uint32_t>(slot.position) * (1.0 / 4294967296.0));
                const float* second = kMixerZeros;
                // On an exact frame the neighbour has no weight, so it is not fetched; for a
                // decoded voice that can save a seek back to the loop start.
                if (interpolate && fraction != 0.0f)
                    second = VoiceFrame(slot, looping && index + 1 > loopEnd ? loopStart : index + 1);
                float* frame = out + static_cast<size_t>(f) * outChannels;
                float* wet = reverb + static_cast<size_t>(f) * outChannels;
                for (int c = 0; c < channels; ++c)
                {
                    const float v = interpolate && fraction != 0.0f ? first[c] + (second[c] - first[c]) * fraction : first[c];
                    if (outChannels == 1)
                    {
                        // With a mono output the source channels are summed into the single
                        // speaker, with the left gain.
                        frame[0] += v * dryLeft;
                        wet[0] += v * wetLeft;
                    }
                    else if (channels == 1)
                    {
                        frame[0] += v * dryLeft;
                        frame[1] += v * dryRight;
                        wet[0] += v * wetLeft;
                        wet[1] += v * wetRight;
                    }
                    else if (c < outChannels)
                    {
                        // The first two channels take left and right; further ones have no side
                        // and take the louder of the two gains. Source channels beyond the
                        // speakers are dropped.
                        frame[c] += v * (c == 0 ? dryLeft : (c == 1 ? dryRight : std::max(dryLeft, dryRight)));
                        wet[c] += v * (c == 0 ? wetLeft : (c == 1 ? wetRight : std::max(wetLeft, wetRight)));
                    }
                }
            }
            slot.position += step;
            const uint64_t next = slot.position >> 32;
            if (looping && next > loopEnd)
                slot.position -= (loopEnd - loopStart + 1) << 32;
            else if (!looping && next >= sound->frames)
            {
                // Only marks the voice. RunChannelCallbacks tells the owner and frees the slot on
                // the caller's thread, not here in the mixer.
                slot.ended = true;
                break;
            }
        }
    if (endAfter)
        slot.ended = true;
    if (pauseAfter)
    {
        slot.paused = true;
        // The pause works once: if the mark stayed, a resumed voice would be paused again in its
        // first block.
        slot.hasDelay[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] = false;
    }
}

// Four combs in parallel, then two all-passes in series, fed by reverbSend. The send must be
// complete by then, which rests on the order of the output unit's inputs made in BuildGraph.
void RunReverb(SystemImpl* system, float* out)
{
    const unsigned int frames = system->bufferLength;
    const int channels = system->outChannels;
    if (system->reverbGain <= 0.0f)
        return;
    // The six delay lines lie end to end in one buffer, combs first. line steps over each length
    // in turn, so the lengths must add up to what BuildGraph allocated.
    float* lines = system->reverbState.data();
    uint32_t lengths[6];
    for (int i = 0; i < 4; ++i)
        lengths[i] = std::max<uint32_t>(1, kCombLengths[i] * system->rate / 44100);
    for (int i = 0; i < 2; ++i)
        lengths[4 + i] = std::max<uint32_t>(1, kAllPassLengths[i] * system->rate / 44100);
    for (unsigned int f = 0; f < frames; ++f)
    {
        // The reverb runs in mono: the channels of the send are averaged, so more speakers do not
        // make it louder.
        float input = 0.0f;
        for (int c = 0; c < channels; ++c)
            input += system->reverbSend[static_cast<size_t>(f) * channels + c];
        input /= static_cast<float>(channels);
        float sum = 0.0f;
        float* line = lines;
        for (int i = 0; i < 4; ++i)
        {
            uint32_t& cursor = system->reverbCursor[i];
            const float delayed = line[cursor];
            // A gentle low-pass in the loop: high frequencies decay faster.
            system->reverbFilter[i] = delayed * 0.8f + system->reverbFilter[i] * 0.2f;
            // What comes out of the line goes back in, damped and scaled by reverbFeedback, which
            // UpdateChannels derives from the decay time. It has to stay below 1 for the tail to
            // die away.
            line[cursor] = input + system->reverbFilter[i] * system->reverbFeedback;
            cursor = (cursor + 1) % lengths[i];
            sum += delayed;
            line += lengths[i];
        }
        for (int i = 4; i < 6; ++i)
        {
            uint32_t& cursor = system->reverbCursor[i];
            const float delayed = line[cursor];
            // The stored value must use sum before the next line overwrites it. The pair of 0.5
            // factors with opposite signs makes this an all-pass: it thickens the echoes without
            // favouring a frequency.
            line[cursor] = sum + delayed * 0.5f;
            sum = delayed - sum * 0.5f;
            cursor = (cursor + 1) % lengths[i];
            line += lengths[i];
        }
        for (int c = 0; c < channels; ++c)
            out[static_cast<size_t>(f) * channels + c] = sum * 0.25f * system->reverbGain;
    }
}

// A second-order low-pass whose coefficients are worked out anew for each block, so a changed
// parameter is heard at the next one. Filters buffer in place.
void Lowpass(DSPImpl* unit, float* buffer, unsigned int frames, int channels, int rate)
{
    // The cutoff stays below half the rate, where the formula would break down: at 48000 Hz the
    // limit is 21600. A unit without parameters uses 5000 Hz and a resonance of 1.
    const float cutoff = std::clamp(unit->parameters.size() > 0 ? unit->parameters[0] : 5000.0f, 10.0f, rate * 0.45f);
    const float resonance = std::clamp(unit->parameters.size() > 1 ? unit->parameters[1] : 1.0f, 1.0f, 10.0f);
    const float w = 2.0f * 3.14159265f * cutoff / rate;
    const float alpha = std::sin(w) / (2.0f * resonance);
    const float cosw = std::cos(w);
    const float a0 = 1.0f + alpha;
    // Divided by a0 here, so the loop below needs no division per sample.
    const float b0 = (1.0f - cosw) / 2.0f / a0, b1 = (1.0f - cosw) / a0, b2 = b0;
    const float a1 = -2.0f * cosw / a0, a2 = (1.0f - alpha) / a0;
    for (int c = 0; c < channels && c < 8; ++c)
    {
        // The past of one channel: the last two inputs in s[0] and s[1], the last two outputs in
        // s[2] and s[3]. It is carried from block to block, as starting from zero each time would
        // click at the block's edge.
        float* s = unit->lowpass[c];
        for (unsigned int f = 0; f < frames; ++f)
        {
            float& x = buffer[static_cast<size_t>(f) * channels + c];
            const float y = b0 * x + b1 * s[0] + b2 * s[1] - a1 * s[2] - a2 * s[3];
            // The older value is moved on before the newer one takes its place, and x still holds
            // the input until y is written over it.
            s[1] = s[0];
            s[0] = x;
            s[3] = s[2];
            s[2] = y;
            x = y;
        }
    }
}

// Pulls sound through the graph: a unit first asks its inputs for this block, sums them by the mix
// of each link, then works on the sum in its own buffer. MixBlock starts this at the output unit,
// and the recursion reaches the voices. The answer points to the unit's buffer and holds until the
// unit's next block.
const float* ProcessUnit(SystemImpl* system, DSPImpl* unit)
{
    const unsigned int frames = system->bufferLength;
    const int channels = system->outChannels;
    const size_t count = static_cast<size_t>(frames) * channels;
    // A unit that feeds several others is worked out once per block. Running it again would
    // advance its filter state or callback twice.
    if (unit->processedBlock == system->block)
        return unit->buffer.data();
    unit->processedBlock = system->block; // also ends a cycle in the graph
    // Cleared as bytes (0.0f is all zero bits): a float at a time, every store
    // checked, it was a good part of the mix under the sanitizers.
    unit->buffer.resize(count);
    // Sized and cleared before the inputs are asked: in a loop of units the recursion comes back
    // here and is given this buffer, which must already be long enough.
    std::memset(unit->buffer.data(), 0, count * sizeof(float));
    for (size_t i = 0; i < unit->inputs.size(); ++i)
    {
        ConnectionImpl* connection = unit->inputs[i];
        // An inactive input is left out together with what lies behind it on this path. Voices cut
        // off that way are moved on silently by MixBlock.
        if (!connection->input->active)
            continue;
        ChannelSlot* voice = connection->input->channel;
        if (voice && !voice->playedDSP)
        {
            // A sound's voice mixes straight into the unit it feeds.
            if (!voice->rendered && !voice->ended)
                RenderVoice(system, *voice, unit->buffer.data(), connection->mix, !voice->isVirtual);
            // Set even when the voice had ended, so MixBlock does not take it up again. A voice
            // linked to two units is heard through the first one reached.
            voice->rendered = true;
            continue;
        }
        const float* in = ProcessUnit(system, connection->input);
        const float mix = connection->mix;
        for (size_t s = 0; s < count; ++s)
            unit->buffer[s] += in[s] * mix;
    }
    float* buffer = unit->buffer.data();
    switch (unit->kind)
    {
    case UnitKind::Mixer:
        // Mixer units made by createDSPByType have no group and pass the sum on as it is.
        if (unit->group)
        {
            const float gain = unit->group->mute ? 0.0f : unit->group->volume;
            if (gain != 1.0f)
                for (size_t s = 0; s < count; ++s)
                    buffer[s] *= gain;
        }
        break;
    case UnitKind::Custom:
        if (!unit->bypass && unit->description.read)
        {
            // The callback is given separate input and output buffers, so the sum is copied first.
            // One scratch buffer serves all custom units because the inputs have finished before a
            // unit gets here. Bypassed, the sum simply stays in place.
            system->voiceScratch.assign(buffer, buffer + count);
            unit->description.read(&unit->state, system->voiceScratch.data(), buffer, frames, channels, channels);
        }
        break;
    case UnitKind::Lowpass:
        if (!unit->bypass)
            Lowpass(unit, buffer, frames, channels, system->rate);
        break;
    case UnitKind::Channel:
        // A channel that plays a DSP: the DSP is an input of this unit, so its sound is already in
        // the buffer and only volume and pan remain to be applied.
        if (unit->channel && unit->channel->playedDSP)
        {
            ChannelSlot& slot = *unit->channel;
            float left = 0.0f, right = 0.0f;
            ChannelGains(slot, left, right);
            // Silenced after the fact: the DSP's read callback still ran for this block, paused or
            // not.
            if (slot.paused || slot.isVirtual || slot.ended)
                left = right = 0.0f;
            for (unsigned int f = 0; f < frames; ++f)
                for (int c = 0; c < channels; ++c)
                    buffer[static_cast<size_t>(f) * channels + c] *= c == 0 ? left : (c == 1 ? right : std::max(left, right));
        }
        break;
    case UnitKind::Reverb:
        // Bypassed, or with no reverb in reach, the unit passes on its cleared buffer.
        if (!unit->bypass)
            RunReverb(system, buffer);
        break;
    case UnitKind::Output:
        break;
    }
    return buffer;
}

// A group comes with its own mixer unit and is entered in system->groups, but has no parent yet;
// createChannelGroup adds one, and the master group stays without. Null when memory is out, with
// nothing left behind from a failed unit.
GroupImpl* NewGroup(SystemImpl* system, const char* name)
{
    GroupImpl* group = New<GroupImpl>(FMOD_MEMORY_NORMAL);
    if (!group)
        return nullptr;
    group->system = system;
    std::snprintf(group->name, sizeof(group->name), "%s", name ? name : "");
    group->unit = NewUnit(system, UnitKind::Mixer, "ChannelGroup");
    if (!group->unit)
    {
        Delete(group, FMOD_MEMORY_NORMAL);
        return nullptr;
    }
    group->unit->group = group;
    // unit is where channels and child groups come in, head is what the parent reads. They are the
    // same until addDSP puts effects between them.
    group->head = group->unit;
    system->groups.push_back(group);
    return group;
}

// Expects channels, children and parent to have been dealt with. Effects added to the group are
// only cut loose, not deleted: they stay in system->dsps until their own release.
void DeleteGroup(SystemImpl* system, GroupImpl* group)
{
    DisconnectUnit(group->head, false, true);
    DisconnectUnit(group->unit, true, true);
    Delete(group->unit, FMOD_MEMORY_NORMAL);
    Erase(system->groups, group);
    Delete(group, FMOD_MEMORY_NORMAL);
}

// Moves a group in two structures at once: the tree, used for pitch and audibility, and the graph,
// used for sound. They must agree, or a group would be heard in one place and pitched by another.
void Parent(GroupImpl* parent, GroupImpl* child)
{
    DisconnectUnit(child->head, false, true);
    if (child->parent)
        Erase(child->parent->children, child);
    child->parent = parent;
    parent->children.push_back(child);
    // Into the parent's unit, not its head, so the child passes through the parent's volume and
    // effects.
    Connect(parent->unit, child->head);
}

// Relies on each DSP pointer given out being a DSPImpl, which holds for units from NewUnit.
SystemImpl* Owner(DSP* dsp)
{
    return static_cast<DSPImpl*>(dsp)->system;
}
} // namespace

// Modes without a case of their own, stereo among them, count as two channels.
int SpeakerChannels(FMOD_SPEAKERMODE mode)
{
    switch (mode)
    {
    case FMOD_SPEAKERMODE_MONO:
        return 1;
    case FMOD_SPEAKERMODE_QUAD:
        return 4;
    case FMOD_SPEAKERMODE_SURROUND:
        return 5;
    case FMOD_SPEAKERMODE_5POINT1:
        return 6;
    case FMOD_SPEAKERMODE_7POINT1:
        return 8;
    default:
        return 2;
    }
}

FMOD_RESULT BuildGraph(SystemImpl* system, int maxChannels)
{
    try
    {
        // Sized once here. Each unit gets a pointer to its slot below, so the array must not be
        // resized while the graph stands.
        system->channels.resize(static_cast<size_t>(maxChannels));
        for (size_t i = 0; i < system->channels.size(); ++i)
        {
            ChannelSlot& slot = system->channels[i];
            slot.index = static_cast<int>(i);
            slot.unit = NewUnit(system, UnitKind::Channel, "Channel");
            // Returns with the graph half built; what exists so far remains in system.
            if (!slot.unit)
                return FMOD_ERR_MEMORY;
            slot.unit->channel = &slot;
        }
        system->outputUnit = NewUnit(system, UnitKind::Output, "Output");
        system->reverbUnit = NewUnit(system, UnitKind::Reverb, "SFX Reverb");
        system->masterGroup = NewGroup(system, "ChannelGroup");
        if (!system->outputUnit || !system->reverbUnit || !system->masterGroup)
            return FMOD_ERR_MEMORY;
        // Guards the root of the tree: ChannelGroup::release and addGroup refuse a group with this
        // flag.
        system->masterGroup->master = true;
        // The master group goes in before the reverb. ProcessUnit takes inputs in this order, so
        // the voices below the master have written their sends before RunReverb reads them; the
        // other way round the reverb would find an empty buffer.
        Connect(system->outputUnit, system->masterGroup->head);
        Connect(system->outputUnit, system->reverbUnit);
        const size_t count = static_cast<size_t>(system->bufferLength) * system->outChannels;
        system->reverbSend.assign(count, 0.0f);
        size_t lines = 0;
        for (uint32_t length : kCombLengths)
            lines += std::max<uint32_t>(1, length * system->rate / 44100);
        for (uint32_t length : kAllPassLengths)
            lines += std::max<uint32_t>(1, length * system->rate / 44100);
        // The sum of the six scaled lengths, 6456 floats at 48 kHz, with each line at least one
        // sample long.
        system->reverbState.assign(lines, 0.0f);
    }
    catch (const std::bad_alloc&)
    {
        return FMOD_ERR_MEMORY;
    }
    return FMOD_OK;
}

// Goes from users to used: slots, DSPs, groups, then the units themselves. Deleting a unit earlier
// would leave links that point to it.
void TearDownGraph(SystemImpl* system)
{
    for (ChannelSlot& slot : system->channels)
        if (slot.inUse)
            FreeSlot(system, slot);
    // release takes the unit off this list, which ends the loop. The groups must still exist,
    // because RemoveUnit corrects their heads.
    while (!system->dsps.empty())
    {
        DSPImpl* dsp = system->dsps.back();
        dsp->release();
    }
    while (!system->groups.empty())
        DeleteGroup(system, system->groups.back());
    system->masterGroup = nullptr;
    // FreeSlot or the removal of the groups has taken the links off by now, so only the bare units
    // are left.
    for (ChannelSlot& slot : system->channels)
        Delete(slot.unit, FMOD_MEMORY_NORMAL);
    system->channels.clear();
    system->channels.shrink_to_fit();
    for (DSPImpl** unit : {&system->outputUnit, &system->reverbUnit})
        if (*unit)
        {
            DisconnectUnit(*unit, true, true);
            Delete(*unit, FMOD_MEMORY_NORMAL);
            *unit = nullptr;
        }
    while (!system->reverbs.empty())
        system->reverbs.back()->release();
    system->reverbSend = {};
    system->reverbState = {};
    system->voiceScratch = {};
    system->wavBlock = {};
    system->groups = {};
    system->dsps = {};
    system->reverbs = {};
}

// Mixes one block, with the order fixed: clear the sends and marks, pull the graph, move on the
// voices it missed, write the output and advance the clock last, so that everything in the block
// saw the same start time.
void MixBlock(SystemImpl* system)
{
    // Numbers the blocks from 1: clock 4096 with blocks of 1024 is block 5. ProcessUnit compares
    // this number to know what is already done.
    system->block = system->dspClock.load(std::memory_order_relaxed) / system->bufferLength + 1;
    std::memset(system->reverbSend.data(), 0, system->reverbSend.size() * sizeof(float));
    // Must precede ProcessUnit, which uses the mark to render a voice once; left over from the
    // last block, it would silence the voice.
    for (ChannelSlot& slot : system->channels)
        slot.rendered = false;
    const float* mix = ProcessUnit(system, system->outputUnit);
    // Voices the graph did not reach still advance.
    for (ChannelSlot& slot : system->channels)
        if (slot.inUse && !slot.playedDSP && !slot.rendered && !slot.ended)
            RenderVoice(system, slot, nullptr, 0.0f, false);
    WriteOutputBlock(system, mix, system->bufferLength);
    std::lock_guard<std::mutex> clock(system->mixMutex);
    system->dspClock.fetch_add(system->bufferLength, std::memory_order_release);
}

// Turns positions and settings into the values the mixer reads: attenuation, pan3D, doppler and
// isVirtual per slot, gain and feedback for the reverb. It runs under the lock, so a block sees
// either the old set or the new one.
void UpdateChannels(SystemImpl* system)
{
    const Vector3 forward = system->listenerForward;
    const Vector3 up = system->listenerUp;
    // The cross product up x forward: up (0,1,0) and forward (0,0,1) give right (1,0,0). If the
    // two are parallel the result is zero, stays unscaled, and the pan of 3D channels ends up in
    // the middle.
    Vector3 right{up.y * forward.z - up.z * forward.y, up.z * forward.x - up.x * forward.z, up.x * forward.y - up.y * forward.x};
    const float rightLength = std::sqrt(right.x * right.x + right.y * right.y + right.z * right.z);
    if (rightLength > 0.0f)
        right = Vector3{right.x / rightLength, right.y / rightLength, right.z / rightLength};
    Vector<ChannelSlot*> live;
    for (ChannelSlot& slot : system->channels)
    {
        if (!slot.inUse || slot.ended)
            continue;
        // 2D channels are ranked as well; only the 3D work below is skipped for them.
        live.push_back(&slot);
        if (!(slot.mode & FMOD_3D))
            continue;
        const Vector3 d{slot.position3D.x - system->listenerPosition.x, slot.position3D.y - system->listenerPosition.y,
                        slot.position3D.z - system->listenerPosition.z};
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // A callback set by the user replaces the built-in curve, which is minDistance / distance
        // held between the two distances: with minDistance 2, a source at 8 gets 0.25, anything
        // within 2 gets 1, and beyond maxDistance the level no longer falls.
        if (system->rolloff)
            slot.attenuation = system->rolloff(reinterpret_cast<FMOD_CHANNEL*>(HandleOf(system, slot)), distance);
        else
            slot.attenuation =
                slot.minDistance / std::clamp(distance, std::max(slot.minDistance, 1e-6f), std::max(slot.maxDistance, slot.minDistance));
        // Catches a callback's infinite or undefined answer before it reaches the gains, where it
        // would spoil the whole mix.
        if (!std::isfinite(slot.attenuation))
            slot.attenuation = 0.0f;
        // The cone: full level inside, the outside volume beyond, linear between.
        if (slot.coneInside < 360.0f && distance > 1e-6f)
        {
            const FMOD_VECTOR& o = slot.coneOrientation;
            const float length = std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z);
            if (length > 0.0f)
            {
                // d leads from the listener to the source, and the minus sign turns it round, so
                // this is the angle between the cone's axis and the way to the listener.
                const float cosine = -(o.x * d.x + o.y * d.y + o.z * d.z) / (length * distance);
                // Cone angles are full openings, so the angle off the axis is doubled: a listener
                // 45 degrees aside compares as 90. The clamp keeps rounding errors out of acos.
                const float angle = 2.0f * std::acos(std::clamp(cosine, -1.0f, 1.0f)) * 57.2957795f;
                const float inside = std::clamp(slot.coneInside, 0.0f, 360.0f);
                // Never narrower than the inside. When both are equal the first test below
                // decides, and the division by their difference is not reached. Inside 90, outside
                // 180, outside volume 0.4 and angle 135 give 0.7.
                const float outside = std::clamp(slot.coneOutside, inside, 360.0f);
                float cone = 1.0f;
                if (angle >= outside)
                    cone = slot.coneOutsideVolume;
                else if (angle > inside)
                    cone = 1.0f + (slot.coneOutsideVolume - 1.0f) * (angle - inside) / (outside - inside);
                slot.attenuation *= cone;
            }
        }
        // The share of the direction that points right, from -1 to 1; straight ahead and straight
        // behind both give 0. A source at the listener's own place has no direction and stays in
        // the middle.
        float pan = distance > 1e-6f ? (d.x * right.x + d.y * right.y + d.z * right.z) / distance : 0.0f;
        // A wider spread pulls the pan toward the middle.
        pan *= 1.0f - std::clamp(slot.spread, 0.0f, 360.0f) / 360.0f;
        slot.pan3D = pan;
        // Reset on each update, so a factor from earlier movement does not linger once the Doppler
        // scale is 0.
        slot.doppler = 1.0f;
        const float scale = system->dopplerScale * slot.dopplerLevel;
        if (scale > 0.0f && distance > 1e-6f)
        {
            // The speed of sound in the caller's units, 340 metres per second times the units per
            // metre.
            const float c = 340.0f * system->distanceFactor;
            const float listener =
                (system->listenerVelocity.x * d.x + system->listenerVelocity.y * d.y + system->listenerVelocity.z * d.z) / distance;
            // Both speeds are measured along the line to the source, positive away from the
            // listener. With the listener still, a source leaving at 34 on a scale of 1 gives 340
            // / 374, about 0.91.
            const float source = (slot.velocity3D.x * d.x + slot.velocity3D.y * d.y + slot.velocity3D.z * d.z) / distance;
            // The lower bound on the divisor covers sources that approach at the speed of sound or
            // faster; the outer clamp keeps the pitch between a tenth and ten times.
            slot.doppler = std::clamp((c + listener * scale) / std::max(c + source * scale, 1e-3f), 0.1f, 10.0f);
        }
    }
    // Real voices: the lower priority number first, then the more audible.
    const auto audibility = [](const ChannelSlot* slot)
    {
        float gain = slot->mute ? 0.0f : slot->volume;
        if (slot->mode & FMOD_3D)
            gain *= 1.0f + (slot->attenuation - 1.0f) * slot->panLevel;
        return gain * GroupAudibility(slot->group);
    };
    // Priority 0 comes before 128 whatever the volume; a muted channel counts as inaudible and
    // goes last within its priority. The sort is stable, so equal voices keep their slot order and
    // do not swap between real and virtual from one update to the next.
    std::stable_sort(live.begin(), live.end(),
                     [&](const ChannelSlot* a, const ChannelSlot* b)
                     {
                         if (a->priority != b->priority)
                             return a->priority < b->priority;
                         return audibility(a) > audibility(b);
                     });
    // The first softwareChannels voices of the ranking are real, the rest virtual: with 64, index
    // 63 is still heard and index 64 is not.
    for (size_t i = 0; i < live.size(); ++i)
        live[i]->isVirtual = static_cast<int>(i) >= system->softwareChannels;

    // The reverb takes the shape of the nearest-weighted active reverb.
    float best = 0.0f;
    const ReverbImpl* shape = nullptr;
    for (const ReverbImpl* reverb : system->reverbs)
    {
        // A reverb takes part only after set3DAttributes has given it a place.
        if (!reverb->active || !reverb->placed)
            continue;
        const float dx = reverb->position.x - system->listenerPosition.x, dy = reverb->position.y - system->listenerPosition.y,
                    dz = reverb->position.z - system->listenerPosition.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        float weight = 0.0f;
        // Full weight up to minDistance, falling to 0 at maxDistance: between 10 and 30, a
        // listener at 20 gets 0.5. With equal distances the second test cannot be true, so nothing
        // is divided by zero.
        if (distance <= reverb->minDistance)
            weight = 1.0f;
        else if (distance < reverb->maxDistance)
            weight = (reverb->maxDistance - distance) / (reverb->maxDistance - reverb->minDistance);
        // Strictly greater: of two reverbs with the same weight, the one earlier in the list keeps
        // the shape. They are not blended.
        if (weight > best)
        {
            best = weight;
            shape = reverb;
        }
    }
    system->reverbGain =
        shape ? best * MillibelsToGain(shape->properties.Room) * MillibelsToGain(std::min(shape->properties.Reverb, 2000)) : 0.0f;
    const float decay = shape ? std::clamp(shape->properties.DecayTime, 0.1f, 20.0f) : 1.0f;
    const float combSeconds = 1277.0f / 44100.0f;
    // Chosen so that the tail falls by 60 dB, a factor of 10^-3, over the decay time. One comb
    // pass of 1277 / 44100 seconds with a decay of 1.2 gives about 0.85. That one length stands
    // for all four combs.
    system->reverbFeedback = std::pow(10.0f, -3.0f * combSeconds / decay);
}

// Runs on the caller's thread after the mix and is the place where ended channels are freed. The
// lock is held during the callbacks; being recursive, it lets them use the kit.
void RunChannelCallbacks(SystemImpl* system)
{
    std::lock_guard<std::recursive_mutex> kit(system->lock);
    for (ChannelSlot& slot : system->channels)
    {
        if (!slot.inUse)
            continue;
        if (slot.isVirtual != slot.reportedVirtual)
        {
            // Noted before the callback runs, so the same change is not reported twice.
            slot.reportedVirtual = slot.isVirtual;
            if (slot.callback)
                slot.callback(reinterpret_cast<FMOD_CHANNEL*>(HandleOf(system, slot)), FMOD_CHANNEL_CALLBACKTYPE_VIRTUALVOICE,
                              reinterpret_cast<void*>(static_cast<intptr_t>(slot.isVirtual)), nullptr);
        }
        // inUse is tested again because the callback just above may have freed the slot, for
        // example by releasing the DSP it plays.
        if (slot.inUse && slot.ended)
        {
            if (slot.callback)
                slot.callback(reinterpret_cast<FMOD_CHANNEL*>(HandleOf(system, slot)), FMOD_CHANNEL_CALLBACKTYPE_END, nullptr, nullptr);
            // The handle stays valid during the end callback because freeing comes after it. The
            // second test covers a callback that freed the slot itself, or already started another
            // sound in it: that new channel is in use but not ended, and must survive.
            if (slot.inUse && slot.ended)
                FreeSlot(system, slot);
        }
    }
}

// Frees at once, without end callbacks, so nothing reads the sound's data afterwards. Channels
// that play a sub-sound of the given bank are included. No lock is taken here: the caller holds
// it.
void StopChannelsOf(SystemImpl* system, SoundImpl* sound)
{
    for (ChannelSlot& slot : system->channels)
        if (slot.inUse && slot.sound && (slot.sound == sound || slot.sound->parent == sound))
            FreeSlot(system, slot);
}
} // namespace Kit

using namespace Kit;

// System calls that make graph objects.

FMOD_RESULT System::createChannelGroup(const char* name, ChannelGroup** channelgroup)
{
    SystemImpl* system = static_cast<SystemImpl*>(this);
    if (!channelgroup)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> kit(system->lock);
    // The master group exists only between BuildGraph and TearDownGraph. 31 is the code whose text
    // in ErrorString says the kit was not initialised.
    if (!system->masterGroup)
        return 31;
    GroupImpl* group = NewGroup(system, name);
    if (!group)
        return FMOD_ERR_MEMORY;
    // A new group starts below the master, so it is audible without a call to addGroup.
    Parent(system->masterGroup, group);
    *channelgroup = group;
    return FMOD_OK;
}

namespace
{
// The common part of playSound and playDSP, with the lock held: exactly one of sound and dsp is
// given. It finds a slot, resets it, sets up the source, links it below the master group and only
// then marks it as used.
FMOD_RESULT StartChannel(SystemImpl* system, SoundImpl* sound, DSPImpl* dsp, bool paused, Channel** channel)
{
    // Cleared first, so an early return leaves the caller with null and not an old handle.
    Give(channel, nullptr);
    if (!system->initialised)
        return 31;
    ChannelSlot* free = nullptr;
    for (ChannelSlot& slot : system->channels)
        if (!slot.inUse)
        {
            free = &slot;
            break;
        }
    // Playing channels are not stolen. A channel that has ended still holds its slot until
    // RunChannelCallbacks frees it.
    if (!free)
        return FMOD_ERR_CHANNEL_ALLOC;
    ChannelSlot& slot = *free;
    const uint32_t generation = slot.generation;
    DSPImpl* unit = slot.unit;
    const int index = slot.index;
    // Rebuilding the object in place returns each setting to its default, so nothing of the last
    // sound carries over. Three things must survive: the generation, so old handles stay stale,
    // the unit, and the index. The unit's pointer to the slot stays good because the address does
    // not change.
    slot.~ChannelSlot();
    new (&slot) ChannelSlot();
    slot.generation = generation;
    slot.unit = unit;
    slot.index = index;
    if (sound)
    {
        if (sound->stream)
        {
            // A stream plays on one channel at a time: a new play takes it over.
            if (sound->streamInUse)
                for (ChannelSlot& other : system->channels)
                    if (other.inUse && other.decoder == sound->stream)
                        FreeSlot(system, other);
            // The decoder is shared by successive plays and stands where the last one left it, so
            // it is wound back first.
            sound->stream->Seek(0);
            slot.decoder = sound->stream;
            // Set after the takeover above, because FreeSlot clears this flag for the sound.
            sound->streamInUse = true;
        }
        else if (sound->mode & FMOD_CREATECOMPRESSEDSAMPLE)
        {
            // A compressed sub-sound has no bytes of its own: they lie in the parent bank's buffer
            // at encodedOffset.
            const uint8_t* bytes = sound->parent ? sound->parent->encoded.data() + sound->encodedOffset : sound->encoded.data();
            ByteSource* source = New<MemorySource>(kSourceMemory, bytes, sound->encodedLength);
            if (!source)
                return FMOD_ERR_MEMORY;
            Decoder* decoder = nullptr;
            const FMOD_RESULT result = OpenDecoder(source, decoder);
            if (result != FMOD_OK)
                return result;
            slot.decoder = decoder;
            // Each play of a compressed sample has its own decoder and position, so the sound can
            // play on several channels at once; FreeSlot deletes it.
            slot.ownsDecoder = true;
        }
        slot.sound = sound;
        slot.frequency = static_cast<float>(sound->rate);
        slot.mode = sound->mode;
    }
    else
    {
        slot.playedDSP = dsp;
        slot.frequency = static_cast<float>(system->rate);
        // Marked as looping, as a DSP has no length to run out of: it plays until it is stopped or
        // released.
        slot.mode = FMOD_LOOP_NORMAL | FMOD_2D;
        Connect(slot.unit, dsp);
    }
    slot.paused = paused;
    JoinGroup(slot, system->masterGroup);
    // The count and the link belong together; JoinGroup only does the first.
    Connect(system->masterGroup->unit, slot.unit);
    // Set after the steps that can return early, so a failed start leaves the slot free for the
    // next play.
    slot.inUse = true;
    Give(channel, HandleOf(system, slot));
    return FMOD_OK;
}
} // namespace

FMOD_RESULT System::playSound(FMOD_CHANNELINDEX channelid, Sound* sound, bool paused, Channel** channel)
{
    SystemImpl* system = static_cast<SystemImpl*>(this);
    // Only the automatic choice of a channel is accepted, not a channel to reuse.
    if (!sound || channelid != FMOD_CHANNEL_FREE)
        return FMOD_ERR_INVALID_PARAM;
    SoundImpl* impl = static_cast<SoundImpl*>(sound);
    // Read once into a local, so both tests see the same state even if loading finishes in
    // between.
    const int state = impl->openState.load();
    if (state == FMOD_OPENSTATE_LOADING)
        return FMOD_ERR_NOTREADY;
    // Passes on the reason the open failed, which says more than a general error.
    if (state == FMOD_OPENSTATE_ERROR)
        return impl->openResult;
    if (!impl->subSounds.empty() && impl->frames == 0)
        return FMOD_ERR_INVALID_PARAM; // a bank plays through its sub-sounds
    std::lock_guard<std::recursive_mutex> kit(system->lock);
    return StartChannel(system, impl, nullptr, paused, channel);
}

FMOD_RESULT System::playDSP(FMOD_CHANNELINDEX channelid, DSP* dsp, bool paused, Channel** channel)
{
    SystemImpl* system = static_cast<SystemImpl*>(this);
    if (!dsp || channelid != FMOD_CHANNEL_FREE)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> kit(system->lock);
    return StartChannel(system, nullptr, static_cast<DSPImpl*>(dsp), paused, channel);
}

FMOD_RESULT System::createDSP(FMOD_DSP_DESCRIPTION* description, DSP** dsp)
{
    SystemImpl* system = static_cast<SystemImpl*>(this);
    if (!description || !dsp)
        return FMOD_ERR_INVALID_PARAM;
    // A description with parameters but no table would be read through a null pointer in the loop
    // below.
    if (description->numparameters < 0 || (description->numparameters > 0 && !description->paramdesc))
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> kit(system->lock);
    DSPImpl* unit = NewUnit(system, UnitKind::Custom, "");
    if (!unit)
        return FMOD_ERR_MEMORY;
    // A flat copy that also replaces the empty name. The paramdesc pointer is copied, not the
    // table behind it, and setParameter reads the ranges there, so the caller's table must live as
    // long as the unit.
    unit->description = *description;
    // The caller's name may fill the array to its last byte; later reads need the terminator.
    unit->description.name[sizeof(unit->description.name) - 1] = '\0';
    unit->type = FMOD_DSP_TYPE_UNKNOWN;
    unit->userData = description->userdata;
    unit->state.plugindata = description->userdata;
    for (int i = 0; i < description->numparameters; ++i)
        unit->parameters.push_back(description->paramdesc[i].defaultval);
    // Listed before create is called, so the failure path can use the ordinary release, which
    // takes it off the list again.
    system->dsps.push_back(unit);
    if (unit->description.create)
    {
        const FMOD_RESULT result = unit->description.create(&unit->state);
        if (result != FMOD_OK)
        {
            // The plug-in's release must not run for an instance whose create failed, so it is
            // taken out before the unit is deleted.
            unit->description.release = nullptr;
            unit->release();
            return result;
        }
    }
    *dsp = unit;
    return FMOD_OK;
}

FMOD_RESULT System::createDSPByType(FMOD_DSP_TYPE type, DSP** dsp)
{
    SystemImpl* system = static_cast<SystemImpl*>(this);
    if (!dsp)
        return FMOD_ERR_INVALID_PARAM;
    if (type != FMOD_DSP_TYPE_MIXER && type != FMOD_DSP_TYPE_LOWPASS)
        return FMOD_ERR_UNSUPPORTED;
    std::lock_guard<std::recursive_mutex> kit(system->lock);
    DSPImpl* unit = NewUnit(system, type == FMOD_DSP_TYPE_MIXER ? UnitKind::Mixer : UnitKind::Lowpass,
                            type == FMOD_DSP_TYPE_MIXER ? "Mixer" : "Lowpass");
    if (!unit)
        return FMOD_ERR_MEMORY;
    unit->type = type;
    // Index 0 is the cutoff in Hz, index 1 the resonance, the order Lowpass reads them in and the
    // same values it falls back to.
    if (type == FMOD_DSP_TYPE_LOWPASS)
        unit->parameters = {5000.0f, 1.0f};
    system->dsps.push_back(unit);
    *dsp = unit;
    return FMOD_OK;
}

FMOD_RESULT System::createReverb(Reverb** reverb)
{
    SystemImpl* system = static_cast<SystemImpl*>(this);
    if (!reverb)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> kit(system->lock);
    ReverbImpl* impl = New<ReverbImpl>(FMOD_MEMORY_NORMAL);
    if (!impl)
        return FMOD_ERR_MEMORY;
    impl->system = system;
    // Starts as "off" and without a place, so a new reverb is silent until it gets both properties
    // and 3D attributes.
    impl->properties = ReverbPreset(0);
    system->reverbs.push_back(impl);
    *reverb = impl;
    return FMOD_OK;
}

// Channel.

namespace
{
// Shared by the float setters, with the field chosen through a member pointer. Values out of range
// are clamped, not refused: a volume of 1.5 is stored as 1.
FMOD_RESULT SetChannelValue(Channel* channel, float value, float low, float high, float ChannelSlot::*field)
{
    // Tested apart from the range because clamp lets a NaN through.
    if (!std::isfinite(value))
        return FMOD_ERR_INVALID_FLOAT;
    SystemImpl* system = nullptr;
    std::unique_lock<std::recursive_mutex> held;
    ChannelSlot* slot = LockChannel(channel, system, held);
    if (!slot)
        return FMOD_ERR_INVALID_HANDLE;
    slot->*field = std::clamp(value, low, high);
    return FMOD_OK;
}
// Writes a record of the channel from in, or reads it into out.
template <class T> FMOD_RESULT ChannelRecord(Channel* channel, T ChannelSlot::*field, const T* in, T* out)
{
    // One of the two pointers is null by the way the callers use this, so both null means the
    // caller of the public method passed null.
    if (!in && !out)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* system = nullptr;
    std::unique_lock<std::recursive_mutex> held;
    ChannelSlot* slot = LockChannel(channel, system, held);
    if (!slot)
        return FMOD_ERR_INVALID_HANDLE;
    if (in)
        slot->*field = *in;
    else
        *out = slot->*field;
    return FMOD_OK;
}
} // namespace

// Opens a Channel method: it declares system, held and slot, and leaves with an error if the
// handle is stale. The lock lasts to the end of the method, so slow work does not belong after it.
#define KORVA_CHANNEL_SLOT                                                                                                                 \
    SystemImpl* system = nullptr;                                                                                                          \
    std::unique_lock<std::recursive_mutex> held;                                                                                           \
    ChannelSlot* slot = LockChannel(this, system, held);                                                                                   \
    if (!slot)                                                                                                                             \
        return FMOD_ERR_INVALID_HANDLE;

FMOD_RESULT Channel::stop()
{
    KORVA_CHANNEL_SLOT
    // Silent at once; the end callback runs, and the handle goes, at the next
    // update, as for a sound that reached its end: the engine's channel record
    // is deleted by that callback.
    slot->ended = true;
    return FMOD_OK;
}

FMOD_RESULT Channel::setPaused(bool paused)
{
    KORVA_CHANNEL_SLOT
    slot->paused = paused;
    return FMOD_OK;
}

FMOD_RESULT Channel::getPaused(bool* paused)
{
    KORVA_CHANNEL_SLOT
    return Answer(paused, slot->paused);
}

FMOD_RESULT Channel::setVolume(float volume)
{
    return SetChannelValue(this, volume, 0.0f, 1.0f, &ChannelSlot::volume);
}

FMOD_RESULT Channel::getVolume(float* volume)
{
    KORVA_CHANNEL_SLOT
    return Answer(volume, slot->volume);
}

FMOD_RESULT Channel::setFrequency(float frequency)
{
    // The ceiling is 768000 Hz. Zero is allowed and holds the voice in place without pausing it.
    return SetChannelValue(this, frequency, 0.0f, 4.0f * 192000.0f, &ChannelSlot::frequency);
}

FMOD_RESULT Channel::getFrequency(float* frequency)
{
    KORVA_CHANNEL_SLOT
    return Answer(frequency, slot->frequency);
}

FMOD_RESULT Channel::setPan(float pan)
{
    return SetChannelValue(this, pan, -1.0f, 1.0f, &ChannelSlot::pan);
}

FMOD_RESULT Channel::setMute(bool mute)
{
    KORVA_CHANNEL_SLOT
    slot->mute = mute;
    return FMOD_OK;
}

FMOD_RESULT Channel::setPriority(int priority)
{
    // Lower numbers matter more: UpdateChannels keeps priority 0 real before 256. Unlike the float
    // setters this refuses a value out of range.
    if (priority < 0 || priority > 256)
        return FMOD_ERR_INVALID_PARAM;
    KORVA_CHANNEL_SLOT
    slot->priority = priority;
    return FMOD_OK;
}

FMOD_RESULT Channel::setMode(FMOD_MODE mode)
{
    // Loop flags and 2D/3D flags are two separate choices, and each is replaced only if the call
    // names it: passing FMOD_3D alone leaves the looping as it was. Other flags are ignored.
    KORVA_CHANNEL_SLOT
    const FMOD_MODE loops = FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI;
    if (mode & loops)
        slot->mode = (slot->mode & ~loops) | (mode & loops);
    if (mode & (FMOD_2D | FMOD_3D))
        slot->mode = (slot->mode & ~(FMOD_2D | FMOD_3D)) | (mode & (FMOD_2D | FMOD_3D));
    return FMOD_OK;
}

FMOD_RESULT Channel::getMode(FMOD_MODE* mode)
{
    KORVA_CHANNEL_SLOT
    return Answer(mode, slot->mode);
}

FMOD_RESULT Channel::setPosition(unsigned int position, FMOD_TIMEUNIT postype)
{
    // Milliseconds are converted at the sound's own rate, not at the channel's current frequency,
    // so a position means the same place at any pitch. A channel with a DSP uses the mixer's rate.
    KORVA_CHANNEL_SLOT
    const int rate = slot->sound ? slot->sound->rate : system->rate;
    uint64_t frame = 0;
    if (postype == FMOD_TIMEUNIT_PCM)
        frame = position;
    else if (postype == FMOD_TIMEUNIT_MS)
        frame = static_cast<uint64_t>(position) * rate / 1000;
    else
        return FMOD_ERR_UNSUPPORTED;
    // A DSP keeps its own place, so the new one goes to its callback; without a callback the call
    // succeeds and changes nothing.
    if (slot->playedDSP)
    {
        if (slot->playedDSP->description.setposition)
            slot->playedDSP->description.setposition(&slot->playedDSP->state, static_cast<unsigned int>(frame));
        return FMOD_OK;
    }
    if (frame >= slot->sound->frames)
        return FMOD_ERR_INVALID_PARAM;
    // The fraction is set to zero, so playback starts exactly on the frame. A decoded voice seeks
    // later, when the mixer asks VoiceFrame for it.
    slot->position = frame << 32;
    return FMOD_OK;
}

FMOD_RESULT Channel::getPosition(unsigned int* position, FMOD_TIMEUNIT postype)
{
    KORVA_CHANNEL_SLOT
    if (!position)
        return FMOD_ERR_INVALID_PARAM;
    // Both conversions round down, so a round trip can lose a little: 1 ms at 44100 Hz is frame
    // 44, which reads back as 0 ms.
    const uint64_t frame = slot->position >> 32;
    const int rate = slot->sound ? slot->sound->rate : system->rate;
    if (postype == FMOD_TIMEUNIT_PCM)
        *position = static_cast<unsigned int>(frame);
    else if (postype == FMOD_TIMEUNIT_MS)
        *position = static_cast<unsigned int>(frame * 1000 / rate);
    else
        return FMOD_ERR_UNSUPPORTED;
    return FMOD_OK;
}

FMOD_RESULT Channel::setDelay(FMOD_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo)
{
    if (delaytype < FMOD_DELAYTYPE_END_MS || delaytype > FMOD_DELAYTYPE_DSPCLOCK_PAUSE)
        return FMOD_ERR_INVALID_PARAM;
    // The two halves form one 64-bit clock value: high 1 and low 0 mean frame 4294967296. The
    // value is absolute on the DSP clock, not counted from now.
    KORVA_CHANNEL_SLOT
    slot->delay[delaytype] = (static_cast<uint64_t>(delayhi) << 32) | delaylo;
    // Zero takes the delay away, as RenderVoice looks at the flag before the value.
    slot->hasDelay[delaytype] = slot->delay[delaytype] != 0;
    return FMOD_OK;
}

FMOD_RESULT Channel::getDelay(FMOD_DELAYTYPE delaytype, unsigned int* delayhi, unsigned int* delaylo)
{
    if (delaytype < FMOD_DELAYTYPE_END_MS || delaytype > FMOD_DELAYTYPE_DSPCLOCK_PAUSE)
        return FMOD_ERR_INVALID_PARAM;
    KORVA_CHANNEL_SLOT
    Give(delayhi, static_cast<unsigned int>(slot->delay[delaytype] >> 32));
    // Either half may be left out by passing null. A pause that has already fired still reads back
    // here, since RenderVoice clears only its flag.
    Give(delaylo, static_cast<unsigned int>(slot->delay[delaytype]));
    return FMOD_OK;
}

FMOD_RESULT Channel::setChannelGroup(ChannelGroup* channelgroup)
{
    KORVA_CHANNEL_SLOT
    GroupImpl* group = channelgroup ? static_cast<GroupImpl*>(channelgroup) : system->masterGroup;
    // Only the output side is cut: the input side may hold the DSP this channel plays. Null as the
    // group means back to the master.
    DisconnectUnit(slot->unit, false, true);
    JoinGroup(*slot, group);
    Connect(group->unit, slot->unit);
    return FMOD_OK;
}

FMOD_RESULT Channel::getChannelGroup(ChannelGroup** channelgroup)
{
    KORVA_CHANNEL_SLOT
    return Answer(channelgroup, slot->group);
}

FMOD_RESULT Channel::set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel)
{
    // Both vectors are checked before anything is stored, so a bad velocity does not leave a
    // half-updated channel. Either may be null to keep its old value.
    for (const FMOD_VECTOR* v : {pos, vel})
        if (v && !(std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z)))
            return FMOD_ERR_INVALID_FLOAT;
    KORVA_CHANNEL_SLOT
    if (pos)
        slot->position3D = Vector3{pos->x, pos->y, pos->z};
    if (vel)
        slot->velocity3D = Vector3{vel->x, vel->y, vel->z};
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DMinMaxDistance(float mindistance, float maxdistance)
{
    // Needed ahead of the comparison below, which a NaN would pass.
    if (!std::isfinite(mindistance) || !std::isfinite(maxdistance))
        return FMOD_ERR_INVALID_FLOAT;
    if (mindistance < 0.0f || maxdistance < mindistance)
        return FMOD_ERR_INVALID_PARAM;
    KORVA_CHANNEL_SLOT
    slot->minDistance = mindistance;
    slot->maxDistance = maxdistance;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DPanLevel(float level)
{
    return SetChannelValue(this, level, 0.0f, 1.0f, &ChannelSlot::panLevel);
}

FMOD_RESULT Channel::set3DSpread(float angle)
{
    return SetChannelValue(this, angle, 0.0f, 360.0f, &ChannelSlot::spread);
}

FMOD_RESULT Channel::set3DDopplerLevel(float level)
{
    return SetChannelValue(this, level, 0.0f, 5.0f, &ChannelSlot::dopplerLevel);
}

FMOD_RESULT Channel::set3DConeSettings(float insideconeangle, float outsideconeangle, float outsidevolume)
{
    if (!std::isfinite(insideconeangle) || !std::isfinite(outsideconeangle) || !std::isfinite(outsidevolume))
        return FMOD_ERR_INVALID_FLOAT;
    // Stored as given; UpdateChannels clamps both angles to 0 to 360 and lifts the outside to at
    // least the inside.
    KORVA_CHANNEL_SLOT
    slot->coneInside = insideconeangle;
    slot->coneOutside = outsideconeangle;
    slot->coneOutsideVolume = outsidevolume;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DConeOrientation(FMOD_VECTOR* orientation)
{
    return ChannelRecord(this, &ChannelSlot::coneOrientation, orientation, static_cast<FMOD_VECTOR*>(nullptr));
}

FMOD_RESULT Channel::get3DConeOrientation(FMOD_VECTOR* orientation)
{
    return ChannelRecord(this, &ChannelSlot::coneOrientation, static_cast<const FMOD_VECTOR*>(nullptr), orientation);
}

FMOD_RESULT Channel::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* prop)
{
    // Of this record RenderVoice uses Direct for the dry level and Room for the reverb send, both
    // in millibels.
    return ChannelRecord(this, &ChannelSlot::reverb, prop, static_cast<FMOD_REVERB_CHANNELPROPERTIES*>(nullptr));
}

FMOD_RESULT Channel::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* prop)
{
    return ChannelRecord(this, &ChannelSlot::reverb, static_cast<const FMOD_REVERB_CHANNELPROPERTIES*>(nullptr), prop);
}

FMOD_RESULT Channel::setCallback(FMOD_CHANNEL_CALLBACK callback)
{
    // Called from RunChannelCallbacks with the kit's lock held, so a callback that waits for
    // another thread using the kit would block both.
    KORVA_CHANNEL_SLOT
    slot->callback = callback;
    return FMOD_OK;
}

FMOD_RESULT Channel::setUserData(void* userdata)
{
    KORVA_CHANNEL_SLOT
    slot->userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT Channel::getUserData(void** userdata)
{
    if (!userdata)
        return FMOD_ERR_INVALID_PARAM;
    KORVA_CHANNEL_SLOT
    *userdata = slot->userData;
    return FMOD_OK;
}

// The answer is set to false before the handle is looked up, so a channel already freed reads as
// not playing even if the caller ignores the error. An ended channel that still waits for its
// callback also answers false.
FMOD_RESULT Channel::isPlaying(bool* isplaying)
{
    if (!isplaying)
        return FMOD_ERR_INVALID_PARAM;
    *isplaying = false;
    KORVA_CHANNEL_SLOT
    *isplaying = !slot->ended;
    return FMOD_OK;
}

FMOD_RESULT Channel::isVirtual(bool* isvirtual)
{
    if (!isvirtual)
        return FMOD_ERR_INVALID_PARAM;
    *isvirtual = false;
    KORVA_CHANNEL_SLOT
    *isvirtual = slot->isVirtual;
    return FMOD_OK;
}

// Answers null for a channel that plays a DSP, as such a slot has no sound.
FMOD_RESULT Channel::getCurrentSound(Sound** sound)
{
    if (!sound)
        return FMOD_ERR_INVALID_PARAM;
    KORVA_CHANNEL_SLOT
    *sound = slot->sound;
    return FMOD_OK;
}

#undef KORVA_CHANNEL_SLOT

// ChannelGroup.

FMOD_RESULT ChannelGroup::release()
{
    GroupImpl* group = static_cast<GroupImpl*>(this);
    SystemImpl* system = group->system;
    std::lock_guard<std::recursive_mutex> kit(system->lock);
    // The master group stays until TearDownGraph: new channels and orphaned groups are attached to
    // it.
    if (group->master)
        return FMOD_ERR_INVALID_PARAM;
    // Its channels and child groups move to the master group.
    for (ChannelSlot& slot : system->channels)
        if (slot.inUse && slot.group == group)
        {
            // The old link is cut before the new one is made; otherwise the channel would feed two
            // units.
            DisconnectUnit(slot.unit, false, true);
            JoinGroup(slot, system->masterGroup);
            Connect(system->masterGroup->unit, slot.unit);
        }
    // Parent takes the child off this list, which ends the loop.
    while (!group->children.empty())
        Parent(system->masterGroup, group->children.back());
    if (group->parent)
        Erase(group->parent->children, group);
    DeleteGroup(system, group);
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::addGroup(ChannelGroup* child)
{
    GroupImpl* group = static_cast<GroupImpl*>(this);
    // The master has to stay the root, and a group cannot hold itself.
    if (!child || child == this || static_cast<GroupImpl*>(child)->master)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> kit(group->system->lock);
    // Looks for the child among this group's ancestors: if A holds B, B.addGroup(A) finds A above
    // B and is refused. A loop would make GroupPitch run forever.
    for (GroupImpl* up = group; up; up = up->parent)
        if (up == child)
            return FMOD_ERR_INVALID_PARAM; // would make a loop
    Parent(group, static_cast<GroupImpl*>(child));
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getParentGroup(ChannelGroup** parent)
{
    return Answer(parent, static_cast<GroupImpl*>(this)->parent);
}

FMOD_RESULT ChannelGroup::setVolume(float volume)
{
    if (!std::isfinite(volume))
        return FMOD_ERR_INVALID_FLOAT;
    GroupImpl* group = static_cast<GroupImpl*>(this);
    std::lock_guard<std::recursive_mutex> kit(group->system->lock);
    // Only the lower end is limited, so a group may amplify, while a channel's volume stops at 1.
    group->volume = std::max(volume, 0.0f);
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getVolume(float* volume)
{
    return Answer(volume, static_cast<GroupImpl*>(this)->volume);
}

FMOD_RESULT ChannelGroup::setPitch(float pitch)
{
    if (!std::isfinite(pitch))
        return FMOD_ERR_INVALID_FLOAT;
    GroupImpl* group = static_cast<GroupImpl*>(this);
    std::lock_guard<std::recursive_mutex> kit(group->system->lock);
    // Applies to the channels of child groups as well, through the product in GroupPitch.
    group->pitch = std::clamp(pitch, 0.0f, 10.0f);
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::setMute(bool mute)
{
    GroupImpl* group = static_cast<GroupImpl*>(this);
    std::lock_guard<std::recursive_mutex> kit(group->system->lock);
    group->mute = mute;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::addDSP(DSP* dsp, DSPConnection** connection)
{
    GroupImpl* group = static_cast<GroupImpl*>(this);
    if (!dsp)
        return FMOD_ERR_INVALID_PARAM;
    DSPImpl* unit = static_cast<DSPImpl*>(dsp);
    std::lock_guard<std::recursive_mutex> kit(group->system->lock);
    // The unit becomes the group's head: it takes the old head's outputs and
    // reads the old head.
    DSPImpl* head = group->head;
    // The outputs move before the new link is made. Otherwise the link from the old head to the
    // unit would be moved too, and the unit would feed itself. Adding D and then E gives group ->
    // D -> E -> parent, so the latest effect comes last.
    while (!head->outputs.empty())
    {
        ConnectionImpl* moved = head->outputs.front();
        head->outputs.erase(head->outputs.begin());
        // The link keeps its place in the receiver's inputs, so the master group still comes
        // before the reverb in the output unit.
        moved->input = unit;
        unit->outputs.push_back(moved);
    }
    ConnectionImpl* made = Connect(unit, head);
    if (!made)
        return FMOD_ERR_MEMORY;
    group->head = unit;
    Give(connection, made);
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getDSPHead(DSP** dsp)
{
    return Answer(dsp, static_cast<GroupImpl*>(this)->head);
}

FMOD_RESULT ChannelGroup::getNumChannels(int* numchannels)
{
    GroupImpl* group = static_cast<GroupImpl*>(this);
    if (!numchannels)
        return FMOD_ERR_INVALID_PARAM;
    // Written under the lock by the caller's thread only, the thread that asks.
    *numchannels = group->channelCount;
    return FMOD_OK;
}

// Counts through the slots in array order, so an index is good only until a channel starts or
// ends. Each match lowers index until it reaches 0; a negative or too large one runs out and is
// refused.
FMOD_RESULT ChannelGroup::getChannel(int index, Channel** channel)
{
    GroupImpl* group = static_cast<GroupImpl*>(this);
    if (!channel)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> kit(group->system->lock);
    for (const ChannelSlot& slot : group->system->channels)
        if (slot.inUse && slot.group == group && index-- == 0)
        {
            *channel = HandleOf(group->system, slot);
            return FMOD_OK;
        }
    return FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT ChannelGroup::getNumGroups(int* numgroups)
{
    return Answer(numgroups, static_cast<int>(static_cast<GroupImpl*>(this)->children.size()));
}

FMOD_RESULT ChannelGroup::getGroup(int index, ChannelGroup** group)
{
    GroupImpl* impl = static_cast<GroupImpl*>(this);
    if (!group || index < 0 || index >= static_cast<int>(impl->children.size()))
        return FMOD_ERR_INVALID_PARAM;
    *group = impl->children[static_cast<size_t>(index)];
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getName(char* name, int namelen)
{
    if (!name || namelen <= 0)
        return FMOD_ERR_INVALID_PARAM;
    // A name longer than the caller's buffer is cut, and the result is still terminated.
    std::snprintf(name, static_cast<size_t>(namelen), "%s", static_cast<GroupImpl*>(this)->name);
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::setAudibilityFactor(float factor)
{
    if (!std::isfinite(factor))
        return FMOD_ERR_INVALID_FLOAT;
    // The mixer thread never reads it: the snapshot fades set it on every group
    // each frame, and the lock would cost more than the rest of their update.
    static_cast<GroupImpl*>(this)->audibility.store(std::max(factor, 0.0f), std::memory_order_relaxed);
    return FMOD_OK;
}

// DSP.

FMOD_RESULT DSP::release()
{
    DSPImpl* unit = static_cast<DSPImpl*>(this);
    SystemImpl* system = Owner(this);
    // The kit's lock is held by the mixer thread for a whole block: once taken
    // here, the mixer is out of this unit's callbacks and will not enter them again.
    std::lock_guard<std::recursive_mutex> kit(system->lock);
    // Channels that play this unit are freed first, without an end callback, as their slots would
    // keep a pointer to the deleted unit.
    for (ChannelSlot& slot : system->channels)
        if (slot.inUse && slot.playedDSP == unit)
            FreeSlot(system, slot);
    // Closes the gap in the chain, so a group whose effect is released goes on sounding.
    RemoveUnit(system, unit);
    // The plug-in frees its own data while its state still exists; its result does not stop the
    // deletion.
    if (unit->description.release)
        unit->description.release(&unit->state);
    Erase(system->dsps, unit);
    Delete(unit, FMOD_MEMORY_NORMAL);
    return FMOD_OK;
}

FMOD_RESULT DSP::addInput(DSP* target, DSPConnection** connection)
{
    // Only a direct link to itself is refused. A longer loop is accepted and cut by ProcessUnit,
    // which hands out the buffer of the unit still at work.
    if (!target || target == this)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> kit(Owner(this)->lock);
    ConnectionImpl* made = Connect(static_cast<DSPImpl*>(this), static_cast<DSPImpl*>(target));
    if (!made)
        return FMOD_ERR_MEMORY;
    Give(connection, made);
    return FMOD_OK;
}

FMOD_RESULT DSP::disconnectFrom(DSP* target)
{
    DSPImpl* unit = static_cast<DSPImpl*>(this);
    std::lock_guard<std::recursive_mutex> kit(Owner(this)->lock);
    // Walks backwards because Disconnect erases the current entry; those still to be visited keep
    // their index. Both directions are searched, several links to the target all go, and a null
    // target means everything.
    for (size_t i = unit->inputs.size(); i-- > 0;)
        if (!target || unit->inputs[i]->input == target)
            Disconnect(unit->inputs[i]);
    for (size_t i = unit->outputs.size(); i-- > 0;)
        if (!target || unit->outputs[i]->output == target)
            Disconnect(unit->outputs[i]);
    return FMOD_OK;
}

FMOD_RESULT DSP::disconnectAll(bool inputs, bool outputs)
{
    std::lock_guard<std::recursive_mutex> kit(Owner(this)->lock);
    DisconnectUnit(static_cast<DSPImpl*>(this), inputs, outputs);
    return FMOD_OK;
}

FMOD_RESULT DSP::remove()
{
    SystemImpl* system = Owner(this);
    std::lock_guard<std::recursive_mutex> kit(system->lock);
    // Unlike release this leaves the unit alive and listed, so it can be put into a group again.
    RemoveUnit(system, static_cast<DSPImpl*>(this));
    return FMOD_OK;
}

FMOD_RESULT DSP::getNumInputs(int* numinputs)
{
    if (!numinputs)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> kit(Owner(this)->lock);
    *numinputs = static_cast<int>(static_cast<DSPImpl*>(this)->inputs.size());
    return FMOD_OK;
}

FMOD_RESULT DSP::getNumOutputs(int* numoutputs)
{
    if (!numoutputs)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> kit(Owner(this)->lock);
    *numoutputs = static_cast<int>(static_cast<DSPImpl*>(this)->outputs.size());
    return FMOD_OK;
}

namespace
{
// One of a unit's connections and the unit at its other end.
FMOD_RESULT Linked(DSPImpl* unit, bool input, int index, DSP** other, DSPConnection** connection)
{
    std::lock_guard<std::recursive_mutex> kit(unit->system->lock);
    const Vector<ConnectionImpl*>& list = input ? unit->inputs : unit->outputs;
    // Indexes follow the list's current order and shift when an earlier link is removed.
    if (index < 0 || index >= static_cast<int>(list.size()))
        return FMOD_ERR_INVALID_PARAM;
    ConnectionImpl* link = list[static_cast<size_t>(index)];
    Give(other, input ? link->input : link->output);
    Give(connection, link);
    return FMOD_OK;
}
} // namespace

FMOD_RESULT DSP::getInput(int index, DSP** input, DSPConnection** inputconnection)
{
    return Linked(static_cast<DSPImpl*>(this), true, index, input, inputconnection);
}

FMOD_RESULT DSP::getOutput(int index, DSP** output, DSPConnection** outputconnection)
{
    return Linked(static_cast<DSPImpl*>(this), false, index, output, outputconnection);
}

FMOD_RESULT DSP::setActive(bool active)
{
    std::lock_guard<std::recursive_mutex> kit(Owner(this)->lock);
    // Stronger than bypass: an inactive unit is left out with all that reaches the receiver
    // through it, while a bypassed one still passes its input on.
    static_cast<DSPImpl*>(this)->active = active;
    return FMOD_OK;
}

FMOD_RESULT DSP::getActive(bool* active)
{
    return Answer(active, static_cast<DSPImpl*>(this)->active);
}

FMOD_RESULT DSP::setBypass(bool bypass)
{
    std::lock_guard<std::recursive_mutex> kit(Owner(this)->lock);
    static_cast<DSPImpl*>(this)->bypass = bypass;
    return FMOD_OK;
}

FMOD_RESULT DSP::getBypass(bool* bypass)
{
    return Answer(bypass, static_cast<DSPImpl*>(this)->bypass);
}

FMOD_RESULT DSP::reset()
{
    DSPImpl* unit = static_cast<DSPImpl*>(this);
    std::lock_guard<std::recursive_mutex> kit(unit->system->lock);
    // Clears the filter's memory, so sound from before the reset does not ring into what follows.
    // For units of another kind the array is simply not used.
    std::memset(unit->lowpass, 0, sizeof(unit->lowpass));
    if (unit->description.reset)
        return unit->description.reset(&unit->state);
    return FMOD_OK;
}

FMOD_RESULT DSP::setParameter(int index, float value)
{
    DSPImpl* unit = static_cast<DSPImpl*>(this);
    if (!std::isfinite(value))
        return FMOD_ERR_INVALID_FLOAT;
    std::lock_guard<std::recursive_mutex> kit(unit->system->lock);
    if (index < 0 || index >= static_cast<int>(unit->parameters.size()))
        return FMOD_ERR_INVALID_PARAM;
    // Custom units have a range per parameter and refuse values beyond it. The built-in low-pass
    // stores any finite value, and Lowpass limits it when mixing.
    if (unit->kind == UnitKind::Custom)
    {
        const FMOD_DSP_PARAMETERDESC& desc = unit->description.paramdesc[index];
        if (value < desc.min || value > desc.max)
            return FMOD_ERR_INVALID_PARAM;
    }
    // Stored before the callback is told, so getParameter sees the new value even if the callback
    // returns an error.
    unit->parameters[static_cast<size_t>(index)] = value;
    if (unit->description.setparameter)
        return unit->description.setparameter(&unit->state, index, value);
    return FMOD_OK;
}

FMOD_RESULT DSP::getParameter(int index, float* value, char* valuestr, int valuestrlen)
{
    DSPImpl* unit = static_cast<DSPImpl*>(this);
    std::lock_guard<std::recursive_mutex> kit(unit->system->lock);
    if (index < 0 || index >= static_cast<int>(unit->parameters.size()))
        return FMOD_ERR_INVALID_PARAM;
    float stored = unit->parameters[static_cast<size_t>(index)];
    // The callback writes its text here, so it must fit 32 bytes with the terminator. Without a
    // callback the value is printed with two decimals: 5000 becomes "5000.00".
    char text[32] = {};
    if (unit->description.getparameter)
    {
        // stored goes in with the kit's value, and the callback may replace it with its own.
        const FMOD_RESULT result = unit->description.getparameter(&unit->state, index, &stored, text);
        if (result != FMOD_OK)
            return result;
    }
    else
        std::snprintf(text, sizeof(text), "%.2f", stored);
    Give(value, stored);
    if (valuestr && valuestrlen > 0)
        std::snprintf(valuestr, static_cast<size_t>(valuestrlen), "%s", text);
    return FMOD_OK;
}

FMOD_RESULT DSP::getNumParameters(int* numparams)
{
    return Answer(numparams, static_cast<int>(static_cast<DSPImpl*>(this)->parameters.size()));
}

FMOD_RESULT DSP::getInfo(char* name, unsigned int* version, int* channels, int* configwidth, int* configheight)
{
    DSPImpl* unit = static_cast<DSPImpl*>(this);
    // Copies the whole fixed array, not just up to the terminator, so the caller's buffer must be
    // as large as the name field of the description.
    if (name)
        std::memcpy(name, unit->description.name, sizeof(unit->description.name));
    Give(version, unit->description.version);
    Give(channels, unit->description.channels);
    Give(configwidth, unit->description.configwidth);
    Give(configheight, unit->description.configheight);
    return FMOD_OK;
}

FMOD_RESULT DSP::getType(FMOD_DSP_TYPE* type)
{
    return Answer(type, static_cast<DSPImpl*>(this)->type);
}

FMOD_RESULT DSP::setUserData(void* userdata)
{
    // Separate from state.plugindata, which goes on holding the pointer from the description.
    static_cast<DSPImpl*>(this)->userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT DSP::getUserData(void** userdata)
{
    return Answer(userdata, static_cast<DSPImpl*>(this)->userData);
}

// DSPConnection.

FMOD_RESULT DSPConnection::getInput(DSP** input)
{
    return Answer(input, static_cast<ConnectionImpl*>(this)->input);
}

FMOD_RESULT DSPConnection::getOutput(DSP** output)
{
    return Answer(output, static_cast<ConnectionImpl*>(this)->output);
}

FMOD_RESULT DSPConnection::setMix(float volume)
{
    if (!std::isfinite(volume))
        return FMOD_ERR_INVALID_FLOAT;
    ConnectionImpl* connection = static_cast<ConnectionImpl*>(this);
    // A connection has no system of its own and finds the lock through its input unit.
    std::lock_guard<std::recursive_mutex> kit(connection->input->system->lock);
    // Negative values become 0 and there is no upper limit. For a sound's voice this scales the
    // dry part only, as RenderVoice takes its send from the channel.
    connection->mix = std::max(volume, 0.0f);
    return FMOD_OK;
}

FMOD_RESULT DSPConnection::getMix(float* volume)
{
    return Answer(volume, static_cast<ConnectionImpl*>(this)->mix);
}

// Reverb.

FMOD_RESULT Reverb::release()
{
    ReverbImpl* reverb = static_cast<ReverbImpl*>(this);
    SystemImpl* system = reverb->system;
    std::lock_guard<std::recursive_mutex> kit(system->lock);
    // Off the list before it is deleted, so UpdateChannels cannot meet it. The reverb that is
    // sounding keeps its last gain until that next update.
    Erase(system->reverbs, reverb);
    Delete(reverb, FMOD_MEMORY_NORMAL);
    return FMOD_OK;
}

FMOD_RESULT Reverb::set3DAttributes(const FMOD_VECTOR* position, float mindistance, float maxdistance)
{
    if (!std::isfinite(mindistance) || !std::isfinite(maxdistance) ||
        (position && !(std::isfinite(position->x) && std::isfinite(position->y) && std::isfinite(position->z))))
        return FMOD_ERR_INVALID_FLOAT;
    if (mindistance < 0.0f || maxdistance < mindistance)
        return FMOD_ERR_INVALID_PARAM;
    ReverbImpl* reverb = static_cast<ReverbImpl*>(this);
    std::lock_guard<std::recursive_mutex> kit(reverb->system->lock);
    // Null keeps the old position and changes only the distances.
    if (position)
        reverb->position = *position;
    reverb->minDistance = mindistance;
    reverb->maxDistance = maxdistance;
    // From now on UpdateChannels considers this reverb, if it is active.
    reverb->placed = true;
    return FMOD_OK;
}

FMOD_RESULT Reverb::setProperties(const FMOD_REVERB_PROPERTIES* properties)
{
    if (!properties)
        return FMOD_ERR_INVALID_PARAM;
    ReverbImpl* reverb = static_cast<ReverbImpl*>(this);
    std::lock_guard<std::recursive_mutex> kit(reverb->system->lock);
    // Taken over unchecked; UpdateChannels limits the decay time to 0.1 to 20 seconds and the
    // Reverb level to 2000 when it uses them.
    reverb->properties = *properties;
    return FMOD_OK;
}

FMOD_RESULT Reverb::getProperties(FMOD_REVERB_PROPERTIES* properties)
{
    return Answer(properties, static_cast<ReverbImpl*>(this)->properties);
}

FMOD_RESULT Reverb::setActive(bool active)
{
    ReverbImpl* reverb = static_cast<ReverbImpl*>(this);
    std::lock_guard<std::recursive_mutex> kit(reverb->system->lock);
    // Heard after the next UpdateChannels, which picks the strongest of the active reverbs anew.
    reverb->active = active;
    return FMOD_OK;
}

FMOD_RESULT Reverb::getActive(bool* active)
{
    return Answer(active, static_cast<ReverbImpl*>(this)->active);
}
} // namespace FMOD
