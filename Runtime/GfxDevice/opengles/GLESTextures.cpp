/*
 * Creates, fills and deletes GL textures on behalf of GLESApi. The methods that allocate, swizzle
 * or upload bind the texture on the active unit through a scoped object and put the previous
 * binding back on return. The format record's flags and the caps choose between immutable storage,
 * written afterwards with sub-image calls, and mutable levels defined one at a time.
 * AllocateTexture must run before uploads to array textures or immutable records, and its return
 * value tells the caller how many levels to fill.
 */
#include <algorithm>

#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/GfxDevice/opengles/GLESTranslationTables.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Strings/Format.h"

namespace
{
// The engine's mip count of a square side: every halving down to 1.
int MipCountOfSide(int side)
{
    // A side of 16 gives 5 levels: 16, 8, 4, 2, 1. Sides of 1 or less give 1.
    int count = 1;
    while (side > 1)
    {
        side >>= 1;
        ++count;
    }
    return count;
}

// The dimensions that take GL's 3D entry points: volumes, 2D arrays and cube arrays.
bool IsArrayOr3D(int dimension)
{
    return dimension == 3 || dimension == 5 || dimension == 6;
}

// Binds on the active unit for the life of the scope and restores after.
class ScopedTextureBinding
{
public:
    // The old binding is passed by value and so is read before BindTexture replaces it. The
    // members keep that old binding, not the new one.
    ScopedTextureBinding(GLESApi& api, int unit, uint32_t savedName, int savedDimension, uint32_t name, int dimension)
        : m_Api(api), m_Unit(unit), m_Name(savedName), m_Dimension(savedDimension)
    {
        m_Api.BindTexture(unit, name, dimension);
    }
    // Runs on each way out of the scope, early returns included.
    ~ScopedTextureBinding() { m_Api.BindTexture(m_Unit, m_Name, m_Dimension); }
    // A copy would restore the binding a second time, possibly over a newer one.
    ScopedTextureBinding(const ScopedTextureBinding&) = delete;
    ScopedTextureBinding& operator=(const ScopedTextureBinding&) = delete;

private:
    GLESApi& m_Api;
    int m_Unit;
    uint32_t m_Name;
    int m_Dimension;
};
} // namespace

// Drops the smallest levels of block formats, those whose sides would fall below the block size. A
// 256 texture with 9 levels in record 47 (PVRTC 4 bits, 2D) has block 8, which is 4 levels, so 9 -
// 4 + 1 = 6 remain: 256 down to 8. An ETC record with block 4 keeps 7.
int GLESApi::GetUsableMipCount(uint32_t formatIndex, int dimension, int mipCount)
{
    // Zero or a negative count still means one level.
    if (mipCount <= 1)
        return std::max(mipCount, 1);
    int block = 1;
    // The PVRTC 2 bit records with their sRGB twins; the next case has the 4 bit ones.
    if (formatIndex == 45 || formatIndex == 46 || formatIndex == 49 || formatIndex == 50)
        block = 16;
    else if (formatIndex == 47 || formatIndex == 48 || formatIndex == 51 || formatIndex == 52)
        block = dimension == 2 ? 8 : 16;
    else if (GLESApi* api = GetGLESApi(); api != nullptr && (api->GetTables().GetFormat(formatIndex).flags & kGLESFormatETCFamily) != 0)
        block = 4;
    const int blockLevels = MipCountOfSide(block);
    // A chain shorter than the block's own keeps its top level. With block 1 the subtraction
    // changes nothing.
    return mipCount < blockLevels ? 1 : mipCount - blockLevels + 1;
}

// Sets filters and level range and gives the texture storage without pixels. Returns the usable
// level count, which can be lower than the count asked for.
int GLESApi::AllocateTexture(uint32_t name, int dimension, uint32_t formatIndex, int mipCount, int width, int height, int depth)
{
    const int usable = GetUsableMipCount(formatIndex, dimension, mipCount);
    const int unit = m_ActiveUnit;
    ScopedTextureBinding binding(*this, unit, m_Units[unit].texture, m_Units[unit].dimension, name, dimension);
    const GLenum target = m_Tables->GetTextureTarget(dimension);
    const GraphicsCapsGLES& gles = m_Caps->gles;
    // Immutable storage can't be allocated twice; GL would raise an error, so a texture that
    // already has it is left as it is.
    if (gles.hasTextureStorage)
    {
        GLint immutable = 0;
        glGetTexParameteriv(target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
        if (immutable == 1)
            return usable;
    }
    // A single level with a mipmap filter would be incomplete and could not be sampled properly,
    // so it gets plain nearest.
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, mipCount == 1 ? GL_NEAREST : GL_NEAREST_MIPMAP_NEAREST);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // OpenGL ES 2 has no base level parameter.
    if (m_Level != kGLLevelES2)
        glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    // Keeps the dropped levels out of GL's completeness check: 6 usable levels set the maximum to
    // 5.
    if (gles.hasTextureMaxLevel)
        glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, usable - 1);
    const GLESFormatRecord& record = m_Tables->GetFormat(formatIndex);
    if ((record.flags & kGLESFormatImmutable) != 0 && gles.hasTextureStorage)
    {
        // Where this cap is set, storage covers the full chain, though the caller is still told
        // just the usable count.
        const int levels = gles.hasTextureMaxLevelViaBaseLevel ? mipCount : usable;
        if (IsArrayOr3D(dimension))
            glTexStorage3D(target, levels, record.internalFormat, width, height, depth);
        else
            glTexStorage2D(target, levels, record.internalFormat, width, height);
        return usable;
    }
    const bool compressed = (record.flags & kGLESFormatCompressed) != 0;
    // OpenGL ES 2 wants the internal format equal to the external one; later levels take the sized
    // format.
    const GLint internal = static_cast<GLint>(m_Level == kGLLevelES2 ? record.externalFormat : record.internalFormat);
    const int faces = dimension == 4 ? 6 : 1;
    for (int face = 0; face < faces; ++face)
    {
        // The six cube face targets are consecutive values starting at positive X.
        const GLenum faceTarget = dimension == 4 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face) : target;
        if (compressed && !IsArrayOr3D(dimension))
            glCompressedTexImage2D(faceTarget, 0, record.internalFormat, width, height, 0, 0, nullptr);
        else if (IsArrayOr3D(dimension))
            glTexImage3D(target, 0, internal, width, height, depth, 0, record.externalFormat, record.type, nullptr);
        else
            glTexImage2D(faceTarget, 0, internal, width, height, 0, record.externalFormat, record.type, nullptr);
    }
    // The loop defined level 0 alone. Generating mipmaps gives the lower levels storage, which
    // later sub-image uploads write over.
    if (mipCount > 1)
        glGenerateMipmap(target);
    return usable;
}

// The index is a row of the swizzle table, as found in a format record. It is texture state, so it
// lasts until it is set again.
void GLESApi::SetTextureSwizzle(uint32_t name, int dimension, uint32_t swizzle)
{
    const int unit = m_ActiveUnit;
    ScopedTextureBinding binding(*this, unit, m_Units[unit].texture, m_Units[unit].dimension, name, dimension);
    const GLenum target = m_Tables->GetTextureTarget(dimension);
    const uint32_t* channels = GLESTranslationTables::Swizzle(swizzle);
    static constexpr GLenum kChannels[4] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A};
    // OpenGL ES has no call for the four channels at once, so each is set by itself.
    for (int i = 0; i < 4; ++i)
        glTexParameteri(target, kChannels[i], static_cast<GLint>(channels[i]));
}

// Writes one level of one face, slice or volume. For arrays, face is the layer; for cubes, it
// picks the face target; otherwise it is ignored. Rows are read with the unpack alignment the
// caller has set.
void GLESApi::UploadTextureLevel(uint32_t name, int dimension, int face, uint32_t formatIndex, int level, int width, int height, int depth,
                                 size_t byteSize, const void* data)
{
    const int unit = m_ActiveUnit;
    ScopedTextureBinding binding(*this, unit, m_Units[unit].texture, m_Units[unit].dimension, name, dimension);
    const GLenum baseTarget = m_Tables->GetTextureTarget(dimension);
    // Face 2, for example, is positive Y.
    const GLenum target = dimension == 4 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face) : baseTarget;
    const GLESFormatRecord& record = m_Tables->GetFormat(formatIndex);
    const bool compressed = (record.flags & kGLESFormatCompressed) != 0;
    const bool layered = dimension == 5 || dimension == 6;
    // Just the compressed calls take a byte size; the others derive it from format, type and
    // sides.
    const GLsizei size = static_cast<GLsizei>(byteSize);
    // The same test as in AllocateTexture, and it must stay so: immutable levels accept sub-image
    // calls, and redefining one with glTexImage2D is an error.
    if ((record.flags & kGLESFormatImmutable) != 0 && m_Caps->gles.hasTextureStorage)
    {
        if (compressed)
        {
            if (layered)
                glCompressedTexSubImage3D(target, level, 0, 0, face, width, height, 1, record.internalFormat, size, data);
            else
                glCompressedTexSubImage2D(target, level, 0, 0, width, height, record.internalFormat, size, data);
        }
        else if (layered)
            glTexSubImage3D(target, level, 0, 0, face, width, height, 1, record.externalFormat, record.type, data);
        else if (dimension == 3)
            glTexSubImage3D(target, level, 0, 0, 0, width, height, depth, record.externalFormat, record.type, data);
        else
            glTexSubImage2D(target, level, 0, 0, width, height, record.externalFormat, record.type, data);
        return;
    }
    const GLint internal = static_cast<GLint>(m_Level == kGLLevelES2 ? record.externalFormat : record.internalFormat);
    if (compressed)
    {
        // Layers go into storage that AllocateTexture made; a call that defines the level would
        // replace every other layer.
        if (layered)
            glCompressedTexSubImage3D(target, level, 0, 0, face, width, height, 1, record.internalFormat, size, data);
        else
            glCompressedTexImage2D(target, level, record.internalFormat, width, height, 0, size, data);
    }
    else if (layered)
        glTexSubImage3D(target, level, 0, 0, face, width, height, 1, record.externalFormat, record.type, data);
    else if (dimension == 3)
        glTexImage3D(target, level, internal, width, height, depth, 0, record.externalFormat, record.type, data);
    else
        glTexImage2D(target, level, internal, width, height, 0, record.externalFormat, record.type, data);
}

// The level must exist already. Both z and depth count for volumes alone, and a compressed
// rectangle must follow the format's block grid.
void GLESApi::UploadTextureSubRect(uint32_t name, int dimension, uint32_t formatIndex, int level, int x, int y, int z, int width,
                                   int height, int depth, size_t byteSize, const void* data)
{
    const int unit = m_ActiveUnit;
    ScopedTextureBinding binding(*this, unit, m_Units[unit].texture, m_Units[unit].dimension, name, dimension);
    const GLenum target = m_Tables->GetTextureTarget(dimension);
    const GLESFormatRecord& record = m_Tables->GetFormat(formatIndex);
    if ((record.flags & kGLESFormatCompressed) != 0)
        glCompressedTexSubImage2D(target, level, x, y, width, height, record.internalFormat, static_cast<GLsizei>(byteSize), data);
    else if (dimension == 3)
        glTexSubImage3D(target, level, x, y, z, width, height, depth, record.externalFormat, record.type, data);
    else
        glTexSubImage2D(target, level, x, y, width, height, record.externalFormat, record.type, data);
}

// The tile sizes are written to the caller even when the texture is refused, while sparseLevels is
// set on success alone.
bool GLESApi::CreateSparseTexture(uint32_t name, int dimension, uint32_t formatIndex, int mipCount, int width, int height, int& tileWidth,
                                  int& tileHeight, int& sparseLevels)
{
    const GLenum target = m_Tables->GetTextureTarget(dimension);
    const GLESFormatRecord& record = m_Tables->GetFormat(formatIndex);
    // Starts at zero so that a query that writes nothing leaves a size the test below rejects.
    GLint tile[2] = {0, 0};
    glGetInternalformativ(target, record.internalFormat, GL_VIRTUAL_PAGE_SIZE_X_EXT, 1, &tile[0]);
    glGetInternalformativ(target, record.internalFormat, GL_VIRTUAL_PAGE_SIZE_Y_EXT, 1, &tile[1]);
    tileWidth = tile[0];
    tileHeight = tile[1];
    // A tile of -1 accepts any size, and 0 is handled apart to avoid dividing by zero. With tile
    // 128, a side of 512 fits and 500 leaves 116 and fails.
    auto fits = [](int size, int tileSize)
    {
        if (tileSize == -1)
            return true;
        return tileSize == 0 ? size == 0 : size % tileSize == 0;
    };
    if (!fits(width, tileWidth) || !fits(height, tileHeight))
    {
        ErrorString(Format("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is %ix%i; trying to create "
                           "texture of size %ix%i",
                           tileWidth, tileHeight, width, height));
        return false;
    }
    const int unit = m_ActiveUnit;
    ScopedTextureBinding binding(*this, unit, m_Units[unit].texture, m_Units[unit].dimension, name, dimension);
    // Must come before the storage call, since a texture can't become sparse once its storage is
    // fixed.
    glTexParameteri(target, GL_TEXTURE_SPARSE_EXT, 1);
    glTexStorage2D(target, mipCount, record.internalFormat, width, height);
    GLint levels = 0;
    glGetTexParameteriv(target, GL_NUM_SPARSE_LEVELS_EXT, &levels);
    sparseLevels = levels;
    // Levels from this one up form the mip tail, which GL commits as one unit. With 3 sparse
    // levels, a 1024 side is committed at 1024 >> 3 = 128.
    if (levels < mipCount && glTexPageCommitment != nullptr)
        glTexPageCommitment(target, levels, 0, 0, 0, std::max(width >> levels, 1), std::max(height >> levels, 1), 1, GL_TRUE);
    return true;
}

// Leaves the invalid name in the caller's variable, so calling it again does nothing.
void GLESApi::DeleteTexture(uint32_t& name)
{
    if (name == 0 || name == kGLESInvalidName)
        return;
    const int active = m_ActiveUnit;
    const int units = std::min(m_Caps != nullptr ? m_Caps->maxTexUnits : kTextureUnits, kTextureUnits);
    // GL unbinds a deleted texture by itself, but m_Units would still hold the name. GL may hand
    // that name out again, and the new texture would then seem to be bound already.
    for (int unit = 0; unit < units; ++unit)
    {
        if (m_Units[unit].texture == name)
            BindTexture(unit, 0, m_Units[unit].dimension);
    }
    // Puts back the unit that was active before the unbinding loop.
    ActiveTextureUnit(active);
    glDeleteTextures(1, &name);
    name = kGLESInvalidName;
}
