// The output cache: one LZ4 file per output in a folder of the asset cache
// named after the material's hash, listed in the folder's info file.

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Archive/Compression.h"
#include "Runtime/AssetBundleCache/CachingManager.h"
#include "Runtime/FileUtilities/File.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ProceduralTextures/ProceduralMaterial.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Strings/Format.h"

namespace
{
// Stores generated outputs as compressed files and reads them back. Loading takes the folder's
// list, decodes the outputs into a local map and records the package UIDs that succeeded; saving
// skips those UIDs, writes the rest and rewrites the list. Both sides delete a file and drop its
// list entry when it fails, and remove the folder once the list is empty. Reader and writer must
// agree on the 20-byte header and on CachedImageSize, which ties the pixel count to the info's
// texture format.
uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void WriteU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The pixel bytes of an output of that size over its levels (0 meaning the
// full chain) in a texture format; 0 when the values name no image.
uint64_t CachedImageSize(uint16_t width, uint16_t height, uint8_t mipCount, int32_t format)
{
    if (width == 0 || height == 0)
        return 0;
    const int32_t full = CalculateMipMapCount(width, height, 1);
    // With a full chain of 3 levels, a count of 0 becomes 3 and a count of 4 is refused.
    const int32_t levels = mipCount == 0 ? full : mipCount;
    if (levels > full)
        return 0;
    const int64_t size = CalculateImageSizeWithMips(width, height, format, levels);
    // A negative size must not reach the cast, where it would turn into a huge unsigned number.
    return size > 0 ? static_cast<uint64_t>(size) : 0;
}

std::vector<std::string> ReadFolderList(const std::string& folder)
{
    std::vector<EngineString> names;
    int64_t time = 0;
    std::vector<std::string> paths;
    // An empty folder name or an unreadable info file gives an empty list, which LoadCachedOutputs
    // takes as nothing cached.
    if (!folder.empty() && ReadCacheInfoFile(folder.c_str(), &time, &names))
        for (const EngineString& name : names)
            paths.emplace_back(name.c_str());
    return paths;
}

std::vector<EngineString> ToEngineStrings(const std::vector<std::string>& paths)
{
    std::vector<EngineString> names;
    for (const std::string& path : paths)
        names.emplace_back(path.c_str());
    return names;
}

void RemoveFirst(std::vector<std::string>& paths, const std::string& path)
{
    const auto it = std::find(paths.begin(), paths.end(), path);
    if (it != paths.end())
        paths.erase(it);
}
} // namespace

std::string GetProceduralCacheFileName(const ProceduralTextureInfo& info)
{
    return Format("%u.cache", info.GetPackageUID()).c_str();
}

std::string ProceduralMaterial::GetCacheFolder(const ProceduralMaterialData& data)
{
    Cache* cache = GetCachingManager().GetCurrentCache();
    if (cache == nullptr)
        return {};
    std::string name;
    // The numbers are joined without separators or padding: bytes 10, 255 and 0 add "102550".
    for (uint8_t byte : data.hash)
        name += std::to_string(static_cast<int>(byte));
    return cache->GetFolderPath(name.c_str(), true).c_str();
}

bool ProceduralMaterial::ReadCachedOutput(const ProceduralMaterialData&, std::string& path, GeneratedOutputs& outputs,
                                          const std::string& folder, const ProceduralTextureInfo& info, bool validateOnly)
{
    // The path is set before anything can fail, since the caller uses it to delete the file and
    // drop it from the list.
    path = folder + "/" + GetProceduralCacheFileName(info);
    File file;
    if (!file.Open(path.c_str(), 0))
        return false;
    uint8_t header[kProceduralCacheHeaderSize] = {};
    const uint64_t length = file.GetFileLength();
    if (file.Read(0, header, sizeof header) != sizeof header)
    {
        file.Close();
        return false;
    }
    const uint32_t compressed = ReadU32(header + 12);
    const uint32_t uncompressed = ReadU32(header + 16);
    // The file must be exactly as long as its header says: a compressed size of 1000 needs 1020
    // bytes, so a cut or extended file fails. The sum is done in 64 bits so that a large size
    // cannot wrap.
    bool valid = ReadU32(header) == kProceduralCacheMagic && length == uint64_t(compressed) + kProceduralCacheHeaderSize;
    SubstanceOutputImage image;
    std::memcpy(&image.width, header + 4, 2);
    std::memcpy(&image.height, header + 6, 2);
    image.pixelFormat = header[8];
    image.channelOrder = header[9];
    image.mipCount = header[10];
    // Lu must be the image its header and the info's format give, and hold
    // every byte the upload reads for the output's own pixel format: anything
    // else would be uploaded past the pixels.
    bool known = true;
    const int32_t outputFormat = SubstancePixelFormatToTextureFormat(image.pixelFormat, known);
    const uint64_t expected = CachedImageSize(image.width, image.height, image.mipCount, static_cast<int32_t>(info.textureFormat));
    valid = valid && compressed != 0 && uncompressed != 0 && expected == uncompressed &&
            CachedImageSize(image.width, image.height, image.mipCount, outputFormat) <= uncompressed;
    // Validation ends here, with the header checked but the block not decoded and outputs left
    // untouched.
    if (validateOnly || !valid)
    {
        file.Close();
        return valid;
    }
    // Both sizes come from the file, so either allocation may fail; that leaves decoded false and
    // ends in the cleanup below. The source is only scratch memory, while the pixels are handed on
    // to outputs when decoding succeeds.
    void* source = MallocWithLabel(compressed, 16, MemLabel::TempAlloc, kAllocateOptionsCanFail);
    void* pixels = source != nullptr ? SubstanceSystem::OnMalloc(uncompressed, 16) : nullptr;
    bool decoded = false;
    if (pixels != nullptr && file.Read(kProceduralCacheHeaderSize, source, compressed) == compressed)
    {
        IDecompressor* decompressor = CreateDecompressor(kCompressionLz4, MemLabel::Substance);
        size_t sourceSize = compressed, destinationSize = uncompressed;
        // A block that decodes to fewer bytes than the header promises is refused, as the rest of
        // the pixels would be uninitialized.
        decoded = decompressor != nullptr && decompressor->Decompress(source, &sourceSize, pixels, &destinationSize) &&
                  destinationSize == uncompressed;
        DestroyDecompressor(decompressor, MemLabel::Substance);
    }
    if (source != nullptr)
        FreeWithLabel(source, MemLabel::TempAlloc);
    file.Close();
    if (!decoded)
    {
        if (pixels != nullptr)
            FreeWithLabel(pixels, MemLabel::Substance);
        return false;
    }
    image.pixels = pixels;
    SubstanceOutputImage& entry = outputs[info.textureInstanceID];
    // An output already held under this ID is released first, because overwriting the entry would
    // lose its pixel pointer.
    SubstanceSystem::FreeOutput(entry);
    entry = image;
    return true;
}

bool ProceduralMaterial::WriteCachedOutput(const ProceduralMaterialData&, std::string& path, const std::string& folder,
                                           const ProceduralTextureInfo& info, const SubstanceOutputImage& output)
{
    path = folder + "/" + GetProceduralCacheFileName(info);
    // An existing file is kept, without compressing again, when the texture is baked or generated.
    // True makes the caller keep the file in its list.
    if (IsFileCreated(path.c_str()) &&
        (info.uploadState == ProceduralTextureInfo::kUploadBaked || info.uploadState == ProceduralTextureInfo::kUploadGenerated))
        return true;
    // The size follows the info's texture format and not the output's pixel format, to match what
    // ReadCachedOutput expects in the header.
    const uint64_t uncompressed = CachedImageSize(output.width, output.height, output.mipCount, static_cast<int32_t>(info.textureFormat));
    File file;
    if (!file.Open(path.c_str(), 1))
        return false;
    // Stays false on every path that does not finish the write, a full cache included;
    // SaveCachedOutputs then deletes the path and unlists it.
    bool written = false;
    ICompressor* compressor = CreateCompressor(kCompressionLz4, MemLabel::Substance);
    const size_t bound = compressor != nullptr && uncompressed <= 0x7FFFFFFE ? compressor->GetMaxCompressedSize(size_t(uncompressed)) : 0;
    // The header goes in front of the block, so the file is one write.
    uint8_t* buffer =
        static_cast<uint8_t*>(MallocWithLabel(bound + kProceduralCacheHeaderSize, 16, MemLabel::TempAlloc, kAllocateOptionsCanFail));
    // Goes in as the room behind the header and comes back as the size of the compressed block.
    size_t compressed = bound;
    if (buffer == nullptr)
        ErrorString(Format("Could not allocate %d bytes for cache data compression", static_cast<int>(bound)));
    else if (uncompressed == 0 || output.pixels == nullptr ||
             !compressor->Compress(output.pixels, size_t(uncompressed), buffer + kProceduralCacheHeaderSize, &compressed, 0))
        ErrorString("LZ4 compression failure during cache data compression");
    else
    {
        Cache* cache = GetCachingManager().GetCurrentCache();
        // A full cache skips writing without a message.
        if (cache != nullptr && cache->FreeSpace(compressed + kProceduralCacheHeaderSize))
        {
            WriteU32(buffer, kProceduralCacheMagic);
            std::memcpy(buffer + 4, &output.width, 2);
            std::memcpy(buffer + 6, &output.height, 2);
            buffer[8] = output.pixelFormat;
            buffer[9] = output.channelOrder;
            buffer[10] = output.mipCount;
            buffer[11] = 0;
            WriteU32(buffer + 12, static_cast<uint32_t>(compressed));
            WriteU32(buffer + 16, static_cast<uint32_t>(uncompressed));
            written = compressed != 0 && file.Write(buffer, compressed + kProceduralCacheHeaderSize);
            if (!written)
                ErrorString("Error while writing compressed cache data");
        }
    }
    if (buffer != nullptr)
        FreeWithLabel(buffer, MemLabel::TempAlloc);
    DestroyCompressor(compressor, MemLabel::Substance);
    file.Close();
    // The outputs can be generated again, so they need no place in a device backup.
    GetShellDeviceServices().KorvaSetExcludedFromBackup(path.c_str(), true);
    return written;
}

// A false result can still come with outputs: those that were read are merged and their UIDs are
// in loaded, so the caller has only the others to generate.
bool ProceduralMaterial::LoadCachedOutputs(ProceduralMaterialData& data, std::set<uint32_t>& loaded, GeneratedOutputs& outputs)
{
    if (!data.UsesCache())
        return false;
    const std::string folder = GetCacheFolder(data);
    std::vector<std::string> paths = ReadFolderList(folder);
    if (paths.empty())
        return false;
    bool result = true;
    GeneratedOutputs local;
    for (const ProceduralTextureInfo& info : data.textureInfos)
    {
        // An info without a texture is passed over and does not count as a cache miss.
        if (info.textureInstanceID == 0)
            continue;
        std::string path;
        if (ReadCachedOutput(data, path, local, folder, info, false))
            loaded.insert(info.GetPackageUID());
        else
        {
            // A missing or refused file is removed from disk and from the list, so the next load
            // does not find it listed again.
            DeletePathIfExists(path.c_str(), false);
            RemoveFirst(paths, path);
            result = false;
        }
    }
    for (auto& entry : local)
    {
        // Pixel ownership moves from local to outputs here, so whatever outputs held under the ID
        // is released first and local's entries are not.
        SubstanceSystem::FreeOutput(outputs[entry.first]);
        outputs[entry.first] = entry.second;
    }
    if (paths.empty())
    {
        DeletePathIfExists(folder.c_str(), true);
        return false;
    }
    // One time value goes to both the info file and the cache's own record, so the two agree.
    const int64_t now = Cache::CurrentTime();
    WriteCacheInfoFileWithTime(folder.c_str(), ToEngineStrings(paths), now);
    if (Cache* cache = GetCachingManager().GetCurrentCache())
        cache->UpdateTimestamp(folder.c_str(), now);
    return result;
}

void ProceduralMaterial::SaveCachedOutputs(ProceduralMaterialData& data, const GeneratedOutputs& outputs, const std::set<uint32_t>& loaded)
{
    // The flag is set at the end of a successful save, so later calls with the same data return at
    // once.
    if (!data.UsesCache() || (data.flags & ProceduralMaterialData::kOutputsCached) != 0)
        return;
    const std::string folder = GetCacheFolder(data);
    if (folder.empty())
        return;
    std::vector<std::string> paths = ReadFolderList(folder);
    for (const auto& entry : outputs)
    {
        const auto info = std::find_if(data.textureInfos.begin(), data.textureInfos.end(),
                                       [&](const ProceduralTextureInfo& i) { return i.textureInstanceID == entry.first; });
        // Outputs that match no texture info are skipped, and so are those read from the cache,
        // whose files are already there.
        if (info == data.textureInfos.end() || loaded.count(info->GetPackageUID()) != 0)
            continue;
        std::string path;
        if (!WriteCachedOutput(data, path, folder, *info, entry.second))
        {
            DeletePathIfExists(path.c_str(), false);
            RemoveFirst(paths, path);
        }
        else if (std::find(paths.begin(), paths.end(), path) == paths.end())
            paths.push_back(path);
    }
    if (paths.empty())
    {
        DeletePathIfExists(folder.c_str(), true);
        return;
    }
    Cache* cache = GetCachingManager().GetCurrentCache();
    // Every listed file is reported with its present length, including those kept from earlier
    // saves.
    for (const std::string& path : paths)
        if (cache != nullptr)
            cache->MarkFolderUsed(path.c_str(), static_cast<int64_t>(GetFileLength(path.c_str())));
    WriteCacheInfoFile(folder.c_str(), ToEngineStrings(paths));
    // Reached only while the list has entries, so a save that stored nothing can be tried again.
    data.flags |= ProceduralMaterialData::kOutputsCached;
}
