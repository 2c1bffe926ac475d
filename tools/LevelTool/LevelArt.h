#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The game's procedural art: flat shapes as RGBA PNG images and enveloped
// tones as 16-bit mono 44.1 kHz WAV sounds, the same bytes on every run.

constexpr int32_t kArtSampleRate = 44100;

// The 44-byte header and little-endian samples of a 16-bit mono WAV file.
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples);

// What the header of a WAV file as EncodeWav writes it says: channels,
// sample rate, bits per sample, and the length of its data in seconds. All
// zero for fewer than the header's 44 bytes.
struct WavFormat
{
    int32_t channels = 0;
    int32_t frequency = 0;
    int32_t bits = 0;
    float length = 0.0f;
};
WavFormat ReadWavFormat(const std::vector<uint8_t>& wav);

struct ArtSound
{
    std::string name;
    std::vector<int16_t> samples;
};
// pickup, complete, fail, click, swipe, tap, intro and the music loop.
std::vector<ArtSound> MakeArtSounds();

struct ArtImage
{
    std::string name;
    int32_t width = 0;
    int32_t height = 0;
    // RGBA8, rows top to bottom.
    std::vector<uint8_t> pixels;
};
std::vector<ArtImage> MakeArtImages();

// The sprite images packed into one atlas: a shelf packer of our own, tallest
// first (then by name), two pixels of padding around each. Rectangles are in
// texture pixels, origin at the bottom left, as sprites name them; the
// button's border (left, bottom, right, top) keeps its rounded corners whole.
constexpr int32_t kArtAtlasSize = 512;
constexpr int32_t kArtAtlasPadding = 2;
struct ArtAtlasRect
{
    std::string name;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t border[4] = {0, 0, 0, 0};
};
struct ArtAtlas
{
    ArtImage image;
    std::vector<ArtAtlasRect> rects;
};
// piece, pickup, obstacle, button, marker, panel and arrow.
const std::vector<std::string>& ArtAtlasSpriteNames();
// False, naming the image, when one does not fit.
bool PackArtAtlas(const std::vector<ArtImage>& images, ArtAtlas& out, std::string& error);
// The game's atlas of MakeArtImages' sprite images.
ArtAtlas MakeArtAtlas();
// A 4 x 4 white image, the full-screen fade's texture.
ArtImage MakeFaderImage();

// Writes every image as <name>.png, the atlas as atlas.png (its rectangles
// listed), the fade's image as fader.png and every sound as <name>.wav into
// the folder (made when missing), one line each into written. False with the
// reason; files written before a failure stay.
bool WriteArt(const std::string& folder, std::vector<std::string>& written, std::string& error);
