// Writes the downloaded-sound entry's seeds with our own writers: a step byte
// (small and large steps), then a WAV or Ogg Vorbis sound.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/FMOD/Tests/Common/SoundFixtures.h"
#include "Platform/FMOD/WavWriter.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
SeedCorpus MakeDownloadSoundSeeds()
{
    const std::vector<std::vector<uint8_t>> sounds = {
        FMOD::EncodeWav(AudioKitFixtures::Tone(300, 1, 22050), 1, 22050, FMOD_SOUND_FORMAT_PCM16),
        FMOD::EncodeWav(AudioKitFixtures::Tone(200, 2, 44100), 2, 44100, FMOD_SOUND_FORMAT_PCM8),
        AudioKitFixtures::EncodeVorbis(AudioKitFixtures::Tone(2000, 1, 22050), 1, 22050),
    };
    SeedCorpus seeds;
    for (const std::vector<uint8_t>& sound : sounds)
    {
        for (uint8_t step : {uint8_t{0}, uint8_t{7}, uint8_t{255}})
        {
            SeedInput seed = {step};
            seed.insert(seed.end(), sound.begin(), sound.end());
            seeds.push_back(seed);
        }
    }
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(DownloadSoundSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeDownloadSoundSeeds(); });
}
