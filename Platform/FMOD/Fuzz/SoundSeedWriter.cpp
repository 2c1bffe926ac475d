// Writes the sound reader's seed corpus with our own writers: WAV in each
// sample format, Ogg Vorbis (libvorbisenc), silent MPEG frames and banks.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/FMOD/SoundBank.h"
#include "Platform/FMOD/Tests/Common/SoundFixtures.h"
#include "Platform/FMOD/WavWriter.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
SeedCorpus MakeSoundSeeds()
{
    SeedCorpus seeds;
    for (FMOD_SOUND_FORMAT format :
         {FMOD_SOUND_FORMAT_PCM8, FMOD_SOUND_FORMAT_PCM16, FMOD_SOUND_FORMAT_PCM24, FMOD_SOUND_FORMAT_PCM32, FMOD_SOUND_FORMAT_PCMFLOAT})
        seeds.push_back(FMOD::EncodeWav(AudioKitFixtures::Tone(200, format == FMOD_SOUND_FORMAT_PCM16 ? 2 : 1, 22050),
                                        format == FMOD_SOUND_FORMAT_PCM16 ? 2 : 1, 22050, format));
    const std::vector<uint8_t> vorbis = AudioKitFixtures::EncodeVorbis(AudioKitFixtures::Tone(2000, 1, 22050), 1, 22050);
    seeds.push_back(vorbis);
    seeds.push_back(AudioKitFixtures::SilentMpeg(4));
    seeds.push_back(FMOD::WriteSoundBank({seeds.front(), vorbis}));
    seeds.push_back(FMOD::WriteSoundBank({}));
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(SoundSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeSoundSeeds(); });
}
