// Immediate mode: vertices go one by one straight into a chunk of the
// device's dynamic geometry, 768 at a time; longer primitives are drawn in
// several chunks, triangle strips carrying their last two vertices over.
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInternal.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/GfxDevice/Geometry/MeshBuffers.h"

namespace
{
// Divisible by 2, 3 and 4, so a full chunk ends on a whole primitive for lists: 384 lines, 256
// triangles or 192 quads.
constexpr uint32_t kImmediateChunkVertices = 768;
// The seven low bits, one for each filled entry of kImmediateLayout.
constexpr uint32_t kImmediateChannels = 0x7F;

// The 88-byte immediate vertex, in the order of its channels.
struct ImmediateVertex
{
    float position[3];
    float normal[3];
    float color[4];
    float texCoords[4][3];
};
// Vertices are copied as raw bytes and the layout below spells out its offsets, so padding or a
// new field would break both. 22 floats of 4 bytes make 88.
static_assert(sizeof(ImmediateVertex) == 88);

// Opaque white with everything else zero, so a primitive that sets no colour is drawn white.
constexpr ImmediateVertex kResetVertex = {{0, 0, 0}, {0, 0, 0}, {1, 1, 1, 1}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}};

// All channels in stream 0, floats.
constexpr VertexChannelLayout kImmediateLayout = {{
    {0, 0, 0, 3},
    {0, 12, 0, 3},
    {0, 24, 0, 4},
    {0, 40, 0, 3},
    {0, 52, 0, 3},
    {0, 64, 0, 3},
    {0, 76, 0, 3},
    {0, 0, 0, 0},
}};

// Incomplete primitives are dropped: 5 vertices make one triangle. Strips can go negative, as a
// single vertex gives -1, so callers must test for at least 1 and not for nonzero.
int32_t ImmediatePrimitiveCount(int32_t topology, uint32_t vertices)
{
    const int32_t n = static_cast<int32_t>(vertices);
    switch (topology)
    {
    case kPrimitiveTriangles:
        return n / 3;
    case kPrimitiveTriangleStrip:
        return n - 2;
    case kPrimitiveQuads:
        return n / 4;
    case kPrimitiveLines:
        return n / 2;
    case kPrimitiveLineStrip:
        return n - 1;
    case kPrimitivePoints:
        return n;
    default:
        return 0;
    }
}
} // namespace

// A non-null writePointer is what marks a primitive as open; ImmediateVertex, ImmediateBegin and
// ImmediateEnd all decide by it.
struct GfxImmediateState
{
    GfxDevice* device = nullptr;
    uint32_t channels = 0;
    // The mask taken when ImmediateBegin gets no channels.
    uint32_t defaultChannels = kImmediateChannels;
    uint8_t* writePointer = nullptr;
    DynamicVBOChunkHandle chunk;
    // Collects the attributes as they are set; ImmediateVertex adds the position and copies the
    // whole, so an attribute holds until it is changed or reset.
    ImmediateVertex current = kResetVertex;
    // The last but one vertex of a full strip chunk, needed to start the next chunk.
    ImmediateVertex saved = kResetVertex;
    int32_t topology = 0;
    uint32_t count = 0;
};

GfxImmediateState* CreateImmediateState(GfxDevice& device)
{
    GfxImmediateState* state = KORVA_NEW(GfxImmediateState, MemLabel::GfxDevice);
    state->device = &device;
    return state;
}

void DestroyImmediateState(GfxImmediateState* state)
{
    KORVA_DELETE(state, MemLabel::GfxDevice);
}

// Resets the attributes only; an open primitive and its chunk go on.
void ResetImmediateVertex(GfxImmediateState* state)
{
    if (state != nullptr)
        state->current = kResetVertex;
}

namespace
{
// Asks for a chunk for the open primitive; the write pointer is null without one.
void RequestImmediateChunk(GfxImmediateState& state)
{
    // Cleared before asking, so that a failed request leaves no pointer into the previous chunk
    // and later vertices are ignored.
    state.writePointer = nullptr;
    state.count = 0;
    DynamicVBO* vbo = state.device->GetDynamicVBO();
    if (vbo != nullptr && vbo->GetChunk(sizeof(ImmediateVertex), kImmediateChunkVertices, 0, state.topology, state.chunk))
        state.writePointer = static_cast<uint8_t*>(state.chunk.vertexPointer);
}

// Releases and draws what the chunk holds, then marks the primitive as closed. To carry on with
// the same primitive, RequestImmediateChunk has to follow.
void DrawImmediateChunk(GfxImmediateState& state)
{
    DynamicVBO* vbo = state.device->GetDynamicVBO();
    if (vbo != nullptr)
    {
        // The layout belongs to the device that executes the draws.
        GfxDevice* real = GetRealGfxDeviceIfSet();
        GfxDevice& declarations = real != nullptr ? *real : *state.device;
        VertexDeclaration* declaration = declarations.GetVertexDeclaration(BuildDeclarationLayout(kImmediateLayout, state.channels));
        // The chunk is released with its real count even if too few vertices came for a primitive;
        // only the draw is skipped then.
        vbo->ReleaseChunk(state.chunk, state.count, 0);
        if (ImmediatePrimitiveCount(state.topology, state.count) >= 1)
            vbo->DrawChunk(state.chunk, state.channels, kImmediateChannels, declaration, nullptr, 0);
    }
    state.chunk = DynamicVBOChunkHandle();
    state.writePointer = nullptr;
    state.count = 0;
}

// Does not check for room. The callers keep within the chunk by drawing it as soon as it reaches
// kImmediateChunkVertices.
void WriteImmediateVertex(GfxImmediateState& state, const ImmediateVertex& vertex)
{
    std::memcpy(state.writePointer, &vertex, sizeof(vertex));
    state.writePointer += sizeof(vertex);
    ++state.count;
}

// The corners of one face, ordered so that it faces away from the centre.
template <size_t N> void EmitFace(GfxDevice& device, const float (&corners)[N][3], const float centre[3])
{
    float a[3], b[3], normal[3], middle[3] = {0, 0, 0};
    for (int32_t i = 0; i < 3; ++i)
    {
        a[i] = corners[1][i] - corners[0][i];
        b[i] = corners[2][i] - corners[0][i];
        for (size_t c = 0; c < N; ++c)
            middle[i] += corners[c][i] / static_cast<float>(N);
    }
    // Cross product of two edges from corner 0. It need not be normalized, because only the sign
    // of its dot product with the direction from the centre is used.
    normal[0] = a[1] * b[2] - a[2] * b[1];
    normal[1] = a[2] * b[0] - a[0] * b[2];
    normal[2] = a[0] * b[1] - a[1] * b[0];
    const float outward = normal[0] * (middle[0] - centre[0]) + normal[1] * (middle[1] - centre[1]) + normal[2] * (middle[2] - centre[2]);
    for (size_t c = 0; c < N; ++c)
    {
        // Reverses the winding but keeps corner 0 first: four corners come out as 0, 3, 2, 1.
        const float* corner = corners[outward >= 0.0f ? c : (N - c) % N];
        device.ImmediateVertex(corner[0], corner[1], corner[2]);
    }
}

// Here size is half an edge: a box at 0 with size 1 reaches from -1 to 1. Six faces of four
// corners give 24 vertices.
void EmitBox(GfxDevice& device, float x, float y, float z, float size)
{
    const float centre[3] = {x, y, z};
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        // The other two axes in cyclic order; for axis 1 they are 2 and 0. The winding may differ
        // between the two sides, which EmitFace evens out.
        const int32_t u = (axis + 1) % 3;
        const int32_t v = (axis + 2) % 3;
        for (const float side : {-1.0f, 1.0f})
        {
            float corners[4][3];
            const float us[4] = {-1, 1, 1, -1};
            const float vs[4] = {-1, -1, 1, 1};
            for (int32_t c = 0; c < 4; ++c)
            {
                corners[c][axis] = centre[axis] + side * size;
                corners[c][u] = centre[u] + us[c] * size;
                corners[c][v] = centre[v] + vs[c] * size;
            }
            EmitFace(device, corners, centre);
        }
    }
}

// The regular dodecahedron around a sphere of radius size: four rings of five
// vertices about z, its coordinates to three decimals.
void EmitSphere(GfxDevice& device, float x, float y, float z, float size)
{
    static const float kRings[4][5][3] = {
        {{0.607f, 0.0f, 0.795f},
         {0.188f, 0.577f, 0.795f},
         {-0.491f, 0.357f, 0.795f},
         {-0.491f, -0.357f, 0.795f},
         {0.188f, -0.577f, 0.795f}},
        {{0.982f, 0.0f, 0.188f},
         {0.304f, 0.934f, 0.188f},
         {-0.795f, 0.577f, 0.188f},
         {-0.795f, -0.577f, 0.188f},
         {0.304f, -0.934f, 0.188f}},
        {{0.795f, 0.577f, -0.188f},
         {-0.304f, 0.934f, -0.188f},
         {-0.982f, 0.0f, -0.188f},
         {-0.304f, -0.934f, -0.188f},
         {0.795f, -0.577f, -0.188f}},
        {{0.491f, 0.357f, -0.795f},
         {-0.188f, 0.577f, -0.795f},
         {-0.607f, 0.0f, -0.795f},
         {-0.188f, -0.577f, -0.795f},
         {0.491f, -0.357f, -0.795f}},
    };
    // The ratio of a regular dodecahedron's corner distance to its face distance. The table holds
    // unit vectors, so with this factor the faces touch the sphere of radius size and the corners
    // lie outside it.
    const float radius = 1.258408f * size;
    const float centre[3] = {x, y, z};
    auto at = [&](int32_t ring, int32_t k, float(&out)[3])
    {
        // Wraps in both directions, as the callers pass k - 1 and k + 1: -1 becomes 4 and 5
        // becomes 0.
        const float* unit = kRings[ring][((k % 5) + 5) % 5];
        for (int32_t i = 0; i < 3; ++i)
            out[i] = centre[i] + unit[i] * radius;
    };
    auto emitPentagon = [&](const int32_t(&ringAndIndex)[5][2])
    {
        float pentagon[5][3];
        for (int32_t c = 0; c < 5; ++c)
            at(ringAndIndex[c][0], ringAndIndex[c][1], pentagon[c]);
        // Splits the pentagon into a fan of three triangles: 0-1-2, 0-2-3 and 0-3-4. The corners
        // must therefore be listed in order around the face, in either direction.
        for (int32_t t = 1; t < 4; ++t)
        {
            const float triangle[3][3] = {{pentagon[0][0], pentagon[0][1], pentagon[0][2]},
                                          {pentagon[t][0], pentagon[t][1], pentagon[t][2]},
                                          {pentagon[t + 1][0], pentagon[t + 1][1], pentagon[t + 1][2]}};
            EmitFace(device, triangle, centre);
        }
    };
    emitPentagon({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}});
    // Each step adds one face next to the first cap and one next to the last. With the two caps
    // that makes 12 pentagons, 36 triangles and 108 vertices.
    for (int32_t k = 0; k < 5; ++k)
    {
        emitPentagon({{0, k}, {1, k}, {2, k}, {1, k + 1}, {0, k + 1}});
        emitPentagon({{3, k - 1}, {2, k - 1}, {1, k}, {2, k}, {3, k}});
    }
    emitPentagon({{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}});
}
} // namespace

// Both shapes stay far below 768 vertices, so one begun here fits into a single chunk.
void GfxDevice::ImmediateShape(int32_t shape, float x, float y, float z, float size)
{
    switch (shape)
    {
    case 0:
        ImmediateBegin(kPrimitiveQuads, nullptr);
        ImmediateNormal(0, 0, 0);
        EmitBox(*this, x, y, z, size);
        ImmediateEnd();
        break;
    case 1:
        ImmediateBegin(kPrimitiveTriangles, nullptr);
        ImmediateNormal(0, 0, 0);
        EmitSphere(*this, x, y, z, size);
        ImmediateEnd();
        break;
    default:
        ErrorString("Unknown ImmediateShape");
        break;
    }
}

void GfxDevice::ImmediateVertex(float x, float y, float z)
{
    GfxImmediateState* state = m_Immediate;
    // Vertices outside a primitive, or after a chunk could not be had, are dropped silently.
    if (state == nullptr || state->writePointer == nullptr)
        return;
    state->current.position[0] = x;
    state->current.position[1] = y;
    state->current.position[2] = z;
    WriteImmediateVertex(*state, state->current);
    if (state->count < kImmediateChunkVertices - 1)
        return;
    // With 767 vertices written, a strip's current vertex will be the last but one of the chunk.
    // It is saved now, as the next call overwrites it.
    if (state->count == kImmediateChunkVertices - 1)
    {
        if (state->topology == kPrimitiveTriangleStrip)
            state->saved = state->current;
        return;
    }
    // The chunk is full at 768 vertices. If the primitive ends exactly here, ImmediateEnd finds
    // too few vertices for a draw and merely releases the new chunk.
    DrawImmediateChunk(*state);
    RequestImmediateChunk(*state);
    if (state->topology == kPrimitiveTriangleStrip && state->writePointer != nullptr)
    {
        // Repeating the last two vertices keeps the strip unbroken: 770 vertices draw 766
        // triangles from the first chunk and 2 from the second, 768 in all. The new chunk starts
        // at vertex 766, an even position, so the winding does not flip.
        WriteImmediateVertex(*state, state->saved);
        WriteImmediateVertex(*state, state->current);
    }
}

void GfxDevice::ImmediateNormal(float x, float y, float z)
{
    if (m_Immediate == nullptr)
        return;
    float* normal = m_Immediate->current.normal;
    normal[0] = x;
    normal[1] = y;
    normal[2] = z;
}

void GfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    if (m_Immediate == nullptr)
        return;
    float* color = m_Immediate->current.color;
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
}

void GfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    if (m_Immediate == nullptr)
        return;
    // Sets all four units to the same coordinates.
    for (float* coords : m_Immediate->current.texCoords)
    {
        coords[0] = x;
        coords[1] = y;
        coords[2] = z;
    }
}

void GfxDevice::ImmediateTexCoord(int32_t unit, float x, float y, float z)
{
    // Units outside 0 to 3 are ignored, as they would write past the array.
    if (m_Immediate == nullptr || unit < 0 || unit > 3)
        return;
    float* coords = m_Immediate->current.texCoords[unit];
    coords[0] = x;
    coords[1] = y;
    coords[2] = z;
}

void GfxDevice::ImmediateBegin(int32_t topology, const void* channels)
{
    GfxImmediateState* state = m_Immediate;
    // A begin inside an open primitive is ignored, and the open one keeps its topology and
    // channels.
    if (state == nullptr || state->writePointer != nullptr)
        return;
    // When given, the pointer must refer to a 32-bit channel mask, which is copied here.
    state->channels = channels != nullptr ? *static_cast<const uint32_t*>(channels) : state->defaultChannels;
    state->topology = topology;
    RequestImmediateChunk(*state);
    // Attributes set before the begin do not carry into the primitive.
    state->current = kResetVertex;
}

// Draws what is left in the last chunk. If no chunk could be had, there is nothing to close.
void GfxDevice::ImmediateEnd()
{
    GfxImmediateState* state = m_Immediate;
    if (state == nullptr || state->writePointer == nullptr)
        return;
    DrawImmediateChunk(*state);
}
