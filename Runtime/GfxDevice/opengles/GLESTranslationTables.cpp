/*
 * Translates the engine's numeric formats and state values into GL enums. Build starts from
 * constant tables and adjusts the format records, targets and labels to the device's caps and GL
 * level, so it must run before the lookups that read members. Texture lookups go in two steps: an
 * engine format gives a record index, moved to its sRGB twin if wanted, and GetFormat gives the
 * record. The static lookups need no Build and index fixed tables. The two functions near the end
 * use those to translate whole blend and stencil descriptions ahead of drawing.
 */
#include "Runtime/GfxDevice/opengles/GLESTranslationTables.h"

#include <cstring>

#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
// Desktop values the ES headers leave out.
constexpr uint32_t kGLMultisample = 0x809D;
constexpr uint32_t kGLLineSmooth = 0x0B20;
constexpr uint32_t kGLPolygonOffsetLine = 0x2A02;
constexpr uint32_t kGLTextureCubeMapSeamless = 0x884F;
constexpr uint32_t kGLProgramPointSize = 0x8642;

// Short names that keep the table below readable. The fifth number of each record is a row of
// kGLESSwizzles; for plain colour records the last is the bytes per texel, such as 12 for
// GL_RGB32F.
constexpr uint32_t kSt = kGLESFormatImmutable;
constexpr uint32_t kCmp = kGLESFormatCompressed;
constexpr uint32_t kEtc = kGLESFormatETCFamily;

// The records as they are on a device with immutable storage; Build drops the
// storage flag without it and fills the entries marked 0 here that depend on
// the device.
constexpr GLESFormatRecord kGLESBaseFormats[GLESTranslationTables::kFormatCount] = {
    {0, 0, 0, 0, 0, 0},
    {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, kSt, 3, 3},
    {0, 0, GL_UNSIGNED_BYTE, kSt, 3, 3},
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, kSt, 4, 4},
    {0, 0, GL_UNSIGNED_BYTE, kSt, 4, 4},
    {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, kSt, 5, 3},
    {0, 0, GL_UNSIGNED_BYTE, kSt, 5, 3},
    {0, 0, GL_UNSIGNED_BYTE, kSt, 6, 4},
    {0, 0, GL_UNSIGNED_BYTE, kSt, 6, 4},
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, kSt, 8, 4},
    {0, GL_RGBA, GL_UNSIGNED_BYTE, kSt, 8, 4},
    {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, kSt, 4, 4},
    {GL_R8, GL_RED, GL_UNSIGNED_BYTE, kSt, 1, 1},
    {0, 0, GL_UNSIGNED_BYTE, 0, 7, 1},
    {GL_R16_EXT, GL_RED, GL_UNSIGNED_SHORT, kSt, 7, 2},
    {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, kSt, 3, 2},
    {GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, kSt, 4, 2},
    {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, kSt, 4, 2},
    {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, kSt, 6, 2},
    {GL_R16F, GL_RED, 0, kSt | kGLESFormatHalf, 1, 2},
    {GL_RG16F, GL_RG, 0, kSt | kGLESFormatHalf, 2, 4},
    {GL_RGBA16F, GL_RGBA, 0, kSt | kGLESFormatHalf, 4, 8},
    {GL_R32F, GL_RED, GL_FLOAT, kSt | kGLESFormatFloat, 1, 4},
    {GL_RG32F, GL_RG, GL_FLOAT, kSt | kGLESFormatFloat, 2, 8},
    {GL_RGB32F, GL_RGB, GL_FLOAT, kSt | kGLESFormatFloat, 3, 12},
    {GL_RGBA32F, GL_RGBA, GL_FLOAT, kSt | kGLESFormatFloat, 4, 16},
    {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, kSt, 3, 4},
    {GL_R32I, GL_RED_INTEGER, GL_INT, kSt | kGLESFormatInteger, 1, 4},
    {GL_RG32I, GL_RG_INTEGER, GL_INT, kSt | kGLESFormatInteger, 2, 8},
    {GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, kSt | kGLESFormatInteger, 4, 16},
    {0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, kSt | kGLESFormatDepth, 4, 2},
    {0, 0, 0, kSt | kGLESFormatDepth | kGLESFormatStencil, 4, 3},
    {GL_STENCIL_INDEX8, 0, 0, kSt | kGLESFormatStencil, 4, 1},
    {GL_COVERAGE_COMPONENT4_NV, 0, 0, kSt, 4, 0},
    {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, kSt | kCmp, 3, 8},
    {0, 0, 0, kSt | kCmp, 3, 8},
    {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, kSt | kCmp, 4, 16},
    {0, 0, 0, kSt | kCmp, 4, 16},
    {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, kSt | kCmp, 4, 16},
    {0, 0, 0, kSt | kCmp, 4, 16},
    {GL_COMPRESSED_RED_RGTC1_EXT, 0, 0, kSt | kCmp, 1, 8},
    {GL_COMPRESSED_RED_GREEN_RGTC2_EXT, 0, 0, kSt | kCmp, 2, 16},
    {GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT_EXT, 0, 0, kSt | kCmp, 3, 16},
    {GL_COMPRESSED_RGBA_BPTC_UNORM_EXT, 0, 0, kSt | kCmp, 4, 16},
    {0, 0, 0, kSt | kCmp, 4, 16},
    {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, kSt | kCmp, 3, 32},
    {0, 0, 0, kSt | kCmp, 3, 32},
    {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, kSt | kCmp, 3, 32},
    {0, 0, 0, kSt | kCmp, 3, 32},
    {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, kSt | kCmp, 4, 32},
    {0, 0, 0, kSt | kCmp, 4, 32},
    {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, kSt | kCmp, 4, 32},
    {0, 0, 0, kSt | kCmp, 4, 32},
    {GL_ATC_RGB_AMD, 0, 0, kSt | kCmp, 3, 8},
    {GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 0, kSt | kCmp, 4, 16},
    {0, 0, 0, kSt | kCmp | kEtc, 3, 16},
    {0, 0, 0, kSt | kCmp | kEtc, 3, 16},
    {GL_COMPRESSED_RGB8_ETC2, 0, 0, kSt | kCmp | kEtc, 3, 8},
    {GL_COMPRESSED_SRGB8_ETC2, 0, 0, kSt | kCmp | kEtc, 3, 8},
    {GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, kSt | kCmp | kEtc, 4, 8},
    {GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, kSt | kCmp | kEtc, 4, 8},
    {GL_COMPRESSED_RGBA8_ETC2_EAC, 0, 0, kSt | kCmp | kEtc, 4, 16},
    {GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC, 0, 0, kSt | kCmp | kEtc, 4, 16},
    {GL_COMPRESSED_R11_EAC, 0, 0, kSt | kCmp | kEtc, 1, 8},
    {GL_COMPRESSED_SIGNED_R11_EAC, 0, 0, kSt | kCmp | kEtc, 1, 8},
    {GL_COMPRESSED_RG11_EAC, 0, 0, kSt | kCmp | kEtc, 2, 16},
    {GL_COMPRESSED_SIGNED_RG11_EAC, 0, 0, kSt | kCmp | kEtc, 2, 16},
    {GL_COMPRESSED_RGBA_ASTC_4x4_KHR, 0, 0, kSt | kCmp, 4, 16},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR, 0, 0, kSt | kCmp, 4, 16},
    {GL_COMPRESSED_RGBA_ASTC_5x5_KHR, 0, 0, kSt | kCmp, 4, 16},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR, 0, 0, kSt | kCmp, 4, 16},
    {GL_COMPRESSED_RGBA_ASTC_6x6_KHR, 0, 0, kSt | kCmp, 4, 16},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR, 0, 0, kSt | kCmp, 4, 16},
    {GL_COMPRESSED_RGBA_ASTC_8x8_KHR, 0, 0, kSt | kCmp, 4, 16},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR, 0, 0, kSt | kCmp, 4, 16},
    {GL_COMPRESSED_RGBA_ASTC_10x10_KHR, 0, 0, kSt | kCmp, 4, 16},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR, 0, 0, kSt | kCmp, 4, 16},
    {GL_COMPRESSED_RGBA_ASTC_12x12_KHR, 0, 0, kSt | kCmp, 4, 16},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR, 0, 0, kSt | kCmp, 4, 16},
};

// Position is the engine's texture format, value is the record index: format 4 gives record 3
// (GL_RGBA8) and format 10 gives 34 (DXT1). A 0 means the format has no record. Formats 48 to 53
// and 54 to 59 share the same ASTC records.
constexpr uint32_t kGLESTextureFormatMap[GLESTranslationTables::kTextureFormatCount] = {
    0,  13, 18, 1,  3,  9,  25, 15, 5, 14, 34, 36, 38, 17, 7,  19, 20, 21, 22, 23, 25, 0,  0,  24, 42, 43, 40, 41, 0,  0, 45,
    49, 47, 51, 55, 53, 54, 0,  0,  0, 0,  63, 64, 65, 66, 57, 59, 61, 67, 69, 71, 73, 75, 77, 67, 69, 71, 73, 75, 77, 0, 0};

// The same scheme for render textures: 0 gives record 3 and 2 gives 21 (GL_RGBA16F). Position 21
// holds kNoFormat rather than 0.
constexpr uint32_t kGLESRenderTextureFormatMap[GLESTranslationTables::kRenderTextureFormatCount] = {
    3, 0, 21, 0, 15, 17, 16, 0, 11, 0, 0, 25, 23, 20, 22, 19, 12, 29, 28, 27, 7, GLESTranslationTables::kNoFormat, 26};

// Record indices, not GL enums; they stay below 256 and so fit a byte.
struct GLESSRGBPair
{
    uint8_t linear;
    uint8_t srgb;
};
// Each sRGB record directly follows its linear one. Build relies on that when it looks one record
// back, so a new pair must keep the order.
constexpr GLESSRGBPair kGLESSRGBPairs[] = {{1, 2},   {3, 4},   {5, 6},   {7, 8},   {9, 10},  {34, 35}, {36, 37}, {38, 39},
                                           {43, 44}, {45, 46}, {47, 48}, {49, 50}, {51, 52}, {55, 56}, {57, 58}, {59, 60},
                                           {61, 62}, {67, 68}, {69, 70}, {71, 72}, {73, 74}, {75, 76}, {77, 78}};

// Each row gives the source for the sampled red, green, blue and alpha. Row 4 changes nothing, row
// 5 swaps red and blue and forces alpha to 1, and row 7 returns the stored red as alpha with black
// colour.
constexpr uint32_t kGLESSwizzles[9][4] = {
    {GL_ZERO, GL_ZERO, GL_ZERO, GL_ONE},   {GL_RED, GL_ZERO, GL_ZERO, GL_ONE},    {GL_RED, GL_GREEN, GL_ZERO, GL_ONE},
    {GL_RED, GL_GREEN, GL_BLUE, GL_ONE},   {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, {GL_BLUE, GL_GREEN, GL_RED, GL_ONE},
    {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA}, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED},   {GL_ALPHA, GL_RED, GL_GREEN, GL_BLUE}};

// The table's length is deduced, so the bound follows the table when entries are added. Negative
// values are refused before the cast, which would turn them into huge indices.
template <size_t N> uint32_t GLESLookup(const uint32_t (&table)[N], int value)
{
    return value >= 0 && static_cast<size_t>(value) < N ? table[value] : kGLESInvalidEnum;
}
} // namespace

// Clears the whole object as raw bytes, so the class must stay plain data without virtual methods.
// Until Build runs, member tables read as zeros.
GLESTranslationTables::GLESTranslationTables()
{
    std::memset(this, 0, sizeof(*this));
}

// Fills each member table from its constant or from the caps, so nothing from an earlier Build
// survives and it can run again when the device state changes. The order matters: flags are
// stripped first, and later steps carry the stripped flags along.
void GLESTranslationTables::Build(const GraphicsCaps& caps, GLDeviceLevel level)
{
    const GraphicsCapsGLES& gles = caps.gles;
    const bool es2 = level == kGLLevelES2;
    const bool desktop = IsGLLevelDesktop(level);
    const bool storage = gles.hasTextureStorage;
    const bool srgb = caps.hasSRGBReadWrite;
    // OpenGL ES 2 without texture storage takes unsized formats, where internal and external must
    // be the same.
    const bool es2Unsized = es2 && !storage;

    // The copies use the member's size, so constant table and member must have the same length.
    std::memcpy(m_TextureFormats, kGLESTextureFormatMap, sizeof(m_TextureFormats));
    std::memcpy(m_RenderTextureFormats, kGLESRenderTextureFormatMap, sizeof(m_RenderTextureFormats));
    // Depth format 0 has no record, 1 is the 16-bit record and 2 is the depth with stencil record.
    m_DepthFormats[0] = 0;
    m_DepthFormats[1] = 30;
    m_DepthFormats[2] = 31;

    std::memcpy(m_Formats, kGLESBaseFormats, sizeof(m_Formats));
    for (GLESFormatRecord& record : m_Formats)
        if (!storage)
            record.flags &= ~kGLESFormatImmutable;

    const uint32_t srgbInternal = es2Unsized ? GL_SRGB_EXT : GL_SRGB8;
    // Without sRGB support the external format falls back to plain GL_RGB. GLESApi passes the
    // external format as the internal one on OpenGL ES 2, so such a texture is then linear.
    const uint32_t srgbFormat = (srgb && es2Unsized) ? GL_SRGB_EXT : GL_RGB;
    const uint32_t srgbAlphaInternal = es2Unsized ? GL_SRGB_ALPHA_EXT : GL_SRGB8_ALPHA8;
    const uint32_t srgbAlphaFormat = (srgb && es2Unsized) ? GL_SRGB_ALPHA_EXT : GL_RGBA;
    // Record 6 is the BGR twin of record 2. It has the same GL formats and differs by its swizzle.
    m_Formats[2].internalFormat = m_Formats[6].internalFormat = srgbInternal;
    m_Formats[2].externalFormat = m_Formats[6].externalFormat = srgbFormat;
    m_Formats[4].internalFormat = srgbAlphaInternal;
    m_Formats[4].externalFormat = srgbAlphaFormat;
    m_Formats[10].internalFormat = srgbAlphaInternal;

    // Records 7 and 8 (BGRA order).
    uint32_t bgraInternal = es2Unsized ? GL_RGBA : GL_RGBA8;
    // Outside mode 1 the bytes go up labelled as RGBA, and the order is put right by a swizzle or
    // by converting beforehand.
    uint32_t bgraFormat = GL_RGBA;
    if (gles.textureSwizzleMode == 1)
    {
        bgraFormat = GL_BGRA_EXT;
        // Desktop GL keeps RGBA8 inside and takes BGRA as external order alone. OpenGL ES needs a
        // BGRA internal format too, sized for texture storage and unsized without it.
        bgraInternal = desktop ? GL_RGBA8 : (storage ? GL_BGRA8_EXT : GL_BGRA_EXT);
    }
    m_Formats[7].internalFormat = bgraInternal;
    m_Formats[7].externalFormat = bgraFormat;
    m_Formats[8].internalFormat = srgbAlphaInternal;
    m_Formats[8].externalFormat = bgraFormat;

    // Record 13 (alpha only).
    if (gles.textureSwizzleMode == 2)
    {
        // Alpha is stored in red and returned by swizzle row 7, which the record names.
        m_Formats[13].internalFormat = GL_R8;
        m_Formats[13].externalFormat = GL_RED;
    }
    else
    {
        // Without a usable swizzle, GL's own alpha format is used.
        m_Formats[13].internalFormat = GL_ALPHA;
        m_Formats[13].externalFormat = GL_ALPHA;
    }
    m_Formats[13].flags = (storage && !es2 && gles.textureSwizzleMode != 0) ? uint32_t{kGLESFormatImmutable} : 0u;

    // The OES extension's half float enum has a different value from the later core one, so one
    // can't stand in for the other.
    const uint32_t halfType = es2 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
    m_Formats[19].type = m_Formats[20].type = m_Formats[21].type = halfType;

    // Also serves below as the last choice for the depth with stencil record.
    const uint32_t depth16 = gles.hasNVNonLinearDepth ? GL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16;
    m_Formats[30].internalFormat = depth16;
    // Picks the best depth layout the device has: packed 24 and 8 bits, then 24-bit depth, then
    // 16. The flags are copied from the record because the loop above may have removed the storage
    // flag, and a literal would bring it back.
    if (gles.hasPackedDepthStencil)
        m_Formats[31] = {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, m_Formats[31].flags, 4, 3};
    else if (gles.hasDepth24)
        m_Formats[31] = {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, m_Formats[31].flags, 4, 3};
    else
        m_Formats[31] = {depth16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, m_Formats[31].flags, 4, 3};

    // Names a compressed sRGB record and the GL format it takes when the device can decode sRGB.
    struct GLESSRGBTwin
    {
        int index;
        uint32_t srgbFormat;
    };
    const GLESSRGBTwin compressedTwins[] = {
        {35, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT},          {37, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT},
        {39, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT},    {44, GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM_EXT},
        {46, GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT},       {48, GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT},
        {50, GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT}, {52, GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT}};
    // Without sRGB support the twin borrows the format of the linear record just before it: record
    // 35 then uses the DXT1 format of record 34. The data still loads but is sampled without sRGB
    // decoding.
    for (const GLESSRGBTwin& twin : compressedTwins)
        m_Formats[twin.index].internalFormat = srgb ? twin.srgbFormat : m_Formats[twin.index - 1].internalFormat;

    // ETC2 decoders read ETC1 data, so later levels can use the ETC2 formats for it. OpenGL ES 2
    // has just the ETC1 extension, which has no sRGB form, so both records share it there.
    m_Formats[55].internalFormat = es2 ? GL_ETC1_RGB8_OES : GL_COMPRESSED_RGB8_ETC2;
    m_Formats[56].internalFormat = es2 ? GL_ETC1_RGB8_OES : GL_COMPRESSED_SRGB8_ETC2;

    // Overwriting the flags drops the storage flag from the six S3TC records, which sends them
    // down the path that defines each level with glCompressedTexImage2D.
    if (gles.isVivante)
        for (int i = 34; i <= 39; ++i)
            m_Formats[i].flags = kGLESFormatCompressed;

    const bool separate = gles.hasSeparateReadDraw;
    // Draw and read fall together on GL_FRAMEBUFFER where they can't be bound apart.
    m_Targets[0] = separate ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    m_Targets[1] = separate ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;
    m_Targets[2] = GL_TEXTURE_2D;
    // From entry 2 on, the position is the texture dimension number that uploads use: 2 is 2D, 3
    // volume, 4 cube, 5 and 6 arrays. A dimension the device lacks gets the invalid enum.
    m_Targets[3] = caps.has3DTextures ? GL_TEXTURE_3D : kGLESInvalidEnum;
    m_Targets[4] = GL_TEXTURE_CUBE_MAP;
    m_Targets[5] = caps.has2DArrayTextures ? GL_TEXTURE_2D_ARRAY : kGLESInvalidEnum;
    m_Targets[6] = caps.hasCubeArrayTextures ? GL_TEXTURE_CUBE_MAP_ARRAY : kGLESInvalidEnum;

    // Position is the vertex format. Half float again depends on the GL level; the braces give
    // both branches one type.
    const uint32_t vertexTypes[5] = {GL_FLOAT, es2 ? uint32_t{GL_HALF_FLOAT_OES} : uint32_t{GL_HALF_FLOAT}, GL_UNSIGNED_BYTE, GL_BYTE,
                                     GL_UNSIGNED_INT};
    std::memcpy(m_VertexTypes, vertexTypes, sizeof(m_VertexTypes));
    // The order is the engine's buffer index, so entries can't be moved without changing the
    // callers.
    const uint32_t bufferTargets[10] = {
        GL_ELEMENT_ARRAY_BUFFER, GL_ARRAY_BUFFER,   GL_COPY_WRITE_BUFFER,         GL_COPY_READ_BUFFER,      GL_DISPATCH_INDIRECT_BUFFER,
        GL_DRAW_INDIRECT_BUFFER, GL_UNIFORM_BUFFER, GL_TRANSFORM_FEEDBACK_BUFFER, GL_SHADER_STORAGE_BUFFER, GL_ATOMIC_COUNTER_BUFFER};
    std::memcpy(m_BufferTargets, bufferTargets, sizeof(m_BufferTargets));
    const bool debugOutput = gles.hasDebugOutput;
    // Debug labels come from one of two extensions, which name the first five object kinds with
    // different enums. The remaining five use the same enum either way.
    const uint32_t labels[10] = {debugOutput ? uint32_t{GL_BUFFER} : uint32_t{GL_BUFFER_OBJECT_EXT},
                                 debugOutput ? uint32_t{GL_SHADER} : uint32_t{GL_SHADER_OBJECT_EXT},
                                 debugOutput ? uint32_t{GL_PROGRAM} : uint32_t{GL_PROGRAM_OBJECT_EXT},
                                 debugOutput ? uint32_t{GL_VERTEX_ARRAY} : uint32_t{GL_VERTEX_ARRAY_OBJECT_EXT},
                                 debugOutput ? uint32_t{GL_QUERY} : uint32_t{GL_QUERY_OBJECT_EXT},
                                 GL_TRANSFORM_FEEDBACK,
                                 GL_SAMPLER,
                                 GL_TEXTURE,
                                 GL_RENDERBUFFER,
                                 GL_FRAMEBUFFER};
    std::memcpy(m_LabelNamespaces, labels, sizeof(m_LabelNamespaces));
}

// An index out of range gives record 0, whose fields are all zero. Callers can test its flags
// without a check of their own, and each test comes out false.
const GLESFormatRecord& GLESTranslationTables::GetFormat(uint32_t index) const
{
    return index < static_cast<uint32_t>(kFormatCount) ? m_Formats[index] : m_Formats[0];
}

// Record 3 gives 4. An index that isn't a linear one, such as 4 itself or the half float 21, comes
// back unchanged, so asking twice does no harm.
uint32_t GLESTranslationTables::GetSRGBVariant(uint32_t index)
{
    for (const GLESSRGBPair& pair : kGLESSRGBPairs)
        if (pair.linear == index)
            return pair.srgb;
    return index;
}

// Texture format 4 gives record 3, or 4 with sRGB. A format out of range gives 0, the empty
// record, just like one without an entry.
uint32_t GLESTranslationTables::GetTextureFormatIndex(int textureFormat, bool sRGB) const
{
    if (textureFormat < 0 || textureFormat >= kTextureFormatCount)
        return 0;
    const uint32_t index = m_TextureFormats[textureFormat];
    return sRGB ? GetSRGBVariant(index) : index;
}

// Unlike texture formats, a value out of range gives kNoFormat here, so callers must compare with
// that as well as with 0.
uint32_t GLESTranslationTables::GetRenderTextureFormatIndex(int renderTextureFormat, bool sRGB) const
{
    if (renderTextureFormat < 0 || renderTextureFormat >= kRenderTextureFormatCount)
        return kNoFormat;
    const uint32_t index = m_RenderTextureFormats[renderTextureFormat];
    // kNoFormat is a marker, not a record index, so it skips the sRGB search.
    return sRGB && index != kNoFormat ? GetSRGBVariant(index) : index;
}

// Unknown depth formats give the same 0 as no depth at all.
uint32_t GLESTranslationTables::GetDepthFormatIndex(int depthFormat) const
{
    return depthFormat >= 0 && depthFormat < 3 ? m_DepthFormats[depthFormat] : 0;
}

// Needs both flags: record 31 passes, while depth alone (30) and stencil alone (32) don't.
bool GLESTranslationTables::IsDepthStencilFormat(uint32_t index) const
{
    const uint32_t flags = GetFormat(index).flags;
    return (flags & kGLESFormatDepth) != 0 && (flags & kGLESFormatStencil) != 0;
}

// Full and half floats both count, records 19 to 25. The packed GL_R11F_G11F_B10F record carries
// neither flag and gives false.
bool GLESTranslationTables::IsFloatFormat(uint32_t index) const
{
    return (GetFormat(index).flags & (kGLESFormatFloat | kGLESFormatHalf)) != 0;
}

// True for records 27 to 29, whose GL formats are the unnormalised integer ones.
bool GLESTranslationTables::IsIntegerFormat(uint32_t index) const
{
    return (GetFormat(index).flags & kGLESFormatInteger) != 0;
}

// Reads a table that Build fills, since the half float value depends on the GL level.
uint32_t GLESTranslationTables::GetVertexComponentType(int vertexFormat) const
{
    return GLESLookup(m_VertexTypes, vertexFormat);
}

// Index 0 is the index buffer and 1 the vertex buffer. The target is returned without asking
// whether the device has it.
uint32_t GLESTranslationTables::GetBufferTarget(int index) const
{
    return GLESLookup(m_BufferTargets, index);
}

// Gives the enum that fits the debug extension found during Build.
uint32_t GLESTranslationTables::GetLabelNamespace(int index) const
{
    return GLESLookup(m_LabelNamespaces, index);
}

// Both 0 and 8 give GL_ALWAYS, so a comparison left at zero lets everything pass.
uint32_t GLESTranslationTables::CompareFunction(int value)
{
    static constexpr uint32_t kTable[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return GLESLookup(kTable, value);
}

// Value 0 keeps the stencil, so a description filled with zeros changes nothing. Values 3 and 4
// clamp at the ends; 6 and 7 wrap around.
uint32_t GLESTranslationTables::StencilOperation(int value)
{
    static constexpr uint32_t kTable[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return GLESLookup(kTable, value);
}

// The order is the engine's and differs from GL's numbering: 5 is source alpha and 10 is one minus
// source alpha, the usual pair for transparency.
uint32_t GLESTranslationTables::BlendFactor(int value)
{
    static constexpr uint32_t kTable[] = {GL_ZERO,
                                          GL_ONE,
                                          GL_DST_COLOR,
                                          GL_SRC_COLOR,
                                          GL_ONE_MINUS_DST_COLOR,
                                          GL_SRC_ALPHA,
                                          GL_ONE_MINUS_SRC_COLOR,
                                          GL_DST_ALPHA,
                                          GL_ONE_MINUS_DST_ALPHA,
                                          GL_SRC_ALPHA_SATURATE,
                                          GL_ONE_MINUS_SRC_ALPHA};
    return GLESLookup(kTable, value);
}

// Values 0 to 4 are the ordinary equations and 21 to 35 are those of the advanced blend extension.
// The gap from 5 to 20 is filled with the invalid enum so that the later positions line up with
// the engine's values.
uint32_t GLESTranslationTables::BlendOperation(int value)
{
    constexpr uint32_t x = kGLESInvalidEnum;
    static constexpr uint32_t kTable[] = {GL_FUNC_ADD,
                                          GL_FUNC_SUBTRACT,
                                          GL_FUNC_REVERSE_SUBTRACT,
                                          GL_MIN,
                                          GL_MAX,
                                          x,
                                          x,
                                          x,
                                          x,
                                          x,
                                          x,
                                          x,
                                          x,
                                          x,
                                          x,
                                          x,
                                          x,
                                          x,
                                          x,
                                          x,
                                          x,
                                          GL_MULTIPLY_KHR,
                                          GL_SCREEN_KHR,
                                          GL_OVERLAY_KHR,
                                          GL_DARKEN_KHR,
                                          GL_LIGHTEN_KHR,
                                          GL_COLORDODGE_KHR,
                                          GL_COLORBURN_KHR,
                                          GL_HARDLIGHT_KHR,
                                          GL_SOFTLIGHT_KHR,
                                          GL_DIFFERENCE_KHR,
                                          GL_EXCLUSION_KHR,
                                          GL_HSL_HUE_KHR,
                                          GL_HSL_SATURATION_KHR,
                                          GL_HSL_COLOR_KHR,
                                          GL_HSL_LUMINOSITY_KHR};
    return GLESLookup(kTable, value);
}

namespace
{
// Kept outside the functions because both directions use it. The order must match GLESShaderStage,
// whose values index it.
constexpr uint32_t kGLESStageTypes[] = {GL_VERTEX_SHADER,   GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
                                        GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER,     GL_COMPUTE_SHADER};
} // namespace

uint32_t GLESTranslationTables::ShaderStage(GLESShaderStage stage)
{
    return GLESLookup(kGLESStageTypes, static_cast<int>(stage));
}

// Searches the table the forward lookup uses, so the two can't disagree: GL_FRAGMENT_SHADER gives
// 4. An unknown type gives the invalid enum, which callers must check before using the result as a
// stage.
uint32_t GLESTranslationTables::ShaderStageOfGLType(uint32_t type)
{
    for (uint32_t i = 0; i < 6; ++i)
        if (kGLESStageTypes[i] == type)
            return i;
    return kGLESInvalidEnum;
}

// Value 2 lies inside the table but has no GL primitive, so it gives the invalid enum like a value
// out of range.
uint32_t GLESTranslationTables::Topology(int value)
{
    static constexpr uint32_t kTable[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, kGLESInvalidEnum, GL_LINES, GL_LINE_STRIP, GL_POINTS};
    return GLESLookup(kTable, value);
}

// Attachment n sits at position n + 3, so value 5 is GL_COLOR_ATTACHMENT2. Values 0 and 2 stand
// for no buffer and the back buffer.
uint32_t GLESTranslationTables::ColorBuffer(int value)
{
    static constexpr uint32_t kTable[] = {GL_NONE,
                                          kGLESInvalidEnum,
                                          GL_BACK,
                                          GL_COLOR_ATTACHMENT0,
                                          GL_COLOR_ATTACHMENT1,
                                          GL_COLOR_ATTACHMENT2,
                                          GL_COLOR_ATTACHMENT3,
                                          GL_COLOR_ATTACHMENT4,
                                          GL_COLOR_ATTACHMENT5,
                                          GL_COLOR_ATTACHMENT6,
                                          GL_COLOR_ATTACHMENT7};
    return GLESLookup(kTable, value);
}

// Value 2 blends between levels and therefore exists with mipmaps alone; without them it gives the
// invalid enum, so callers must lower it to 1 first.
uint32_t GLESTranslationTables::MinFilter(int value, bool mipmaps)
{
    static constexpr uint32_t kPlain[] = {GL_NEAREST, GL_LINEAR, kGLESInvalidEnum};
    static constexpr uint32_t kMips[] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
    return mipmaps ? GLESLookup(kMips, value) : GLESLookup(kPlain, value);
}

// Magnification reads a single level, so value 2 falls back to plain linear.
uint32_t GLESTranslationTables::MagFilter(int value)
{
    static constexpr uint32_t kTable[] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
    return GLESLookup(kTable, value);
}

// Has just repeat and clamp; other values give the invalid enum.
uint32_t GLESTranslationTables::WrapMode(int value)
{
    static constexpr uint32_t kTable[] = {GL_REPEAT, GL_CLAMP_TO_EDGE};
    return GLESLookup(kTable, value);
}

// These are bits for glBlitFramebuffer, and value 3 joins depth and stencil in one blit.
uint32_t GLESTranslationTables::BlitMask(int value)
{
    static constexpr uint32_t kTable[] = {GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT,
                                          GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT};
    return GLESLookup(kTable, value);
}

// Some entries, such as line smoothing and multisampling, are desktop capabilities that OpenGL ES
// rejects, so a valid result doesn't mean the current context accepts it.
uint32_t GLESTranslationTables::EnableCapability(int value)
{
    static constexpr uint32_t kTable[] = {GL_BLEND,
                                          GL_CULL_FACE,
                                          GL_DEBUG_OUTPUT,
                                          GL_DEBUG_OUTPUT_SYNCHRONOUS,
                                          GL_DEPTH_TEST,
                                          GL_DITHER,
                                          GL_FRAMEBUFFER_SRGB_EXT,
                                          kGLLineSmooth,
                                          kGLMultisample,
                                          GL_POLYGON_OFFSET_FILL,
                                          kGLPolygonOffsetLine,
                                          GL_RASTERIZER_DISCARD,
                                          GL_SAMPLE_ALPHA_TO_COVERAGE,
                                          GL_SCISSOR_TEST,
                                          GL_STENCIL_TEST,
                                          kGLTextureCubeMapSeamless,
                                          kGLProgramPointSize};
    return GLESLookup(kTable, value);
}

// Each entry is a single barrier bit, and callers may join several. The bits skip 0x10, so the
// position isn't the shift: value 4 gives 0x20.
uint32_t GLESTranslationTables::MemoryBarrier(int value)
{
    static constexpr uint32_t kTable[] = {0x1, 0x2, 0x4, 0x8, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000};
    return GLESLookup(kTable, value);
}

uint32_t GLESTranslationTables::SRGBDecode(int value)
{
    static constexpr uint32_t kTable[] = {GL_DECODE_EXT, GL_SKIP_DECODE_EXT};
    return GLESLookup(kTable, value);
}

// A row out of range gives row 4, which leaves the channels as they are. The pointer leads to
// constant data that lives as long as the program.
const uint32_t* GLESTranslationTables::Swizzle(uint32_t index)
{
    return kGLESSwizzles[index < 9 ? index : 4];
}

// Packs an attribute's layout into one byte: kind in bits 0 and 1, component count minus one in
// bits 2 and 3, format from bit 4 up. Kind 1 with 3 components of format 2 gives 1 | 8 | 48 = 57.
// A part out of range counts as 0 and so shares the key of the first kind, one component or format
// 0.
uint8_t GLESTranslationTables::AttributeKey(int kind, int componentCount, int vertexFormat)
{
    // Formats 2 and 3 have their codes the other way round, 48 and 32, so the code can't be had by
    // shifting the format.
    static constexpr uint8_t kFormatParts[] = {0, 16, 48, 32, 64};
    const uint8_t kindPart = static_cast<uint8_t>(kind >= 0 && kind <= 2 ? kind : 0);
    const uint8_t countPart = static_cast<uint8_t>(componentCount >= 1 && componentCount <= 4 ? (componentCount - 1) * 4 : 0);
    const uint8_t formatPart = vertexFormat >= 0 && vertexFormat <= 4 ? kFormatParts[vertexFormat] : 0;
    return static_cast<uint8_t>(kindPart | countPart | formatPart);
}

// Translates eight render targets once, so that applying the state needs no lookups. The clearing
// also covers bytes that no later line writes, and requires the record to stay plain data.
void MakeBlendStateRecord(GLESBlendStateRecord& out, const GLESBlendDescription& description)
{
    std::memset(&out, 0, sizeof(out));
    out.description = description;
    // Bit 0 of the flags switches blending on by itself; the loop can also switch it on but
    // doesn't switch it off.
    out.inUse = (description.flags & 1u) != 0 ? 1 : 0;
    for (int i = 0; i < 8; ++i)
    {
        const GLESBlendTarget& target = description.targets[i];
        uint16_t* gl = out.gl[i];
        // GL's blend enums fit 16 bits, the largest here being in the 0x92xx range.
        gl[0] = static_cast<uint16_t>(GLESTranslationTables::BlendFactor(target.srcColor));
        gl[1] = static_cast<uint16_t>(GLESTranslationTables::BlendFactor(target.dstColor));
        gl[2] = static_cast<uint16_t>(GLESTranslationTables::BlendFactor(target.srcAlpha));
        gl[3] = static_cast<uint16_t>(GLESTranslationTables::BlendFactor(target.dstAlpha));
        gl[4] = static_cast<uint16_t>(GLESTranslationTables::BlendOperation(target.colorOp));
        gl[5] = static_cast<uint16_t>(GLESTranslationTables::BlendOperation(target.alphaOp));
        // These ranges follow the positions in BlendOperation's table and must move with it.
        const auto minMax = [](int op) { return op == 3 || op == 4; };
        const auto advanced = [](int op) { return op >= 21 && op <= 35; };
        // A bit mask over colour and alpha: 1 for a min or max equation, 2 for an advanced one.
        // Colour operation 3 with alpha operation 21 gives 3.
        uint16_t mode = 0;
        if (minMax(target.colorOp) || minMax(target.alphaOp))
            mode |= 1;
        if (advanced(target.colorOp) || advanced(target.alphaOp))
            mode |= 2;
        gl[6] = mode;
        // One, zero and add write the source unchanged, the same as no blending. A target that
        // differs in any of the six marks the whole record, so source alpha with one minus source
        // alpha sets it even when bit 0 is clear.
        if (gl[0] != GL_ONE || gl[1] != GL_ZERO || gl[2] != GL_ONE || gl[3] != GL_ZERO || gl[4] != GL_FUNC_ADD || gl[5] != GL_FUNC_ADD)
            out.inUse = 1;
    }
}

// Four values for the front face, then four for the back in the same order: function, pass, fail,
// depth fail. glStencilOpSeparate takes fail, depth fail, pass instead, so the front face passes
// entries 2, 3 and 1.
void MakeStencilStateRecord(GLESStencilStateRecord& out, const GLESStencilDescription& description)
{
    out.description = description;
    out.gl[0] = static_cast<uint16_t>(GLESTranslationTables::CompareFunction(description.frontFunction));
    out.gl[1] = static_cast<uint16_t>(GLESTranslationTables::StencilOperation(description.frontPass));
    out.gl[2] = static_cast<uint16_t>(GLESTranslationTables::StencilOperation(description.frontFail));
    out.gl[3] = static_cast<uint16_t>(GLESTranslationTables::StencilOperation(description.frontDepthFail));
    out.gl[4] = static_cast<uint16_t>(GLESTranslationTables::CompareFunction(description.backFunction));
    out.gl[5] = static_cast<uint16_t>(GLESTranslationTables::StencilOperation(description.backPass));
    out.gl[6] = static_cast<uint16_t>(GLESTranslationTables::StencilOperation(description.backFail));
    out.gl[7] = static_cast<uint16_t>(GLESTranslationTables::StencilOperation(description.backDepthFail));
}

// Returns constant strings that the caller must not free. A stage out of range gives an empty
// string, not null, so the result can go straight into a message.
const char* GetShaderStageName(GLESShaderStage stage)
{
    static const char* const kNames[] = {"vertex shader",
                                         "tessellation control shader",
                                         "tessellation evaluation shader",
                                         "geometry evaluation shader",
                                         "fragment evaluation shader",
                                         "compute evaluation shader"};
    const int index = static_cast<int>(stage);
    return index >= 0 && index < 6 ? kNames[index] : "";
}
