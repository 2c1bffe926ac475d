/*
 * Runs draws and compute dispatches on the CPU, calling the compiled bodies of MSL functions and
 * reading and writing the storage of buffers and textures directly. A draw is checked, its stages
 * are bound, and then for each instance its vertices are shaded and assembled into primitives.
 * Triangles are clipped, and primitives are snapped to a 1/256 pixel grid and turned into
 * fragments that pass the stencil and depth tests before they are blended. The Rasterizer holds
 * the state of a single draw, filled before its first primitive. The refusal functions report what
 * can be known without reading buffers, and the execute functions repeat that check before they
 * touch anything.
 */
#include "Platform/Metal/MetalRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MslEntry.h"

// A named namespace: the unity build merges this file with the device's, whose
// file-scope helpers have names of their own.
namespace MetalRasterizerDetail
{
// Steps per pixel of a snapped position. Pixel p covers p * 256 up to but not including (p + 1) *
// 256, with its centre at p * 256 + 128.
constexpr int64_t kSubpixel = 256;
// Triangles are clipped in x and y to this many viewport half-sizes, so that
// snapped window positions stay far inside 64-bit edge products.
constexpr float kGuardBand = 8.0f;
// The standard positions of 4 samples, in 1/256 pixel.
constexpr int64_t kSamplePositions4[4][2] = {{96, 32}, {224, 96}, {32, 160}, {160, 224}};
// The single sample sits where Triangle also evaluates the varyings, at the pixel centre.
constexpr int64_t kCentre[1][2] = {{128, 128}};
// What a block-compressed texture reads: the stand-in sits below the
// engine's decoders.
constexpr float kCompressedMarker[4] = {1.0f, 0.0f, 1.0f, 1.0f};

std::string Number(uint64_t value)
{
    return std::to_string(value);
}

// The platform's compare functions, 0 never to 7 always: a OP b.
bool Compare(uint32_t function, float a, float b)
{
    // Used for depth, stencil and shadow lookups. Stencil values come in as floats, which hold 0
    // to 255 exactly. Numbers above 7 count as always.
    switch (function)
    {
    case 0:
        return false;
    case 1:
        return a < b;
    case 2:
        return a == b;
    case 3:
        return a <= b;
    case 4:
        return a > b;
    case 5:
        return a != b;
    case 6:
        return a >= b;
    default:
        return true;
    }
}

// A texture as the compiled texts sample it.
class TextureSource : public MslTextureSource
{
public:
    // Keeps the texture pointer without retaining it and the encoder name by reference, so both
    // have to outlive the source.
    TextureSource(MTLTexture* texture, const std::string& encoder) : m_Texture(texture), m_Encoder(encoder)
    {
        m_Info = MTLGetPixelFormatInfo(texture->pixelFormat());
        float probe[4];
        std::vector<uint8_t> zero(16, 0);
        // A trial decode of zero bytes tells whether the format can be read at all. Sixteen bytes
        // are enough for a pixel of four 32-bit floats. Block formats are ruled out first by their
        // block width.
        m_Decodable = m_Info.blockWidth == 1 && MetalDecodeColor(texture->pixelFormat(), zero.data(), probe);
        m_Cube = texture->textureType() == MTLTextureTypeCube || texture->textureType() == MTLTextureTypeCubeArray;
    }

    void Sample(const MslSamplerDesc& sampler, const float* coord, float level, float* out) const override
    {
        if (!Readable(out))
            return;
        float uv[2] = {coord[0], coord[1]};
        uint64_t slice = 0;
        // A cube texture takes coord as a direction of three floats, and the face it hits becomes
        // the storage slice. Other textures use the first two floats as they are.
        if (m_Cube)
            slice = CubeFace(coord, uv);
        const uint32_t lod = Level(level);
        Filter(sampler, uv, slice, lod, out, nullptr);
    }

    float SampleCompare(const MslSamplerDesc& sampler, const float* coord, float reference) const override
    {
        float out[4];
        if (!Readable(out))
            return 0.0f;
        const float uv[2] = {coord[0], coord[1]};
        // Filter compares each texel with the reference before it weights them. With linear
        // filtering, two of four equally weighted texels passing gives 0.5, a soft shadow edge
        // rather than a compare of an averaged depth.
        Filter(sampler, uv, 0, 0, out, &reference);
        return out[0];
    }

    void Read(uint32_t x, uint32_t y, uint32_t level, float* out) const override
    {
        if (!Readable(out))
            return;
        // The level is clamped before the bounds check, so x and y are judged against the size of
        // the level that is really read.
        const uint32_t lod = Level(static_cast<float>(level));
        // The coordinates are unsigned, so a negative value computed in the shader arrives as a
        // huge one and also reads zeros, alpha included.
        if (x >= m_Texture->LevelWidth(lod) || y >= m_Texture->LevelHeight(lod))
        {
            out[0] = out[1] = out[2] = out[3] = 0.0f;
            return;
        }
        Texel(x, y, 0, lod, out);
    }

    uint32_t Width(uint32_t level) const override { return static_cast<uint32_t>(m_Texture->LevelWidth(Level(float(level)))); }
    uint32_t Height(uint32_t level) const override { return static_cast<uint32_t>(m_Texture->LevelHeight(Level(float(level)))); }

private:
    bool Readable(float* out) const
    {
        if (m_Decodable)
            return true;
        // out is filled in on failure too, so Sample and Read can return at once and the shader
        // still gets a defined colour.
        std::memcpy(out, kCompressedMarker, sizeof(kCompressedMarker));
        if (!m_Traced)
        {
            MetalTrace(m_Encoder + " texture " + m_Texture->TraceName() + " of format " + Number(m_Texture->pixelFormat()) +
                       " sampled as the marker colour");
            // One line per source is enough. Sources are built anew for each draw, so the trace
            // shows every draw that hits the marker without repeating it for each fragment.
            m_Traced = true;
        }
        return false;
    }

    uint32_t Level(float level) const
    {
        // Picks the nearest level and never blends two: 1.4 reads level 1 and 1.5 reads level 2.
        // Negative levels read level 0, and levels past the end read the last.
        const float rounded = std::floor(level + 0.5f);
        const float last = static_cast<float>(m_Texture->mipmapLevelCount() - 1);
        return static_cast<uint32_t>(std::clamp(rounded, 0.0f, last));
    }

    // The face and its coordinates of a direction, as OpenGL's cube maps
    // select them (faces +x, -x, +y, -y, +z, -z).
    static uint64_t CubeFace(const float* d, float* uv)
    {
        // The axis with the largest magnitude selects the face, and ties go to x before y before
        // z. Direction (2, 1, 0) hits face 0 with sc = 0, tc = -1 and ma = 2, which gives uv (0.5,
        // 0.25).
        const float ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
        float sc, tc, ma;
        uint64_t face;
        if (ax >= ay && ax >= az)
        {
            face = d[0] >= 0.0f ? 0 : 1;
            sc = d[0] >= 0.0f ? -d[2] : d[2], tc = -d[1], ma = ax;
        }
        else if (ay >= az)
        {
            face = d[1] >= 0.0f ? 2 : 3;
            sc = d[0], tc = d[1] >= 0.0f ? d[2] : -d[2], ma = ay;
        }
        else
        {
            face = d[2] >= 0.0f ? 4 : 5;
            sc = d[2] >= 0.0f ? d[0] : -d[0], tc = -d[1], ma = az;
        }
        // A zero direction would divide by zero. With 1 in its place it reads the middle of face
        // 0.
        ma = ma > 0.0f ? ma : 1.0f;
        uv[0] = (sc / ma + 1.0f) * 0.5f;
        uv[1] = (tc / ma + 1.0f) * 0.5f;
        return face;
    }

    // A texel index through the address mode; -1 for a border texel.
    static int64_t Address(int64_t i, int64_t size, uint8_t mode)
    {
        switch (mode)
        {
        case 2: // repeat
            // The C++ remainder keeps the sign of i, hence the added size: with size 4, index -1
            // gives -1, then 3, and stays 3.
            return ((i % size) + size) % size;
        case 3: // mirrored repeat
        {
            const int64_t period = 2 * size;
            const int64_t m = ((i % period) + period) % period;
            // With size 4 the period is 8: index 4 reflects to 3, and index -1 becomes 7 and then
            // 0, so the edge texel appears twice in a row.
            return m < size ? m : period - 1 - m;
        }
        case 4: // clamp to zero
        case 5: // clamp to border
            return i < 0 || i >= size ? -1 : i;
        default: // clamp to edge, mirror clamp to edge
            // Mode 1 reflects once about zero before the clamp, so -1 reads texel 0 and -2 reads
            // texel 1. Other modes that land here read texel 0 for both.
            return std::clamp<int64_t>(i < 0 && mode == 1 ? -i - 1 : i, 0, size - 1);
        }
    }

    void Texel(uint64_t x, uint64_t y, uint64_t slice, uint32_t level, float* out) const
    {
        const std::vector<uint8_t>& storage = m_Texture->Storage(slice, level);
        // The samples of a pixel lie next to each other, so the step from one pixel to the next
        // includes the sample count and the read takes sample 0.
        const uint64_t at = y * m_Texture->RowBytes(level) + x * m_Info.blockBytes * m_Texture->sampleCount();
        // A texel past the end of the storage, or one that does not decode, reads as opaque black.
        if (at + m_Info.blockBytes > storage.size() || !MetalDecodeColor(m_Texture->pixelFormat(), storage.data() + at, out))
            out[0] = out[1] = out[2] = 0.0f, out[3] = 1.0f;
    }

    // Nearest or linear (by the magnification filter: without derivatives
    // nothing tells minification); a compare replaces each texel by 1 where
    // it passes against the reference.
    void Filter(const MslSamplerDesc& sampler, const float* uv, uint64_t slice, uint32_t level, float* out, const float* reference) const
    {
        const int64_t width = static_cast<int64_t>(m_Texture->LevelWidth(level));
        const int64_t height = static_cast<int64_t>(m_Texture->LevelHeight(level));
        // Normalized coordinates are scaled to texels here; after this both kinds are handled
        // alike.
        const float u = sampler.normalized ? uv[0] * static_cast<float>(width) : uv[0];
        const float v = sampler.normalized ? uv[1] * static_cast<float>(height) : uv[1];
        auto fetch = [&](int64_t x, int64_t y, float* texel)
        {
            const int64_t ax = Address(x, width, sampler.addressModes[0]);
            const int64_t ay = Address(y, height, sampler.addressModes[1]);
            // A border texel is zero in all channels. The return comes before the comparison, so
            // in a compare it weighs in as failed whatever the function is.
            if (ax < 0 || ay < 0)
            {
                texel[0] = texel[1] = texel[2] = texel[3] = 0.0f;
                return;
            }
            Texel(static_cast<uint64_t>(ax), static_cast<uint64_t>(ay), slice, level, texel);
            if (reference != nullptr)
            {
                // The reference is the left operand: with function 3, less or equal, a texel
                // passes when the reference is not beyond the stored depth.
                const bool pass = Compare(sampler.compare, *reference, texel[0]);
                texel[0] = texel[1] = texel[2] = texel[3] = pass ? 1.0f : 0.0f;
            }
        };
        if (sampler.magFilter == 0)
        {
            fetch(static_cast<int64_t>(std::floor(u)), static_cast<int64_t>(std::floor(v)), out);
            return;
        }
        // Texel centres lie at half units. For u = 2.0, fu is 1.5, x0 is 1 and a is 0.5, an even
        // mix of texels 1 and 2. Near the left edge x0 becomes -1, which is why the address mode
        // is applied to each neighbour separately.
        const float fu = u - 0.5f, fv = v - 0.5f;
        const int64_t x0 = static_cast<int64_t>(std::floor(fu)), y0 = static_cast<int64_t>(std::floor(fv));
        const float a = fu - static_cast<float>(x0), b = fv - static_cast<float>(y0);
        float t00[4], t10[4], t01[4], t11[4];
        fetch(x0, y0, t00);
        fetch(x0 + 1, y0, t10);
        fetch(x0, y0 + 1, t01);
        fetch(x0 + 1, y0 + 1, t11);
        for (int c = 0; c < 4; ++c)
            out[c] = (t00[c] * (1.0f - a) + t10[c] * a) * (1.0f - b) + (t01[c] * (1.0f - a) + t11[c] * a) * b;
    }

    MTLTexture* m_Texture;
    const std::string& m_Encoder;
    MTLPixelFormatInfo m_Info;
    bool m_Decodable = false;
    bool m_Cube = false;
    mutable bool m_Traced = false;
};

// A stage's bindings as the compiled bodies read them; false with the reason
// when a buffer the body reads is missing or too short.
bool BindStage(const MetalStageBindings& stage, const MslEntryBody& body, const std::string& encoder, MslBindings& out,
               std::vector<TextureSource>& sources, std::string& why)
{
    // Bound buffers are passed on whether or not the body reads them, but only those in its mask
    // can fail the stage. The caller has to hand in bindings whose buffer slots are still null,
    // since null is what marks a missing buffer below.
    for (int i = 0; i < MslBindings::kBuffers; ++i)
    {
        const MetalBufferBinding& binding = stage.buffers[i];
        // An offset equal to the length is accepted here and leaves zero bytes, so the size check
        // below refuses it for a body that needs data.
        if (binding.buffer != nullptr && binding.offset <= binding.buffer->length())
            out.buffers[i] = binding.buffer->Storage() + binding.offset;
        if ((body.bufferMask & (1u << i)) == 0)
            continue;
        if (out.buffers[i] == nullptr)
        {
            why = "buffer " + Number(i) + " is not bound";
            return false;
        }
        // The subtraction cannot wrap: a non-null pointer here means the offset was within the
        // length.
        if (binding.buffer->length() - binding.offset < body.bufferSizes[i])
        {
            why = "buffer " + Number(i) + " holds " + Number(binding.buffer->length() - binding.offset) + " bytes of " +
                  Number(body.bufferSizes[i]);
            return false;
        }
    }
    // The bindings store the addresses of elements of this vector. Without the reservation a later
    // emplace_back could move the elements and leave earlier addresses dangling. For the same
    // reason the caller keeps the vector alive as long as the bindings are used.
    sources.reserve(MslBindings::kTextures);
    for (int i = 0; i < MslBindings::kTextures; ++i)
        if (stage.textures[i] != nullptr)
        {
            sources.emplace_back(stage.textures[i], encoder);
            out.textures[i] = &sources.back();
        }
    for (int i = 0; i < MslBindings::kSamplers; ++i)
    {
        // Sampler values are copied, so the bindings do not depend on a sampler object afterwards.
        const MTLSamplerValues& s = stage.samplers[i];
        MslSamplerDesc& d = out.samplers[i];
        d.minFilter = static_cast<uint8_t>(s.minFilter);
        d.magFilter = static_cast<uint8_t>(s.magFilter);
        d.mipFilter = static_cast<uint8_t>(s.mipFilter);
        d.addressModes[0] = static_cast<uint8_t>(s.sAddressMode);
        d.addressModes[1] = static_cast<uint8_t>(s.tAddressMode);
        d.addressModes[2] = static_cast<uint8_t>(s.rAddressMode);
        d.compare = static_cast<uint8_t>(s.compareFunction);
    }
    return true;
}

// The vertex formats: components, kind (0 float, 1 half, 2 unsigned, 3
// signed), bytes per component, normalized.
struct VertexFormat
{
    // Zero components is also the answer for an unknown format: nothing is fetched and the
    // attribute keeps its defaults.
    int components = 0;
    int kind = 0;
    int bytes = 4;
    bool normalized = false;
};

VertexFormat ReadVertexFormat(uint32_t format)
{
    // Neighbouring numbers differ only in their component count, so a subtraction yields it.
    // Format 8 gives 8 - 5 = 3 unsigned normalized bytes, and format 29 gives 29 - 27 = 2 floats.
    // The numbers from 45 on are single components.
    switch (format)
    {
    case 1:
    case 2:
    case 3:
        return {int(format) + 1, 2, 1, false};
    case 4:
    case 5:
    case 6:
        return {int(format) - 2, 3, 1, false};
    case 7:
    case 8:
    case 9:
        return {int(format) - 5, 2, 1, true};
    case 10:
    case 11:
    case 12:
        return {int(format) - 8, 3, 1, true};
    case 13:
    case 14:
    case 15:
        return {int(format) - 11, 2, 2, false};
    case 16:
    case 17:
    case 18:
        return {int(format) - 14, 3, 2, false};
    case 19:
    case 20:
    case 21:
        return {int(format) - 17, 2, 2, true};
    case 22:
    case 23:
    case 24:
        return {int(format) - 20, 3, 2, true};
    case 25:
    case 26:
    case 27:
        return {int(format) - 23, 1, 2, false};
    case 28:
    case 29:
    case 30:
    case 31:
        return {int(format) - 27, 0, 4, false};
    case 32:
    case 33:
    case 34:
    case 35:
        return {int(format) - 31, 3, 4, false};
    case 36:
    case 37:
    case 38:
    case 39:
        return {int(format) - 35, 2, 4, false};
    case 45:
        return {1, 2, 1, false};
    case 46:
        return {1, 3, 1, false};
    case 47:
        return {1, 2, 1, true};
    case 48:
        return {1, 3, 1, true};
    case 49:
        return {1, 2, 2, false};
    case 50:
        return {1, 3, 2, false};
    case 51:
        return {1, 2, 2, true};
    case 52:
        return {1, 3, 2, true};
    case 53:
        return {1, 1, 2, false};
    default:
        return {};
    }
}

void FetchComponents(const VertexFormat& f, const uint8_t* at, float* out)
{
    // Components that the format lacks keep these values, so a position stored as two floats
    // arrives as (x, y, 0, 1).
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    for (int c = 0; c < f.components; ++c)
    {
        const uint8_t* p = at + c * f.bytes;
        float value = 0.0f;
        if (f.kind == 0)
            std::memcpy(&value, p, 4);
        else if (f.kind == 1)
        {
            uint16_t half;
            // Copied byte by byte with memcpy because an attribute's offset and stride need not
            // align it for its type.
            std::memcpy(&half, p, 2);
            value = MetalHalfToFloat(half);
        }
        else if (f.bytes == 1)
            value = f.kind == 2 ? float(p[0]) : float(int8_t(p[0]));
        else if (f.bytes == 2)
        {
            uint16_t bits;
            std::memcpy(&bits, p, 2);
            value = f.kind == 2 ? float(bits) : float(int16_t(bits));
        }
        else
        {
            uint32_t bits;
            std::memcpy(&bits, p, 4);
            value = f.kind == 2 ? float(bits) : float(int32_t(bits));
        }
        if (f.normalized)
        {
            // Unsigned bytes divide by 255 and signed ones by 127. The lower bound catches the
            // extra negative value: -128 / 127 is about -1.008 and becomes -1. ReadVertexFormat
            // sets normalized only for one and two bytes; with four, the unsigned shift would be
            // by 32, which is undefined.
            const float maximum = f.kind == 2 ? float((1u << (8 * f.bytes)) - 1u) : float((1u << (8 * f.bytes - 1)) - 1u);
            value = std::max(value / maximum, -1.0f);
        }
        out[c] = value;
    }
}

uint8_t StencilOperation(uint32_t operation, uint8_t value, uint8_t reference)
{
    // Operations 3 and 4 stop at the ends of the range while 6 and 7 wrap: 255 stays 255 under 3
    // and becomes 0 under 6. The result covers all eight bits, and Write applies the write mask.
    switch (operation)
    {
    case 1:
        return 0;
    case 2:
        return reference;
    case 3:
        return value == 255 ? 255 : uint8_t(value + 1);
    case 4:
        return value == 0 ? 0 : uint8_t(value - 1);
    case 5:
        return uint8_t(~value);
    case 6:
        return uint8_t(value + 1);
    case 7:
        return uint8_t(value - 1);
    default:
        return value;
    }
}

float BlendFactor(uint32_t factor, int channel, const float* source, const float* destination, const float* constant)
{
    // Channel 3 is alpha. The factors that name a colour read the same channel of it, while the
    // alpha factors read element 3 for every channel.
    switch (factor)
    {
    case 0:
        return 0.0f;
    case 1:
        return 1.0f;
    case 2:
        return source[channel];
    case 3:
        return 1.0f - source[channel];
    case 4:
        return source[3];
    case 5:
        return 1.0f - source[3];
    case 6:
        return destination[channel];
    case 7:
        return 1.0f - destination[channel];
    case 8:
        return destination[3];
    case 9:
        return 1.0f - destination[3];
    case 10:
        // Alpha saturation: with source alpha 0.75 and destination alpha 0.5, the colour channels
        // get min(0.75, 0.5) = 0.5 and alpha gets 1.
        return channel == 3 ? 1.0f : std::min(source[3], 1.0f - destination[3]);
    case 11:
        return constant[channel];
    case 12:
        return 1.0f - constant[channel];
    case 13:
        return constant[3];
    case 14:
        return 1.0f - constant[3];
    default:
        return 0.0f;
    }
}

float BlendOperation(uint32_t operation, float s, float d, float sf, float df)
{
    // Minimum and maximum compare the plain values and ignore both factors. Operation 0, and any
    // number not listed, adds.
    switch (operation)
    {
    case 1:
        return s * sf - d * df;
    case 2:
        return d * df - s * sf;
    case 3:
        return std::min(s, d);
    case 4:
        return std::max(s, d);
    default:
        return s * sf + d * df;
    }
}

// Byte offset and size of channel c of a colour format's pixel; size 0 when
// the format has no such channel.
void ChannelBytes(uint32_t format, int c, int& offset, int& size)
{
    const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(format);
    // Size has to be set before the offset, which is a multiple of it. Red of a BGRA8 pixel gets
    // size 1 and offset 2; green of RGBA16Float gets size 2 and offset 2.
    size = c < info.channels ? info.blockBytes / info.channels : 0;
    const bool bgra = format == MTLPixelFormatBGRA8Unorm || format == MTLPixelFormatBGRA8Unorm_sRGB;
    offset = (bgra && c < 3 ? 2 - c : c) * size;
}

// One clip-space vertex with its varyings: position then four floats each.
using Vertex = std::vector<float>;

// ExecuteDraw fills the fields once, and the methods then only read them. Triangles enter at
// ClippedTriangle, line segments at Line and points at Point. All three lead to Fragment, which
// runs the shader, and then to Write, which alone changes the attachments. The draw is held by
// reference and must outlive the object.
struct Rasterizer
{
    explicit Rasterizer(const MetalDrawCall& call) : draw(call) {}
    const MetalDrawCall& draw;
    // Null for a draw without a fragment function, which still tests and updates depth and stencil
    // but writes no colour.
    const MslEntryBody* fragmentBody = nullptr;
    MslBindings fragmentBindings;
    // For each fragment varying, the vertex varying of its name; -1 for none.
    std::vector<int> varyingMap;
    size_t vertexVaryings = 0;
    // The upper bounds are exclusive, so an empty area has x1 <= x0 or y1 <= y0 and yields no
    // pixels.
    int64_t clip[4] = {}; // x0, y0, x1, y1 in pixels
    double viewport[6] = {};
    uint64_t samples = 1;
    uint32_t width = 0, height = 0;

    // Runs the fragment body once for a pixel, whatever number of samples it covers, so the
    // covered samples share their colours. lambdaCentre holds the weights of the three vertices at
    // the pixel centre. sampleDepth is used per sample unless flatDepth asks for the single depth
    // everywhere.
    void Fragment(const Vertex* v[3], const double* lambdaCentre, int64_t px, int64_t py, bool front, uint32_t sampleMask,
                  const double* sampleDepth, bool flatDepth, double depth)
    {
        // Perspective-correct varyings at the pixel centre.
        const double invW[3] = {1.0 / v[0]->at(3), 1.0 / v[1]->at(3), 1.0 / v[2]->at(3)};
        // A varying divided by w is linear on the screen, the varying itself is not. Halfway
        // between w = 1 with value 0 and w = 3 with value 1, oneOverW is 0.5 + 0.1667 and the sum
        // is 0.1667, so the result is 0.25 and not 0.5.
        double oneOverW = 0.0;
        for (int i = 0; i < 3; ++i)
            oneOverW += lambdaCentre[i] * invW[i];
        std::vector<float> varyings(4 * varyingMap.size(), 0.0f);
        for (size_t j = 0; j < varyingMap.size(); ++j)
        {
            // A fragment varying that the vertex stage does not provide stays at zero.
            if (varyingMap[j] < 0)
                continue;
            for (int c = 0; c < 4; ++c)
            {
                // The first four floats of a vertex are its position: channel 1 of varying 2 is at
                // 4 + 8 + 1 = 13.
                const size_t at = 4 + 4 * static_cast<size_t>(varyingMap[j]) + c;
                double sum = 0.0;
                for (int i = 0; i < 3; ++i)
                    sum += lambdaCentre[i] * invW[i] * v[i]->at(at);
                varyings[4 * j + c] = static_cast<float>(sum / oneOverW);
            }
        }
        MslFragmentInvocation invocation;
        invocation.bindings = &fragmentBindings;
        invocation.varyings = varyings.data();
        invocation.position[0] = static_cast<float>(px) + 0.5f;
        invocation.position[1] = static_cast<float>(py) + 0.5f;
        invocation.position[2] = static_cast<float>(depth);
        // The fourth component handed to the shader is the interpolated 1/w, not w.
        invocation.position[3] = static_cast<float>(oneOverW);
        invocation.frontFacing = front;
        // Set in advance, so a body that writes depth only on some of its paths leaves the
        // interpolated depth on the others.
        invocation.depth = static_cast<float>(depth);
        if (fragmentBody != nullptr)
        {
            fragmentBody->fragment(invocation);
            // A discarded fragment returns before Write, so it changes neither depth nor stencil
            // nor colour.
            if (invocation.discarded)
                return;
        }
        const bool shaderDepth = fragmentBody != nullptr && fragmentBody->writesDepth;
        // A depth written by the shader is one value for the pixel, so it replaces the separate
        // sample depths.
        Write(invocation, px, py, front, sampleMask, sampleDepth, flatDepth || shaderDepth, shaderDepth ? invocation.depth : depth);
    }

    // Finds one sample's bytes in a depth or stencil attachment. With 4 samples of 4 bytes, sample
    // 1 of x = 2 starts (2 * 4 + 1) * 4 = 36 bytes into the row. Null means the sample lies past
    // the storage, and Write then skips the test that would have used it.
    uint8_t* DepthAt(int64_t x, int64_t y, uint64_t s, const MetalAttachmentTarget& target)
    {
        const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(target.texture->pixelFormat());
        std::vector<uint8_t>& storage = target.texture->Storage(target.slice, target.level);
        const uint64_t at = uint64_t(y) * target.texture->RowBytes(target.level) + (uint64_t(x) * samples + s) * info.blockBytes;
        return at + info.blockBytes <= storage.size() ? storage.data() + at : nullptr;
    }

    // Handles each covered sample in a fixed order: stencil test, depth test, depth write, stencil
    // update. The samples that pass both tests are collected in a mask, and only these are blended
    // into the colour attachments afterwards.
    void Write(const MslFragmentInvocation& f, int64_t px, int64_t py, bool front, uint32_t sampleMask, const double* sampleDepth,
               bool flatDepth, double depth)
    {
        const MTLStencilValues& stencil = front ? draw.front : draw.back;
        const uint8_t reference = static_cast<uint8_t>(draw.stencilReference);
        uint32_t passed = 0;
        for (uint64_t s = 0; s < samples; ++s)
        {
            if ((sampleMask & (1u << s)) == 0)
                continue;
            const double z = flatDepth ? depth : sampleDepth[s];
            bool stencilPass = true;
            uint8_t* stencilByte = nullptr;
            if (draw.stencilEnabled && draw.stencil.texture != nullptr)
            {
                uint8_t* pixel = DepthAt(px, py, s, draw.stencil);
                const uint32_t format = draw.stencil.texture->pixelFormat();
                // The combined formats keep their stencil byte behind the depth, after 4 bytes of
                // float or 3 bytes of 24-bit depth. In other formats the pixel itself is the
                // stencil byte.
                stencilByte = pixel == nullptr                                ? nullptr
                              : format == MTLPixelFormatDepth32Float_Stencil8 ? pixel + 4
                              : format == MTLPixelFormatDepth24Unorm_Stencil8 ? pixel + 3
                                                                              : pixel;
                if (stencilByte != nullptr)
                    stencilPass = Compare(stencil.stencilCompareFunction, float(reference & stencil.readMask),
                                          float(*stencilByte & stencil.readMask));
            }
            // Without a depth attachment, or when its format has no depth part, the test counts as
            // passed.
            bool depthPass = true;
            uint8_t* depthPixel = nullptr;
            if (draw.depth.texture != nullptr && MTLGetPixelFormatInfo(draw.depth.texture->pixelFormat()).depth)
            {
                depthPixel = DepthAt(px, py, s, draw.depth);
                if (depthPixel != nullptr)
                {
                    float stored[4];
                    MetalDecodeColor(draw.depth.texture->pixelFormat(), depthPixel, stored);
                    // Clamped before both the comparison and the write, so a shader depth outside
                    // 0 to 1 neither passes nor is stored as such.
                    const float value = static_cast<float>(std::clamp(z, 0.0, 1.0));
                    depthPass = Compare(draw.depthCompare, value, stored[0]);
                    if (stencilPass && depthPass && draw.depthWrite &&
                        draw.depth.texture->pixelFormat() != MTLPixelFormatDepth24Unorm_Stencil8)
                    {
                        if (draw.depth.texture->pixelFormat() == MTLPixelFormatDepth16Unorm)
                        {
                            // Scaled to the 16-bit range and rounded to nearest: 0.5 gives 32767.5
                            // and is stored as 32768.
                            const uint16_t bits = static_cast<uint16_t>(std::lround(value * 65535.0f));
                            std::memcpy(depthPixel, &bits, 2);
                        }
                        else
                            std::memcpy(depthPixel, &value, 4);
                    }
                }
            }
            if (stencilByte != nullptr)
            {
                // The choice needs the results of both tests, so the stencil byte is updated after
                // the depth test. Samples that fail are updated too, each with the operation for
                // its kind of failure.
                const uint32_t operation = !stencilPass ? stencil.stencilFailureOperation
                                           : !depthPass ? stencil.depthFailureOperation
                                                        : stencil.depthStencilPassOperation;
                // Only bits set in the write mask change: a stored 0xF0, an updated 0x0F and a
                // mask of 0x03 give 0xF3.
                const uint8_t updated = StencilOperation(operation, *stencilByte, reference);
                *stencilByte = static_cast<uint8_t>((*stencilByte & ~stencil.writeMask) | (updated & stencil.writeMask));
            }
            if (stencilPass && depthPass)
                passed |= 1u << s;
        }
        // Depth and stencil are already up to date here, so a draw without a fragment function
        // ends at this point.
        if (passed == 0 || fragmentBody == nullptr)
            return;
        for (int i = 0; i < MTLRenderPipelineDescriptor::kMaxColorAttachments; ++i)
        {
            const MetalAttachmentTarget& target = draw.colors[i];
            // Attachments that the body does not write keep their contents; their entry in the
            // fragment's colours is not used.
            if (target.texture == nullptr || (fragmentBody->colorMask & (1u << i)) == 0)
                continue;
            const MTLRenderPipelineColorAttachment& blend = draw.pipeline->colorAttachments[i];
            const uint32_t format = target.texture->pixelFormat();
            const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(format);
            std::vector<uint8_t>& storage = target.texture->Storage(target.slice, target.level);
            for (uint64_t s = 0; s < samples; ++s)
            {
                if ((passed & (1u << s)) == 0)
                    continue;
                const uint64_t at = uint64_t(py) * target.texture->RowBytes(target.level) + (uint64_t(px) * samples + s) * info.blockBytes;
                if (at + info.blockBytes > storage.size())
                    continue;
                uint8_t* pixel = storage.data() + at;
                float destination[4];
                // The destination is read per sample, because the samples of one pixel can hold
                // different colours from earlier triangles.
                MetalDecodeColor(format, pixel, destination);
                float result[4];
                for (int c = 0; c < 4; ++c)
                {
                    const float source = f.colors[i][c];
                    if (!blend.blendingEnabled)
                    {
                        result[c] = source;
                        continue;
                    }
                    const bool alpha = c == 3;
                    // Alpha has its own factors and operation, so colour can blend while alpha is,
                    // for example, simply kept.
                    const uint32_t sf = alpha ? blend.sourceAlphaBlendFactor : blend.sourceRGBBlendFactor;
                    const uint32_t df = alpha ? blend.destinationAlphaBlendFactor : blend.destinationRGBBlendFactor;
                    const uint32_t op = alpha ? blend.alphaBlendOperation : blend.rgbBlendOperation;
                    result[c] = BlendOperation(op, source, destination[c], BlendFactor(sf, c, f.colors[i], destination, draw.blendColor),
                                               BlendFactor(df, c, f.colors[i], destination, draw.blendColor));
                }
                // The whole pixel is encoded aside and then copied channel by channel, so the
                // bytes of masked channels are left as they were. A mask of 9 copies red and alpha
                // only.
                uint8_t encoded[16] = {};
                MetalEncodeColor(format, MTLClearColor{result[0], result[1], result[2], result[3]}, encoded);
                // Write masks: red 8, green 4, blue 2, alpha 1.
                for (int c = 0; c < 4; ++c)
                {
                    if ((blend.writeMask & (8u >> c)) == 0)
                        continue;
                    int offset = 0, size = 0;
                    ChannelBytes(format, c, offset, size);
                    if (size > 0)
                        std::memcpy(pixel + offset, encoded + offset, size_t(size));
                }
            }
        }
    }

    // Window position in 1/256 pixel, depth in the viewport's range.
    void Window(const Vertex& v, int64_t& x, int64_t& y, double& z) const
    {
        // The division needs a nonzero w. Points and line segments are passed on only when w is
        // above 0, and triangles arrive clipped to z between 0 and w.
        const double w = v[3];
        const double nx = v[0] / w, ny = v[1] / w, nz = v[2] / w;
        const double wx = viewport[0] + (nx + 1.0) * 0.5 * viewport[2];
        // Clip space has y pointing up and the window has it pointing down, hence 1 - ny. In a
        // viewport of 200 by 100 at the origin, (0, 0.5) lands at pixel position (100, 25), stored
        // as x = 25600 and y = 6400.
        const double wy = viewport[1] + (1.0 - ny) * 0.5 * viewport[3];
        x = static_cast<int64_t>(std::llround(wx * kSubpixel));
        y = static_cast<int64_t>(std::llround(wy * kSubpixel));
        z = viewport[4] + nz * (viewport[5] - viewport[4]);
    }

    // Fills a triangle by testing each sample in its bounding box against three integer edge
    // functions. Integer arithmetic makes the test exact, so neighbouring triangles agree on the
    // edge they share. The vertices must already be clipped, as ClippedTriangle does.
    void Triangle(const Vertex& a, const Vertex& b, const Vertex& c)
    {
        const Vertex* v[3] = {&a, &b, &c};
        int64_t x[3], y[3];
        double z[3];
        for (int i = 0; i < 3; ++i)
            Window(*v[i], x[i], y[i], z[i]);
        // Twice the signed area in squared 1/256 pixel steps. A triangle that snapping flattened
        // has area 0 and is dropped, which also keeps the divisions by the area below valid.
        const int64_t area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
        if (area == 0)
            return;
        // y runs down: a positive area turns clockwise on the target.
        const bool clockwise = area > 0;
        // The triangle faces front when the draw's front winding and its own turn agree: both
        // clockwise or both counter-clockwise.
        const bool front = (draw.winding == MTLWindingClockwise) == clockwise;
        if ((draw.cullMode == MTLCullModeFront && front) || (draw.cullMode == MTLCullModeBack && !front))
            return;
        // Placed after culling, so wireframe drops the same triangles as filling does. An edge
        // shared by two triangles is drawn once for each.
        if (draw.fillMode == MTLTriangleFillModeLines)
        {
            Line(a, b, front);
            Line(b, c, front);
            Line(c, a, front);
            return;
        }
        // From here on the vertices run clockwise, so the inside has non-negative edge values on
        // all three sides. The facing was decided before the swap and is not affected by it.
        if (!clockwise)
        {
            std::swap(v[1], v[2]);
            std::swap(x[1], x[2]);
            std::swap(y[1], y[2]);
            std::swap(z[1], z[2]);
        }
        const double areaValue = static_cast<double>(clockwise ? area : -area);
        int64_t bias[3];
        for (int e = 0; e < 3; ++e)
        {
            const int i = e, j = (e + 1) % 3;
            const int64_t dx = x[j] - x[i], dy = y[j] - y[i];
            // A sample exactly on an edge belongs to the triangle only if that is a top edge,
            // running right, or a left edge, running up. Other edges get -1, which turns an exact
            // 0 into outside. Two triangles of one winding run along a shared edge in opposite
            // directions, so exactly one of them takes the sample and blending does not hit it
            // twice.
            bias[e] = (dy == 0 && dx > 0) || dy < 0 ? 0 : -1;
        }
        // Integer division rounds toward zero, so the box is widened by a pixel on each side; the
        // edge test rejects the surplus. The clip bounds are exclusive at the upper end, hence the
        // - 1 below.
        const int64_t minX = std::max(clip[0], (std::min({x[0], x[1], x[2]})) / kSubpixel - 1);
        const int64_t maxX = std::min(clip[2] - 1, (std::max({x[0], x[1], x[2]})) / kSubpixel + 1);
        const int64_t minY = std::max(clip[1], (std::min({y[0], y[1], y[2]})) / kSubpixel - 1);
        const int64_t maxY = std::min(clip[3] - 1, (std::max({y[0], y[1], y[2]})) / kSubpixel + 1);
        auto edges = [&](int64_t sx, int64_t sy, int64_t* e)
        {
            for (int k = 0; k < 3; ++k)
            {
                const int i = k, j = (k + 1) % 3;
                // Zero on the edge and positive inside. The value is twice the area between the
                // edge and the sample, and the three values add up to the triangle's area, so
                // dividing by that yields the vertex weights.
                e[k] = (x[j] - x[i]) * (sy - y[i]) - (y[j] - y[i]) * (sx - x[i]);
            }
        };
        const int64_t(*positions)[2] = samples == 4 ? kSamplePositions4 : kCentre;
        for (int64_t py = minY; py <= maxY; ++py)
            for (int64_t px = minX; px <= maxX; ++px)
            {
                uint32_t mask = 0;
                double sampleDepth[4] = {};
                for (uint64_t s = 0; s < samples; ++s)
                {
                    int64_t e[3];
                    // Depth is interpolated at each sample's own position, which lets intersecting
                    // triangles be resolved within a pixel.
                    edges(px * kSubpixel + positions[s][0], py * kSubpixel + positions[s][1], e);
                    if (e[0] + bias[0] < 0 || e[1] + bias[1] < 0 || e[2] + bias[2] < 0)
                        continue;
                    mask |= 1u << s;
                    // Edge k is opposite vertex (k + 2) % 3.
                    sampleDepth[s] = (double(e[1]) * z[0] + double(e[2]) * z[1] + double(e[0]) * z[2]) / areaValue;
                }
                if (mask == 0)
                    continue;
                int64_t e[3];
                // The varyings are taken at the centre even when only outer samples are covered.
                // The centre can then lie outside the triangle, where one weight is negative and
                // the varying is extrapolated slightly.
                edges(px * kSubpixel + 128, py * kSubpixel + 128, e);
                const double lambda[3] = {double(e[1]) / areaValue, double(e[2]) / areaValue, double(e[0]) / areaValue};
                const double depth = lambda[0] * z[0] + lambda[1] * z[1] + lambda[2] * z[2];
                Fragment(v, lambda, px, py, front, mask, sampleDepth, false, depth);
            }
    }

    // One pixel wide, by pixel centres along the major axis; varyings
    // linear in the window.
    void Line(const Vertex& a, const Vertex& b, bool front)
    {
        int64_t x[2], y[2];
        double z[2];
        Window(a, x[0], y[0], z[0]);
        Window(b, x[1], y[1], z[1]);
        // The longer direction is stepped pixel by pixel, which leaves no gaps; equal lengths step
        // along x.
        const bool majorX = std::llabs(x[1] - x[0]) >= std::llabs(y[1] - y[0]);
        const int64_t from = majorX ? x[0] : y[0], to = majorX ? x[1] : y[1];
        const int64_t lo = std::min(from, to), hi = std::max(from, to);
        // One pixel more on each side allows for the rounding toward zero; the centre test below
        // decides.
        for (int64_t p = (lo + 128) / kSubpixel - 1; p <= hi / kSubpixel + 1; ++p)
        {
            const int64_t centre = p * kSubpixel + 128;
            // The start counts and the end does not: from 128 to 640 the centres 128 and 384 are
            // drawn and 640 is left to a segment that continues from there. A segment of no length
            // draws nothing.
            if (centre < lo || centre >= hi)
                continue;
            // Measured from the first vertex and not from the lower end, so t stays 0 at a when
            // the line runs left or up.
            const double t = hi == lo ? 0.0 : double(centre - from) / double(to - from);
            const double other = (majorX ? double(y[0]) + t * double(y[1] - y[0]) : double(x[0]) + t * double(x[1] - x[0])) / kSubpixel;
            // Floor and not a plain cast, which would pull positions between -1 and 0 into pixel
            // 0.
            const int64_t px = majorX ? p : static_cast<int64_t>(std::floor(other));
            const int64_t py = majorX ? static_cast<int64_t>(std::floor(other)) : p;
            Point(a, b, t, px, py, z[0] + t * (z[1] - z[0]), front);
        }
    }

    void Point(const Vertex& a, const Vertex& b, double t, int64_t px, int64_t py, double depth, bool front)
    {
        // Line does not restrict its range to the clip area, so each pixel is checked here.
        if (px < clip[0] || py < clip[1] || px >= clip[2] || py >= clip[3])
            return;
        // Screen-linear weights, as the perspective-correct ones at w = 1.
        const double lambda[3] = {1.0 - t, t, 0.0};
        // The copies have w = 1, which makes 1/w equal 1 in Fragment and reduces its perspective
        // correction to a plain linear mix.
        Vertex flatA = a, flatB = b;
        flatA[3] = 1.0f, flatB[3] = 1.0f;
        // Fragment reads three vertices; the third has weight 0 and only has to be valid.
        const Vertex* v[3] = {&flatA, &flatB, &flatB};
        const double sampleDepth[4] = {depth, depth, depth, depth};
        // All samples of the pixel are covered, bits 0 to 3 at 4 samples, and they share one
        // depth.
        Fragment(v, lambda, px, py, front, samples == 4 ? 15u : 1u, sampleDepth, true, depth);
    }

    // Clips a polygon to one plane (a dot v >= 0).
    static void ClipPlane(std::vector<Vertex>& polygon, const float* plane)
    {
        // Walks the edges p to q: an inside p is kept, and an edge that changes sides adds its
        // crossing point. A polygon wholly outside comes back empty, and an empty one passes
        // through unchanged.
        std::vector<Vertex> out;
        for (size_t i = 0; i < polygon.size(); ++i)
        {
            const Vertex& p = polygon[i];
            const Vertex& q = polygon[(i + 1) % polygon.size()];
            const double dp = plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3] * p[3];
            const double dq = plane[0] * q[0] + plane[1] * q[1] + plane[2] * q[2] + plane[3] * q[3];
            if (dp >= 0.0)
                out.push_back(p);
            if ((dp >= 0.0) != (dq >= 0.0))
            {
                // With distances 3 and -1, t is 3 / 4, three quarters of the way to q. The signs
                // differ, so the divisor is not zero. Position and varyings are mixed together
                // before the division by w, where both are linear.
                const double t = dp / (dp - dq);
                Vertex r(p.size());
                for (size_t k = 0; k < p.size(); ++k)
                    r[k] = static_cast<float>(p[k] + t * (q[k] - p[k]));
                out.push_back(std::move(r));
            }
        }
        polygon.swap(out);
    }

    // Most of the cost is avoided when the three vertices lie inside all six planes, since the
    // triangle then goes on without any copying. Otherwise each plane cuts the result of the one
    // before and adds at most one vertex, so three vertices grow to nine at the most.
    void ClippedTriangle(const Vertex& a, const Vertex& b, const Vertex& c)
    {
        // Near (z >= 0), far (z <= w) and the guard band.
        const float planes[6][4] = {{0, 0, 1, 0},          {0, 0, -1, 1},          {-1, 0, 0, kGuardBand},
                                    {1, 0, 0, kGuardBand}, {0, -1, 0, kGuardBand}, {0, 1, 0, kGuardBand}};
        bool inside = true;
        for (const float* plane : planes)
            for (const Vertex* v : {&a, &b, &c})
                inside = inside && plane[0] * (*v)[0] + plane[1] * (*v)[1] + plane[2] * (*v)[2] + plane[3] * (*v)[3] >= 0.0f;
        if (inside)
        {
            Triangle(a, b, c);
            return;
        }
        std::vector<Vertex> polygon = {a, b, c};
        for (const float* plane : planes)
        {
            ClipPlane(polygon, plane);
            // Fewer than three vertices means nothing visible is left.
            if (polygon.size() < 3)
                return;
        }
        // A fan keeps the original winding.
        for (size_t i = 1; i + 1 < polygon.size(); ++i)
            Triangle(polygon[0], polygon[i], polygon[i + 1]);
    }
};

bool RasterizesColorFormat(uint32_t format);

// An empty slot is accepted, since a pass need not use every colour attachment.
bool SupportedTarget(const MetalAttachmentTarget& target)
{
    return target.texture == nullptr || RasterizesColorFormat(target.texture->pixelFormat());
}

// These are the colour formats that draws may target. A format added here must be readable by
// MetalDecodeColor, writable by MetalEncodeColor and laid out as ChannelBytes computes, because
// Write depends on all three.
bool RasterizesColorFormat(uint32_t format)
{
    switch (format)
    {
    case MTLPixelFormatR8Unorm:
    case MTLPixelFormatRGBA8Unorm:
    case MTLPixelFormatRGBA8Unorm_sRGB:
    case MTLPixelFormatBGRA8Unorm:
    case MTLPixelFormatBGRA8Unorm_sRGB:
    case MTLPixelFormatRGBA16Float:
    case MTLPixelFormatRGBA32Float:
        return true;
    default:
        return false;
    }
}

// What the encoder knows when the draw is encoded; empty when it can run.
std::string Refusal(const MetalDrawCall& draw)
{
    // Each check makes the next one possible: the function's name and body are only asked for once
    // the function is known to exist.
    const MTLRenderPipelineState* pipeline = draw.pipeline;
    if (pipeline == nullptr || pipeline->vertexFunction == nullptr)
        return "no vertex function";
    if (pipeline->vertexFunction->Body() == nullptr)
        return "function " + pipeline->vertexFunction->name() + " has no compiled body";
    // A missing fragment function is allowed, as for a depth-only pass; one without a compiled
    // body is not.
    if (pipeline->fragmentFunction != nullptr && pipeline->fragmentFunction->Body() == nullptr)
        return "function " + pipeline->fragmentFunction->name() + " has no compiled body";
    const MTLTexture* first = nullptr;
    for (const MetalAttachmentTarget& target : draw.colors)
    {
        if (!SupportedTarget(target))
            return "colour format " + Number(target.texture->pixelFormat()) + " is not rasterised";
        first = first != nullptr ? first : target.texture;
    }
    // ExecuteDraw takes the sample count and target size from the first attachment it finds and
    // relies on this check for there being one.
    if (first == nullptr && draw.depth.texture == nullptr && draw.stencil.texture == nullptr)
        return "no attachment";
    return std::string();
}

// Sets up the Rasterizer, binds both stages, checks the indices and then shades and draws instance
// by instance. Reasons that depend on buffer contents and sizes appear only here and go to the
// trace, since the encoder has long moved on.
void ExecuteDraw(const MetalDrawCall& draw)
{
    auto refuse = [&](const std::string& why) { MetalTrace(draw.encoder + " draw not rasterised: " + why); };
    // Returns without a trace line; MetalDrawRefusal gives a caller the same reason.
    if (!Refusal(draw).empty())
        return;
    const MTLRenderPipelineState* pipeline = draw.pipeline;
    const MslEntryBody* vertexBody = pipeline->vertexFunction->Body();
    const MslEntryBody* fragmentBody = pipeline->fragmentFunction != nullptr ? pipeline->fragmentFunction->Body() : nullptr;
    const MTLTexture* first = nullptr;
    for (const MetalAttachmentTarget* target : {&draw.colors[0], &draw.colors[1], &draw.colors[2], &draw.colors[3], &draw.colors[4],
                                                &draw.colors[5], &draw.colors[6], &draw.colors[7], &draw.depth, &draw.stencil})
        first = first != nullptr ? first : target->texture;

    Rasterizer r(draw);
    r.fragmentBody = fragmentBody;
    r.samples = first->sampleCount() == 4 ? 4 : 1;
    const uint64_t level = draw.colors[0].texture != nullptr ? draw.colors[0].level : draw.depth.texture != nullptr ? draw.depth.level : 0;
    r.width = static_cast<uint32_t>(first->LevelWidth(level));
    r.height = static_cast<uint32_t>(first->LevelHeight(level));
    std::copy(std::begin(draw.viewport), std::end(draw.viewport), r.viewport);
    // A negative width stands for a viewport that was not set, and the whole target is used. The
    // depth range is still taken from the draw.
    if (draw.viewport[2] < 0.0)
        r.viewport[0] = 0.0, r.viewport[1] = 0.0, r.viewport[2] = r.width, r.viewport[3] = r.height;
    // Fragments stay inside the viewport, the scissor and the target.
    r.clip[0] = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(r.viewport[0] - 0.5)));
    r.clip[1] = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(r.viewport[1] - 0.5)));
    r.clip[2] = std::min<int64_t>(r.width, static_cast<int64_t>(std::ceil(r.viewport[0] + r.viewport[2] - 0.5)));
    r.clip[3] = std::min<int64_t>(r.height, static_cast<int64_t>(std::ceil(r.viewport[1] + r.viewport[3] - 0.5)));
    if (draw.hasScissor)
    {
        r.clip[0] = std::max<int64_t>(r.clip[0], int64_t(draw.scissor[0]));
        r.clip[1] = std::max<int64_t>(r.clip[1], int64_t(draw.scissor[1]));
        // The scissor can only shrink the area. One that lies wholly outside leaves the upper
        // bound below the lower, and nothing is drawn.
        r.clip[2] = std::min<int64_t>(r.clip[2], int64_t(draw.scissor[0] + draw.scissor[2]));
        r.clip[3] = std::min<int64_t>(r.clip[3], int64_t(draw.scissor[1] + draw.scissor[3]));
    }

    std::string why;
    MslBindings vertexBindings;
    // The bindings point into these vectors, so they stay in scope until the last fragment has
    // run.
    std::vector<TextureSource> vertexTextures, fragmentTextures;
    if (!BindStage(draw.vertex, *vertexBody, draw.encoder, vertexBindings, vertexTextures, why))
        return refuse("vertex " + why);
    if (fragmentBody != nullptr && !BindStage(draw.fragment, *fragmentBody, draw.encoder, r.fragmentBindings, fragmentTextures, why))
        return refuse("fragment " + why);
    r.vertexVaryings = vertexBody->varyingCount;
    if (fragmentBody != nullptr)
        for (uint32_t j = 0; j < fragmentBody->varyingCount; ++j)
        {
            // Stages are linked by varying name and not by position, so the fragment stage may
            // list fewer varyings or a different order. The first match wins.
            int found = -1;
            for (uint32_t i = 0; i < vertexBody->varyingCount && found < 0; ++i)
                if (std::strcmp(vertexBody->varyings[i], fragmentBody->varyings[j]) == 0)
                    found = static_cast<int>(i);
            r.varyingMap.push_back(found);
        }

    // Indices.
    const uint64_t indexBytes = draw.indexType == MTLIndexTypeUInt32 ? 4 : 2;
    // Dividing the remaining bytes avoids a product of count and size that could wrap. With length
    // 10, offset 4 and 16-bit indices, (10 - 4) / 2 = 3 indices fit, so a count of 4 is refused.
    if (draw.indexed && (draw.indexBuffer == nullptr || draw.indexOffset > draw.indexBuffer->length() ||
                         (draw.indexBuffer->length() - draw.indexOffset) / indexBytes < draw.count))
        return refuse("the indices lie outside the index buffer");
    auto vertexIndex = [&](uint64_t i) -> uint64_t
    {
        if (!draw.indexed)
            return draw.start + i;
        // The range was checked above for the whole count, so the lambda reads without a check of
        // its own.
        const uint8_t* at = draw.indexBuffer->Storage() + draw.indexOffset + i * indexBytes;
        if (indexBytes == 2)
        {
            uint16_t value;
            std::memcpy(&value, at, 2);
            return value;
        }
        uint32_t value;
        std::memcpy(&value, at, 4);
        return value;
    };

    // Two varyings make 4 + 8 = 12 floats per vertex.
    const size_t stride = 4 + 4 * r.vertexVaryings;
    // Shared by all vertices of the draw; attributes without a format are not fetched and stay
    // zero.
    float attributes[MTLVertexDescriptor::kMaxAttributes][4] = {};
    // Fetches one vertex's attributes, runs the vertex body and leaves position and varyings in
    // out. On false, why holds the reason and the body was not run.
    auto shade = [&](uint64_t index, uint64_t instance, Vertex& out) -> bool
    {
        if (pipeline->hasVertexDescriptor)
            for (int a = 0; a < MTLVertexDescriptor::kMaxAttributes; ++a)
            {
                const MTLVertexDescriptor::Attribute& attribute = pipeline->attributes[a];
                if (attribute.format == 0 || attribute.bufferIndex >= MTLVertexDescriptor::kMaxLayouts)
                    continue;
                const VertexFormat format = ReadVertexFormat(attribute.format);
                const MTLVertexDescriptor::Layout& layout = pipeline->layouts[attribute.bufferIndex];
                // Step function 0 reads the same element for all vertices, 2 advances with the
                // instance and the rest follow the vertex index. At a step rate of 2, instance 5
                // reads element 2. The maximum keeps a rate of 0 from dividing by zero.
                const uint64_t element = layout.stepFunction == 0   ? 0
                                         : layout.stepFunction == 2 ? instance / std::max<uint64_t>(1, layout.stepRate)
                                                                    : index;
                const MetalBufferBinding& binding = draw.vertex.buffers[attribute.bufferIndex];
                const uint64_t at = binding.offset + element * layout.stride + attribute.offset;
                const uint64_t bytes = uint64_t(format.components * format.bytes);
                // The start is checked before the subtraction, which therefore cannot wrap.
                // Indices come from buffer data, so this has to be tested for every vertex.
                if (binding.buffer == nullptr || at > binding.buffer->length() || binding.buffer->length() - at < bytes)
                {
                    why = "vertex fetch of attribute " + Number(uint64_t(a)) + " past buffer " + Number(attribute.bufferIndex);
                    return false;
                }
                FetchComponents(format, binding.buffer->Storage() + at, attributes[a]);
            }
        // The vertices are reused from one instance to the next, so a varying that the body leaves
        // unwritten would otherwise keep the previous instance's value.
        out.assign(stride, 0.0f);
        MslVertexInvocation invocation;
        invocation.bindings = &vertexBindings;
        invocation.attributes = attributes;
        invocation.vertexId = static_cast<uint32_t>(index);
        invocation.instanceId = static_cast<uint32_t>(instance);
        // The body writes its varyings straight into the vertex, behind the room for the position,
        // which is copied in after the call.
        invocation.varyings = out.data() + 4;
        vertexBody->vertex(invocation);
        std::memcpy(out.data(), invocation.position, sizeof(invocation.position));
        return true;
    };

    // One entry per index and not per distinct vertex: a quad of six indices shades six times.
    std::vector<Vertex> vertices(draw.count);
    for (uint64_t instance = 0; instance < draw.instances; ++instance)
    {
        // An instance is shaded completely before its first primitive is drawn. A failed fetch
        // therefore draws nothing of that instance, while earlier instances remain on the target.
        for (uint64_t i = 0; i < draw.count; ++i)
            if (!shade(vertexIndex(i), instance, vertices[i]))
                return refuse(why);
        switch (draw.primitive)
        {
        case MTLPrimitiveTypePoint:
            // Points skip the clipping planes: depth is tested here against 0 and w, and Point
            // rejects pixels outside the clip area.
            for (const Vertex& v : vertices)
                if (v[3] > 0.0f && v[2] >= 0.0f && v[2] <= v[3])
                {
                    int64_t x, y;
                    double z;
                    r.Window(v, x, y, z);
                    // The shift rounds down where a division would round toward zero, so a
                    // position just left of the target gives pixel -1 and is rejected. Passing v
                    // twice with t = 0 puts the full weight on it, and points count as
                    // front-facing.
                    r.Point(v, v, 0.0, x >> 8, y >> 8, z, true);
                }
            break;
        case MTLPrimitiveTypeLine:
        case MTLPrimitiveTypeLineStrip:
        {
            const bool strip = draw.primitive == MTLPrimitiveTypeLineStrip;
            // Written as i + 1 < size, because size - 1 would wrap for a draw without vertices. A
            // list steps by two and ignores an odd last vertex, a strip by one.
            for (uint64_t i = 0; i + 1 < vertices.size(); i += strip ? 1 : 2)
                if (vertices[i][3] > 0.0f && vertices[i + 1][3] > 0.0f)
                    r.Line(vertices[i], vertices[i + 1], true);
            break;
        }
        case MTLPrimitiveTypeTriangle:
            // Left-over vertices are ignored: seven give two triangles.
            for (uint64_t i = 0; i + 2 < vertices.size(); i += 3)
                r.ClippedTriangle(vertices[i], vertices[i + 1], vertices[i + 2]);
            break;
        case MTLPrimitiveTypeTriangleStrip:
            // Odd triangles swap their first two vertices, keeping the strip's winding.
            for (uint64_t i = 0; i + 2 < vertices.size(); ++i)
                if (i % 2 == 0)
                    r.ClippedTriangle(vertices[i], vertices[i + 1], vertices[i + 2]);
                else
                    r.ClippedTriangle(vertices[i + 1], vertices[i], vertices[i + 2]);
            break;
        default:
            break;
        }
    }
}
// Returns an empty string when the kernel can run. ExecuteDispatch calls it first and then
// dereferences the pipeline, its function and the body without further checks.
std::string DispatchRefusal(const MetalDispatchCall& dispatch)
{
    if (dispatch.pipeline == nullptr || dispatch.pipeline->computeFunction == nullptr)
        return "no kernel function";
    if (dispatch.pipeline->computeFunction->Body() == nullptr)
        return "function " + dispatch.pipeline->computeFunction->name() + " has no compiled body";
    return std::string();
}

void ExecuteDispatch(const MetalDispatchCall& dispatch)
{
    if (!DispatchRefusal(dispatch).empty())
        return;
    const MslEntryBody& body = *dispatch.pipeline->computeFunction->Body();
    MslBindings bindings;
    std::vector<TextureSource> textures;
    std::string why;
    // Whether the buffers are bound and long enough is only tested now, so this reason goes to the
    // trace and not to DispatchRefusal's result.
    if (!BindStage(dispatch.bindings, body, dispatch.encoder, bindings, textures, why))
    {
        MetalTrace(dispatch.encoder + " dispatch not run: " + why);
        return;
    }
    // One invocation object serves all threads. The bindings and sizes are set once and only the
    // positions change in the loop.
    MslKernelInvocation invocation;
    invocation.bindings = &bindings;
    const uint64_t groups[3] = {dispatch.groups.width, dispatch.groups.height, dispatch.groups.depth};
    const uint64_t threads[3] = {dispatch.threads.width, dispatch.threads.height, dispatch.threads.depth};
    for (int i = 0; i < 3; ++i)
    {
        invocation.groupsPerGrid[i] = static_cast<uint32_t>(groups[i]);
        invocation.threadsPerGroup[i] = static_cast<uint32_t>(threads[i]);
    }
    // Threads run one after another with x fastest, and a group finishes before the next begins,
    // so the results come out the same on every run. A size of 0 in any direction runs nothing.
    for (uint64_t gz = 0; gz < groups[2]; ++gz)
        for (uint64_t gy = 0; gy < groups[1]; ++gy)
            for (uint64_t gx = 0; gx < groups[0]; ++gx)
                for (uint64_t tz = 0; tz < threads[2]; ++tz)
                    for (uint64_t ty = 0; ty < threads[1]; ++ty)
                        for (uint64_t tx = 0; tx < threads[0]; ++tx)
                        {
                            const uint64_t group[3] = {gx, gy, gz}, thread[3] = {tx, ty, tz};
                            for (int i = 0; i < 3; ++i)
                            {
                                invocation.groupInGrid[i] = static_cast<uint32_t>(group[i]);
                                invocation.threadInGroup[i] = static_cast<uint32_t>(thread[i]);
                                // With 8 threads per group, thread 3 of group 2 is thread 2 * 8 +
                                // 3 = 19 of the grid.
                                invocation.threadInGrid[i] = static_cast<uint32_t>(group[i] * threads[i] + thread[i]);
                            }
                            body.kernel(invocation);
                        }
}
} // namespace MetalRasterizerDetail

std::string MetalDispatchRefusal(const MetalDispatchCall& dispatch)
{
    return MetalRasterizerDetail::DispatchRefusal(dispatch);
}

void MetalExecuteDispatch(const MetalDispatchCall& dispatch)
{
    MetalRasterizerDetail::ExecuteDispatch(dispatch);
}

bool MetalRasterizesColorFormat(uint32_t format)
{
    return MetalRasterizerDetail::RasterizesColorFormat(format);
}

// Needs only the draw's pipeline and attachments, so it can be asked before any buffer holds its
// final contents.
std::string MetalDrawRefusal(const MetalDrawCall& draw)
{
    return MetalRasterizerDetail::Refusal(draw);
}

// Buffers and textures are read and written during this call, so a draw sees their contents as of
// now and not as of its encoding.
void MetalExecuteDraw(const MetalDrawCall& draw)
{
    MetalRasterizerDetail::ExecuteDraw(draw);
}
