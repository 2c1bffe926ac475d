// Audio clips: how a clip's settings choose the kit's open mode, the stored
// form, and sounds opened from a resource range, unloaded and played with a
// DSP-clock start into the WAV output.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/LogRecorder.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
const char kTrackerText[] = "At present background loading of tracked music files is not supported";
const char kUnloadText[] = "Dynamically unloading a sound that hasn't finished loading yet.";

// The clip belongs to the caller, which ends it with DestroyObjectHighLevel.
AudioClip& NewClip()
{
    return *static_cast<AudioClip*>(
        CreateObjectFromClassRecord(FindClassByClassID(AudioClip::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
}

} // namespace

// Both the open mode and the handle's flags are derived from the clip's settings at the time of
// the call, so no sound has to be opened here. Neighbouring rows mostly differ in one or two
// settings, which shows the rule that made a row fail.
TEST(AudioClip, TheOpenModeFollowsTheEffectiveLoadType)
{
    struct Row
    {
        const char* what;
        int32_t channels, loadType, compression;
        float length;
        bool tracker, background;
        FMOD_MODE mode;
        uint32_t flags;
        // True when the tracker message must be logged exactly once; the other rows must not log
        // it at all.
        bool warns;
    };
    // The 0.4 s and 0.5 s rows mark the length at which a 2-channel stream is kept as a stream. On
    // six channels, compression 1 against 0 decides between stream and compressed sample.
    // Background loading adds 0x10000 to the plain 0x152. A tracker adds 0x4000 instead and does
    // not get the background bit, even when background loading was asked for.
    const Row rows[] = {
        {"short 2-channel stream becomes a compressed sample", 2, 2, 1, 0.4f, false, false, 0x252, 0, false},
        {"2-channel stream of 0.5 s stays a stream", 2, 2, 1, 0.5f, false, false, 0xD2, 2, false},
        {"6-channel compressed clip of format 1 streams", 6, 1, 1, 3.0f, false, false, 0xD2, 2, false},
        {"6-channel compressed PCM stays compressed", 6, 1, 0, 3.0f, false, false, 0x252, 0, false},
        {"decompress on load", 1, 0, 0, 1.0f, false, false, 0x152, 0, false},
        {"background loading does not block", 1, 0, 0, 1.0f, false, true, 0x10152, 0, false},
        {"format 4 opens in hardware", 1, 0, 4, 1.0f, false, false, 0x132, 0, false},
        {"format 8 opens in hardware", 1, 0, 8, 1.0f, false, false, 0x132, 0, false},
        {"a background tracker warns and blocks", 2, 0, 0, 1.0f, true, true, 0x4152, 0, true},
        {"a compressed tracker is streamed by the handle", 2, 1, 0, 1.0f, true, false, 0x4252, 2, false},
    };
    for (const Row& row : rows)
    {
        AudioClip& clip = NewClip();
        clip.SetChannels(row.channels);
        clip.SetLoadType(row.loadType);
        clip.SetCompressionFormat(row.compression);
        clip.SetLength(row.length);
        clip.SetTrackerFormat(row.tracker);
        clip.SetLoadInBackground(row.background);
        // One recorder spans both getters, so the warning must come once from the two calls
        // together, not once from each.
        LogRecorder log;
        EXPECT_EQ(clip.GetFMODMode(), row.mode) << row.what;
        EXPECT_EQ(clip.GetSoundFlags(), row.flags) << row.what;
        EXPECT_EQ(log.Count(kTrackerText), row.warns ? 1 : 0) << row.what;
        DestroyObjectHighLevel(&clip, false);
    }
}

// Pins the serialized layout from two sides: the type tree gives names, types and order, and the
// byte count shows the padding. Moving, retyping or adding a field changes what is stored and has
// to show up here.
TEST(AudioClip, TheStoredFormKeepsTheDescriptionFirstAndTheResourceLast)
{
    AudioClip& clip = NewClip();
    TypeTree tree;
    BuildObjectTypeTree(clip, "AudioClip", tree, 0);
    std::vector<std::string> names;
    // Walks the direct children of the root only, so the fields inside the resource do not appear
    // in the list.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.push_back(std::string(child.Name()) + ":" + child.Type());
    EXPECT_EQ(names, (std::vector<std::string>{"m_Name:string", "m_LoadType:int", "m_Channels:int", "m_Frequency:int",
                                               "m_BitsPerSample:int", "m_Length:float", "m_IsTrackerFormat:bool", "m_SubsoundIndex:int",
                                               "m_PreloadAudioData:bool", "m_LoadInBackground:bool", "m_Legacy3D:bool",
                                               "m_Resource:StreamedResource", "m_CompressionFormat:int"}));

    // Name (empty) 4, five fields 20, bool + 3 padding, index 4, three bools
    // + 1 padding, a 3-byte source + 1 padding after its length, two 8-byte
    // integers, the format.
    clip.SetChannels(2);
    clip.SetFrequency(48000);
    clip.SetCompressionFormat(1);
    StreamedResource resource;
    resource.m_Source = "r.r";
    resource.m_Offset = 12;
    // Needs more than 32 bits. A size cut to 32 bits on the way would come back as 0 and fail the
    // comparison below.
    resource.m_Size = 1ull << 33;
    clip.SetResource(resource);
    clip.SetPreloadAudioData(false);
    MemoryStream stream;
    stream.Write(clip);
    // The terms add up to 64 bytes, in the order of the breakdown above. The padding brings each
    // following field back to a multiple of four.
    EXPECT_EQ(stream.Bytes().size(), 4u + 20 + 4 + 4 + 4 + 8 + 16 + 4);
    AudioClip& copy = NewClip();
    stream.Read(copy);
    EXPECT_TRUE(copy.GetResource() == resource);
    EXPECT_EQ(copy.GetChannels(), 2);
    EXPECT_EQ(copy.GetFrequency(), 48000);
    EXPECT_EQ(copy.GetCompressionFormat(), 1);
    EXPECT_FALSE(copy.GetPreloadAudioData());
    // Differs from the stored resource in the offset alone, which shows that equality looks at the
    // offset and not just at source and size.
    StreamedResource other = resource;
    other.m_Offset = 13;
    EXPECT_FALSE(copy.GetResource() == other);
    DestroyObjectHighLevel(&copy, false);
    DestroyObjectHighLevel(&clip, false);
}

// Follows a clip from its resource range through loading and a scheduled start to the written WAV,
// and compares the output sample by sample. A start that is off by even one frame fails.
TEST_F(AudioManagerTest, AClipLoadsFromItsResourceAndPlaysFromTheGivenDSPClock)
{
    // 2400 frames at 48000 Hz last 0.05 s, the length given to the clip below. The record keeps
    // the samples, which later serve as the expected output.
    const ResourceSound sound = WriteResourceSound(m_Folder, 2400, 48000);
    Start();
    Frame();
    AudioClip& clip = NewResourceClip(sound, 0.05f);
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateNone);
    EXPECT_TRUE(clip.LoadAudioData());
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateLoaded);
    // Two blocks after the clock now.
    const uint64_t start = Manager().GetDSPClock() + 960;
    SoundChannel channel = clip.CreateChannel(true, start);
    ASSERT_TRUE(channel.IsValid());
    // The channel is put into its group and only then unpaused, so nothing is heard outside the
    // group.
    channel->setChannelGroup(Manager().GetChannelGroup_FX_UseVolume());
    channel->SetPaused(false);
    channel->UpdatePauseState();
    const uint64_t first = Manager().GetDSPClock();
    // The clock must not have moved since the start was computed. Had it moved, less than two
    // blocks would be left before the start and the timing would no longer be the one under test.
    ASSERT_EQ(start, first + 960);
    for (int f = 0; f < 4; ++f)
        Frame();
    channel.Release();
    DestroyObjectHighLevel(&clip, false);
    Stop();

    const std::vector<int16_t> wav = WavSamples();
    // The samples are interleaved in pairs, hence the factor of two. The file has to hold the
    // silence before the start and at least one full pass of the clip.
    ASSERT_GE(wav.size(), (start + 2400) * 2);
    for (size_t frame = 0; frame < wav.size() / 2; ++frame)
    {
        // Frame 0 of the file is taken as DSP clock 0, so the difference is the position in the
        // clip. The casts make it signed: frames before the start must give a negative number, not
        // a huge unsigned one. At start + 2401 the expected value is sample 1 again.
        const int64_t at = static_cast<int64_t>(frame) - static_cast<int64_t>(start);
        // The clip's sound loops until a source sets its channel's loop.
        const int16_t want = at >= 0 ? sound.samples[at % 2400] : 0;
        ASSERT_EQ(wav[frame * 2], want) << "frame " << frame;
        ASSERT_EQ(wav[frame * 2 + 1], want) << "frame " << frame;
    }
}

// Unloads a sound twice while it is still opening and once when it is loaded; only the first two
// may warn.
TEST_F(AudioManagerTest, UnloadingAClipStillOpeningWarnsOncePerCall)
{
    const ResourceSound sound = WriteResourceSound(m_Folder, 480, 48000);
    Start();
    AudioClip& clip = NewResourceClip(sound, 0.01f);
    // LoadAudioData now returns while the open is still running, which is the state this test
    // needs.
    clip.SetLoadInBackground(true);
    LogRecorder log;
    for (int call = 1; call <= 2; ++call)
    {
        clip.LoadAudioData();
        // Read before the unload, because UnloadAudioData sets the state back to none and the
        // information would be lost.
        const SoundHandle::LoadState state = clip.GetLoadState();
        clip.UnloadAudioData();
        // Loaded and failed are the two states in which an open has ended; any other state counts
        // as opening.
        const bool opening = state != SoundHandle::kLoadStateLoaded && state != SoundHandle::kLoadStateFailed;
        EXPECT_TRUE(opening) << "a background open is still running after the call";
        // The recorder lives across both rounds, so the expected count is the number of the round:
        // 1, then 2.
        EXPECT_EQ(log.Count(kUnloadText), opening ? call : 0);
        EXPECT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateNone);
    }
    // A loaded sound unloads without a word.
    clip.SetLoadInBackground(false);
    clip.LoadAudioData();
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateLoaded);
    clip.UnloadAudioData();
    // Still the two warnings from the loop.
    EXPECT_EQ(log.Count(kUnloadText), 2);
    DestroyObjectHighLevel(&clip, false);
    Manager().GetSoundManager()->FlushDisposedSounds();
    Stop();
}

// Checks the loop points that loading sets on the FMOD sound for different formats and stored
// lengths.
TEST_F(AudioManagerTest, AFormatSevenClipLoopsPastTheEncoderDelay)
{
    // 9600 frames at 48000 Hz are 0.2 s, twice the 0.1 s stored in two of the rows. This way a
    // loop taken from the stored length cannot be mistaken for one over the whole sound.
    const ResourceSound sound = WriteResourceSound(m_Folder, 9600, 48000);
    Start();
    // For format 7 and 0.1 s the loop covers 0.1 * 48000 = 4800 frames, moved by 2112, so it runs
    // from 2112 to 6912. The other two rows keep the whole sound, 0 to 9599, where the end is the
    // last frame and not the count. Format 0 ignores the stored length.
    const struct
    {
        int32_t format;
        float length;
        unsigned int start, end;
    } rows[] = {{7, 0.1f, 2112, 4800 + 2112}, {7, -1.0f, 0, 9599}, {0, 0.1f, 0, 9599}};
    // A negative stored length asks for an empty loop, which the kit refuses.
    for (const auto& row : rows)
    {
        AudioClip& clip = NewResourceClip(sound, row.length);
        clip.SetCompressionFormat(row.format);
        clip.LoadAudioData();
        ASSERT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateLoaded) << row.format;
        // Neither value is expected in any row, so a call that leaves them unwritten cannot pass.
        unsigned int start = 1, end = 1;
        ASSERT_EQ(clip.GetSound()->GetSound()->getLoopPoints(&start, FMOD_TIMEUNIT_PCM, &end, FMOD_TIMEUNIT_PCM), FMOD_OK);
        EXPECT_EQ(start, row.start) << row.format;
        EXPECT_EQ(end, row.end) << row.format;
        DestroyObjectHighLevel(&clip, false);
    }
    Stop();
}

namespace
{
// A download fed in steps; every read of its bytes must hold its lock.
class StepDownload : public AudioDownload
{
public:
    explicit StepDownload(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)) {}
    bool IsDone() const override { return m_Done; }
    // Only a flag, not a real mutex. It fails the test when a lock is taken twice or released
    // without being held, which a single-threaded test could not notice otherwise.
    void Lock() override
    {
        EXPECT_FALSE(m_Locked);
        m_Locked = true;
    }
    void Unlock() override
    {
        EXPECT_TRUE(m_Locked);
        m_Locked = false;
    }
    // Unlike the data and the downloaded size, the total may be asked for without the lock, as may
    // IsDone.
    uint32_t GetTotalSize() const override { return static_cast<uint32_t>(m_Bytes.size()); }
    const uint8_t* GetData() const override
    {
        EXPECT_TRUE(m_Locked);
        return m_Bytes.data();
    }
    uint32_t GetDownloadedSize() const override
    {
        EXPECT_TRUE(m_Locked);
        return m_Downloaded;
    }
    // Plays the part of the network from the test itself. The sum is capped at the total: with 8
    // bytes, feeding 3 and then 9 ends at 8. Done turns true only when the last byte is in, and an
    // empty download is done only after a first call, even one with a count of 0.
    void Feed(uint32_t count)
    {
        m_Downloaded = std::min<uint32_t>(m_Downloaded + count, GetTotalSize());
        m_Done = m_Downloaded == GetTotalSize();
    }

private:
    std::vector<uint8_t> m_Bytes;
    uint32_t m_Downloaded = 0;
    bool m_Done = false;
    bool m_Locked = false;
};
} // namespace

// Recognizing a type and supporting it are separate questions. An ogg file gets type 14 and is
// still not supported, while flac gets 0, the same answer as a URL without an extension.
TEST(AudioClip, DownloadTypesComeFromTheLowerCasedExtensionOfTheLastComponent)
{
    // The row with h.com has its only dot in the host name. A search for the last dot in the whole
    // URL would take "com/noext" for an extension, so the search has to stay within the last path
    // component.
    const struct
    {
        const char* url;
        int type;
        bool supported;
    } rows[] = {
        {"http://h/a.ogg", 14, false},
        {"http://h/a.OGG", 14, false},
        {"http://h/a.mp3", 13, true},
        {"a.Mp2", 13, true},
        {"a.wav", 20, true},
        {"a.it", 10, true},
        {"a.xm", 21, true},
        {"a.s3m", 17, true},
        {"a.mod", 12, true},
        {"a.flac", 0, false},
        {"http://h.com/noext", 0, false},
        {"", 0, false},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(static_cast<int>(AudioTypeOfURL(row.url)), row.type) << row.url;
        EXPECT_EQ(AudioClip::IsURLTypeSupported(row.url), row.supported) << row.url;
    }
}

// A refused setup must return false, log one error with the exact reason and leave the download
// with its caller.
TEST(AudioClip, DownloadSetupRefusesWhatCannotPlay)
{
    // The message quotes the extension as the URL spells it, OGG or ogg, although the type lookup
    // ignores case. Ogg is refused with and without streaming. The tracker row asks for streaming,
    // which is what its message objects to.
    const struct
    {
        const char* url;
        bool stream;
        const char* text;
    } rows[] = {
        {"http://h/a.OGG", false, "Streaming of 'OGG' on this platform is not supported"},
        {"http://h/a.ogg", true, "Streaming of 'ogg' on this platform is not supported"},
        {"http://h/noext", false, "Unable to determine the audio type from the URL (http://h/noext) . Please specify the type."},
        {"http://h/song.xm", true,
         "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play."},
    };
    for (const auto& row : rows)
    {
        AudioClip& clip = NewClip();
        // A local object, which works only because a refused InitStream does not take ownership.
        // If the clip kept it, destroying the clip would delete something on the stack.
        StepDownload download({1, 2, 3});
        LogRecorder log;
        EXPECT_FALSE(clip.InitStream(&download, row.url, row.stream, false, FMOD_SOUND_TYPE_UNKNOWN)) << row.url;
        EXPECT_EQ(log.Count(row.text, kLogTypeError), 1) << row.url;
        EXPECT_FALSE(clip.IsDownloadClip()) << "the caller still owns the download";
        DestroyObjectHighLevel(&clip, false);
    }
}

// Calls the file callbacks directly, in the order a reader would: open, read, seek, close. The
// bytes start at 10, so a byte's value minus 10 is its offset.
TEST(AudioClip, TheDownloadCallbacksAnswerNotReadyEndOfFileAndCannotSeek)
{
    StepDownload download({10, 11, 12, 13, 14, 15, 16, 17});
    unsigned int size = 0;
    void* handle = nullptr;
    void* position = nullptr;
    // The open callback is given a name to find its file by, so the address of the download is
    // passed as that name. It is converted to the base class first because the cast to a character
    // pointer drops the type, and the address must be that of the AudioDownload part.
    const char* name = reinterpret_cast<const char*>(static_cast<AudioDownload*>(&download));
    EXPECT_EQ(AudioDownloadOpen(nullptr, 0, &size, &handle, &position), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(AudioDownloadOpen(name, 0, &size, &handle, &position), FMOD_ERR_NOTREADY) << "nothing downloaded yet";
    download.Feed(3);
    // Three of eight bytes are enough to open, and the size reported is the total of 8, not the
    // part already there.
    ASSERT_EQ(AudioDownloadOpen(name, 0, &size, &handle, &position), FMOD_OK);
    EXPECT_EQ(size, 8u);
    uint8_t buffer[8] = {};
    unsigned int read = 0;
    EXPECT_EQ(AudioDownloadRead(handle, buffer, 2, &read, position), FMOD_OK);
    EXPECT_EQ(read, 2u);
    // Two of the three available bytes are used up, so a request for four delivers one, the byte
    // 12. The answer is end of file although more bytes are still to come, and the count read must
    // be right all the same.
    EXPECT_EQ(AudioDownloadRead(handle, buffer, 4, &read, position), FMOD_ERR_FILE_EOF) << "fewer bytes than asked";
    EXPECT_EQ(read, 1u);
    EXPECT_EQ(buffer[0], 12);
    // Offset 4 lies within the total of 8 but beyond the 3 bytes fed so far.
    EXPECT_EQ(AudioDownloadSeek(handle, 4, position), FMOD_ERR_FILE_COULDNOTSEEK) << "beyond the downloaded bytes";
    download.Feed(5);
    EXPECT_EQ(AudioDownloadSeek(handle, 9, position), FMOD_ERR_FILE_COULDNOTSEEK) << "beyond the total size";
    // With all eight bytes in, offset 6 can be reached, and the next two bytes read are 16 and 17.
    EXPECT_EQ(AudioDownloadSeek(handle, 6, position), FMOD_OK);
    EXPECT_EQ(AudioDownloadRead(handle, buffer, 2, &read, position), FMOD_OK);
    EXPECT_EQ(buffer[0], 16);
    EXPECT_EQ(buffer[1], 17);
    EXPECT_EQ(AudioDownloadClose(nullptr, position), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(AudioDownloadClose(handle, position), FMOD_OK);
}

// Without streaming, a clip must not open its sound from part of a file. GetSound and ReloadSound
// both have to refuse until the download says it is done.
TEST_F(AudioManagerTest, ANonStreamedDownloadGivesNoSoundUntilItFinishes)
{
    const ResourceSound sound = WriteResourceSound(m_Folder, 960, 48000);
    Start();
    AudioClip& clip = NewClip();
    // Allocated with new and not deleted here: once InitStream succeeds, the clip owns the
    // download.
    StepDownload* download = new StepDownload(ResourceSoundBytes(sound));
    download->Feed(100);
    ASSERT_TRUE(clip.InitStream(download, "http://h/tone.wav", false, false, FMOD_SOUND_TYPE_UNKNOWN));
    EXPECT_TRUE(clip.IsDownloadClip());
    EXPECT_FALSE(clip.GetSound().IsValid());
    EXPECT_FALSE(clip.ReloadSound());
    // Together with the first 100 bytes this asks for more than the total. Feed caps it, which
    // marks the download as done.
    download->Feed(static_cast<uint32_t>(sound.size));
    ASSERT_TRUE(clip.ReloadSound());
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateLoaded);
    unsigned int length = 0;
    ASSERT_EQ(clip.GetSound()->GetSound()->getLength(&length, FMOD_TIMEUNIT_PCM), FMOD_OK);
    // The length equals the frames written to the resource, so the whole file was decoded and not
    // just the first 100 bytes.
    EXPECT_EQ(length, 960u);
    DestroyObjectHighLevel(&clip, false);
    Stop();
}

// A source's pitch on a clip fed from a download (an external stream): a
// negative pitch becomes 0, a pitch above 3 becomes 3.
TEST_F(AudioManagerTest, AudioSourcePitchOnAnExternalStreamIsKeptWithinZeroAndThree)
{
    const ResourceSound sound = WriteResourceSound(m_Folder, 480, 48000);
    Start();
    AudioClip& clip = NewClip();
    // Nothing is ever fed to this download. The pitch limits have to follow from the kind of clip,
    // not from a sound that is already open.
    ASSERT_TRUE(clip.InitStream(new StepDownload(ResourceSoundBytes(sound)), "http://h/tone.wav", true, false, FMOD_SOUND_TYPE_UNKNOWN));
    GameObject& holder = *CreateGameObjectWithComponents("Stream", "Transform", "AudioSource", nullptr);
    // The components are created in the order of their names, so index 0 is the Transform and
    // index 1 the source.
    AudioSource& source = *static_cast<AudioSource*>(holder.GetComponentAtIndex(1));
    source.SetClip(&clip);
    source.SetPitch(-1.0f);
    EXPECT_EQ(source.GetPitch(), 0.0f);
    source.SetPitch(3.5f);
    EXPECT_EQ(source.GetPitch(), 3.0f);
    // The source goes before the clip it refers to.
    DestroyObjectHighLevel(&holder, false);
    DestroyObjectHighLevel(&clip, false);
    Stop();
}

// Covers the module's entry point for downloads: a null stream, a clip that cannot be set up, and
// one that opens at once.
TEST_F(AudioManagerTest, TheModuleMakesDownloadClipsAndDestroysWhatFailsToOpen)
{
    const ResourceSound sound = WriteResourceSound(m_Folder, 480, 48000);
    Start();
    AudioModule module;
    EXPECT_TRUE(module.IsSupportedAudioFile("a.WAV"));
    EXPECT_FALSE(module.IsSupportedAudioFile("a.ogg"));
    EXPECT_EQ(module.CreateClipFromStream(nullptr, "a.wav", 0, 0, 0), nullptr);
    {
        LogRecorder log;
        // The refused download is destroyed with the clip; ASan reports a leak otherwise.
        EXPECT_EQ(module.CreateClipFromStream(static_cast<AudioDownload*>(new StepDownload({1})), "a", 0, 0, 0), nullptr);
        // A shorter text than the full message is enough, since the recorder also counts partial
        // matches.
        EXPECT_EQ(log.Count("Unable to determine the audio type"), 1);
    }
    StepDownload* download = new StepDownload(ResourceSoundBytes(sound));
    // Feeding everything first lets the clip open its sound inside the call, so it is already
    // loaded when it is returned.
    download->Feed(static_cast<uint32_t>(sound.size));
    // This URL has no extension either. The type in the last argument makes the difference from
    // the refused call above, which passed 0.
    AudioClip* clip = module.CreateClipFromStream(static_cast<AudioDownload*>(download), "http://h/b", 0, 0, FMOD_SOUND_TYPE_WAV);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetLoadState(), SoundHandle::kLoadStateLoaded);
    DestroyObjectHighLevel(clip, false);
    Stop();
}

// Loading has two halves, AwakeAfterLoadThreaded and AwakeAfterLoad. The rows show which settings
// lead to a sound after both have run.
TEST_F(AudioManagerTest, AThreadedLoadOpensTheSoundAndTheMainThreadIntegratesIt)
{
    const ResourceSound sound = WriteResourceSound(m_Folder, 480, 48000);
    Start();
    // The first two rows end in the same state but differ in the awake mode. The last two must end
    // without a sound: a stream does so even with preloading on, and a plain clip does when
    // preloading is off.
    const struct
    {
        const char* what;
        int32_t loadType;
        bool preload;
        AwakeFromLoadMode mode;
        SoundHandle::LoadState state;
    } rows[] = {
        {"loaded from disk: the opened sound is integrated", 0, true, kDidLoadFromDisk, SoundHandle::kLoadStateLoaded},
        {"made by code: the sound is opened on the main thread", 0, true, kInstantiateOrCreateFromCode, SoundHandle::kLoadStateLoaded},
        {"a stream opens at its first play", 2, true, kDidLoadFromDisk, SoundHandle::kLoadStateNone},
        {"a clip that does not preload stays empty", 0, false, kDidLoadFromDisk, SoundHandle::kLoadStateNone},
    };
    for (const auto& row : rows)
    {
        AudioClip& clip = NewResourceClip(sound, 1.0f);
        clip.SetLoadType(row.loadType);
        clip.SetPreloadAudioData(row.preload);
        // Both halves run on the test's thread, one after the other, in the order of a real load.
        // The second half depends on what the first one left behind, so they cannot be swapped.
        clip.AwakeAfterLoadThreaded();
        clip.AwakeAfterLoad(row.mode);
        EXPECT_EQ(clip.GetLoadState(), row.state) << row.what;
        DestroyObjectHighLevel(&clip, false);
    }
    Stop();
}
