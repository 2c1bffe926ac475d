/*
 * Keeps a table from texture ids to Metal textures and uploads pixel data into them. The records
 * come from a pool of fixed blocks, each threading its free records into a list through their
 * first bytes, while the table holds a reference to each texture. A full upload picks a pixel
 * format, checks the data size, creates the texture if the id has none, then sends each slice,
 * level and depth image, converted through a scratch buffer where needed. A partial upload only
 * writes into a texture already in the table.
 */
#include "Runtime/GfxDevice/metal/MetalTextures.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/GfxDevice/TextureFormatServices.h"
#include "Runtime/GfxDevice/metal/MetalClasses.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"

// One allocation of the pool: the records, the link to the next block and the head of the free
// list. The head means something only while freeCount is not 0.
struct MetalTextureRecordPool::Block
{
    MetalTextureRecord records[kRecordsPerBlock];
    Block* next;
    uint8_t firstFree;
    uint8_t freeCount;
};

namespace
{
// Decides whether a conversion has to decompress and whether a partial upload may be clipped,
// since a compressed block cannot be cut at a pixel.
bool IsCompressedFormat(int32_t format)
{
    return (format >= 10 && format <= 12) || (format >= 24 && format <= 36) || (format >= 41 && format <= 59);
}

bool IsPVRTCFormat(int32_t format)
{
    return format >= 30 && format <= 33;
}

void ReportShortUpload(TextureID texture, size_t given, size_t needed)
{
    ErrorString(Format("Texture upload of %d: %u bytes given, %u needed", static_cast<int>(texture), static_cast<unsigned>(given),
                       static_cast<unsigned>(needed)));
}

// A free record lends its first byte to hold the index of the next free one. Writing it destroys
// the record's contents, so it is used only on records that are not in use.
uint8_t& LinkByte(MetalTextureRecord& record)
{
    return *reinterpret_cast<uint8_t*>(&record);
}
} // namespace

MetalTextureRecordPool::~MetalTextureRecordPool()
{
    // Frees storage only and does not release textures. The table does that in its destructor
    // body, which runs before its pool member is destroyed.
    for (Block* block = m_First; block != nullptr;)
    {
        Block* next = block->next;
        // The block was built in raw storage, so it is destroyed by hand before the storage goes
        // back.
        block->~Block();
        std::free(block);
        block = next;
    }
}

MetalTextureRecordPool::Block* MetalTextureRecordPool::AddBlock()
{
    static_assert(sizeof(Block) <= kBlockBytes);
    void* storage = std::aligned_alloc(16, kBlockBytes);
    if (storage == nullptr)
        throw std::bad_alloc();
    Block* block = new (storage) Block();
    // Record 0 links to 1, 1 to 2 and so on. The last record needs no link: by the time it is
    // handed out freeCount is 0 and the head is not followed.
    for (int32_t k = 0; k < kRecordsPerBlock - 1; ++k)
        LinkByte(block->records[k]) = static_cast<uint8_t>(k + 1);
    block->next = nullptr;
    block->firstFree = 0;
    block->freeCount = kRecordsPerBlock;
    // New blocks go to the end of the chain, so searches from the front meet older blocks first.
    Block** tail = &m_First;
    while (*tail != nullptr)
        tail = &(*tail)->next;
    *tail = block;
    return block;
}

// Tries the block that served the last request, then the first block with room, and adds a block
// only when all are full. The record comes back with its old contents and link byte, so the caller
// must overwrite it whole.
MetalTextureRecord* MetalTextureRecordPool::Allocate()
{
    Block* block = m_LastAllocated != nullptr && m_LastAllocated->freeCount != 0 ? m_LastAllocated : nullptr;
    for (Block* candidate = m_First; block == nullptr && candidate != nullptr; candidate = candidate->next)
        if (candidate->freeCount != 0)
            block = candidate;
    if (block == nullptr)
        block = AddBlock();
    m_LastAllocated = block;
    MetalTextureRecord* record = &block->records[block->firstFree];
    // Takes the head off the list: in a new block the head is 0, record 0 holds 1, and so 1 is the
    // next head.
    block->firstFree = LinkByte(*record);
    --block->freeCount;
    return record;
}

bool MetalTextureRecordPool::Contains(const Block* block, const MetalTextureRecord* record)
{
    return record >= block->records && record < block->records + kRecordsPerBlock;
}

// Finds the owning block by address, trying the last one used first, and ignores a record no block
// contains. The freed record becomes the head and is the next one given out from that block. Empty
// blocks stay allocated until the pool is destroyed.
void MetalTextureRecordPool::Free(MetalTextureRecord* record)
{
    Block* block = m_LastFreed != nullptr && Contains(m_LastFreed, record) ? m_LastFreed : nullptr;
    for (Block* candidate = m_First; block == nullptr && candidate != nullptr; candidate = candidate->next)
        if (Contains(candidate, record))
            block = candidate;
    if (block == nullptr)
        return;
    m_LastFreed = block;
    LinkByte(*record) = block->firstFree;
    // The position must fit one byte, as must the free count, which limits how many records a
    // block may hold.
    block->firstFree = static_cast<uint8_t>(record - block->records);
    ++block->freeCount;
}

int32_t MetalTextureRecordPool::BlockCount() const
{
    int32_t count = 0;
    for (const Block* block = m_First; block != nullptr; block = block->next)
        ++count;
    return count;
}

MetalTextureTable::~MetalTextureTable()
{
    for (auto& entry : m_Records)
        MTLRelease(entry.second->texture);
}

// An id that already has a record keeps it at the same address and only its texture changes, so
// pointers from FindRecord stay valid. A new record takes its own reference to the texture.
void MetalTextureTable::SetMetalTextureForID(TextureID id, MTLTexture* texture)
{
    const auto found = m_Records.find(id);
    if (found != m_Records.end())
    {
        MTLAssign(found->second->texture, texture);
        return;
    }
    MetalTextureRecord* record = m_Pool.Allocate();
    *record = MetalTextureRecord{MTLRetain(texture), 0, 0, 0, 0};
    m_Records.emplace(id, record);
}

void MetalTextureTable::RemoveMetalTextureForID(TextureID id)
{
    const auto found = m_Records.find(id);
    if (found == m_Records.end())
        return;
    // The reference is dropped before the record is freed, because Free writes its link over the
    // first byte of the record.
    MTLRelease(found->second->texture);
    m_Pool.Free(found->second);
    m_Records.erase(found);
}

MetalTextureRecord* MetalTextureTable::FindRecord(TextureID id) const
{
    const auto found = m_Records.find(id);
    return found != m_Records.end() ? found->second : nullptr;
}

// Null means either an unknown id or a record that holds no texture; callers that must tell them
// apart use FindRecord.
MTLTexture* MetalTextureTable::GetMetalTextureForID(TextureID id) const
{
    const MetalTextureRecord* record = FindRecord(id);
    return record != nullptr ? record->texture : nullptr;
}

// A null id pointer and an id of 0 both mean that there is no id yet, and one is created only if
// there is a texture. A given id with a null texture is still stored, which clears its texture; no
// id and no texture returns 0 and changes nothing.
TextureID MetalTextureTable::RegisterNativeMetalTexture(const TextureID* id, MTLTexture* texture,
                                                        const std::function<TextureID()>& createID)
{
    TextureID result = id != nullptr ? *id : 0;
    if (texture != nullptr && result == 0)
        result = createID();
    if (result != 0)
        SetMetalTextureForID(result, texture);
    return result;
}

// Besides the pixel format it reports the engine format the data must have when it reaches Metal.
// Where that differs from the given format, the uploader converts first; 0 means that Metal has no
// match.
uint32_t TextureFormatToMetalPixelFormat(int32_t format, bool sRGB, int32_t& uploadFormat)
{
    uploadFormat = format;
    switch (format)
    {
    case 1:
        return MTLPixelFormatA8Unorm;
    case 2:
        uploadFormat = 13;
        return MTLPixelFormatABGR4Unorm;
    case 3:
    case 4:
    case 5:
    case 8:
        // Formats 3, 5 and 8 are converted to four-byte RGBA; format 4 already is and passes
        // unchanged.
        uploadFormat = 4;
        return sRGB ? MTLPixelFormatRGBA8Unorm_sRGB : MTLPixelFormatRGBA8Unorm;
    case 6:
    case 20:
        return MTLPixelFormatRGBA32Float;
    case 7:
        return MTLPixelFormatB5G6R5Unorm;
    case 9:
        return 20; // R16Unorm
    case 13:
        return MTLPixelFormatABGR4Unorm;
    case 14:
        return sRGB ? MTLPixelFormatBGRA8Unorm_sRGB : MTLPixelFormatBGRA8Unorm;
    case 15:
        return MTLPixelFormatR16Float;
    case 16:
        return MTLPixelFormatRG16Float;
    case 17:
        return MTLPixelFormatRGBA16Float;
    case 18:
        return MTLPixelFormatR32Float;
    case 19:
        return MTLPixelFormatRG32Float;
    case 30:
        return sRGB ? 161 : 160;
    case 31:
        return sRGB ? 165 : 164;
    case 32:
        return sRGB ? 163 : 162;
    case 33:
        return sRGB ? 167 : 166;
    case 41:
        return 170;
    case 42:
        return 172;
    case 43:
        return 174;
    case 44:
        return 176;
    case 45:
        return sRGB ? 181 : 180;
    case 46:
        return sRGB ? 183 : 182;
    case 47:
        return sRGB ? 179 : 178;
    default:
        break;
    }
    if (format >= 48 && format <= 59)
    {
        // 4x4, 5x5, 6x6, 8x8, 10x10, 12x12 for 48–53 and again for 54–59.
        constexpr uint32_t kLinear[6] = {204, 206, 208, 212, 216, 218};
        constexpr uint32_t kSRGB[6] = {186, 188, 190, 194, 198, 200};
        // Both groups share one table of six block sizes: format 56 gives 8 % 6 = 2, the 6x6
        // entry, 208 or 190 with sRGB.
        const int32_t index = (format - 48) % 6;
        return sRGB ? kSRGB[index] : kLinear[index];
    }
    return 0;
}

// The data holds the slices sliceStride bytes apart; within a slice the levels follow one another
// from the largest, and within a level its depth images. Bad sizes, unsupported formats and short
// data return before any texture is created or written.
void UploadMetalTexture(MetalTextureTable& table, MTLDevice& device, const MetalClasses& classes, TextureID id, int32_t dimension,
                        int32_t format, const uint8_t* data, size_t dataSize, size_t sliceStride, int32_t width, int32_t height,
                        int32_t depthOrCount, int32_t mipCount, int32_t colorSpace)
{
    TextureFormatServices& formats = GetTextureFormatServices();
    const bool sRGB = colorSpace == 1;
    // Stays 4 on the decompression path, which skips the format mapping and always produces RGBA
    // pixels.
    int32_t uploadFormat = 4;
    uint32_t pixelFormat;
    if (formats.NeedsSoftwareDecompression(format))
    {
        formats.PrintSoftwareDecompressionWarning(format);
        pixelFormat = sRGB ? MTLPixelFormatRGBA8Unorm_sRGB : MTLPixelFormatRGBA8Unorm;
    }
    else
        pixelFormat = TextureFormatToMetalPixelFormat(format, sRGB, uploadFormat);
    if (pixelFormat == 0)
    {
        PrintConsole("Metal: texture format %d has no Metal pixel format\n", format);
        return;
    }
    if (dimension == 6)
    {
        PrintConsole("Metal: cube array textures are not supported\n");
        return;
    }
    if (width <= 0 || height <= 0 || depthOrCount <= 0)
        return;

    const int32_t minimum =
        (dimension == 4 || dimension == 6) && (uploadFormat == 32 || uploadFormat == 33) ? 16 : formats.GetMinimumTextureSize(uploadFormat);
    // Counts the levels smaller than the minimum side and leaves them out. If a minimum of 4
    // counts three levels (4, 2, 1), two are small, so a chain of 10 uploads 8; at least one level
    // is always kept.
    const int32_t smallLevels = CalculateMipMapCount(minimum, minimum, 1) - 1;
    const int32_t levels = smallLevels < mipCount ? mipCount - smallLevels : 1;
    const int32_t slices = dimension == 4 ? 6 : dimension == 5 ? depthOrCount : 1;
    const int32_t depth = dimension == 3 ? depthOrCount : 1;

    // What each slice reads, so that short data uploads nothing.
    size_t sliceBytes = 0;
    // Measured in the given format, not the upload format, because these are the bytes the loop
    // below reads. Each side halves per level and stops at 1.
    for (int32_t level = 0; level < levels; ++level)
        sliceBytes += formats.CalculateImageSize(std::max(1, width >> level), std::max(1, height >> level), format) *
                      static_cast<size_t>(std::max(1, depth >> level));
    // The last slice needs only its own bytes, not a full stride: six faces with a stride of 100
    // and 80 bytes each need 5 * 100 + 80 = 580.
    const size_t needed = slices > 1 ? sliceStride * static_cast<size_t>(slices - 1) + sliceBytes : sliceBytes;
    // A stride shorter than a slice's contents is refused too, since neighbouring slices would
    // then overlap.
    if (data == nullptr || dataSize < needed || (slices > 1 && sliceStride < sliceBytes))
    {
        ReportShortUpload(id, dataSize, std::max(needed, slices > 1 ? sliceBytes * static_cast<size_t>(slices) : sliceBytes));
        return;
    }

    // An id that has a texture is written in place and no descriptor is built, so the existing
    // texture's size, format and level count must fit this upload.
    MTLTexture* texture = table.GetMetalTextureForID(id);
    if (texture == nullptr)
    {
        auto* descriptor = static_cast<MTLTextureDescriptor*>(classes.textureDescriptor->New());
        descriptor->width = static_cast<uint64_t>(width);
        descriptor->height = static_cast<uint64_t>(height);
        descriptor->depth = static_cast<uint64_t>(dimension == 5 ? 1 : depthOrCount);
        descriptor->pixelFormat = pixelFormat;
        descriptor->arrayLength = static_cast<uint64_t>(dimension == 5 ? depthOrCount : 1);
        descriptor->mipmapLevelCount = static_cast<uint64_t>(levels);
        descriptor->textureType = dimension == 3   ? MTLTextureType3D
                                  : dimension == 4 ? MTLTextureTypeCube
                                  : dimension == 5 ? MTLTextureType2DArray
                                                   : MTLTextureType2D;
        texture = device.newTextureWithDescriptor(descriptor);
        descriptor->release();
        if (texture == nullptr)
        {
            // Clears a record left with no texture, so a failed creation leaves no entry for the
            // id.
            table.RemoveMetalTextureForID(id);
            return;
        }
        table.SetMetalTextureForID(id, texture);
        // The table now holds its own reference, so the one from creation is given up; the texture
        // lives on through the table for the uploads below.
        texture->release();
    }

    const bool convert = uploadFormat != format;
    std::vector<uint8_t> scratch;
    for (int32_t slice = 0; slice < slices; ++slice)
    {
        const uint8_t* source = data + static_cast<size_t>(slice) * sliceStride;
        // Sized for one image of the largest level, which also covers the smaller ones; depth
        // images pass through it one at a time.
        if (convert)
            scratch.assign(formats.CalculateImageSize(width, height, uploadFormat), 0);
        for (int32_t level = 0; level < levels; ++level)
        {
            const int32_t w = std::max(1, width >> level), h = std::max(1, height >> level);
            const int32_t d = std::max(1, depth >> level);
            const bool pvrtc = IsPVRTCFormat(uploadFormat);
            // Metal expects 0 for both pitches with PVRTC data. For other formats the row pitch is
            // the size of an image one row high.
            const size_t rowBytes = pvrtc ? 0 : formats.CalculateImageSize(w, 1, uploadFormat);
            const size_t imageBytes = pvrtc ? 0 : formats.CalculateImageSize(w, h, uploadFormat);
            for (int32_t z = 0; z < d; ++z)
            {
                const uint8_t* bytes = source;
                if (convert)
                {
                    // Block data has to be decompressed to format 4, while plain pixels only need
                    // their layout changed to the upload format.
                    if (IsCompressedFormat(format))
                        formats.DecompressNativeTextureFormat(format, 4, w, h, source, w, h, scratch.data());
                    else
                        formats.BlitImage(format, source, uploadFormat, scratch.data(), w, h);
                    bytes = scratch.data();
                }
                texture->replaceRegion_mipmapLevel_slice_withBytes_bytesPerRow_bytesPerImage(
                    MTLRegion{{0, 0, static_cast<uint64_t>(z)}, {static_cast<uint64_t>(w), static_cast<uint64_t>(h), 1}},
                    static_cast<uint64_t>(level), static_cast<uint64_t>(slice), bytes, rowBytes, imageBytes);
                // Advances by the size in the given format even when converted data was sent,
                // because source walks the caller's data.
                source += formats.CalculateImageSize(w, h, format);
            }
        }
    }
}

// Sends the data as it is: format only serves to measure it, so it must already match the layout
// of the texture. An unknown id, an empty rectangle or a level the texture lacks is ignored
// silently.
void UploadMetalTextureSubData2D(MetalTextureTable& table, TextureID id, const uint8_t* data, size_t dataSize, int32_t mipLevel, int32_t x,
                                 int32_t y, int32_t width, int32_t height, int32_t format)
{
    MTLTexture* texture = table.GetMetalTextureForID(id);
    if (texture == nullptr || data == nullptr || width <= 0 || height <= 0 || mipLevel < 0 ||
        static_cast<uint64_t>(mipLevel) >= texture->mipmapLevelCount())
        return;
    TextureFormatServices& formats = GetTextureFormatServices();
    const size_t rowBytes = formats.GetRowSize(width, format);
    const size_t needed = formats.CalculateImageSize(width, height, format);
    // The data must cover the whole rectangle asked for, even if clipping later sends only part of
    // it.
    if (dataSize < needed)
    {
        ReportShortUpload(id, dataSize, needed);
        return;
    }
    // Clipped to the level, the rows and columns outside skipped in the data.
    const int64_t levelWidth = static_cast<int64_t>(texture->LevelWidth(static_cast<uint64_t>(mipLevel)));
    const int64_t levelHeight = static_cast<int64_t>(texture->LevelHeight(static_cast<uint64_t>(mipLevel)));
    const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    // The sums are made in 64 bits, so a large x plus width cannot overflow before it is compared
    // with the level.
    const int64_t right = std::min<int64_t>(int64_t(x) + width, levelWidth), bottom = std::min<int64_t>(int64_t(y) + height, levelHeight);
    if (right <= left || bottom <= top)
        return;
    const bool clipped = left != x || top != y || right != int64_t(x) + width || bottom != int64_t(y) + height;
    // The start of a clipped rectangle is found by counting pixels, which has no meaning inside
    // compressed blocks, so such an upload is dropped.
    if (clipped && IsCompressedFormat(format))
        return;
    // Example: x -2 and width 8 with rows of 32 bytes make 4 bytes per pixel, so reading starts 8
    // bytes in and 6 columns are sent. The row pitch stays 32, which steps over the columns cut
    // off. Unclipped data, compressed or not, starts at offset 0.
    const size_t pixelBytes = width > 0 ? rowBytes / static_cast<size_t>(width) : 0;
    const uint8_t* first = data + static_cast<size_t>(top - y) * rowBytes + static_cast<size_t>(left - x) * pixelBytes;
    texture->replaceRegion_mipmapLevel_withBytes_bytesPerRow(MTLRegionMake2D(static_cast<uint64_t>(left), static_cast<uint64_t>(top),
                                                                             static_cast<uint64_t>(right - left),
                                                                             static_cast<uint64_t>(bottom - top)),
                                                             static_cast<uint64_t>(mipLevel), first, rowBytes);
}
