/*
 * Defines the binary protocol by which one side records device calls and the other replays them. A
 * single macro list gives each command its enumerator, its unit types and its table entry, so the
 * writer, the reader and the lookups agree on the layout. WriteGfxCommand stores the code and then
 * the units; the reader takes the code first, selects the matching ReadGfxCommand and receives
 * copies. The units carry no type tags or lengths, so sizes, alignments and order must match
 * exactly on both sides. Publishing, waiting and releasing are left to the callers, guided by the
 * marks.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <tuple>
#include <type_traits>

#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

// The command stream between GfxDeviceClient and GfxDeviceWorker: a 32-bit
// code, then the command's units. A unit is one reservation of the stream,
// aligned to 8 when it holds an 8-byte field and to 4 otherwise, its size
// rounded up to 4. Writer and reader are made from the list below, so they
// reserve the same sequence of units; what follows the units (arrays, bulk
// data, names) is written and read by the two sides' own code.

class ThreadedBuffer;
// Units refer to client-side objects by pointer, so declarations are enough here. The stream
// copies the address alone: an object must stay alive until the worker has handled the commands
// that name it.
class ThreadedGPUSkinPoseBuffer;
struct ClientRenderSurface;
struct ClientBlendState;
struct ClientDepthState;
struct ClientStencilState;
struct ClientRasterState;
struct ClientComputeProgram;
struct ClientComputeConstantBuffer;

// A bool in its first byte.
struct GfxBool32
{
    // A plain bool given to WriteGfxCommand converts through this constructor, because Write takes
    // its arguments as the list's unit types. The unit then fills four bytes instead of one.
    GfxBool32(bool set = false) : value(set ? 1 : 0) {}
    // Explicit, so that a value read back cannot slip into integer arithmetic; it still works
    // directly as a condition.
    explicit operator bool() const { return value != 0; }
    uint8_t value;
    // Zeroed whatever the value, so true is stored as the bytes 1, 0, 0, 0 and equal flags are
    // equal byte for byte.
    uint8_t spare[3] = {};
};
static_assert(sizeof(GfxBool32) == 4);

// Records of several fields; the sizes are the stream's.
struct GfxCmdPresent
{
    // Two single bytes and the 16-bit member after them put presentIndex at offset 4, so the eight
    // bytes have no hidden gap. WriteGfxUnit copies a record whole, and a hidden gap would carry
    // indeterminate bytes into the stream; the spare members of the records below fill such gaps
    // for the same reason.
    uint8_t signal;
    uint8_t hasFlags;
    uint16_t zero;
    uint32_t presentIndex;
};
// Seven 4-byte values, 4 + 16 + 4 + 4 = 28 bytes, at alignment 4: the record can directly follow
// its code.
struct GfxCmdClear
{
    uint32_t flags;
    float color[4];
    float depth;
    int32_t stencil;
};
// Shared by SetTextures, CopyTexture and NotifyExtensionModule, so the command decides what the
// two values mean. It is one 8-byte reservation, whereas two int32_t units would be two; the forms
// must not be mixed between writer and reader.
struct GfxCmdIntPair
{
    int32_t first;
    int32_t second;
};
struct GfxCmdTextureParams
{
    uint32_t texture;
    int32_t dimension;
    int32_t filter;
    int32_t wrap;
    int32_t anisoLevel;
    float mipBias;
    uint8_t hasMipMap;
    // Completes the flag's word, so that shadowMode starts at offset 28 and the record ends at 36.
    uint8_t spare[3];
    int32_t shadowMode;
    int32_t colorSpace;
};
// Both arrays have one slot per shader stage. With 8-byte pointers the asserted 96 bytes mean six
// stages (2 x 6 x 8), so a new stage lengthens the unit and needs a new number in the assertion.
struct GfxCmdShaders
{
    GpuProgram* programs[kShaderStageCount];
    const GpuProgramParameters* parameters[kShaderStageCount];
};
struct GfxCmdConstantBuffer
{
    int32_t id;
    // Names the gap before the 64-bit size, which has to start at a multiple of 8; an initialiser
    // can then zero it.
    uint32_t spare0;
    uint64_t size;
    uint8_t hasData;
    // The flag at offset 16 and these seven bytes round the record up to 24, since its size must
    // be a multiple of its alignment of 8.
    uint8_t spare1[7];
};
// The 64-bit member makes the whole unit 8-aligned. One spare word in front of it and one at the
// end are therefore needed to reach 24 bytes without a gap.
struct GfxCmdNativeTexture
{
    uint32_t texture;
    uint32_t spare0;
    uint64_t nativeTexture;
    int32_t dimension;
    uint32_t spare1;
};
// Describes the pixels without pointing at them. The sizes are signed 32-bit values, so dataSize
// can express at most 2147483647 bytes for one upload.
struct GfxCmdUpload2D
{
    uint32_t texture;
    int32_t dimension;
    int32_t dataSize;
    int32_t width;
    int32_t height;
    int32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
    int32_t usageMode;
    int32_t colorSpace;
};
// Has a mipLevel where the full upload has a mipCount: it addresses a rectangle inside one level
// and not a chain of levels.
struct GfxCmdUploadSubData2D
{
    uint32_t texture;
    int32_t dataSize;
    int32_t mipLevel;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t format;
    int32_t colorSpace;
};
// Carries the size of one face besides the total, so a reader can step from face to face without
// deriving the distance from format, size and mip count. A single size serves for both edges
// because cube faces are square.
struct GfxCmdUploadCube
{
    uint32_t texture;
    int32_t dataSize;
    int32_t faceDataSize;
    int32_t size;
    int32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
    int32_t colorSpace;
};
// Stores one total size only; unlike the cube and array records it has no size per face or slice.
struct GfxCmdUpload3D
{
    uint32_t texture;
    int32_t dataSize;
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
};
// The data size is per slice and in 64 bits, and no total is stored. The total is the product with
// sliceCount and has to be computed in 64 bits: four slices of 1 GiB already exceed what an
// int32_t holds.
struct GfxCmdUpload2DArray
{
    uint32_t texture;
    uint32_t spare0;
    uint64_t sliceDataSize;
    int32_t width;
    int32_t height;
    int32_t sliceCount;
    int32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
    int32_t colorSpace;
    // Seven 32-bit values follow the 64-bit size; this eighth brings the record to 48 bytes, a
    // multiple of 8.
    uint32_t spare1;
};
// Six 32-bit values follow the 64-bit size and end at offset 40, so no trailing spare is needed
// here, unlike in the 2D array record.
struct GfxCmdUploadCubeArray
{
    uint32_t texture;
    uint32_t spare0;
    uint64_t faceDataSize;
    int32_t size;
    int32_t cubeCount;
    int32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
    int32_t colorSpace;
};
struct GfxCmdSparseTexture
{
    // Positional values: the compiler sees six equal integers, so writer and reader must agree on
    // the slots by themselves. Their 24 bytes also leave result 8-aligned without a spare.
    int32_t arguments[6];
    // Points into the recording side's memory. CreateSparseTexture is marked PWR, so the writer
    // waits for the worker's signal and the rectangle has to outlive only that wait.
    RectInt* result;
};
struct GfxCmdSparseTile
{
    uint32_t texture;
    int32_t tileX;
    int32_t tileY;
    int32_t mip;
    int32_t dataSize;
    int32_t rowPitch;
};
// Eight positional integers for CopyTextureElement. Reordering them on one side still compiles and
// still passes the size assertion, but changes what the copy means.
struct GfxCmdCopyElement
{
    int32_t arguments[8];
};
// As for the element copy, the slot order is part of the protocol; here there are fourteen, 56
// bytes.
struct GfxCmdCopyRegion
{
    int32_t arguments[14];
};
// A texture's name: the id and the length with the terminating zero.
struct GfxCmdTextureName
{
    uint32_t texture;
    // Counts the terminating zero, so a name of three letters has length 4. A reader must not add
    // one again.
    int32_t length;
};
// Another object's name: the object (a proxy where the client has one).
struct GfxCmdObjectName
{
    // The type is given up here because SetRenderSurfaceName, SetBufferName and SetGpuProgramName
    // share the record. The command code is what tells the reader which type to cast back to.
    const void* object;
    int32_t length;
    uint32_t spare;
};
// The two 8-byte members come first and the two 4-byte ones last, which gives 24 bytes with no gap
// to fill.
struct GfxCmdSyncUpload
{
    uint64_t fence;
    void* object;
    int32_t timeSlice;
    int32_t bufferSize;
};
struct GfxCmdUpdateBuffer
{
    ThreadedBuffer* buffer;
    int32_t usage;
    int32_t mode;
    uint64_t size;
    uint32_t uploadFlags;
    // Kept apart from size, so a nonzero size alone does not say that contents come with the
    // command.
    int32_t hasData;
};
// Offset and size are both 64 bits wide, so neither is cut when a write lies beyond 4 GiB. With
// the pointer the record is three 8-byte fields.
struct GfxCmdBufferWrite
{
    ThreadedBuffer* buffer;
    uint64_t offset;
    uint64_t size;
};
// The two counts stand for arrays that are not part of the record, which keeps it at 32 bytes for
// a draw of any length. The reader needs the counts first, to reserve the same array sizes as the
// writer did.
struct GfxCmdDrawBuffers
{
    ThreadedBuffer* indexBuffer;
    int32_t streamCount;
    int32_t rangeCount;
    VertexDeclaration* declaration;
    uint32_t channelMask;
    uint32_t spare;
};
// Four words and the 24-byte handle make 40 bytes. The handle is stored by value, so the client
// may change its own copy as soon as the command is written.
struct GfxCmdChunkRelease
{
    uint32_t stride;
    uint32_t vertices;
    uint32_t indices;
    int32_t topology;
    DynamicVBOChunkHandle chunk;
};
// Holds the handle by value like the release record: 8 + 8 + 24 + 8 = 48 bytes. The trailing spare
// is needed because rangeCount alone would end at 44, which is not a multiple of 8.
struct GfxCmdChunkDraw
{
    uint32_t channelMask;
    uint32_t availableChannels;
    VertexDeclaration* declaration;
    DynamicVBOChunkHandle chunk;
    int32_t rangeCount;
    uint32_t spare;
};
// Carries what a whole batch shares, namely the layout, the topology and the two maxima, so the
// GfxCmdBatchMesh records that follow hold only per-mesh values. EndDynamicBatch closes the
// sequence; the three commands depend on this order.
struct GfxCmdBeginBatch
{
    uint32_t channelMask;
    uint32_t layoutWord;
    uint32_t stride;
    // Fourth word of the first 16 bytes, so that the declaration pointer is 8-aligned without a
    // hidden gap.
    uint32_t spare0;
    VertexDeclaration* declaration;
    uint64_t maxVertices;
    uint64_t maxIndices;
    int32_t topology;
    uint32_t spare1;
};
// The mesh's vertex description is copied; the vertices and indices it
// points at stay the caller's until the render thread has batched them.
struct GfxCmdBatchMesh
{
    // Stored by value: changing the caller's matrix after the command is written does not affect
    // the mesh already recorded.
    Matrix4x4f matrix;
    BatchVertexSource vertices;
    uint32_t firstVertex;
    uint32_t vertexCount;
    const uint16_t* indices;
    uint32_t indexCount;
    uint32_t channels;
};
// The source description is copied, while influences, pose and destination travel as addresses, so
// those three objects must survive until the worker has handled SkinOnGPU. The sizes add up as 16
// + 24 + 12 + 4 = 56.
struct GfxCmdSkin
{
    VertexStreamSource source;
    ThreadedBuffer* influences;
    ThreadedGPUSkinPoseBuffer* pose;
    ThreadedBuffer* destination;
    int32_t vertexCount;
    int32_t bonesPerVertex;
    uint32_t channelMask;
    // Flag byte at offset 52; the three spare bytes fill its word and end the record at 56.
    uint8_t flush;
    uint8_t spare[3];
};
// Used by ResolveDepthIntoTexture as one 16-byte unit. ResolveColorSurface lists its two surfaces
// as separate units, so the two commands reserve differently although they carry the same kinds of
// pointer.
struct GfxCmdSurfacePair
{
    ClientRenderSurface* source;
    ClientRenderSurface* destination;
};
// The pointer comes first, so the two 32-bit values follow it without a gap and the record is 16
// bytes.
struct GfxCmdLoadStore
{
    ClientRenderSurface* surface;
    int32_t bits;
    int32_t keepMask;
};
// The rectangle takes 16 bytes and the two pointers another 16. Both pointers refer to memory of
// the recording side, which must keep it valid until the wait that CaptureScreenshot's PWR mark
// asks for is over.
struct GfxCmdScreenshot
{
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    uint8_t* pixels;
    uint8_t* result;
};
// The six integers between the two pointers take 24 bytes, so result is 8-aligned again at offset
// 32. ReadbackImage is marked PW: image and result have to stay valid until the worker signals.
struct GfxCmdReadback
{
    ImageReference* image;
    int32_t left;
    int32_t bottom;
    int32_t width;
    int32_t height;
    int32_t destX;
    int32_t destY;
    uint8_t* result;
};
// Names surfaces at both ends and has no result pointer, so GrabIntoRenderTexture is marked PR and
// the writer goes on without waiting, unlike for a read-back into memory.
struct GfxCmdGrab
{
    ClientRenderSurface* color;
    ClientRenderSurface* depth;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};
// Shared by ImmediateVertex, ImmediateNormal and ImmediateTexCoordAll; the code alone tells a
// position from a direction or a coordinate.
struct GfxCmdVector3
{
    float x, y, z;
};
struct GfxCmdVector4
{
    float x, y, z, w;
};
// ImmediateTexCoord needs the unit as well as the coordinate; the variant for all units uses
// GfxCmdVector3 instead. Writing one record under the other's code would shift the stream by four
// bytes.
struct GfxCmdTexCoord
{
    int32_t unit;
    float x, y, z;
};
struct GfxCmdImmediateBegin
{
    int32_t topology;
    int32_t hasChannels;
};
// The three untyped addresses are told apart by position only, so exchanging two of them compiles
// without complaint. The flag and its seven spare bytes complete the fifth 8-byte slot, which
// gives 40 bytes.
struct GfxCmdResolveCompute
{
    ClientComputeProgram* program;
    const void* constantBuffers;
    const void* resources;
    const void* samplers;
    uint8_t flag;
    uint8_t spare[7];
};
// Four addresses without a type, in a fixed order that both sides must keep. The command is marked
// R and not W, so the writer does not wait for the worker to use them.
struct GfxCmdComputeResources
{
    const void* textures;
    const void* samplers;
    const void* buffers;
    const void* randomWrites;
};
using GfxReleaseFunction = void (*)(void*);

// These sizes are what the reader advances by, so a changed record fails here at compile time.
// When one fails deliberately, check for a new gap to fill before changing the number.
static_assert(sizeof(GfxCmdPresent) == 8 && sizeof(GfxCmdClear) == 28 && sizeof(GfxCmdTextureParams) == 36 && sizeof(GfxCmdShaders) == 96);
static_assert(sizeof(GfxCmdConstantBuffer) == 24 && sizeof(GfxCmdNativeTexture) == 24 && sizeof(GfxCmdUpload2D) == 40);
static_assert(sizeof(GfxCmdUploadSubData2D) == 36 && sizeof(GfxCmdUploadCube) == 32 && sizeof(GfxCmdUpload3D) == 32);
// Records with pointers fix the pointer width too: GfxCmdSparseTexture is 24 + 8 = 32 with 8-byte
// pointers and would be 28 with 4-byte ones.
static_assert(sizeof(GfxCmdUpload2DArray) == 48 && sizeof(GfxCmdUploadCubeArray) == 40 && sizeof(GfxCmdSparseTexture) == 32);
static_assert(sizeof(GfxCmdSparseTile) == 24 && sizeof(GfxCmdCopyElement) == 32 && sizeof(GfxCmdCopyRegion) == 56);
static_assert(sizeof(GfxCmdObjectName) == 16 && sizeof(GfxCmdUpdateBuffer) == 32 && sizeof(GfxCmdBufferWrite) == 24);
static_assert(sizeof(GfxCmdDrawBuffers) == 32 && sizeof(GfxCmdChunkRelease) == 40 && sizeof(GfxCmdChunkDraw) == 48);
static_assert(sizeof(GfxCmdBeginBatch) == 48 && sizeof(GfxCmdSkin) == 56 && sizeof(GfxCmdScreenshot) == 32);
static_assert(sizeof(GfxCmdReadback) == 40 && sizeof(GfxCmdGrab) == 32 && sizeof(GfxCmdResolveCompute) == 40);
// These types belong to other headers but are stored by value: RenderTargetSetup is a unit itself,
// VertexStreamSource sits in the skin record and the handle in the chunk records. A field added to
// one of them would silently lengthen the stream's units without this check.
static_assert(sizeof(RenderTargetSetup) == 112 && sizeof(VertexStreamSource) == 16 && sizeof(DynamicVBOChunkHandle) == 24);

// Marks: P the writer publishes right after the command; W it then waits for
// the worker's sync signal; R the worker releases the read space after it.
enum GfxCommandMark : uint32_t
{
    // The marks are bits and combine by OR. WriteGfxCommand acts on none of them: it only fills
    // the stream, and a command without this bit becomes visible to the worker with a later
    // publish.
    kGfxCommandPublish = 1,
    // Gives the recording side a point at which the command is known to be finished. The records
    // with a result pointer (sparse texture, screenshot and read-back) belong to commands with
    // this bit, because the memory behind the pointer is the caller's.
    kGfxCommandWait = 2,
    // Space in the ring can be overwritten once released. A command without this bit keeps its
    // bytes there until a later release covers them too.
    kGfxCommandRelease = 4,
};
// The last column of a row is pasted onto this prefix, so a combination with no definition here,
// such as WR, does not compile.
#define KORVA_GFX_MARKS_N 0u
#define KORVA_GFX_MARKS_P kGfxCommandPublish
#define KORVA_GFX_MARKS_R kGfxCommandRelease
#define KORVA_GFX_MARKS_PR (kGfxCommandPublish | kGfxCommandRelease)
// Waiting appears only together with publishing: the worker cannot signal for a command it has not
// been shown. The value is 1 + 2 = 3.
#define KORVA_GFX_MARKS_PW (kGfxCommandPublish | kGfxCommandWait)
// All three bits, 7. The space is released as well as the wait ended, as for CaptureScreenshot;
// ReadbackImage has PW and leaves its space to a later release.
#define KORVA_GFX_MARKS_PWR (kGfxCommandPublish | kGfxCommandWait | kGfxCommandRelease)

// Every command: X(code, name, units, marks). The name is the device
// operation the worker performs, or what the command does where it is none.
// The codes not listed (10002, 10022 to 10025, 10028, 10029, 10039, 10044,
// 10084, 10106, 10114, 10121 to 10126, 10132 to 10140, 10166, 10171, 10172)
// are reserved: no writer emits them, and the worker reports them as unknown.
// New commands take codes above 10180.
#define KORVA_GFX_COMMANDS(X)                                                                                                              \
    /* Frame, state reset and synchronisation. */                                                                                          \
    X(10001, InvalidateState, (), N)                                                                                                       \
    X(10081, BeginFrame, (), N)                                                                                                            \
    X(10082, EndFrame, (), N)                                                                                                              \
    X(10083, PresentFrame, (GfxCmdPresent), P)                                                                                             \
    X(10085, Flush, (), PR)                                                                                                                \
    X(10086, Finish, (), PW)                                                                                                               \
    X(10087, CPUFence, (), P)                                                                                                              \
    X(10098, ResetDeviceState, (uint64_t, ClientRenderSurface*, ClientRenderSurface*), PW)                                                 \
    X(10099, ResetFrameStats, (), N)                                                                                                       \
    X(10100, BeginFrameStats, (), N)                                                                                                       \
    X(10101, EndFrameStats, (), N)                                                                                                         \
    X(10102, SaveStats, (), N)                                                                                                             \
    X(10103, RestoreStats, (), N)                                                                                                          \
    X(10104, StatsRequest, (), N)                                                                                                          \
    X(10108, Quit, (), PW)                                                                                                                 \
    X(10130, AcquireThreadOwnership, (), PW)                                                                                               \
    X(10131, ReleaseThreadOwnership, (), PW)                                                                                               \
    X(10141, BroadcastPluginEvent, (int32_t), N)                                                                                           \
    X(10142, IssuePluginEvent, (GfxPluginCallback, int32_t), N)                                                                            \
    X(10173, CreateGpuProgram, (), P)                                                                                                      \
    X(10178, SetActiveDisplay, (int32_t), P)                                                                                               \
    /* Render state and transforms. */                                                                                                     \
    X(10003, SetFrameResourceCount, (int32_t), N)                                                                                          \
    X(10004, Clear, (GfxCmdClear), PR)                                                                                                     \
    X(10005, SetUserBackfaceMode, (GfxBool32), N)                                                                                          \
    X(10006, SetForceCullMode, (int32_t), N)                                                                                               \
    X(10007, SetInvertProjectionMatrix, (GfxBool32), N)                                                                                    \
    X(10008, BlendBarrier, (), N)                                                                                                          \
    X(10009, CreateBlendState, (ClientBlendState*), PR)                                                                                    \
    X(10010, CreateDepthState, (ClientDepthState*), PR)                                                                                    \
    X(10011, CreateStencilState, (ClientStencilState*), PR)                                                                                \
    X(10012, CreateRasterState, (ClientRasterState*), PR)                                                                                  \
    X(10013, SetBlendState, (const ClientBlendState*), N)                                                                                  \
    X(10014, SetDepthState, (const ClientDepthState*), N)                                                                                  \
    X(10015, SetStencilState, (const ClientStencilState*, int32_t), N)                                                                     \
    X(10016, SetRasterState, (const ClientRasterState*), N)                                                                                \
    X(10017, SetSRGBWrite, (GfxBool32), N)                                                                                                 \
    X(10107, SetWireframe, (GfxBool32), N)                                                                                                 \
    X(10018, SetWorldMatrix, (Matrix4x4f), N)                                                                                              \
    X(10019, SetViewMatrix, (Matrix4x4f), N)                                                                                               \
    X(10020, SetProjectionMatrix, (Matrix4x4f), N)                                                                                         \
    X(10021, UpdateViewProjectionMatrix, (), N)                                                                                            \
    X(10026, SetOddNegativeScale, (GfxBool32), N)                                                                                          \
    X(10027, SetViewport, (RectInt), N)                                                                                                    \
    X(10030, SetScissorRect, (RectInt), N)                                                                                                 \
    X(10031, DisableScissor, (), N)                                                                                                        \
    X(10105, SetGlobalDepthBias, (float, float), R)                                                                                        \
    X(10168, SetStereoTarget, (int32_t), N)                                                                                                \
    X(10169, SetStereoMode, (int32_t), N)                                                                                                  \
    X(10170, NotifyExtensionModule, (GfxCmdIntPair), N)                                                                                    \
    /* Textures, programs and shader data. */                                                                                              \
    X(10032, SetTextures, (GfxCmdIntPair), N)                                                                                              \
    X(10033, SetTextureParams, (GfxCmdTextureParams), PR)                                                                                  \
    X(10034, SetShaderPropertiesCopied, (uint64_t), N)                                                                                     \
    X(10035, SetShaderPropertiesShared, (ShaderPropertySheet*), N)                                                                         \
    X(10036, SetShaders, (GfxCmdShaders), N)                                                                                               \
    X(10037, DestroySubProgram, (SubProgram*), N)                                                                                          \
    X(10167, DestroyGpuProgram, (GpuProgram*), N)                                                                                          \
    X(10038, UpdateConstantBuffer, (GfxCmdConstantBuffer), R)                                                                              \
    X(10066, GenerateMips, (ClientRenderSurface*), R)                                                                                      \
    X(10067, RegisterNativeTexture, (GfxCmdNativeTexture), P)                                                                              \
    X(10068, UnregisterNativeTexture, (uint32_t), P)                                                                                       \
    X(10069, UploadTexture2D, (GfxCmdUpload2D), PR)                                                                                        \
    X(10070, UploadTextureSubData2D, (GfxCmdUploadSubData2D), PR)                                                                          \
    X(10071, UploadTextureCube, (GfxCmdUploadCube), PR)                                                                                    \
    X(10072, UploadTexture3D, (GfxCmdUpload3D), PR)                                                                                        \
    X(10073, UploadTexture2DArray, (GfxCmdUpload2DArray), PR)                                                                              \
    X(10074, UploadTextureCubeArray, (GfxCmdUploadCubeArray), PR)                                                                          \
    X(10075, DeleteTexture, (uint32_t), R)                                                                                                 \
    X(10076, CreateSparseTexture, (GfxCmdSparseTexture), PWR)                                                                              \
    X(10077, UploadSparseTextureTile, (GfxCmdSparseTile), R)                                                                               \
    X(10078, CopyTexture, (GfxCmdIntPair), R)                                                                                              \
    X(10079, CopyTextureElement, (GfxCmdCopyElement), R)                                                                                   \
    X(10080, CopyTextureRegion, (GfxCmdCopyRegion), R)                                                                                     \
    X(10174, SetTextureName, (GfxCmdTextureName), N)                                                                                       \
    X(10175, SetRenderSurfaceName, (GfxCmdObjectName), N)                                                                                  \
    X(10176, SetBufferName, (GfxCmdObjectName), N)                                                                                         \
    X(10177, SetGpuProgramName, (GfxCmdObjectName), N)                                                                                     \
    X(10179, AsyncResourceUpload, (int32_t, int32_t, uint32_t), P)                                                                         \
    X(10180, SyncAsyncResourceUpload, (GfxCmdSyncUpload), P)                                                                               \
    /* Buffers, geometry and drawing. */                                                                                                   \
    X(10109, CreateIndexBuffer, (ThreadedBuffer*), P)                                                                                      \
    X(10110, CreateVertexBuffer, (ThreadedBuffer*), P)                                                                                     \
    X(10111, DeleteBuffer, (ThreadedBuffer*), P)                                                                                           \
    X(10112, UpdateBuffer, (GfxCmdUpdateBuffer), N)                                                                                        \
    X(10113, BufferWrite, (GfxCmdBufferWrite), P)                                                                                          \
    X(10115, DrawBuffers, (GfxCmdDrawBuffers), PR)                                                                                         \
    X(10116, DynamicVBOChunkRelease, (GfxCmdChunkRelease), PR)                                                                             \
    X(10117, DynamicVBOChunkDraw, (GfxCmdChunkDraw), PR)                                                                                   \
    X(10118, DynamicVBOFrameEnd, (uint64_t), PR)                                                                                           \
    X(10040, SyncAllGeometryJobs, (), PR)                                                                                                  \
    X(10041, SyncGeometryJob, (uint32_t), N)                                                                                               \
    X(10042, ScheduleGeometryJobs, (GeometryJobFunction, int32_t), PR)                                                                     \
    X(10043, ScheduleDynamicVBOGeometryJobs,                                                                                               \
      (DynamicGeometryJobFunction, GfxReleaseFunction, int32_t, DynamicGeometryJobSet*, int32_t, DynamicVBOChunkHandle), PR)               \
    X(10045, BeginDynamicBatch, (GfxCmdBeginBatch), N)                                                                                     \
    X(10046, DynamicBatchMesh, (GfxCmdBatchMesh), PR)                                                                                      \
    X(10047, EndDynamicBatch, (uint32_t), PR)                                                                                              \
    X(10048, NotifyApplyPass, (), N)                                                                                                       \
    X(10049, ReleaseSharedMeshData, (ThreadSharedObject*), N)                                                                              \
    X(10050, ReleaseSharedTextureData, (ThreadSharedObject*), N)                                                                           \
    X(10051, ReleaseThreadSharedObject, (ThreadSharedObject*), N)                                                                          \
    X(10052, CreateGPUSkinPoseBuffer, (ThreadedGPUSkinPoseBuffer*), P)                                                                     \
    X(10053, DeleteGPUSkinPoseBuffer, (ThreadedGPUSkinPoseBuffer*), P)                                                                     \
    X(10054, UpdateSkinPoseBuffer, (ThreadedGPUSkinPoseBuffer*, int32_t), P)                                                               \
    X(10055, SkinOnGPU, (GfxCmdSkin), PR)                                                                                                  \
    /* Render surfaces and read-back. */                                                                                                   \
    X(10127, AllocRenderSurface, (ClientRenderSurface*, GfxBool32), R)                                                                     \
    X(10129, DeallocRenderSurface, (ClientRenderSurface*), R)                                                                              \
    X(10056, CreateColorRenderSurfacePlatform, (ClientRenderSurface*, int32_t), R)                                                         \
    X(10057, CreateDepthRenderSurfacePlatform, (ClientRenderSurface*, int32_t), R)                                                         \
    X(10058, RebindRenderSurfaceTexture, (ClientRenderSurface*, uint32_t), R)                                                              \
    X(10059, DestroyRenderSurfacePlatform, (ClientRenderSurface*), R)                                                                      \
    X(10128, AliasRenderSurfacePlatform, (ClientRenderSurface*, ClientRenderSurface*), R)                                                  \
    X(10060, DiscardContents, (ClientRenderSurface*), R)                                                                                   \
    X(10061, SetRenderTargets, (RenderTargetSetup), PR)                                                                                    \
    X(10062, ResolveColorSurface, (ClientRenderSurface*, ClientRenderSurface*), R)                                                         \
    X(10063, ResolveDepthIntoTexture, (GfxCmdSurfacePair), R)                                                                              \
    X(10064, SetBackBufferColorDepthSurface, (ClientRenderSurface*, ClientRenderSurface*), P)                                              \
    X(10065, SetSurfaceLoadStoreAction, (GfxCmdLoadStore), R)                                                                              \
    X(10095, CaptureScreenshot, (GfxCmdScreenshot), PWR)                                                                                   \
    X(10096, ReadbackImage, (GfxCmdReadback), PW)                                                                                          \
    X(10097, GrabIntoRenderTexture, (GfxCmdGrab), PR)                                                                                      \
    /* Immediate mode. */                                                                                                                  \
    X(10088, ImmediateVertex, (GfxCmdVector3), PR)                                                                                         \
    X(10089, ImmediateNormal, (GfxCmdVector3), R)                                                                                          \
    X(10090, ImmediateColor, (GfxCmdVector4), R)                                                                                           \
    X(10091, ImmediateTexCoordAll, (GfxCmdVector3), R)                                                                                     \
    X(10092, ImmediateTexCoord, (GfxCmdTexCoord), R)                                                                                       \
    X(10093, ImmediateBegin, (GfxCmdImmediateBegin), P)                                                                                    \
    X(10094, ImmediateEnd, (), PR)                                                                                                         \
    /* Compute, random-write targets and procedural draws. */                                                                              \
    X(10143, SetComputeBufferData, (uint32_t, uint64_t), N)                                                                                \
    X(10144, GetComputeBufferData, (uint32_t, uint64_t, void*), PWR)                                                                       \
    X(10145, SetComputeBufferCounterValue, (uint32_t, uint32_t), N)                                                                        \
    X(10146, CopyComputeBufferCount, (uint32_t, uint32_t, uint32_t), N)                                                                    \
    X(10147, SetRandomWriteTargetTexture, (int32_t, uint32_t), N)                                                                          \
    X(10148, SetRandomWriteTargetBuffer, (int32_t, uint32_t), N)                                                                           \
    X(10149, ClearRandomWriteTargets, (), N)                                                                                               \
    X(10150, CreateComputeProgram, (ClientComputeProgram*, uint64_t), N)                                                                   \
    X(10151, DestroyComputeProgram, (ClientComputeProgram*), N)                                                                            \
    X(10152, ResolveComputeProgramResources, (GfxCmdResolveCompute), PW)                                                                   \
    X(10153, CreateComputeConstantBuffers, (int32_t), R)                                                                                   \
    X(10154, DestroyComputeConstantBuffers, (int32_t), R)                                                                                  \
    X(10155, CreateComputeBuffer, (uint32_t, uint64_t, uint64_t, uint32_t), N)                                                             \
    X(10156, DestroyComputeBuffer, (uint32_t), N)                                                                                          \
    X(10157, UpdateComputeConstantBuffers, (int32_t, uint32_t), R)                                                                         \
    X(10158, PrepareComputeResource, (ClientComputeProgram*), N)                                                                           \
    X(10159, UpdateComputeResources, (GfxCmdComputeResources), R)                                                                          \
    X(10160, DispatchComputeProgram, (ClientComputeProgram*, uint32_t, uint32_t, uint32_t), N)                                             \
    X(10161, DispatchComputeProgramIndirect, (ClientComputeProgram*, uint32_t, uint32_t), N)                                               \
    X(10162, DrawProcedural, (int32_t, int32_t, int32_t), N)                                                                               \
    X(10163, DrawProceduralIndirect, (int32_t, uint32_t, uint32_t), N)                                                                     \
    X(10164, DrawProceduralIndexed, (int32_t, ThreadedBuffer*, int32_t, int32_t, int32_t), N)                                              \
    X(10165, DrawProceduralIndexedIndirect, (int32_t, ThreadedBuffer*, uint32_t, uint32_t), N)

// Unscoped with uint32_t underneath, so an enumerator serves directly as a template argument:
// WriteGfxCommand<kGfxCommandClear>(stream, clear). The enumerators follow the list, whose order
// is by topic and not by number.
enum GfxCommandCode : uint32_t
{
// The name becomes the end of an identifier in this scope. A command therefore cannot be called
// Publish, Wait, Release, First or Last, since those constants exist already.
#define KORVA_GFX_COMMAND_CODE(code, name, units, marks) kGfxCommand##name = code,
    KORVA_GFX_COMMANDS(KORVA_GFX_COMMAND_CODE)
#undef KORVA_GFX_COMMAND_CODE
};
// Lowest code of the lookup index, which has one slot for each number up to the last code, listed
// or not: 10180 - 10001 + 1 = 180 slots.
constexpr uint32_t kGfxCommandFirst = 10001;
// Has to be raised together with a new highest command. A listed code beyond it would index
// outside the table while the index is built in a constant expression, which stops the build.
constexpr uint32_t kGfxCommandLast = 10180;
// Display lists: the call (the list pointer, then its patch values) and the
// end of a list's bytes. Only lists write them and the worker reads them
// itself, so they stay out of the list above and its tables.
constexpr uint32_t kGfxCommandCallDisplayList = 10119;
// Both display-list codes lie inside the first-to-last range, yet the lookups answer as for a
// reserved code: no name, no marks, not a command. A reader has to test for them before it treats
// a failed lookup as an error.
constexpr uint32_t kGfxCommandEndDisplayList = 10120;

// Whether the code is one the list gives (the reserved codes are not).
bool IsGfxCommandCode(uint32_t code);
// The list's name of the code, or null.
const char* GetGfxCommandName(uint32_t code);
// Gives 0 for a code the list does not have, the same as for a listed command marked N. Use
// IsGfxCommandCode where the two must be told apart.
uint32_t GetGfxCommandMarks(uint32_t code);
// Every listed code, in list order.
const uint32_t* GetGfxCommandCodes(size_t& count);

// ---- Units ----

template <class T> constexpr uint32_t kGfxUnitAlignment = alignof(T) > 4 ? 8u : 4u;
// Adding 3 and clearing the low two bits rounds up to a multiple of 4: one byte becomes 4, five
// become 8, and 28 stays 28. The next unit or code therefore starts on a 4-byte boundary.
template <class T> constexpr uint32_t kGfxUnitSize = static_cast<uint32_t>((sizeof(T) + 3) & ~size_t(3));

// One unit, its padding cleared so that the stream's bytes are reproducible.
template <class T> inline void WriteGfxUnit(ThreadedStreamBuffer& stream, const T& value)
{
    // The value crosses the stream as raw bytes and no constructor or destructor runs for the
    // stored copy, so types that own something are excluded. Raw pointers pass the check, but what
    // they point at is not copied.
    static_assert(std::is_trivially_copyable_v<T>);
    // The size and alignment depend on T alone. ReadGfxUnit with the same T asks for the same
    // pair, which is what keeps the two positions in step.
    void* destination = stream.GetWriteDataPointer(kGfxUnitSize<T>, kGfxUnitAlignment<T>);
    // Without space the unit is left out and nothing is written.
    if (destination == nullptr)
        return;
    std::memcpy(destination, &value, sizeof(T));
    // Clears only the bytes added by rounding, after the value itself. The condition is decided at
    // compile time, so a unit whose size is already a multiple of 4 pays nothing. Gaps inside a
    // record are not touched here; the spare fields cover those.
    if constexpr (kGfxUnitSize<T> != sizeof(T))
        std::memset(static_cast<uint8_t*>(destination) + sizeof(T), 0, kGfxUnitSize<T> - sizeof(T));
}

// The unit in place in the stream; null only when a finite stream ends.
template <class T> inline const T* ReadGfxUnit(ThreadedStreamBuffer& stream)
{
    // No copy is made: the pointer leads into the stream's own memory and is good only until that
    // space is released. T must be the type that was written, since nothing in the stream would
    // reveal a mismatch.
    return static_cast<const T*>(stream.GetReadDataPointer(kGfxUnitSize<T>, kGfxUnitAlignment<T>));
}

// n bytes in place, 4-aligned, the reservation rounded up to 4.
void WriteGfxBytes(ThreadedStreamBuffer& stream, const void* data, size_t size);
// The size must be the one given to WriteGfxBytes, or a value that rounds to the same multiple of
// 4; 5 and 8 both consume eight bytes. The padding lies after the requested bytes and must not be
// taken for data.
const void* ReadGfxBytes(ThreadedStreamBuffer& stream, size_t size);
// An array of n elements as one unit of the given alignment.
void* ReserveGfxArray(ThreadedStreamBuffer& stream, size_t bytes, uint32_t alignment);
// The alignment must repeat the one given to ReserveGfxArray. A different value may skip another
// number of bytes, after which this array and everything behind it are read from the wrong place.
const void* ReadGfxArray(ThreadedStreamBuffer& stream, size_t bytes, uint32_t alignment);

// The reader takes copies: a later bulk read releases the ring past the
// units, and the writer may then overwrite them.
template <class... Units> struct GfxUnitList
{
    // Zero for commands whose unit list is empty, such as Flush; these consist of the code alone.
    static constexpr size_t kCount = sizeof...(Units);
    using Values = std::tuple<Units...>;

    // The comma fold runs from left to right, so the units enter the stream in the list's order,
    // and an empty list writes nothing. The parameters have the listed types, so an int passed for
    // a uint64_t unit is converted first and still takes eight bytes.
    static void Write(ThreadedStreamBuffer& stream, const Units&... units) { (WriteGfxUnit<Units>(stream, units), ...); }
    // Works in three steps: locate all the units in place, check that none is missing, then copy
    // them out. The copies are made before the function returns, so they do not depend on the ring
    // space once the caller goes on reading.
    static std::optional<Values> Read(ThreadedStreamBuffer& stream)
    {
        // The braces matter: a braced list evaluates its calls from left to right, whereas the
        // arguments of a parenthesised call have no fixed order. With units of different sizes,
        // another order would take each one from the wrong bytes.
        const std::tuple<const Units*...> pointers{ReadGfxUnit<Units>(stream)...};
        // Stays true for a command without units, which then returns an empty tuple and not
        // nullopt.
        bool complete = true;
        // One missing unit is enough to clear the flag, and later ones cannot set it again. All
        // reads have been made by now, so nothing is skipped in the stream.
        std::apply([&](const auto*... unit) { ((complete = complete && unit != nullptr), ...); }, pointers);
        // A command cut off by the end of a finite stream is dropped whole; the caller never sees
        // a tuple with some of its values missing. It also keeps the copy below from following a
        // null pointer.
        if (!complete)
            return std::nullopt;
        // Copies each unit by value into the tuple, in list order, so std::get<0> is the first
        // unit of the command's row.
        return std::apply([](const auto*... unit) { return Values{*unit...}; }, pointers);
    }
};

// Declared but not defined for the general case, so writing or reading an unlisted code fails to
// compile. That includes the two display-list codes, whose code word has to be written with
// WriteGfxUnit directly. A number listed twice is also caught, as a second definition of the same
// specialisation.
template <uint32_t Code> struct GfxCommandTraits;
// Strips the parentheses around a row's unit types: (int32_t, uint32_t) becomes int32_t, uint32_t
// between the angle brackets. The parentheses are what lets several types pass through the list as
// one macro argument.
#define KORVA_GFX_UNIT_TYPES(...) __VA_ARGS__
// Makes the unit types and marks of one row available at compile time under its code.
// GetGfxCommandMarks takes the same column at run time, so the two cannot differ.
#define KORVA_GFX_COMMAND_TRAITS(code, name, units, marks)                                                                                 \
    template <> struct GfxCommandTraits<code>                                                                                              \
    {                                                                                                                                      \
        using Units = GfxUnitList<KORVA_GFX_UNIT_TYPES units>;                                                                             \
        static constexpr uint32_t kMarks = KORVA_GFX_MARKS_##marks;                                                                        \
    };
// One specialisation for each row; no semicolon is needed because the macro's struct ends with its
// own.
KORVA_GFX_COMMANDS(KORVA_GFX_COMMAND_TRAITS)
#undef KORVA_GFX_COMMAND_TRAITS

// The code and the command's units; what follows them is the caller's.
template <uint32_t Code, class... Args> inline void WriteGfxCommand(ThreadedStreamBuffer& stream, const Args&... units)
{
    using Units = typename GfxCommandTraits<Code>::Units;
    // Checks the number of units only. Their types are matched by implicit conversion in Write,
    // where a wider integer would be narrowed, so arguments should already have the listed types.
    static_assert(Units::kCount == sizeof...(Args), "the command's units");
    // The code goes first and always as a 4-byte unit, because the reader must know it before it
    // can tell how many bytes of which types come next.
    WriteGfxUnit<uint32_t>(stream, Code);
    // Ends with the last unit and does not publish. Arrays or bulk data for the same command
    // therefore have to be written after this call and before the publish its marks ask for.
    Units::Write(stream, units...);
}

// Copies of the units after a code already read.
template <uint32_t Code> inline std::optional<typename GfxCommandTraits<Code>::Units::Values> ReadGfxCommand(ThreadedStreamBuffer& stream)
{
    // The code must already have been consumed, otherwise its four bytes would be taken for the
    // first unit. Code is a template argument, so a reader branches on the value it read and names
    // the matching constant in each branch. The result is nullopt if a unit is missing.
    return GfxCommandTraits<Code>::Units::Read(stream);
}
