/*
 * Computes the sounds and images from fixed formulas and writes them as WAV and PNG files. A sound
 * starts as a silent buffer of doubles into which AddTone mixes tones; Finish turns the sum into
 * 16-bit samples and EncodeWav puts a header before them. An image starts as a blank RGBA buffer
 * that Fill paints shape over shape, each shape being a signed distance function. MakeArtAtlas
 * picks sprites by name and PackArtAtlas places them in one picture, so the names in MakeArtImages
 * and ArtAtlasSpriteNames have to agree. WriteArt runs both chains and stops at the first file
 * that fails.
 */
#include "tools/LevelTool/LevelArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Platform/EAGL/PNGImage.h"

namespace
{
constexpr double kArtPi = 3.14159265358979323846;

// Appends the low byte first whatever the host's byte order: 44100 (0xAC44) in 4 bytes becomes 44
// AC 00 00.
void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xffu));
}

int16_t ToSample(double value)
{
    // Clamped before scaling, since a sum of tones could pass 1.0 and leave the range of int16_t.
    // Scaling by 32767 keeps both sides equal: -1.0 gives -32767, and 0.5 gives 16383.5, rounded
    // to 16384.
    const double clamped = std::clamp(value, -1.0, 1.0);
    return static_cast<int16_t>(std::lround(clamped * 32767.0));
}

// A tone from frequency `from` gliding to `to`, with a short attack and an
// exponential decay, added into samples from `start` seconds on.
void AddTone(std::vector<double>& samples, double start, double seconds, double from, double to, double volume, double decay)
{
    const size_t first = static_cast<size_t>(start * kArtSampleRate);
    // Silence sizes its buffer with the same truncating product, so a tone from 0 with the
    // buffer's own length fills it exactly. A longer one is cut by the loop's size check.
    const size_t count = static_cast<size_t>(seconds * kArtSampleRate);
    double phase = 0.0;
    for (size_t i = 0; i < count && first + i < samples.size(); ++i)
    {
        const double t = static_cast<double>(i) / kArtSampleRate;
        const double frequency = from + (to - from) * (t / seconds);
        // The phase is summed sample by sample because the frequency changes during a glide;
        // frequency times t would give the wrong pitch as soon as from and to differ.
        phase += 2.0 * kArtPi * frequency / kArtSampleRate;
        const double attack = std::min(1.0, t / 0.005);
        // Fades out over the last 10 ms (441 samples). The decay alone would cut the tone off in
        // the middle of a wave, heard as a click.
        const double release = std::min(1.0, (seconds - t) / 0.01);
        samples[first + i] += volume * attack * release * std::exp(-decay * t) * std::sin(phase);
    }
}

std::vector<int16_t> Finish(const std::vector<double>& samples)
{
    std::vector<int16_t> out;
    out.reserve(samples.size());
    for (double s : samples)
        out.push_back(ToSample(s));
    return out;
}

std::vector<double> Silence(double seconds)
{
    return std::vector<double>(static_cast<size_t>(seconds * kArtSampleRate), 0.0);
}

// ---- images ----

struct Rgba
{
    uint8_t r, g, b, a;
};

ArtImage Blank(const char* name, int32_t width, int32_t height)
{
    ArtImage image;
    image.name = name;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0);
    return image;
}

// Fills the pixels whose centres the shape's distance function puts inside,
// with one pixel of edge softening.
template <class Distance> void Fill(ArtImage& image, Rgba colour, Distance distance)
{
    for (int32_t y = 0; y < image.height; ++y)
    {
        for (int32_t x = 0; x < image.width; ++x)
        {
            const double d = distance(x + 0.5, y + 0.5);
            // d is negative inside. A centre half a pixel or more inside gets full cover, one on
            // the outline 0.5, one half a pixel outside none. This holds only for distances
            // measured in pixels; a scaled one would widen or narrow the soft edge.
            const double cover = std::clamp(0.5 - d, 0.0, 1.0);
            if (cover <= 0.0)
                continue;
            uint8_t* p = &image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4u];
            // Blends over what is there, so later fills lie on top. On a blank pixel the stored
            // colour comes out scaled by alpha: red 240 at half cover becomes 120 with alpha 128.
            const double a = cover * colour.a / 255.0;
            const double kept = 1.0 - a;
            p[0] = static_cast<uint8_t>(std::lround(colour.r * a + p[0] * kept));
            p[1] = static_cast<uint8_t>(std::lround(colour.g * a + p[1] * kept));
            p[2] = static_cast<uint8_t>(std::lround(colour.b * a + p[2] * kept));
            p[3] = static_cast<uint8_t>(std::lround(255.0 * a + p[3] * kept));
        }
    }
}

// Signed distance to a rounded rectangle centred at (cx, cy).
auto RoundedBox(double cx, double cy, double halfWidth, double halfHeight, double radius)
{
    return [=](double x, double y)
    {
        // Measures from the inner box that is left after taking the radius off each side, then
        // subtracts the radius. For the piece (half size 30, radius 6) the point (62, 32) gives qx
        // 6 and qy -24, so 6 + 0 - 6 = 0, on the outline; the centre gives 0 - 24 - 6 = -30. The
        // radius must not exceed either half size.
        const double qx = std::fabs(x - cx) - (halfWidth - radius);
        const double qy = std::fabs(y - cy) - (halfHeight - radius);
        const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
        return outside + std::min(std::max(qx, qy), 0.0) - radius;
    };
}

auto Circle(double cx, double cy, double radius)
{
    return [=](double x, double y) { return std::hypot(x - cx, y - cy) - radius; };
}
} // namespace

std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> out;
    // Two bytes a sample. The size after RIFF counts what follows it, 36 header bytes plus the
    // data: the music's 176400 samples give 352800 and 352836.
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2u);
    out.reserve(44u + dataBytes);
    for (char c : std::string("RIFF"))
        out.push_back(static_cast<uint8_t>(c));
    PutLittleEndian(out, 36u + dataBytes, 4);
    for (char c : std::string("WAVEfmt "))
        out.push_back(static_cast<uint8_t>(c));
    PutLittleEndian(out, 16, 4);
    PutLittleEndian(out, 1, 2); // PCM
    PutLittleEndian(out, 1, 2); // mono
    PutLittleEndian(out, kArtSampleRate, 4);
    PutLittleEndian(out, kArtSampleRate * 2u, 4);
    PutLittleEndian(out, 2, 2);
    PutLittleEndian(out, 16, 2);
    for (char c : std::string("data"))
        out.push_back(static_cast<uint8_t>(c));
    PutLittleEndian(out, dataBytes, 4);
    for (int16_t s : samples)
        PutLittleEndian(out, static_cast<uint16_t>(s), 2);
    return out;
}

// Reads fixed offsets and does not look at the chunk names, so it fits only the layout EncodeWav
// writes.
WavFormat ReadWavFormat(const std::vector<uint8_t>& wav)
{
    WavFormat format;
    if (wav.size() < 44)
        return format;
    const auto little = [&](size_t at, size_t count)
    {
        uint32_t value = 0;
        for (size_t i = 0; i < count; ++i)
            value |= static_cast<uint32_t>(wav[at + i]) << (8 * i);
        return value;
    };
    format.channels = static_cast<int32_t>(little(22, 2));
    format.frequency = static_cast<int32_t>(little(24, 4));
    format.bits = static_cast<int32_t>(little(34, 2));
    // A zero frame size or frequency leaves the length at 0 instead of dividing by zero. The data
    // size is first divided into whole frames: 352800 / 2 = 176400, which at 44100 Hz is 4.0 s.
    const uint32_t frameBytes = static_cast<uint32_t>(format.channels * format.bits / 8);
    if (frameBytes != 0 && format.frequency != 0)
        format.length = static_cast<float>(little(40, 4) / frameBytes) / static_cast<float>(format.frequency);
    return format;
}

// Each block mixes one sound in its own buffer. The volumes of tones that sound together add up to
// less than 1, so ToSample's clamp does not flatten the waves; keep that when adding a tone.
std::vector<ArtSound> MakeArtSounds()
{
    std::vector<ArtSound> sounds;
    {
        std::vector<double> s = Silence(0.18);
        AddTone(s, 0.0, 0.18, 880.0, 1320.0, 0.6, 14.0);
        sounds.push_back({"pickup", Finish(s)});
    }
    {
        std::vector<double> s = Silence(0.8);
        const double notes[] = {523.25, 659.25, 783.99, 1046.5};
        // Notes start 0.14 s apart and last 0.16 s, so neighbours overlap a little; the last runs
        // from 0.42 s to the buffer's end at 0.8 s.
        for (int i = 0; i < 4; ++i)
            AddTone(s, 0.14 * i, i == 3 ? 0.38 : 0.16, notes[i], notes[i], 0.45, 5.0);
        sounds.push_back({"complete", Finish(s)});
    }
    {
        std::vector<double> s = Silence(0.5);
        AddTone(s, 0.0, 0.5, 440.0, 110.0, 0.5, 4.0);
        // A slightly detuned second tone beats against the first, 5 times a second at the start,
        // slowing to 2 as both fall.
        AddTone(s, 0.0, 0.5, 445.0, 112.0, 0.25, 4.0);
        sounds.push_back({"fail", Finish(s)});
    }
    {
        std::vector<double> s = Silence(0.04);
        AddTone(s, 0.0, 0.04, 2000.0, 1800.0, 0.5, 80.0);
        sounds.push_back({"click", Finish(s)});
    }
    {
        // A falling whoosh: tones close together make a soft beating noise.
        std::vector<double> s = Silence(0.25);
        for (int i = 0; i < 6; ++i)
            AddTone(s, 0.0, 0.25, 1600.0 + 97.0 * i, 300.0 + 41.0 * i, 0.12, 9.0);
        sounds.push_back({"swipe", Finish(s)});
    }
    {
        std::vector<double> s = Silence(0.08);
        AddTone(s, 0.0, 0.08, 660.0, 700.0, 0.55, 30.0);
        sounds.push_back({"tap", Finish(s)});
    }
    {
        std::vector<double> s = Silence(0.3);
        AddTone(s, 0.0, 0.3, 523.25, 523.25, 0.35, 8.0);
        AddTone(s, 0.0, 0.3, 783.99, 783.99, 0.25, 8.0);
        sounds.push_back({"intro", Finish(s)});
    }
    {
        // Four seconds at 120 beats a minute: eight melody notes over a bass
        // line, each note ending inside its beat, so the loop joins cleanly.
        std::vector<double> s = Silence(4.0);
        const double melody[] = {659.25, 783.99, 880.0, 783.99, 659.25, 587.33, 523.25, 587.33};
        const double bass[] = {130.81, 130.81, 174.61, 174.61, 196.0, 196.0, 130.81, 130.81};
        for (int i = 0; i < 8; ++i)
        {
            AddTone(s, 0.5 * i, 0.45, melody[i], melody[i], 0.25, 3.0);
            AddTone(s, 0.5 * i, 0.48, bass[i], bass[i], 0.3, 1.5);
        }
        sounds.push_back({"music", Finish(s)});
    }
    return sounds;
}

std::vector<ArtImage> MakeArtImages()
{
    std::vector<ArtImage> images;
    {
        ArtImage image = Blank("piece", 64, 64);
        Fill(image, {240, 120, 40, 255}, RoundedBox(32, 32, 30, 30, 6));
        Fill(image, {255, 255, 255, 255}, Circle(44, 32, 6));
        images.push_back(image);
    }
    {
        ArtImage image = Blank("pickup", 64, 64);
        Fill(image, {250, 210, 60, 255}, Circle(32, 32, 28));
        Fill(image, {255, 240, 170, 255}, Circle(26, 26, 8));
        images.push_back(image);
    }
    {
        ArtImage image = Blank("obstacle", 64, 64);
        // The box reaches the image's edges with almost no radius, so the outermost pixel centres
        // lie 0.5 inside and get full cover: no soft rim.
        Fill(image, {60, 70, 90, 255}, RoundedBox(32, 32, 32, 32, 0.01));
        images.push_back(image);
    }
    {
        ArtImage image = Blank("button", 128, 128);
        // The box spans 4 to 124 and its corners end 4 + 18 = 22 pixels in, within the border of
        // 24 that PackArtAtlas sets for this name. A larger radius or margin needs a larger border
        // there.
        Fill(image, {70, 160, 220, 255}, RoundedBox(64, 64, 60, 60, 18));
        images.push_back(image);
    }
    {
        ArtImage image = Blank("marker", 128, 128);
        // A ring between 51 and 61 pixels from the centre, 5 to either side of radius 56.
        Fill(image, {255, 255, 255, 255}, [](double x, double y) { return std::fabs(std::hypot(x - 64, y - 64) - 56) - 5; });
        images.push_back(image);
    }
    {
        ArtImage image = Blank("panel", 256, 128);
        Fill(image, {30, 35, 50, 230}, RoundedBox(128, 64, 126, 62, 20));
        images.push_back(image);
    }
    {
        // A right-pointing triangle; the previous-page button mirrors it.
        ArtImage image = Blank("arrow", 64, 64);
        Fill(image, {255, 255, 255, 255},
             [](double x, double y)
             {
                 const double a = (x - 52) * 0.8944 + std::fabs(y - 32) * 0.4472;
                 return std::max(a, 12 - x);
             });
        images.push_back(image);
    }
    {
        ArtImage image = Blank("title", 256, 256);
        Fill(image, {240, 120, 40, 255}, RoundedBox(128, 128, 100, 100, 24));
        Fill(image, {250, 210, 60, 255}, Circle(128, 128, 44));
        images.push_back(image);
    }
    return images;
}

// Built on the first call and shared afterwards, so the reference stays valid. A name without an
// image in MakeArtImages adds nothing to the atlas; the title is not listed and gets only its own
// file.
const std::vector<std::string>& ArtAtlasSpriteNames()
{
    static const std::vector<std::string> s_Names = {"piece", "pickup", "obstacle", "button", "marker", "panel", "arrow"};
    return s_Names;
}

bool PackArtAtlas(const std::vector<ArtImage>& images, ArtAtlas& out, std::string& error)
{
    out = ArtAtlas();
    out.image = Blank("atlas", kArtAtlasSize, kArtAtlasSize);
    std::vector<const ArtImage*> order;
    for (const ArtImage& image : images)
        order.push_back(&image);
    // Sorts pointers and leaves the images alone. With the tallest first, a shelf's first image
    // sets its height; the name decides ties, so the layout does not depend on the input order
    // while names differ.
    std::stable_sort(order.begin(), order.end(),
                     [](const ArtImage* a, const ArtImage* b)
                     { return a->height != b->height ? a->height > b->height : a->name < b->name; });
    // Shelves from the top of the picture down; x and top in picture rows.
    int32_t x = kArtAtlasPadding;
    int32_t top = kArtAtlasPadding;
    int32_t shelf = 0;
    for (const ArtImage* image : order)
    {
        // Opens a new shelf when the image would cross the right edge. Of the seven sprites,
        // button and marker sit at x 2 and 132 with top 2; panel would need 262 + 256 + 2 = 520 >
        // 512, so it starts the shelf at top 2 + 128 + 2 = 132, and piece later starts a third at
        // 262.
        if (x + image->width + kArtAtlasPadding > kArtAtlasSize)
        {
            x = kArtAtlasPadding;
            top += shelf + kArtAtlasPadding;
            shelf = 0;
        }
        // Tested after the move to a new shelf, so failing here means the image is too wide for an
        // empty shelf or the height is used up. out then keeps what was placed so far.
        if (image->width + 2 * kArtAtlasPadding > kArtAtlasSize || top + image->height + kArtAtlasPadding > kArtAtlasSize)
        {
            error = "the atlas has no room for '" + image->name + "'";
            return false;
        }
        for (int32_t row = 0; row < image->height; ++row)
        {
            const size_t from = static_cast<size_t>(row) * static_cast<size_t>(image->width) * 4u;
            const size_t to = (static_cast<size_t>(top + row) * kArtAtlasSize + static_cast<size_t>(x)) * 4u;
            std::copy(image->pixels.begin() + static_cast<std::ptrdiff_t>(from),
                      image->pixels.begin() + static_cast<std::ptrdiff_t>(from + static_cast<size_t>(image->width) * 4u),
                      out.image.pixels.begin() + static_cast<std::ptrdiff_t>(to));
        }
        ArtAtlasRect rect;
        rect.name = image->name;
        rect.x = x;
        // Rows count from the top but the rectangle from the bottom, so y is the height of the
        // image's lower edge: for button 512 - 2 - 128 = 382.
        rect.y = kArtAtlasSize - top - image->height;
        rect.width = image->width;
        rect.height = image->height;
        // The button's corners are rounded with radius 18 four pixels in.
        if (image->name == "button")
            std::fill(std::begin(rect.border), std::end(rect.border), 24);
        out.rects.push_back(rect);
        x += image->width + kArtAtlasPadding;
        shelf = std::max(shelf, image->height);
    }
    // Listed in the images' order, not the packing's.
    std::vector<ArtAtlasRect> listed;
    // Matched by name, so names have to be unique: two images sharing one would each list both
    // rectangles.
    for (const ArtImage& image : images)
    {
        for (const ArtAtlasRect& rect : out.rects)
        {
            if (rect.name == image.name)
                listed.push_back(rect);
        }
    }
    out.rects = listed;
    return true;
}

ArtAtlas MakeArtAtlas()
{
    std::vector<ArtImage> sprites;
    for (const ArtImage& image : MakeArtImages())
    {
        const std::vector<std::string>& names = ArtAtlasSpriteNames();
        if (std::find(names.begin(), names.end(), image.name) != names.end())
            sprites.push_back(image);
    }
    ArtAtlas atlas;
    std::string error;
    PackArtAtlas(sprites, atlas, error);
    return atlas;
}

ArtImage MakeFaderImage()
{
    ArtImage image = Blank("fader", 4, 4);
    std::fill(image.pixels.begin(), image.pixels.end(), 255);
    return image;
}

bool WriteArt(const std::string& folder, std::vector<std::string>& written, std::string& error)
{
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (code)
    {
        error = folder + ": cannot be made (" + code.message() + ")";
        return false;
    }
    std::vector<ArtImage> images = MakeArtImages();
    const ArtAtlas atlas = MakeArtAtlas();
    // Atlas and fader join the list to go through the same PNG loop; the atlas itself is kept for
    // its rectangles.
    images.push_back(atlas.image);
    images.push_back(MakeFaderImage());
    for (const ArtImage& art : images)
    {
        EAGL::Image image;
        image.width = art.width;
        image.height = art.height;
        image.pixels = art.pixels;
        const std::string path = folder + "/" + art.name + ".png";
        if (!EAGL::WritePNGFile(path, image, {{"Software", "korva-levels"}}, error))
            return false;
        written.push_back("image " + path + ": " + std::to_string(art.width) + " x " + std::to_string(art.height));
        if (art.name != "atlas")
            continue;
        // These lines describe places inside the atlas, not files. RunArt knows them by the
        // leading "sprite " and leaves them out of its count.
        for (const ArtAtlasRect& rect : atlas.rects)
            written.push_back("sprite " + rect.name + ": x " + std::to_string(rect.x) + ", y " + std::to_string(rect.y) + ", " +
                              std::to_string(rect.width) + " x " + std::to_string(rect.height));
    }
    for (const ArtSound& sound : MakeArtSounds())
    {
        const std::string path = folder + "/" + sound.name + ".wav";
        const std::vector<uint8_t> bytes = EncodeWav(sound.samples);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closed before the test, because the last buffered bytes are written here and a full disk
        // may show only now. A failed open ends in the same branch.
        out.close();
        if (!out)
        {
            error = path + ": cannot be written";
            return false;
        }
        char text[96];
        snprintf(text, sizeof(text), ": %zu samples (%.4f s), %d Hz, 1 channel, 16 bits", sound.samples.size(),
                 static_cast<double>(sound.samples.size()) / kArtSampleRate, kArtSampleRate);
        written.push_back("sound " + path + text);
    }
    return true;
}
