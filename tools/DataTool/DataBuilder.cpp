/*
 * Builds a bundle's Data folder and Info.plist from a parsed data description. BuildDataBundle
 * starts the engine's object model, makes objects in a pool and registers them under path
 * identifiers in the files of a DataFileSet. The order carries the design: MakePreloadFile numbers
 * the shared shaders, scripts, script assets and prefabs first, MakeManagers and MakeScene then
 * refer to those numbers, and MakeDefaultResources completes the shader name map that MakeManagers
 * opened. Patches registered on the way run later, inside WriteAll, so what they capture must live
 * until then. Results go to staging folders and are moved into Data at the end.
 */
#include "tools/DataTool/DataTool.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <system_error>

#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Resources/ResourceManager.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Managers/ManagerTransfers.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PersistentManagerInterface.h"
#include "Runtime/Persistence/SerializedFileFormat.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Strings/GUID.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/Tags/TagManager.h"
#include "Runtime/Textures/ImageDecoder.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Materials/KorvaPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Transform/Transform.h"
#include "tools/DataTool/Internal/ComponentFields.h"
#include "tools/DataTool/Internal/DataFiles.h"
#include "tools/DataTool/Internal/PrimitiveMeshes.h"
#include "tools/DataTool/Internal/ScriptFields.h"
#include "tools/DataTool/Internal/StoredFields.h"
#include "tools/DataTool/Internal/WrittenFiles.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include "Platform/AVFoundation/RawVideo.h"
#include "Platform/Foundation/PropertyList.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/ShaderBake/ShaderBake.h"

namespace fs = std::filesystem;

namespace
{

// The rest of a file's bytes, read in blocks through its buffer (the stream's
// state bits untouched, as with stream iterators, which took a byte at a time
// and half the tool's time in the checked builds).
template <class Byte> std::vector<Byte> ReadRest(std::ifstream& in)
{
    // Reads go in blocks of 65536 bytes. A short read marks the end: a file of 70000 bytes gives
    // 65536 and then 4464, and one of exactly 65536 needs a second read that gives 0. A stream
    // that failed to open has a closed buffer that hands out nothing, so the result is an empty
    // vector.
    constexpr size_t kBlock = 1 << 16;
    std::vector<Byte> bytes;
    std::streambuf* buffer = in.rdbuf();
    for (size_t size = 0;;)
    {
        // The vector grows by a whole block before the read so that sgetn has room to write; the
        // final resize cuts it back to the bytes that really arrived.
        bytes.resize(size + kBlock);
        const std::streamsize got = buffer->sgetn(reinterpret_cast<char*>(bytes.data() + size), static_cast<std::streamsize>(kBlock));
        size += got > 0 ? static_cast<size_t>(got) : 0;
        if (got < static_cast<std::streamsize>(kBlock))
        {
            bytes.resize(size);
            return bytes;
        }
    }
}

// The class a reference target names: a script asset's script class, a
// component's class (without namespace) or a game object.
std::string ReferenceTargetClass(const DataDescription& description, const std::string& target)
{
    // Script assets are compared by their whole path before the target is split, since a path may
    // itself hold dots. Otherwise "Player" gives "GameObject", "Player:Rigidbody" gives
    // "Rigidbody", and "Player:Game.Health" gives "Health", as the part up to the last dot is
    // taken for the namespace.
    for (const DataScriptAsset& asset : description.scriptAssets)
    {
        if (asset.path == target)
            return asset.script.className;
    }
    const size_t colon = target.find(':');
    if (colon == std::string::npos)
        return "GameObject";
    const std::string component = target.substr(colon + 1);
    const size_t dot = component.rfind('.');
    return dot == std::string::npos ? component : component.substr(dot + 1);
}

// The tree of a script's typed lines, appended to its behaviour's.
DataTrailingTree ScriptFieldsTree(const DataDescription& description, const DataScript& script)
{
    // Both captures are references, so the returned function must not run after the description is
    // gone. That holds here because the scripts are parts of the description, which the caller of
    // BuildDataBundle keeps throughout the build. Nothing local to this call is captured.
    return [&description, &script](TypeTreeBuildTransfer& tree, std::string& error)
    {
        const DataReferenceClassNamer namer = [&description](const std::string& target)
        { return ReferenceTargetClass(description, target); };
        return EncodeDataScriptFieldTree(script.fields, namer, description.fileName, tree, error);
    };
}

// A key that tells script types apart by assembly as well as by name. The dot stays even without a
// namespace, so class Health in Game.dll gives ".Health in Game.dll", unlike ScriptFullName, which
// drops it for text people write.
std::string ScriptTypeKey(const DataScript& script)
{
    return script.classNamespace + "." + script.className + " in " + script.assembly;
}
// Rotations in the description are in degrees while EulerToQuaternion is given radians: 90 becomes
// about 1.5708.
constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;
// The base of four names beside Data: the staging folder itself, the same with "-managed" and
// "-movies", and the packed file with ".korva3d". They sit inside the bundle folder, so the final
// moves can normally be plain renames on one file system.
constexpr const char* kStagingName = ".korva-data-build";
// Where movies go in the data folder.
constexpr const char* kMovieFolder = "Raw";

// The object model with the engine classes and the file system, started for the
// build when nobody runs them, and stopped again afterwards.
class EngineScope
{
public:
    // Each part is probed first and started only when it is not running, and a flag records that
    // this scope started it. A process that already runs the engine can therefore call the builder
    // without having its own subsystems started twice or stopped under it.
    EngineScope()
    {
        if (GetFileSystem() == nullptr)
        {
            CreateFileSystem();
            m_OwnFileSystem = true;
        }
        // The record of GameObject speaks for the whole class registry: if it cannot be found by
        // its identifier, the engine classes are not registered yet. The manager transfer
        // functions are registered in the same step and share the flag, so the destructor undoes
        // both together.
        if (FindClassByClassID(GameObject::GetClassRecordStatic().classID) == nullptr)
        {
            InitializeEngineClasses();
            RegisterGameManagerTransferFunctions();
            m_OwnClasses = true;
        }
        // Baked shaders carry property names, keywords and tags.
        if (!FastPropertyName::IsRegistryInitialized())
        {
            FastPropertyName::InitializeRegistry();
            m_OwnPropertyNames = true;
        }
        if (!ShaderKeywordMap::IsInitialized())
        {
            InitializeQuenlar();
            m_OwnQuenlar = true;
        }
    }
    // Stops what the constructor started, in the opposite order: the shader keywords go first and
    // the file system last. Objects made during the build must be gone before this runs, which
    // BuildDataBundle gets by declaring its pool in an inner block after the scope.
    ~EngineScope()
    {
        if (m_OwnQuenlar)
            CleanupQuenlar();
        if (m_OwnPropertyNames)
            FastPropertyName::CleanupRegistry();
        if (m_OwnClasses)
        {
            UnregisterGameManagerTransferFunctions();
            CleanupEngineClasses();
        }
        if (m_OwnFileSystem)
            DestroyFileSystem();
    }
    // A copy would carry the same flags and stop the same subsystems a second time.
    EngineScope(const EngineScope&) = delete;
    EngineScope& operator=(const EngineScope&) = delete;

private:
    bool m_OwnFileSystem = false;
    bool m_OwnClasses = false;
    bool m_OwnPropertyNames = false;
    bool m_OwnQuenlar = false;
};

// A baked shader's stored fields under the object's name, as the bytes of
// a Shader (the baked record and the asset share their stored layout). Its
// references into the bake's own file do not carry over.
DataFile::EntryPatch BakedShaderPatch(BakedShaderRecord record, const std::string& objectName)
{
    // The record comes in by value, so the patch owns its fields and the caller may drop or reuse
    // the original. The name set here is the object's; the shader's own name stays in m_ParsedForm
    // and can differ, as with "UI-Default" for "UI/Default".
    record.m_Name = objectName.c_str();
    record.m_Dependencies.clear();
    return [record = std::move(record)](const TypeTree&, std::vector<uint8_t>& bytes, std::string& error) mutable
    {
        // The bytes handed in are those of the plain Shader object; they are thrown away and
        // replaced as a whole by the baked record. The type tree is not consulted, because the
        // record is written in the stored layout it shares with the asset.
        bytes.clear();
        if (WriteObjectBytes(record, bytes))
            return true;
        error = "cannot write the baked shader '" + std::string(record.m_ParsedForm.m_Name.c_str()) + "'";
        return false;
    };
}

// The one shader of a resource's description, baked now.
bool BakeResourceShader(const DataDescription& description, const DataResource& resource, BakedShaderRecord& out, std::string& error)
{
    // The shader description is looked up relative to the folder of the data description, not the
    // current folder, so a build gives the same result wherever it is started. An absolute path
    // replaces the folder, as the path operator defines.
    const fs::path path = fs::path(description.fileName).parent_path() / resource.description;
    std::vector<BakedShader> baked;
    std::string bakeError;
    std::vector<std::string> warnings;
    if (!BakeShaderDescription(path.string(), baked, bakeError, warnings))
    {
        error = description.fileName + ":" + std::to_string(resource.line) + ": the shader description does not bake: " + bakeError;
        return false;
    }
    // Warnings go to standard error and do not stop the build; a failed bake or a wrong number of
    // shaders does.
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "%s\n", warning.c_str());
    // A resource has one path and one path identifier, so exactly one shader must come out. A
    // description that bakes to none, or to two, is refused here rather than having one of them
    // picked.
    if (baked.size() != 1)
    {
        error = description.fileName + ":" + std::to_string(resource.line) + ": expected a shader description of one shader, found '" +
                resource.description + "'";
        return false;
    }
    out = std::move(baked[0].record);
    return true;
}

// What a clip's sound file says of itself: WAV (RIFF "fmt " and "data"
// chunks) or Ogg Vorbis (the identification header and the last page's
// sample position). False for anything else or a header that does not hold.
struct DataClipSound
{
    // Everything is zero until ReadClipSound fills it. The length is in seconds, frequency in
    // samples per second for one channel, and compressionFormat is 0 for WAV and 1 for Ogg Vorbis.
    int32_t channels = 0;
    int32_t frequency = 0;
    int32_t bits = 0;
    float length = 0.0f;
    int32_t compressionFormat = 0;
};

// Puts the number together from its highest byte down: the bytes 44 AC 00 00 read with width 4
// give 0x0000AC44, which is 44100. There is no bounds check, so the caller makes sure that width
// bytes follow the offset; a width above 4 would push the high bytes out of the result.
uint32_t ReadClipLittleEndian(const std::vector<uint8_t>& bytes, size_t at, int width)
{
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + static_cast<size_t>(i)];
    return value;
}

// Chooses the container by its first bytes and reads just enough of the headers for the clip's
// fields; no sound is decoded. Fields of out may already be set when this returns false, so they
// count only after true.
bool ReadClipSound(const std::vector<uint8_t>& bytes, DataClipSound& out)
{
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "WAVE", 4) == 0)
    {
        uint32_t dataBytes = 0;
        bool haveFormat = false;
        bool haveData = false;
        // Walks the chunks from offset 12, behind "RIFF", the size and "WAVE". The loop condition
        // guarantees the eight bytes of a chunk header, name and size, before they are read.
        // Unknown chunks are stepped over, so "fmt " and "data" may have others between them.
        for (size_t at = 12; at + 8 <= bytes.size();)
        {
            const uint32_t chunkSize = ReadClipLittleEndian(bytes, at + 4, 4);
            // The body starts at offset 8 of the chunk. Within it the channel count lies at 2, the
            // sample rate at 4 and the bits per sample at 14, which makes the offsets 10, 12 and
            // 22 below. Sixteen bytes of body must be present for the last read to stay inside the
            // file.
            if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && chunkSize >= 16 && at + 8 + 16 <= bytes.size())
            {
                out.channels = static_cast<int32_t>(ReadClipLittleEndian(bytes, at + 10, 2));
                out.frequency = static_cast<int32_t>(ReadClipLittleEndian(bytes, at + 12, 4));
                out.bits = static_cast<int32_t>(ReadClipLittleEndian(bytes, at + 22, 2));
                haveFormat = true;
            }
            else if (std::memcmp(bytes.data() + at, "data", 4) == 0)
            {
                // A data chunk may claim more than the file holds, for example after a cut-off
                // recording. The count is limited to what follows the header: a claim of 1000
                // bytes with 600 left counts as 600, and the length comes out to match.
                dataBytes = static_cast<uint32_t>(std::min<uint64_t>(chunkSize, bytes.size() - at - 8));
                haveData = true;
            }
            // RIFF pads chunks to an even length without counting the pad byte in the size. A
            // chunk of 5 bytes therefore moves the offset by 8 + 5 + 1 = 14; without the last term
            // the next header would be read one byte early.
            at += 8 + static_cast<size_t>(chunkSize) + (chunkSize & 1u);
        }
        // These tests also protect the divisions below. A bit count that is positive and a
        // multiple of 8 gives at least one byte per sample, and channels and frequency are above
        // zero, so neither the frame count nor the length divides by zero.
        if (!haveFormat || !haveData || out.channels <= 0 || out.frequency <= 0 || out.bits <= 0 || out.bits % 8 != 0)
            return false;
        // A frame is one sample for each channel. 176400 data bytes of 16-bit stereo make 176400 /
        // (2 * 2) = 44100 frames, which at 44100 per second is a length of 1.0.
        const uint64_t frames = dataBytes / (static_cast<uint64_t>(out.channels) * static_cast<uint64_t>(out.bits / 8));
        out.length = static_cast<float>(static_cast<double>(frames) / out.frequency);
        out.compressionFormat = 0;
        return true;
    }
    // Ogg: the first page's packet is the Vorbis identification header.
    if (bytes.size() < 58 || std::memcmp(bytes.data(), "OggS", 4) != 0)
        return false;
    // An Ogg page header has 27 fixed bytes, the last of them the number of entries in the segment
    // table that follows. The page's data starts after the table: with one segment the packet
    // begins at 28.
    const size_t segments = bytes[26];
    const size_t packet = 27 + segments;
    if (packet + 16 > bytes.size() || bytes[packet] != 1 || std::memcmp(bytes.data() + packet + 1, "vorbis", 6) != 0)
        return false;
    // The packet starts with its type byte, "vorbis" and a four-byte version, eleven bytes in all;
    // then come the channel count and the sample rate. The check above asked for 16 bytes of
    // packet because the rate ends at byte 15.
    out.channels = bytes[packet + 11];
    out.frequency = static_cast<int32_t>(ReadClipLittleEndian(bytes, packet + 12, 4));
    // The Vorbis header states no sample width, so the clip is given 16 bits.
    out.bits = 16;
    uint64_t samples = 0;
    // Searches backwards for the last page, whose sample position is the length of the whole
    // stream. The decrement in the condition makes size - 27 the first offset tried, the last
    // place where a full page header fits: with 58 bytes that is 31. The size check above keeps
    // the subtraction from wrapping, and offset 0 is still tested.
    for (size_t at = bytes.size() - 27 + 1; at-- > 0;)
    {
        if (std::memcmp(bytes.data() + at, "OggS", 4) == 0)
        {
            // The position is a 64-bit little-endian number at offset 6 of the page, read as two
            // halves. A value of 88200 at 44100 samples per second gives a length of 2.0.
            samples = static_cast<uint64_t>(ReadClipLittleEndian(bytes, at + 6, 4)) |
                      (static_cast<uint64_t>(ReadClipLittleEndian(bytes, at + 10, 4)) << 32);
            break;
        }
    }
    if (out.channels <= 0 || out.frequency <= 0)
        return false;
    out.length = static_cast<float>(static_cast<double>(samples) / out.frequency);
    out.compressionFormat = 1;
    return true;
}

// A clip asset with a sound file: its bytes appended to the scene's resource
// file, which the clip names with their offset and size.
bool FillDataClip(const DataDescription& description, const DataComponent& asset, const std::string& resourceName, DataFileSet& files,
                  AudioClip& clip, std::string& error)
{
    // The sound file is named relative to the description's folder. It is checked before a byte is
    // appended, so a file that is refused adds nothing to the shared resource file.
    const fs::path path = fs::path(description.fileName).parent_path() / asset.file;
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes = ReadRest<uint8_t>(in);
    const std::string where = description.fileName + ":" + std::to_string(asset.line) + ": ";
    // ReadRest leaves the stream's state alone, so what is seen here is the outcome of the open.
    // An empty file passes this test and is turned away by ReadClipSound, which finds no header in
    // it.
    if (!in.good() && !in.eof())
    {
        error = where + "cannot read the sound '" + path.string() + "': " + std::strerror(errno);
        return false;
    }
    DataClipSound sound;
    if (!ReadClipSound(bytes, sound))
    {
        error = where + "expected a WAV or Ogg Vorbis file, found '" + path.string() + "'";
        return false;
    }
    StreamedResource resource;
    resource.m_Source = resourceName.c_str();
    // The scene's clips share one resource file, so the offset has to be the one AppendRaw returns
    // for these bytes. The sound goes into that file unchanged, still in its WAV or Ogg container.
    resource.m_Offset = files.AppendRaw(resourceName, bytes);
    resource.m_Size = bytes.size();
    clip.SetResource(resource);
    clip.SetCompressionFormat(sound.compressionFormat);
    clip.SetChannels(sound.channels);
    clip.SetFrequency(sound.frequency);
    clip.SetBitsPerSample(sound.bits);
    clip.SetLength(sound.length);
    return true;
}

// A texture asset: its PNG decoded, converted to the asked format, its mip
// levels made when asked, and its settings.
bool FillDataTexture(const DataDescription& description, const DataComponent& asset, Texture2D& texture, std::string& error)
{
    // Works in three steps: read and check the file, decode it to ARGB32, then convert it if
    // another format or mip levels were asked for. The error messages keep the steps apart, so
    // that a missing file, a file that is no PNG and a damaged PNG read differently.
    const DataTextureOptions& options = asset.texture;
    const fs::path path = fs::path(description.fileName).parent_path() / options.file;
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes = ReadRest<uint8_t>(in);
    const std::string where = description.fileName + ":" + std::to_string(asset.line) + ": ";
    if (!in.good() && !in.eof())
    {
        error = where + "cannot read the PNG '" + path.string() + "': " + std::strerror(errno);
        return false;
    }
    PngDecoder header;
    header.OpenMemory(bytes.data(), bytes.size());
    // The empty test must come before the first byte is looked at. 0x89 is the byte a PNG
    // signature begins with, and this decoder is used for the check only; the picture itself is
    // decoded by LoadImage below.
    if (bytes.empty() || bytes[0] != 0x89 || header.HasFailed())
    {
        error = where + "expected a PNG file, found '" + path.string() + "'";
        return false;
    }
    if (!Texture2D::LoadImage(texture, bytes.data(), bytes.size(), false, false) || texture.GetTextureFormat() != kTexFormatARGB32)
    {
        error = where + "expected a PNG that decodes, found '" + path.string() + "'";
        return false;
    }
    // Format 0 in the options means that none was asked for, and the decoded ARGB32 is kept. When
    // mip levels are not wanted either, the block below is skipped and the texture stays as
    // LoadImage left it.
    const int32_t format = options.format != 0 ? options.format : kTexFormatARGB32;
    // The picture is first taken into an Image of its own, because InitTexture sets the same
    // texture up anew in the target format. It is then blitted back into level 0, converted on the
    // way, and RebuildMipMap follows once level 0 has its contents.
    if (format != kTexFormatARGB32 || options.mipmaps)
    {
        ImageReference decoded;
        Image picture;
        if (texture.GetWriteImageReference(decoded, 0, 0))
            picture.SetImage(decoded, true);
        if (!texture.InitTexture(picture.width, picture.height, format, options.mipmaps ? Texture2D::kMipMaps : 0u))
        {
            error = where + "expected a picture the texture can hold, found '" + path.string() + "'";
            return false;
        }
        ImageReference level;
        if (texture.GetWriteImageReference(level, 0, 0))
            level.BlitImage(picture, ImageBlitMode::Exact);
        texture.RebuildMipMap();
    }
    // Set after a possible second InitTexture, so the settings belong to the storage the texture
    // ends up with.
    texture.SetIsReadable(options.readable);
    texture.GetSettings().m_FilterMode = options.filter;
    texture.GetSettings().m_WrapMode = options.wrap;
    texture.GetSettings().m_Aniso = options.aniso;
    return true;
}

// A streamed texture: its pixel bytes appended to the scene's stream file,
// where "m_StreamData" finds them; it is stored non-readable with an empty
// "image data" (a block of its sizes without bytes).
void StreamDataTexture(Texture2D& texture, const std::string& streamName, DataFileSet& files)
{
    // The texture must have its pixel data when this is called. The total covers each image with
    // its mip levels, so the whole block is found with one offset and one size. Both are stored in
    // 32 bits, which bounds how large a scene's stream file may grow.
    const SharedTextureData& data = *texture.GetTextureData();
    const size_t bytes = static_cast<size_t>(data.GetImageSize()) * static_cast<size_t>(data.GetImageCount());
    StreamingInfo info;
    info.offset = static_cast<uint32_t>(files.AppendRaw(streamName, data.GetData(), bytes));
    info.size = static_cast<uint32_t>(bytes);
    info.path = streamName.c_str();
    // The order counts: the bytes are appended first, the texture then learns where they are, and
    // its own copy is dropped last. Dropping them earlier would leave nothing to append.
    texture.SetStreamData(info);
    texture.SetIsReadable(false);
    texture.DropPixelBytes();
}

// The built-in shaders: the build's bake of Runtime/Shaders/Builtin, each at
// its local identifier of the default resources.
struct BuiltinShaderRow
{
    // A null objectName means the shader is also a row of the built-in resource table, so the
    // table loop of MakeDefaultResources writes it. A row with an objectName is written by that
    // function's second loop instead. Mixing the two up would leave a shader out or write it
    // twice.
    int64_t localIdentifier;
    const char* shaderName;
    // For the shaders outside the built-in table: the object's name.
    const char* objectName;
};
// The identifiers end up in written files, as materials refer to these shaders by number, so a
// row's number must not be reused for another shader. The names must match those in the bake
// exactly, since FindBakedShader compares them. Material statements may use either column to name
// their shader.
const BuiltinShaderRow kBuiltinShaderRows[] = {
    {17, "Hidden/Internal-Error", nullptr},
    {68, "Hidden/Internal-Clear", nullptr},
    {69, "Hidden/Internal-Colored", nullptr},
    {10101, "Korva/Text", nullptr},
    {30001, "Korva/Sprite", "Korva-Sprite"},
    {30002, "UI/Default", "UI-Default"},
    {30003, "Hidden/Internal-GUITexture", "Internal-GUITexture"},
    {30004, "UI/DefaultETC1", "UI-DefaultETC1"},
    {30005, "Hidden/Internal-GUITextureClip", "Internal-GUITextureClip"},
    {30006, "Hidden/Internal-GUITextureBlit", "Internal-GUITextureBlit"},
    {30007, "Hidden/Internal-GUITextureClipText", "Internal-GUITextureClipText"},
    {30008, "Hidden/CubeBlend", "CubeBlend"},
    {30009, "Hidden/CubeCopy", "CubeCopy"},
    {30010, "Hidden/CubeBlur", "CubeBlur"},
    {30011, "Hidden/BlitCopy", "BlitCopy"},
    {30012, "Hidden/BlitCopyDepth", "BlitCopyDepth"},
    {30013, "Hidden/Internal-DepthNormalsTexture", "Internal-DepthNormalsTexture"},
    {30014, "Hidden/Internal-MotionVectors", "Internal-MotionVectors"},
    {30015, "Hidden/Internal-ScreenSpaceShadows", "Internal-ScreenSpaceShadows"},
    {30016, "Hidden/Internal-PrePassLighting", "Internal-PrePassLighting"},
    {30017, "Hidden/Internal-StencilWrite", "Internal-StencilWrite"},
    {30018, "Hidden/Internal-DeferredShading", "Internal-DeferredShading"},
    {30019, "Hidden/Internal-DeferredReflections", "Internal-DeferredReflections"},
    {30020, "Hidden/Internal-CombineDepthNormals", "Internal-CombineDepthNormals"},
};

// The built-in shaders the graphics settings name.
struct BuiltinShaderSettingRow
{
    // The slot in the graphics settings, passed to GetBuiltinShaderSettings.
    int32_t type;
    const char* shaderName;
};
// The names are matched as text in ShaderNameMap::Add when a shader is made, so they must be spelt
// as in the table above. A name no shader carries leaves its slot without a shader and raises no
// error.
const BuiltinShaderSettingRow kBuiltinShaderSettingRows[] = {
    {GraphicsSettings::kScreenSpaceShadows, "Hidden/Internal-ScreenSpaceShadows"},
    {GraphicsSettings::kDepthNormals, "Hidden/Internal-DepthNormalsTexture"},
    {GraphicsSettings::kMotionVectors, "Hidden/Internal-MotionVectors"},
    {GraphicsSettings::kLegacyDeferredLighting, "Hidden/Internal-PrePassLighting"},
    {GraphicsSettings::kDeferredShading, "Hidden/Internal-DeferredShading"},
    {GraphicsSettings::kDeferredReflections, "Hidden/Internal-DeferredReflections"},
};

// Reads the bake from a path fixed when the tool is compiled. The three tests run in order, open,
// not empty, parsed, so readError has text only when the parser ran; the message adds its reason
// just in that case.
bool ReadBuiltinShaders(std::vector<BakedShaderRecord>& out, std::string& error)
{
    const char* path = KORVA_BUILTIN_SHADER_FILE;
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes = ReadRest<uint8_t>(file);
    std::string readError;
    if (!file || bytes.empty() || !ReadBakedShaderFile(bytes, out, readError))
    {
        error = std::string("cannot read the built-in shaders '") + path + "'" + (readError.empty() ? "" : ": " + readError);
        return false;
    }
    return true;
}

// Compares the shader's own name from its parsed form, not the object's name. The result points
// into the given vector and holds until that vector changes; null means the bake has no such
// shader.
const BakedShaderRecord* FindBakedShader(const std::vector<BakedShaderRecord>& shaders, const char* name)
{
    for (const BakedShaderRecord& shader : shaders)
    {
        if (shader.m_ParsedForm.m_Name == name)
            return &shader;
    }
    return nullptr;
}

// Gives errors one form that editors can jump to, such as "game.txt:12: expected a texture asset
// of the scene, found 'sky'". The caller phrases the expected part so that it fits after the word
// "expected".
std::string LineError(const DataDescription& description, int line, const std::string& expected, const std::string& found)
{
    return description.fileName + ":" + std::to_string(line) + ": expected " + expected + ", found '" + found + "'";
}

// Lists for an error message the global managers this build really has. A name in the table whose
// class is not registered is left out, so the message offers nothing that ManagerIndexOf would
// refuse.
std::string ManagerClassList()
{
    std::string list;
    for (int index = 0; index < ManagerContext::kGlobalManagerCount; ++index)
    {
        const char* name = ManagerContext::kManagerClassNames[index];
        if (FindClassByName(name) == nullptr)
            continue;
        if (!list.empty())
            list += ", ";
        list += name;
    }
    return list;
}

// Gives the manager's place in the global table, or -1 when the name is not in it or its class is
// not registered.
int ManagerIndexOf(const std::string& className)
{
    for (int index = 0; index < ManagerContext::kGlobalManagerCount; ++index)
    {
        if (className == ManagerContext::kManagerClassNames[index] && FindClassByName(className.c_str()) != nullptr)
            return index;
    }
    return -1;
}

// Every name the description gives a manager must be one of this build's.
bool CheckManagerNames(const DataDescription& description, std::string& error)
{
    // Shared by the omissions and the settings. The error carries the line of the statement that
    // used the name.
    const auto check = [&](const std::string& name, int line)
    {
        if (ManagerIndexOf(name) >= 0)
            return true;
        error = LineError(description, line, "a global manager class (" + ManagerClassList() + ")", name);
        return false;
    };
    for (const DataOmission& omission : description.omissions)
    {
        if (!check(omission.managerClass, omission.line))
            return false;
    }
    for (const DataSetting& setting : description.settings)
    {
        if (!check(setting.managerClass, setting.line))
            return false;
        for (const DataOmission& omission : description.omissions)
        {
            if (omission.managerClass == setting.managerClass)
            {
                error = LineError(description, setting.line, "a manager that is not omitted (line " + std::to_string(omission.line) + ")",
                                  setting.managerClass);
                return false;
            }
        }
    }
    return true;
}

// Compares names exactly. CheckManagerNames has run before the managers are made, so an omission
// that reaches this point names a manager of this build.
bool IsOmitted(const DataDescription& description, const char* className)
{
    return std::any_of(description.omissions.begin(), description.omissions.end(),
                       [&](const DataOmission& omission) { return omission.managerClass == className; });
}

// The stored settings of one manager applied to its written bytes.
// References (a scene's settings blocks only) are resolved to their file and
// path identifiers, which the reference's two fields take.
bool ApplySettings(const DataDescription& description, const std::vector<DataSetting>& settings, const char* className,
                   const TypeTree& tree, std::vector<uint8_t>& bytes, std::string& error,
                   const DataReferenceResolver& resolve = DataReferenceResolver())
{
    // Called once for an object with the full list of settings, so lines for other classes are
    // skipped. The lines are applied in order to the same bytes, and a later line for a field
    // therefore replaces an earlier one.
    for (const DataSetting& setting : settings)
    {
        if (setting.managerClass != className)
            continue;
        if (setting.isReference)
        {
            int32_t fileID = 0;
            int64_t pathID = 0;
            // Without a resolver, as for the settings outside a scene, a reference line ends in
            // this error. The test on the resolver has to come first, since calling an empty
            // function would throw.
            if (!resolve || !resolve(setting.value, fileID, pathID))
            {
                error = LineError(description, setting.line, "an asset of this scene", setting.value);
                return false;
            }
            // The reference is rewritten as two plain settings for the two stored parts. A target
            // resolved to file 2 and path 5 sets "<field>.m_FileID" to 2 and "<field>.m_PathID" to
            // 5, through the same SetStoredField as ordinary values.
            DataSetting file = setting;
            file.isReference = false;
            file.field = setting.field + ".m_FileID";
            file.value = std::to_string(fileID);
            file.values = {file.value};
            DataSetting path = file;
            path.field = setting.field + ".m_PathID";
            path.value = std::to_string(pathID);
            path.values = {path.value};
            // A field that is no reference has no such parts: named as written.
            std::string expectation;
            // Both parts are set on a copy that is swapped in only when both succeeded. If the
            // second one fails, the real bytes do not keep a new file identifier beside an old
            // path identifier.
            std::vector<uint8_t> patched = bytes;
            if (SetStoredField(tree, patched, file.field, file.values, expectation) != StoredFieldResult::kSet ||
                SetStoredField(tree, patched, path.field, path.values, expectation) != StoredFieldResult::kSet)
            {
                error = LineError(description, setting.line, std::string("a reference field of ") + className, setting.field);
                return false;
            }
            bytes.swap(patched);
            continue;
        }
        std::string expectation;
        // A line with a single value may leave the list empty; it is then passed as a list of one,
        // so SetStoredField has one form to handle.
        const std::vector<std::string> values = setting.values.empty() ? std::vector<std::string>{setting.value} : setting.values;
        // The outcomes differ in what they blame. An unknown field and a field that takes no value
        // name the field, a bad value names the value, and bytes that do not match the type tree
        // give no line, as the description is not at fault there.
        switch (SetStoredField(tree, bytes, setting.field, values, expectation))
        {
        case StoredFieldResult::kSet:
            break;
        case StoredFieldResult::kNoSuchField:
            error = LineError(description, setting.line, std::string("a stored field of ") + className, setting.field);
            return false;
        case StoredFieldResult::kNotAValue:
            error = LineError(description, setting.line, expectation, setting.field);
            return false;
        case StoredFieldResult::kBadValue:
            error = LineError(description, setting.line, expectation + " '" + setting.field + "'", setting.value);
            return false;
        case StoredFieldResult::kCorrupt:
            error = std::string("the stored form of ") + className + " does not follow its type tree";
            return false;
        }
    }
    return true;
}

// The shaders that resource statements name, in "globalgamemanagers.assets"
// from path identifier 2 on; then one MonoScript per script class the
// description names and the script assets.
struct ScriptClassObject
{
    // Assembly, namespace and class together identify a script; two assemblies may hold classes of
    // the same name. The object and its path identifier in "globalgamemanagers.assets" are what
    // the managers, scenes and prefabs later refer to.
    std::string assembly;
    std::string classNamespace;
    std::string className;
    MonoScript* script = nullptr;
    int64_t pathID = 0;
};

struct ScriptAssetObject
{
    MonoBehaviour* behaviour = nullptr;
    int64_t pathID = 0;
};

struct ResourceObjects
{
    // objects, pathIDs and shaderNames run in step: index i in each belongs to resource statement
    // i of the description. MakeManagers relies on this when it pairs an object with
    // description.resources[i].path, so an entry must be added to all three together.
    std::vector<Object*> objects;
    std::vector<int64_t> pathIDs;
    // The shader name of each object, as the player names it once loaded.
    std::vector<std::string> shaderNames;
    std::vector<ScriptClassObject> scripts;
    // In the order of the description's script assets.
    std::vector<ScriptAssetObject> scriptAssets;
    // In the order of the description's prefabs: each root game object, its
    // path identifier and GUID.
    struct Prefab
    {
        // The root is the first object of the prefab's body, and its path identifier is the first
        // one the prefab takes.
        GameObject* root = nullptr;
        int64_t pathID = 0;
        GUID guid;
    };
    std::vector<Prefab> prefabs;

    // The pointer leads into the scripts vector and holds while nothing is added to it. Callers
    // use the result without a null test, which is sound because CollectScriptClasses visits the
    // same script blocks they ask about, and MakePreloadFile makes an object for each before the
    // first lookup.
    const ScriptClassObject* FindScript(const DataScript& script) const
    {
        for (const ScriptClassObject& made : scripts)
        {
            if (made.assembly == script.assembly && made.classNamespace == script.classNamespace && made.className == script.className)
                return &made;
        }
        return nullptr;
    }
};

// "Ns.Class" of a script, or the class alone in the global namespace.
std::string ScriptFullName(const DataScript& script)
{
    return script.classNamespace.empty() ? script.className : script.classNamespace + "." + script.className;
}

// The tag numbers of the description: the built-in tags by their numbers, the
// others from the first user tag on in the order they first appear.
struct DataTags
{
    // numbers holds every tag used, built-in or not, and is what game objects are numbered from.
    // userTags holds just the new ones, and its entry i has the number kFirstUserTag + i, a link
    // that MakeManagers uses to register them.
    std::map<std::string, uint32_t> numbers;
    std::vector<std::string> userTags;

    // Must run before objects are made, because MakeDataObjects looks tags up with at(), which
    // throws for a tag that was not collected.
    void Collect(const DataDescription& description, DataObjectPool& pool)
    {
        // This TagManager is made just to ask it for the built-in tags and is not added to a file.
        // If the class is not available, builtIn is null and each tag in the description is
        // numbered as a user tag.
        const ClassRecord* record = FindClassByName("TagManager");
        const TagManager* builtIn = record != nullptr ? dynamic_cast<TagManager*>(pool.Make(*record)) : nullptr;
        // The scenes' objects, then the prefabs'.
        std::vector<const DataGameObject*> objects;
        for (const DataScene& scene : description.scenes)
            for (const DataGameObject& object : scene.objects)
                objects.push_back(&object);
        for (const DataPrefab& prefab : description.prefabs)
            for (const DataGameObject& object : prefab.body.objects)
                objects.push_back(&object);
        for (const DataGameObject* tagged : objects)
        {
            const DataGameObject& object = *tagged;
            // An empty tag means untagged and needs no number. A tag met before keeps the number
            // it was given first.
            if (object.tag.empty() || numbers.count(object.tag) != 0)
                continue;
            const int32_t known = builtIn != nullptr ? builtIn->StringToTag(EngineString(object.tag.c_str())) : -1;
            if (known >= 0)
            {
                numbers[object.tag] = static_cast<uint32_t>(known);
                continue;
            }
            // The number is taken before the name is appended, so the size is the index the name
            // is about to get: the first new tag becomes kFirstUserTag, the second kFirstUserTag +
            // 1.
            numbers[object.tag] = TagManager::kFirstUserTag + static_cast<uint32_t>(userTags.size());
            userTags.push_back(object.tag);
        }
    }
};

// The shader name map and the file that stores it, filled once every shader
// it names is made. The built-in shaders are referred to under the built-in
// resources' own path, so a player resolves them to the objects it already
// holds rather than reading the file a second time.
struct ShaderNameMap
{
    // mapper and graphics stay null when their managers are omitted or cannot be made, and Add
    // then skips that part. file is set at the start of MakeManagers, before the first call of
    // Add.
    ScriptMapper* mapper = nullptr;
    GraphicsSettings* graphics = nullptr;
    DataFile* file = nullptr;

    void Add(const std::string& fileName, Shader& shader, int64_t pathID, const std::string& shaderName)
    {
        bool referred = false;
        if (graphics != nullptr)
        {
            // A shader may be wanted twice, by the graphics settings and by the name map. referred
            // remembers that the managers' file already knows where the shader lies, so the
            // reference is not registered again below.
            for (const BuiltinShaderSettingRow& row : kBuiltinShaderSettingRows)
            {
                if (shaderName != row.shaderName)
                    continue;
                graphics->GetBuiltinShaderSettings(row.type).m_Shader.instanceID = shader.GetInstanceID();
                file->ReferToObjectIn(fileName, shader, pathID);
                referred = true;
            }
        }
        if (mapper == nullptr)
            return;
        // The map stores the shader by its instance, and ReferToObjectIn tells the managers' file
        // which file and path identifier that instance stands for. The object's own file is a
        // different one, so without the reference the writer could not express the pointer.
        mapper->AddShader(PPtr<Shader>(&shader), EngineString(shaderName.c_str()));
        if (!referred)
            file->ReferToObjectIn(fileName, shader, pathID);
    }
};

void MakeManagers(const DataDescription& description, const ResourceObjects& resources, const DataTags& tags, DataFileSet& files,
                  DataObjectPool& pool, ShaderNameMap& shaderNames)
{
    DataFile& managers = files.Add(kGlobalManagersFile);
    // Set before the loop, since the name map's manager adds shaders from inside it.
    shaderNames.file = &managers;
    for (int index = 0; index < ManagerContext::kGlobalManagerCount; ++index)
    {
        const char* name = ManagerContext::kManagerClassNames[index];
        const ClassRecord* record = FindClassByName(name);
        if (record == nullptr || IsOmitted(description, name))
            continue;
        // The path identifier follows from the place in the manager table, not from a running
        // count. Omitting the manager at index 3 leaves identifier 4 unused, and the one at index
        // 4 still gets 5, so no other manager moves.
        const int64_t pathID = index + 1;
        Object* manager = pool.MakeWritable(*record);
        // A manager whose class is known but cannot be written still gets an entry at its
        // identifier, though without fields. An omitted one, skipped above, gets no entry at all.
        if (manager == nullptr)
        {
            managers.AddWithoutFields(*record, pathID);
            continue;
        }
        if (BuildSettings* build = dynamic_cast<BuildSettings*>(manager))
        {
            build->m_Version = SerializedFileFormat::kExpectedEngineVersion;
            // OpenGL ES 3, then 2, unless the description lists others.
            for (const int32_t api : description.graphicsAPIs)
                build->m_GraphicsAPIs.push_back(api);
            // The order must be that of the loop in BuildDataBundle that calls MakeScene: scene i
            // of this list is the one written to "level" followed by i.
            for (const DataScene& scene : description.scenes)
                build->scenes.emplace_back(scene.path.c_str());
        }
        // Every tier renders forward without cascades; a "set" line replaces it.
        // The render paths' built-in shaders are named once made.
        if (GraphicsSettings* graphics = dynamic_cast<GraphicsSettings*>(manager))
        {
            for (int32_t tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
                graphics->GetTierSettings(tier) = TierGraphicsSettings{1, false};
            shaderNames.graphics = graphics;
        }
        if (MonoManager* monoManager = dynamic_cast<MonoManager*>(manager))
        {
            // The engine assembly, then those the scripts come from; a "set" line replaces them.
            std::vector<EngineString> assemblies = {EngineString("KorvaEngine.dll")};
            // Each assembly is listed once, in the order its first script was collected, behind
            // the engine's own. The check runs over the whole list, so a script from
            // KorvaEngine.dll adds no second entry.
            for (const ScriptClassObject& script : resources.scripts)
            {
                if (std::find(assemblies.begin(), assemblies.end(), EngineString(script.assembly.c_str())) == assemblies.end())
                    assemblies.emplace_back(script.assembly.c_str());
            }
            monoManager->SetAssemblyNames(std::move(assemblies));
            for (const ScriptClassObject& script : resources.scripts)
            {
                monoManager->GetScripts().insert(PPtr<MonoScript>(script.script->GetInstanceID()));
                managers.ReferToObjectIn(kGlobalManagersAssetsFile, *script.script, script.pathID);
            }
        }
        if (TagManager* tagManager = dynamic_cast<TagManager*>(manager))
        {
            // Registers the tags under the numbers DataTags::Collect handed out. Both sides count
            // from kFirstUserTag in the order of userTags; if they differed, the game objects
            // would carry the numbers of other tags.
            for (size_t i = 0; i < tags.userTags.size(); ++i)
                tagManager->RegisterDefaultTag(TagManager::kFirstUserTag + static_cast<uint32_t>(i),
                                               EngineString(tags.userTags[i].c_str()));
        }
        // Keyed by shader name: the resource shaders now, the built-in ones once made.
        if (ScriptMapper* mapper = dynamic_cast<ScriptMapper*>(manager))
        {
            shaderNames.mapper = mapper;
            for (size_t i = 0; i < resources.objects.size(); ++i)
                shaderNames.Add(kGlobalManagersAssetsFile, static_cast<Shader&>(*resources.objects[i]), resources.pathIDs[i],
                                resources.shaderNames[i]);
        }
        if (ResourceManager* resourceManager = dynamic_cast<ResourceManager*>(manager))
        {
            // Index i names the same script asset in the description and in resources, as
            // MakePreloadFile fills its list in the description's order. The key comes from the
            // first and the object from the second.
            for (size_t i = 0; i < resources.scriptAssets.size(); ++i)
            {
                const ScriptAssetObject& asset = resources.scriptAssets[i];
                resourceManager->m_Container.emplace(ToLower(EngineString(description.scriptAssets[i].path.c_str())),
                                                     PPtr<Object>(asset.behaviour->GetInstanceID()));
                managers.ReferToObjectIn(kGlobalManagersAssetsFile, *asset.behaviour, asset.pathID);
            }
            // Lookups lower-case the path they are given, never the keys.
            for (size_t i = 0; i < resources.objects.size(); ++i)
            {
                resourceManager->m_Container.emplace(ToLower(EngineString(description.resources[i].path.c_str())),
                                                     PPtr<Object>(resources.objects[i]->GetInstanceID()));
                managers.ReferToObjectIn(kGlobalManagersAssetsFile, *resources.objects[i], resources.pathIDs[i]);
            }
        }
        if (NetworkManager* network = dynamic_cast<NetworkManager*>(manager))
        {
            // Network spawning finds a prefab by its GUID, so the map leads from there to the root
            // game object. The rest of the prefab hangs on the root and needs no entry of its own.
            for (const ResourceObjects::Prefab& prefab : resources.prefabs)
            {
                network->GetAssetToPrefab()[prefab.guid] = PPtr<GameObject>(prefab.root->GetInstanceID());
                managers.ReferToObjectIn(kGlobalManagersAssetsFile, *prefab.root, prefab.pathID);
            }
        }
        // This registers the manager; its bytes are made in WriteAll. MakeDefaultResources depends
        // on that, since it goes on adding built-in shaders to the name map and the graphics
        // settings after this function has returned.
        managers.Add(*manager, pathID);
    }
}

// A GUID from the text the engine prints for it: each word's eight digits
// from its lowest four bits up. The parser accepted only hexadecimal digits.
GUID GUIDFromText(const std::string& text)
{
    // The words start at zero and the digits are merged in. Digit i goes to word i / 8 at bit 4 *
    // (i % 8), so text starting "12340000" gives the first word 0x00004321. Setting bit 0x20 makes
    // a letter lower case, so "A" and "a" both give 10. Text shorter than 32 digits leaves the
    // rest zero, and digits beyond 32 are ignored.
    GUID guid;
    for (size_t i = 0; i < 32 && i < text.size(); ++i)
    {
        const char c = text[i];
        const uint32_t digit = static_cast<uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        guid.data[i / 8] |= digit << (4 * (i % 8));
    }
    return guid;
}

// The name of the asset at the path: its last component without extension.
std::string AssetName(const std::string& path)
{
    // "Shaders/Glow.shader" gives "Glow". The folder is cut off first, so a dot in a folder's name
    // is not taken for an extension. A name that begins with its only dot, such as ".hidden", is
    // kept whole instead of becoming empty.
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Resources are found by path through the ResourceManager's container, so a description that has
// resources but omits that manager contradicts itself. The error stands at the first resource and
// mentions the line of the omission.
bool CheckResources(const DataDescription& description, std::string& error)
{
    if (description.resources.empty())
        return true;
    for (const DataOmission& omission : description.omissions)
    {
        if (omission.managerClass == "ResourceManager")
        {
            error = LineError(description, description.resources[0].line,
                              "no resource while the ResourceManager is omitted (line " + std::to_string(omission.line) + ")",
                              description.resources[0].path);
            return false;
        }
    }
    return true;
}

// A reference of a script field: "<object>[:<Component>]" in the scene being
// made (the transform, a script or an engine component), a clip of the scene's
// assets, or a script asset's path.
struct SceneReferences
{
    // The pointers are borrowed and must outlive this object and its copies. scene and file may be
    // null, which narrows what can be resolved: without a scene, object and asset names fail, and
    // without a file, built-in names do.
    const DataDescription* description = nullptr;
    const ResourceObjects* resources = nullptr;
    const DataScene* scene = nullptr;
    DataFile* file = nullptr;
    // Per game object: its path identifier, its transform's, and its scripts'.
    std::vector<int64_t> gameObjects;
    // These lists run in step with scene->objects, and behaviours[i][k] belongs to script k of
    // object i. MakeDataObjects fills them before it resolves the first field.
    std::vector<int64_t> transforms;
    std::vector<std::vector<int64_t>> behaviours;
    // Per game object: its engine components' class names and path identifiers.
    std::vector<std::vector<std::pair<std::string, int64_t>>> components;
    // The scene's shared assets, whose clips a script may refer to by name.
    std::string sharedName;

    // The first row of the built-in table with the name, in the default
    // resources the player loads. Named by the table's path: the bare file
    // name would make a player read the file again as another file.
    bool ResolveBuiltin(const std::string& name, int32_t& fileID, int64_t& pathID)
    {
        // Rows are compared by their full name, with the extension where they have one. The file
        // identifier is asked of the file that holds the reference, because each file numbers its
        // external files for itself; with no file the search finds nothing.
        size_t count = 0;
        const BuiltinResourceManager::Row* rows = BuiltinResourceManager::GetRows(count);
        for (size_t i = 0; i < count; ++i)
        {
            if (file == nullptr || name != rows[i].name)
                continue;
            fileID = file->GetExternalFileID(BuiltinResourceManager::kResourceFile);
            pathID = rows[i].localIdentifier;
            return true;
        }
        return false;
    }

    // Tries the kinds in a fixed order and takes the first match: a built-in name by its prefix, a
    // script asset by path, an object of the scene, then an asset of the scene. An object
    // therefore hides an asset of the same name.
    bool Resolve(const std::string& target, int32_t& fileID, int64_t& pathID)
    {
        if (target.rfind(kBuiltinReferencePrefix, 0) == 0)
            return ResolveBuiltin(target.substr(std::strlen(kBuiltinReferencePrefix)), fileID, pathID);
        for (size_t i = 0; i < description->scriptAssets.size(); ++i)
        {
            if (description->scriptAssets[i].path == target)
            {
                // A prefab's script refers to a script asset of its own file.
                fileID = file != nullptr && file->GetName() != kGlobalManagersAssetsFile
                             ? file->GetExternalFileID(kGlobalManagersAssetsFile)
                             : 0;
                pathID = resources->scriptAssets[i].pathID;
                return true;
            }
        }
        if (scene == nullptr)
            return false;
        // A target without a colon is all name: substr takes everything when find gives npos, and
        // the component stays empty. "Player:Game.Health" splits into "Player" and "Game.Health".
        const size_t colon = target.find(':');
        const std::string name = target.substr(0, colon);
        const std::string component = colon == std::string::npos ? std::string() : target.substr(colon + 1);
        for (size_t i = 0; i < scene->objects.size(); ++i)
        {
            // The first object with the name decides. If it lacks the component, the target is
            // unresolved, and later objects of the same name are not searched.
            if (scene->objects[i].name != name)
                continue;
            // File identifier 0 stands for the file that holds the reference itself. A scene's
            // objects and the scripts that name them are in the same file, so no external file is
            // needed.
            fileID = 0;
            if (component.empty())
            {
                pathID = gameObjects[i];
                return true;
            }
            if (component == "Transform")
            {
                pathID = transforms[i];
                return true;
            }
            const std::vector<DataScript>& scripts = scene->objects[i].scripts;
            for (size_t k = 0; k < scripts.size(); ++k)
            {
                // A script may be named with its namespace or by its class alone. When two scripts
                // of an object share a class name, the short form gives the one listed first.
                if (component == ScriptFullName(scripts[k]) || component == scripts[k].className)
                {
                    pathID = behaviours[i][k];
                    return true;
                }
            }
            // Engine components come after the scripts. Their identifiers were worked out ahead by
            // MakeDataObjects, as the components themselves do not exist yet when script fields
            // are encoded.
            for (const auto& [className, componentPathID] : components[i])
            {
                if (component == className)
                {
                    pathID = componentPathID;
                    return true;
                }
            }
            return false;
        }
        // Reached when no object has the name, and just for targets without a colon, since an
        // asset has no components to pick. The assets lie in another file, so here the file
        // identifier is an external one.
        for (size_t a = 0; a < scene->assets.size() && colon == std::string::npos; ++a)
        {
            if (scene->assets[a].name == target)
            {
                fileID = file->GetExternalFileID(sharedName);
                // The shared assets file has its preload data at 1 and the assets from 2 on in the
                // order of the description: the third asset, index 2, is at 4. MakeScene hands out
                // the same numbers.
                pathID = static_cast<int64_t>(a + 2);
                return true;
            }
        }
        return false;
    }
};

// The texture asset of the scene by name, null (with the error) for another kind.
Texture2D* FindSceneTexture(const DataDescription& description, const DataScene& scene, const std::vector<Object*>& made,
                            const DataComponent& asset, const std::string& name, std::string& error)
{
    // made runs in step with scene.assets, and the textures must have been put into it already,
    // which MakeScene does in its first pass. The class name is compared too, so the static cast
    // is applied to texture entries alone.
    for (size_t a = 0; a < scene.assets.size(); ++a)
    {
        if (scene.assets[a].name == name && scene.assets[a].className == "Texture2D")
            return static_cast<Texture2D*>(made[a]);
    }
    error = LineError(description, asset.line, "a texture asset of the scene", name);
    return nullptr;
}

// A sprite's quad in units about its pivot, its uv transform mapping units to
// the texture's pixels, and its packing settings.
void FillDataSprite(const DataSpriteOptions& options, Texture2D& texture, Sprite& sprite)
{
    // The rect is in texture pixels, the pivot is a fraction of the rect, and dividing by
    // pixelsPerUnit turns pixels into units, so that value must not be zero.
    const float x = options.rect[0];
    const float y = options.rect[1];
    const float w = options.rect[2];
    const float h = options.rect[3];
    const float ppu = options.pixelsPerUnit;
    const float px = options.pivot[0];
    const float py = options.pivot[1];
    sprite.SetRect(Rectf(x, y, w, h));
    sprite.SetPivot(Vector2f(px, py));
    // The pivot's distance from the middle of the rect, in pixels. A centred pivot of 0.5 gives 0;
    // a pivot of 0 on a rect 64 wide gives -32.
    sprite.SetOffset(Vector2f((px - 0.5f) * w, (py - 0.5f) * h));
    sprite.SetBorder(Vector4f(options.border[0], options.border[1], options.border[2], options.border[3]));
    sprite.SetPixelsToUnits(ppu);
    SpriteRenderData& rd = sprite.GetRenderData();
    rd.texture.instanceID = texture.GetInstanceID();
    rd.textureRect = Rectf(x, y, w, h);
    rd.textureRectOffset = Vector2f(0.0f, 0.0f);
    // Three settings packed into one number: bit 0 for packed, bit 1 for rectangle packing and the
    // rotation from bit 2 up. A packed sprite with rotation 1 and no rectangle packing gives 1 + 4
    // = 5.
    rd.settingsRaw = (options.packed ? 1u : 0u) | (options.rectanglePacking ? 2u : 0u) | (options.rotation << 2);
    // Scale and offset that lead from units back to texture pixels. For x 10, width 64, pivot 0.5
    // and 100 pixels per unit, the offset is 10 + 32 = 42; the left edge at -0.32 units then gives
    // -32 + 42 = 10, the rect's left side again.
    rd.uvTransform = Vector4f(ppu, x + px * w, ppu, y + py * h);
    SharedSpriteRenderData& data = rd.GetShared();
    const float left = -px * w / ppu;
    const float right = (1.0f - px) * w / ppu;
    const float bottom = -py * h / ppu;
    const float top = (1.0f - py) * h / ppu;
    // The corners are stored bottom left, bottom right, top left, top right. The two triangles
    // below share the edge from 1 to 2 and turn the same way, clockwise as seen with y up, so both
    // show the same face.
    data.vertices.resize(4);
    data.vertices[0].pos = Vector3f(left, bottom, 0.0f);
    data.vertices[1].pos = Vector3f(right, bottom, 0.0f);
    data.vertices[2].pos = Vector3f(left, top, 0.0f);
    data.vertices[3].pos = Vector3f(right, top, 0.0f);
    const uint16_t indices[] = {0, 2, 1, 1, 2, 3};
    data.indices.assign(indices, indices + 6);
}

// A material's stored texture of a property, which its sheet resolves at load.
void SaveMaterialTexture(KorvaPropertySheet& saved, const char* property, const Object& texture)
{
    // The sheet is keyed by the property name's index in the registry, which has to be running;
    // EngineScope sees to that. A second texture for the same property replaces the first.
    FastPropertyName name;
    name.Init(property);
    KorvaTexEnv env;
    env.m_Texture.instanceID = texture.GetInstanceID();
    saved.m_TexEnvs[name.index] = env;
}

// The built-in text shader (10101) the fonts' materials draw with.
constexpr int64_t kBuiltinTextShader = 10101;

// A font's 8-bit texture, cleared: the atlas a dynamic font fills at run time
// or the page a static font's glyphs are drawn into.
bool InitFontTexture(Texture2D& texture, int32_t width, int32_t height)
{
    // The format takes one byte per texel, so width * height is the whole level. It is cleared
    // because a static font draws just its glyphs into it, and the padding between them must be
    // empty.
    if (!texture.InitTexture(width, height, kTexFormatAlpha8, 0))
        return false;
    std::fill_n(texture.GetTextureData()->GetData(), static_cast<size_t>(width) * height, uint8_t(0));
    texture.SetIsReadable(false);
    return true;
}

// A dynamic font over the file's bytes (none: system fonts only) and families.
void FillDynamicFont(TextRendering::Font& font, const std::vector<char>& bytes, const std::vector<std::string>& names, int32_t size)
{
    // The two mode fields are kept equal. The name list is emptied before the given families go
    // in, so it holds those alone, in order; an empty list is allowed, and BakeStaticFont passes
    // one.
    TextRendering::FontContent& content = font.GetContent();
    content.m_ConvertCase = TextRendering::FontContent::kDynamicMode;
    content.mode = content.m_ConvertCase;
    content.m_FontData.assign(bytes.data(), bytes.data() + bytes.size());
    content.m_FontNames.clear();
    for (const std::string& name : names)
        content.m_FontNames.emplace_back(name.c_str());
    font.SetFontSize(size);
}

// A font drawn with its material from its texture: the material is on the
// text shader and its "_MainTex" is the texture, so a TextMesh's renderer
// draws the glyphs with the material alone.
void ConnectFontObjects(TextRendering::Font& font, Material* material, Shader* shader, Object* texture)
{
    // Each link is made only for the parts that exist. MakeBuiltinFont may lack the material or
    // the texture when this build cannot write them, and the font then keeps what there is.
    if (material != nullptr)
    {
        material->SetShader(shader);
        font.SetMaterial(material->GetInstanceID());
    }
    if (texture != nullptr)
    {
        font.SetTexture(texture->GetInstanceID());
        if (material != nullptr)
            SaveMaterialTexture(material->GetSavedProperties(), "_MainTex", *texture);
    }
}

// A static font drawn from the file: its characters rasterised at the size
// as the dynamic atlas rasterises them, in rows of cells of a texture 256
// texels wide (wider for a wider glyph) and as high as the next power of two,
// cells and quads padded as the atlas pads them so that both kinds draw
// alike; the metrics and the kerning pairs among the characters come from
// the file.
bool BakeStaticFont(const std::string& where, const std::string& path, const std::vector<char>& bytes, const DataFontOptions& options,
                    DataObjectPool& pool, TextRendering::Font& font, Texture2D& texture, std::string& error)
{
    // A second, dynamic font made just for this bake: it loads the file, finds the metrics and
    // rasterises the glyphs, but is not added to a file. Its results are copied into the static
    // font that the caller writes.
    auto* source = dynamic_cast<TextRendering::Font*>(pool.Make(TextRendering::Font::GetClassRecordStatic()));
    if (source == nullptr || TextRendering::GetFreeTypeLibrary() == nullptr)
    {
        error = where + "cannot draw the font '" + path + "': FreeType is not running";
        return false;
    }
    // No family is given, so that the first name after loading is the file's own family. With
    // names passed in, the face lookup below would look under one of those instead.
    FillDynamicFont(*source, bytes, {}, options.size);
    source->LoadDynamicFontData();
    TextRendering::FontContent& from = source->GetContent();
    // The file's face is the one under the family it names first; the metrics'
    // search may have added system faces beside it.
    FT_Face face = nullptr;
    if (!from.m_FontNames.empty())
    {
        const auto found = from.m_FaceMap->find(TextRendering::FontFaceKey{from.m_FontNames.front(), 0});
        face = found != from.m_FaceMap->end() ? found->second : nullptr;
    }
    if (face == nullptr)
    {
        error = where + "expected a font file FreeType reads, found '" + path + "'";
        return false;
    }
    struct Glyph
    {
        // The bitmap is kept aside because its place is unknown until the texture's width is
        // settled, and that needs the sizes of all glyphs. x and y are the corner of the cell,
        // padding included, not of the bitmap.
        uint16_t ch = 0;
        std::vector<uint8_t> pixels;
        int32_t width = 0;
        int32_t rows = 0;
        Rectf vert;
        float advance = 0.0f;
        int32_t x = 0;
        int32_t y = 0;
    };
    std::vector<Glyph> glyphs;
    // Taken from the font that will be written, since that is the one whose quads have to match
    // the padding.
    const int32_t padding = font.GetContent().m_CharacterPadding;
    int32_t textureWidth = 256;
    for (const uint16_t ch : options.characters)
    {
        char code[16];
        std::snprintf(code, sizeof(code), "U+%04X", static_cast<unsigned>(ch));
        // FreeType gives index 0 for a character the face does not have and would draw its
        // missing-glyph box. The character is reported instead, in the form U+0041.
        if (FT_Get_Char_Index(face, ch) == 0)
        {
            error = where + "expected characters the font file holds, found " + code;
            return false;
        }
        Glyph glyph;
        glyph.ch = ch;
        int32_t pitch = 0;
        const uint8_t* bitmap =
            TextRendering::RenderGlyph(from, glyph.width, glyph.rows, pitch, glyph.vert, glyph.advance, ch, options.size, 1.0f, 0);
        // A null bitmap with a size means that drawing failed. Without a size it is a blank such
        // as the space, which is fine: it has no texels but keeps its advance.
        if (bitmap == nullptr && glyph.width * glyph.rows != 0)
        {
            error = where + "cannot draw " + code + " of the font '" + path + "'";
            return false;
        }
        // Both sizes are cleared together, so that the code below can test the width alone to tell
        // a blank glyph.
        if (bitmap == nullptr)
            glyph.width = glyph.rows = 0;
        glyph.pixels.resize(static_cast<size_t>(glyph.width) * glyph.rows);
        // Copied row by row, because the source rows are pitch bytes apart, which need not equal
        // the width, while the kept pixels are packed without gaps. Using a signed offset lets a
        // pitch below zero work as well.
        for (int32_t v = 0; v < glyph.rows; ++v)
            std::copy_n(bitmap + static_cast<ptrdiff_t>(v) * pitch, glyph.width,
                        glyph.pixels.data() + static_cast<size_t>(v) * glyph.width);
        // The cell must fit the texture's width, or the placement below could not put it in a row
        // at all. With a padding of 1, a glyph 255 wide needs 257 texels and the width goes from
        // 256 to 512.
        while (glyph.width + 2 * padding > textureWidth)
            textureWidth *= 2;
        glyphs.push_back(std::move(glyph));
    }
    // Rows of cells, left to right; an empty glyph takes no cell.
    int32_t x = 0, y = 0, rowHeight = 0;
    for (Glyph& glyph : glyphs)
    {
        if (glyph.width == 0)
            continue;
        const int32_t cellWidth = glyph.width + 2 * padding, cellHeight = glyph.rows + 2 * padding;
        // A cell that would pass the right edge opens a new row, moved by the height of the
        // tallest cell in the finished one. With 256 texels and three cells 100 wide, the third
        // goes to x 0 of the second row.
        if (x + cellWidth > textureWidth)
        {
            y += rowHeight;
            x = rowHeight = 0;
        }
        glyph.x = x;
        glyph.y = y;
        x += cellWidth;
        rowHeight = std::max(rowHeight, cellHeight);
    }
    // Starts at 1, so characters that are all blank still give a texture. Rows that end at 70 give
    // a height of 128.
    int32_t textureHeight = 1;
    while (textureHeight < y + rowHeight)
        textureHeight *= 2;
    constexpr int32_t kLargestTexture = 4096;
    // The limit is tested first, so an oversized texture is not created before it is refused.
    if (textureWidth > kLargestTexture || textureHeight > kLargestTexture || !InitFontTexture(texture, textureWidth, textureHeight))
    {
        error = where + "expected characters that fit a texture of " + std::to_string(kLargestTexture) + " texels a side";
        return false;
    }
    uint8_t* pixels = texture.GetTextureData()->GetData();
    TextRendering::FontContent& content = font.GetContent();
    const float w = static_cast<float>(textureWidth), h = static_cast<float>(textureHeight), g = static_cast<float>(padding);
    for (const Glyph& glyph : glyphs)
    {
        TextRendering::CharacterInfo info;
        info.index = glyph.ch;
        info.advance = glyph.advance;
        info.vert = glyph.vert;
        if (glyph.width != 0)
        {
            // The bitmap goes inside its cell, moved by the padding on both axes, with the glyph's
            // top row at the lower row number. The uv rectangle below makes up for this direction.
            for (int32_t v = 0; v < glyph.rows; ++v)
                std::copy_n(glyph.pixels.data() + static_cast<size_t>(v) * glyph.width, glyph.width,
                            pixels + static_cast<size_t>(glyph.y + padding + v) * textureWidth + glyph.x + padding);
            // The quad grows by the padding on each side. Its y is the top edge and its height is
            // negative, so the top goes up by g and the height down by 2g. The uv starts at the
            // cell's far row and runs back: a 10 by 12 glyph with padding 1 in the corner of a 256
            // by 128 texture has y 14/128, height -14/128 and width 12/256.
            info.vert = Rectf(glyph.vert.x - g, glyph.vert.y + g, glyph.vert.width + 2.0f * g, glyph.vert.height - 2.0f * g);
            info.uv = Rectf(static_cast<float>(glyph.x) / w, static_cast<float>(glyph.y + glyph.rows + 2 * padding) / h,
                            static_cast<float>(glyph.width + 2 * padding) / w, -static_cast<float>(glyph.rows + 2 * padding) / h);
        }
        content.m_CharacterRects.push_back(info);
    }
    // The pairs in ascending order, as the table keeps them.
    if (FT_HAS_KERNING(face))
    {
        // The nested loops give the pairs ordered by the first character and then the second,
        // provided the characters are listed in ascending order. Pairs without kerning are left
        // out, and FreeType's distances in 64ths of a pixel are divided: -64 becomes -1.
        for (const uint16_t first : options.characters)
        {
            for (const uint16_t second : options.characters)
            {
                FT_Vector delta{};
                if (FT_Get_Kerning(face, FT_Get_Char_Index(face, first), FT_Get_Char_Index(face, second), FT_KERNING_UNFITTED, &delta) ==
                        0 &&
                    delta.x != 0)
                    content.m_KerningValues.values.push_back({{first, second}, static_cast<float>(delta.x) / 64.0f});
            }
        }
    }
    // Both mode fields leave kDynamicMode, so the font is read as one whose glyphs are already in
    // its texture.
    content.m_ConvertCase = 0;
    content.mode = 0;
    content.m_Ascent = from.m_Ascent;
    // The descender is in font units and is scaled to the size: -483 units at size 16 with 2048
    // units per em gives about -3.77. A face may report 0 units per em, and the value 1 then keeps
    // the division defined.
    const float unitsPerEm = face->units_per_EM != 0 ? static_cast<float>(face->units_per_EM) : 1.0f;
    content.m_Descent = static_cast<float>(face->descender) * static_cast<float>(options.size) / unitsPerEm;
    font.SetLineSpacing(source->GetLineSpacing());
    font.SetFontSize(options.size);
    return true;
}

// A font asset of the scene at its path identifier, with its texture and its
// material at the two given (on the default resources' text shader).
bool MakeSceneFont(const DataDescription& description, const DataComponent& asset, DataObjectPool& pool, DataFile& shared, int64_t pathID,
                   int64_t texturePathID, int64_t materialPathID, std::string& error)
{
    const DataFontOptions& options = asset.font;
    const std::string where = description.fileName + ":" + std::to_string(asset.line) + ": ";
    std::vector<char> bytes;
    // An asset without a file keeps an empty path and empty bytes, which stands for a font that
    // uses system families. The joined path would otherwise be the description's folder.
    const std::string path = options.file.empty() ? std::string() : (fs::path(description.fileName).parent_path() / options.file).string();
    if (!path.empty())
    {
        // Cleared so that the message adds a system reason only when the open really set one, not
        // one left from earlier work.
        errno = 0;
        std::ifstream in(path, std::ios::binary);
        bytes = ReadRest<char>(in);
        if (!in.good() && !in.eof())
        {
            error = where + "cannot read the font file '" + path + "'" + (errno != 0 ? std::string(": ") + std::strerror(errno) : "");
            return false;
        }
        if (bytes.empty())
        {
            error = where + "expected a font file, found '" + path + "'";
            return false;
        }
    }
    auto* font = dynamic_cast<TextRendering::Font*>(pool.MakeWritable(TextRendering::Font::GetClassRecordStatic()));
    auto* texture = dynamic_cast<Texture2D*>(pool.MakeWritable(Texture2D::GetClassRecordStatic()));
    auto* material = dynamic_cast<Material*>(pool.MakeWritable(Material::GetClassRecordStatic()));
    // The shader object is never added to a file. It gives the material something to point at, and
    // ReferToObjectIn below says that this instance is the text shader in the built-in resources.
    auto* shader = dynamic_cast<Shader*>(pool.MakeWritable(Shader::GetClassRecordStatic()));
    if (font == nullptr || texture == nullptr || material == nullptr || shader == nullptr)
    {
        error = LineError(description, asset.line, "a class that can be written", asset.className);
        return false;
    }
    font->SetName(asset.name.c_str());
    texture->SetName(asset.name.c_str());
    material->SetName(asset.name.c_str());
    texture->GetSettings().m_WrapMode = 1;
    if (options.isStatic)
    {
        if (!BakeStaticFont(where, path, bytes, options, pool, *font, *texture, error))
            return false;
        // Added after the bake, which fills the glyphs and metrics from the font file and does not
        // look at these names.
        for (const std::string& name : options.names)
            font->GetContent().m_FontNames.emplace_back(name.c_str());
    }
    else
    {
        FillDynamicFont(*font, bytes, options.names, options.size);
        if (!InitFontTexture(*texture, 256, 256))
        {
            error = LineError(description, asset.line, "a font texture that can be made", asset.name);
            return false;
        }
    }
    shared.ReferToObjectIn(BuiltinResourceManager::kResourceFile, *shader, kBuiltinTextShader);
    ConnectFontObjects(*font, material, shader, texture);
    // The three identifiers come from MakeScene: the font at its asset's number, the texture and
    // material behind all assets. They are in one file, so their links to each other need no
    // external reference.
    shared.Add(*font, pathID);
    shared.Add(*texture, texturePathID);
    shared.Add(*material, materialPathID);
    return true;
}

// The scene's sprite and material assets, after its textures: a material's
// shader is a built-in one of the default resources.
bool MakeSceneSpritesAndMaterials(const DataDescription& description, const DataScene& scene, std::vector<Object*>& made, DataFile& shared,
                                  DataObjectPool& pool, std::string& error)
{
    // The second pass over the assets. Textures must already be in made, and each sprite or
    // material is put there too, which is how SetDataRendererMaterials later finds the materials.
    for (size_t a = 0; a < scene.assets.size(); ++a)
    {
        const DataComponent& asset = scene.assets[a];
        if (asset.className == "Sprite")
        {
            Texture2D* texture = FindSceneTexture(description, scene, made, asset, asset.sprite.texture, error);
            if (texture == nullptr)
                return false;
            const DataSpriteOptions& options = asset.sprite;
            // The rect's far edges are held against the texture's size: on a texture 70 wide, x 10
            // and width 64 reach 74 and are refused, while width 60 just fits.
            if (options.rect[0] + options.rect[2] > static_cast<float>(texture->GetDataWidth()) ||
                options.rect[1] + options.rect[3] > static_cast<float>(texture->GetDataHeight()))
            {
                error = LineError(description, asset.line, "a rect inside the texture '" + options.texture + "'", "rect");
                return false;
            }
            auto* sprite = dynamic_cast<Sprite*>(pool.MakeWritable(Sprite::GetClassRecordStatic()));
            if (sprite == nullptr)
            {
                error = LineError(description, asset.line, "a class that can be written", asset.className);
                return false;
            }
            sprite->SetName(asset.name.c_str());
            FillDataSprite(options, *texture, *sprite);
            shared.Add(*sprite, static_cast<int64_t>(a + 2));
            made[a] = sprite;
        }
        else if (asset.className == "Material")
        {
            const DataMaterialOptions& options = asset.material;
            int64_t shaderIdentifier = 0;
            for (const BuiltinShaderRow& row : kBuiltinShaderRows)
            {
                // Accepts the name or the number as text, so "UI/Default" and "30002" pick the
                // same shader. Zero can mean "not found" because no row has it.
                if (options.shader == row.shaderName || options.shader == std::to_string(row.localIdentifier))
                    shaderIdentifier = row.localIdentifier;
            }
            if (shaderIdentifier == 0)
            {
                error = LineError(description, asset.line, "a built-in shader name or identifier", options.shader);
                return false;
            }
            auto* material = dynamic_cast<Material*>(pool.MakeWritable(Material::GetClassRecordStatic()));
            // Each material gets a shader object of its own to point at. It is not written; the
            // reference registered below turns it into the shared built-in shader.
            Object* shader = pool.MakeWritable(Shader::GetClassRecordStatic());
            if (material == nullptr || shader == nullptr)
            {
                error = LineError(description, asset.line, "a class that can be written", asset.className);
                return false;
            }
            // The built-in table's path, so the player binds the shader the
            // default resources loaded rather than a second copy.
            shared.ReferToObjectIn(BuiltinResourceManager::kResourceFile, *shader, shaderIdentifier);
            material->SetName(asset.name.c_str());
            material->SetShader(static_cast<Shader*>(shader));
            KorvaPropertySheet& saved = material->GetSavedProperties();
            for (const auto& [property, textureName] : options.textures)
            {
                Texture2D* texture = FindSceneTexture(description, scene, made, asset, textureName, error);
                if (texture == nullptr)
                    return false;
                SaveMaterialTexture(saved, property.c_str(), *texture);
            }
            for (const auto& [property, color] : options.colors)
            {
                FastPropertyName name;
                name.Init(property.c_str());
                saved.m_Colors[name.index] = ColorRGBAf(color[0], color[1], color[2], color[3]);
            }
            for (const auto& [property, value] : options.floats)
            {
                FastPropertyName name;
                name.Init(property.c_str());
                saved.m_Floats[name.index] = value;
            }
            // Sorted and freed of duplicates, so the stored text does not depend on how the
            // description lists them: B, A, B and A, B both give "A B".
            std::vector<std::string> keywords = options.keywords;
            std::sort(keywords.begin(), keywords.end());
            keywords.erase(std::unique(keywords.begin(), keywords.end()), keywords.end());
            std::string text;
            for (const std::string& keyword : keywords)
                text += (text.empty() ? "" : " ") + keyword;
            material->SetShaderKeywords(EngineString(text.c_str()));
            shared.Add(*material, static_cast<int64_t>(a + 2));
            made[a] = material;
        }
    }
    return true;
}

// "refs m_Materials <material>..." of a renderer: the scene's material assets,
// referred to in its shared assets; "null" leaves its slot empty, for a
// component that fills the slot itself when it wakes (a TextMesh's font).
bool SetDataRendererMaterials(const DataDescription& description, const DataScene& scene, const DataComponent& component,
                              const std::vector<Object*>& made, const std::string& sharedName, DataFile& level, Object& object,
                              std::string& error)
{
    // Picks out the material lines and leaves the rest to ApplyDataComponentFields. These lines
    // are set on the object itself, before its bytes are made, because the slots hold references
    // to objects in another file.
    for (const DataScriptField& field : component.fields.fields)
    {
        if (field.type != "refs" || field.name != "m_Materials")
            continue;
        auto* renderer = dynamic_cast<Renderer*>(&object);
        if (renderer == nullptr)
        {
            error = LineError(description, field.line, "a field " + component.className + " lets the description set", field.type);
            return false;
        }
        // The count includes the "null" entries, so positions are kept: "null Red" makes two
        // slots, with slot 0 empty and Red in slot 1.
        renderer->SetMaterialCount(static_cast<int32_t>(field.values.size()));
        for (size_t v = 0; v < field.values.size(); ++v)
        {
            if (field.values[v] == "null")
                continue;
            Object* material = nullptr;
            for (size_t a = 0; a < scene.assets.size(); ++a)
            {
                if (scene.assets[a].name == field.values[v] && scene.assets[a].className == "Material")
                {
                    material = made[a];
                    // The renderer is in the level file and the material in the shared assets, so
                    // the level has to learn the material's file and identifier, index + 2 as
                    // elsewhere.
                    level.ReferToObjectIn(sharedName, *material, static_cast<int64_t>(a + 2));
                }
            }
            if (material == nullptr)
            {
                error = LineError(description, field.line, "a material asset of the scene", field.values[v]);
                return false;
            }
            renderer->SetMaterialPPtr(static_cast<int32_t>(v), material->GetInstanceID());
        }
    }
    return true;
}

// "path m_Points <x y>..." lines of a polygon collider: its paths in order,
// set on the object before it is written.
bool SetDataPolygonPaths(const DataDescription& description, const DataComponent& component, Object& object, std::string& error)
{
    Polygon2D::Paths paths(MemLabel::Physics2D);
    // Stays false when the component has no path line, and the collider then keeps the paths it
    // was made with instead of being given an empty set.
    bool any = false;
    for (const DataScriptField& field : component.fields.fields)
    {
        if (field.type != "path")
            continue;
        auto* polygon = dynamic_cast<PolygonCollider2D*>(&object);
        if (polygon == nullptr || field.name != "m_Points" || field.isNested)
        {
            error = LineError(description, field.line, "a field " + component.className + " lets the description set", field.type);
            return false;
        }
        // Points are pairs, so an odd count means a coordinate is missing. Checking here also
        // keeps the loop below from reading past the last value.
        if (field.values.size() % 2 != 0)
        {
            error =
                LineError(description, field.line, "x and y for every point of m_Points", std::to_string(field.values.size()) + " values");
            return false;
        }
        Polygon2D::Path path(MemLabel::Physics2D);
        for (size_t v = 0; v < field.values.size(); v += 2)
        {
            float xy[2] = {0.0f, 0.0f};
            for (size_t k = 0; k < 2; ++k)
            {
                const std::string& text = field.values[v + k];
                // The whole text must be used up, so "1.5x" is refused, and the result does not
                // depend on the locale. from_chars also takes "inf" and "nan", which is why the
                // value is tested for being finite.
                const std::from_chars_result parsed = std::from_chars(text.data(), text.data() + text.size(), xy[k]);
                if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() || !std::isfinite(xy[k]))
                {
                    error = LineError(description, field.line, "a finite number for m_Points", text);
                    return false;
                }
            }
            path.push_back(Vector2f(xy[0], xy[1]));
        }
        paths.push_back(path);
        any = true;
    }
    if (any)
    {
        // The static cast holds because any is true only after a line has passed the dynamic cast
        // above for this same object.
        Polygon2D points;
        points.SetPaths(paths);
        static_cast<PolygonCollider2D&>(object).SetPoints(points);
    }
    return true;
}

// The classes a component line may name: engine components with stored
// fields of their own, other than the transform and script behaviours that
// object and script lines make.
bool IsDescribableComponent(const ClassRecord& record)
{
    // Objects and script lines make these themselves. A second transform from a component line
    // would clash with the one each object already has, and a script behaviour needs its script
    // set.
    static const char* const kMadeOtherwise[] = {"Transform", "MonoBehaviour", "RectTransform"};
    for (const char* name : kMadeOtherwise)
    {
        if (std::strcmp(record.className, name) == 0)
            return false;
    }
    // The class must derive from Component, be concrete and have a function that writes its
    // fields; without the last there would be no stored bytes for the field lines to patch.
    const ClassRecord* component = FindClassByName("Component");
    const ObjectTransferFunctions* functions = FindObjectTransferFunctions(record.classID);
    return component != nullptr && record.IsDerivedFrom(*component) && !record.isAbstract && functions != nullptr &&
           functions->streamWrite != nullptr;
}

// A scene's "settings" blocks: its own manager of each class, reset to the
// class's defaults and patched by the block's set lines, after the scene's
// components. Only the per-scene managers of the build can be named.
bool MakeSceneSettings(const DataDescription& description, const DataScene& scene, DataFile& level, int64_t& nextPathID,
                       const DataReferenceResolver& resolveAsset, DataObjectPool& pool, std::string& error)
{
    for (const DataSceneSettings& block : scene.settings)
    {
        const ClassRecord* record = nullptr;
        std::string classes;
        // The manager table lists the global managers first and the per-scene ones after them, so
        // starting at kGlobalManagerCount leaves just the latter to choose from. The loop runs to
        // its end even after a match, as it also gathers the names for the error.
        for (int index = ManagerContext::kGlobalManagerCount; index < ManagerContext::kManagerCount; ++index)
        {
            const char* name = ManagerContext::kManagerClassNames[index];
            const ClassRecord* candidate = FindClassByName(name);
            if (candidate == nullptr)
                continue;
            classes += (classes.empty() ? "" : ", ") + std::string(name);
            if (block.managerClass == name)
                record = candidate;
        }
        // An unknown name and a class that cannot be written end in the same error, which lists
        // the classes of this build.
        Object* made = record != nullptr ? pool.MakeWritable(*record) : nullptr;
        if (made == nullptr)
        {
            error = LineError(description, block.line, "a scene manager class that can be written (" + classes + ")", block.managerClass);
            return false;
        }
        const std::string className = record->className;
        // The identifiers go on from the scene's components. The patch runs after this function
        // has returned: block and description are held by reference and live on in the
        // description, while className and the resolver are copied because they would not.
        level.AddPatched(
            *made, nextPathID++,
            [&description, &block, className, resolveAsset](const TypeTree& tree, std::vector<uint8_t>& bytes, std::string& patchError)
            { return ApplySettings(description, block.settings, className.c_str(), tree, bytes, patchError, resolveAsset); });
    }
    return true;
}

// The game objects of a scene or a prefab and their transforms from path
// identifier first on (a game object, then its transform), then a script
// behaviour per script block; references resolves what their fields name.
bool MakeDataObjects(const DataDescription& description, const DataScene& scene, const ResourceObjects& resources, const DataTags& tags,
                     DataFile& file, int64_t first, DataObjectPool& pool, SceneReferences& references,
                     std::vector<GameObject*>& gameObjects, int64_t& nextPathID, std::string& error)
{
    const ClassRecord& gameObjectClass = GameObject::GetClassRecordStatic();
    const ClassRecord& transformClass = Transform::GetClassRecordStatic();
    std::vector<Transform*> transforms;
    for (size_t i = 0; i < scene.objects.size(); ++i)
    {
        // Inside this loop description is the game object and hides the data description of the
        // same name; the outer one is back in use after it.
        const DataGameObject& description = scene.objects[i];
        GameObject* gameObject = static_cast<GameObject*>(pool.Make(gameObjectClass));
        const ClassRecord& madeClass = description.rect ? UI::RectTransform::GetClassRecordStatic() : transformClass;
        Transform* transform = static_cast<Transform*>(pool.Make(madeClass));
        if (description.rect)
        {
            // For a rect transform the position serves twice: x and y as the anchored position
            // here, and all three values as the local position below, as for a plain transform.
            auto* rectTransform = static_cast<UI::RectTransform*>(transform);
            rectTransform->SetSizeDelta(Vector2f(description.rectSize[0], description.rectSize[1]));
            rectTransform->SetAnchoredPositionWithoutNotification(Vector2f(description.position[0], description.position[1]));
        }
        gameObject->SetName(description.name.c_str());
        gameObject->SetLayerInternal(static_cast<uint32_t>(description.layer));
        gameObject->SetSelfActiveInternal(description.active);
        // Uses the numbers of DataTags::Collect, which went through these same objects. at()
        // throws for a tag it did not see, rather than quietly giving number 0.
        if (!description.tag.empty())
            gameObject->SetTagInternal(static_cast<uint16_t>(tags.numbers.at(description.tag)));
        // The container and the back pointer are two ends of one link and must both be set. The
        // transform goes in first, so it is the first component; scripts and engine components
        // follow in that order.
        gameObject->GetComponentContainerInternal().push_back(ComponentPair{madeClass.runtimeTypeIndex, transform});
        transform->SetGameObjectInternal(gameObject);
        const Vector3f euler(description.rotation[0] * kDegreesToRadians, description.rotation[1] * kDegreesToRadians,
                             description.rotation[2] * kDegreesToRadians);
        transform->SetSerializedLocalTRS(Vector3f(description.position[0], description.position[1], description.position[2]),
                                         EulerToQuaternion(euler),
                                         Vector3f(description.scale[0], description.scale[1], description.scale[2]));
        // parent is an index into the objects made so far, so a parent has to stand before its
        // children in the description; a negative value means a root. Children are appended in the
        // order they are described, on both ends of the link.
        if (description.parent >= 0)
        {
            Transform* parent = transforms[static_cast<size_t>(description.parent)];
            parent->GetChildrenInternal().push_back(transform);
            transform->SetParentInternal(parent);
        }
        transforms.push_back(transform);
        gameObjects.push_back(gameObject);
        // Two identifiers for each object: with first at 1, object 0 takes 1 and 2, object 1 takes
        // 3 and 4. The references below and the prefab's root identifier count on this pattern.
        file.Add(*gameObject, first + static_cast<int64_t>(2 * i));
        file.Add(*transform, first + static_cast<int64_t>(2 * i + 1));
    }

    // Script behaviours after every game object and transform, so that their
    // fields may refer to any of them.
    nextPathID = first + static_cast<int64_t>(2 * scene.objects.size());
    // The behaviours are remembered for each object, since their fields are encoded in a second
    // pass.
    std::vector<std::vector<MonoBehaviour*>> behaviours(scene.objects.size());
    for (size_t i = 0; i < scene.objects.size(); ++i)
    {
        references.gameObjects.push_back(first + static_cast<int64_t>(2 * i));
        references.transforms.push_back(first + static_cast<int64_t>(2 * i + 1));
        references.behaviours.emplace_back();
        for (const DataScript& script : scene.objects[i].scripts)
        {
            auto* behaviour = static_cast<MonoBehaviour*>(pool.MakeWritable(MonoBehaviour::GetClassRecordStatic()));
            // Found for each script, as MakePreloadFile made the classes of all script blocks
            // before objects are made. The behaviour stores its script as a reference to that
            // object.
            const ScriptClassObject* made = resources.FindScript(script);
            behaviour->SetGameObjectInternal(gameObjects[i]);
            behaviour->SetStoredScript(PPtr<MonoScript>(made->script->GetInstanceID()));
            gameObjects[i]->GetComponentContainerInternal().push_back(
                ComponentPair{MonoBehaviour::GetClassRecordStatic().runtimeTypeIndex, behaviour});
            // A prefab is in the same file as the scripts, so its references are local and no
            // external file is registered; a scene needs one.
            if (file.GetName() != kGlobalManagersAssetsFile)
                file.ReferToObjectIn(kGlobalManagersAssetsFile, *made->script, made->pathID);
            behaviours[i].push_back(behaviour);
            references.behaviours.back().push_back(nextPathID++);
        }
    }
    // The engine components' identifiers, as MakeDataComponents gives them.
    int64_t componentPathID = nextPathID;
    for (const DataGameObject& object : scene.objects)
    {
        references.components.emplace_back();
        for (const DataComponent& component : object.components)
            references.components.back().emplace_back(component.className, componentPathID++);
    }
    const DataReferenceResolver resolve = [&references](const std::string& target, int32_t& fileID, int64_t& pathID)
    { return references.Resolve(target, fileID, pathID); };
    // A second pass, because a field may name an object or script that comes later. By now all
    // identifiers are known, and the behaviours can be added with their encoded fields, type tree
    // and type key.
    for (size_t i = 0; i < scene.objects.size(); ++i)
    {
        for (size_t k = 0; k < behaviours[i].size(); ++k)
        {
            std::vector<uint8_t> fields;
            if (!EncodeDataScriptFields(scene.objects[i].scripts[k].fields, resolve, description.fileName, fields, error))
                return false;
            const DataScript& script = scene.objects[i].scripts[k];
            file.Add(*behaviours[i][k], references.behaviours[i][k], std::move(fields), ScriptFieldsTree(description, script),
                     ScriptTypeKey(script));
        }
    }
    return true;
}

// The engine component blocks of the objects MakeDataObjects made, from
// nextPathID on, their reference fields resolved by resolveClip.
bool MakeDataComponents(const DataDescription& description, const DataScene& scene, const std::vector<GameObject*>& gameObjects,
                        const std::vector<Object*>& madeAssets, const std::string& sharedName, const DataReferenceResolver& resolveClip,
                        DataFile& file, int64_t& nextPathID, DataObjectPool& pool, std::string& error)
{
    // Goes through the components in the order in which MakeDataObjects numbered them. Nothing may
    // take from nextPathID between the two calls.
    for (size_t i = 0; i < scene.objects.size(); ++i)
    {
        for (const DataComponent& component : scene.objects[i].components)
        {
            const ClassRecord* record = FindClassByName(component.className.c_str());
            if (record == nullptr || !IsDescribableComponent(*record))
            {
                error = LineError(description, component.line, "a component class with stored fields", component.className);
                return false;
            }
            auto* made = static_cast<Korva::Component*>(pool.MakeWritable(*record));
            if (made == nullptr)
            {
                error = LineError(description, component.line, "a component class that can be written", component.className);
                return false;
            }
            made->SetGameObjectInternal(gameObjects[i]);
            gameObjects[i]->GetComponentContainerInternal().push_back(ComponentPair{record->runtimeTypeIndex, made});
            // Materials and polygon paths are set on the object, and the remaining fields are
            // patched into its bytes when the file is written. Hence both calls come before the
            // component is registered.
            if (!SetDataRendererMaterials(description, scene, component, madeAssets, sharedName, file, *made, error) ||
                !SetDataPolygonPaths(description, component, *made, error))
                return false;
            const std::string& fileName = description.fileName;
            // The patch holds the component and file name by reference, both parts of the
            // description, and a copy of the resolver, whose own captures must then be fit to
            // outlive this call.
            file.AddPatched(*made, nextPathID++,
                            [&component, &fileName, resolveClip](const TypeTree& tree, std::vector<uint8_t>& bytes, std::string& patchError)
                            { return ApplyDataComponentFields(component, tree, bytes, resolveClip, fileName, patchError); });
        }
    }
    return true;
}

// Makes two files for a scene: "level" and "sharedassets", each with the scene's build index. The
// objects and scripts come first, so that their identifiers are known, then the shared assets,
// then the engine components, which may refer to both, and last the scene's settings.
bool MakeScene(const DataDescription& description, const DataScene& scene, size_t buildIndex, const ResourceObjects& resources,
               const DataTags& tags, DataFileSet& files, DataObjectPool& pool, std::string& error)
{
    DataFile& level = files.Add("level" + std::to_string(buildIndex));
    SceneReferences references;
    references.description = &description;
    references.resources = &resources;
    references.scene = &scene;
    references.file = &level;
    references.sharedName = "sharedassets" + std::to_string(buildIndex) + ".assets";
    std::vector<GameObject*> gameObjects;
    int64_t nextPathID = 0;
    if (!MakeDataObjects(description, scene, resources, tags, level, 1, pool, references, gameObjects, nextPathID, error))
        return false;
    // The clips of the scene's shared assets, after its preload data; the
    // scene refers to them by name.
    const std::string sharedName = "sharedassets" + std::to_string(buildIndex) + ".assets";
    DataFile& shared = files.Add(sharedName);
    // Each shared assets file starts with its own preload data at 1, here without entries; the
    // scene's assets follow from 2.
    shared.Add(*pool.MakeWritable(PreloadData::GetClassRecordStatic()), 1);
    const ClassRecord* clipClass = FindClassByName("AudioClip");
    // The patches run when the files are written, after this returns.
    const int32_t sharedFileID = scene.assets.empty() ? 0 : level.GetExternalFileID(sharedName);
    const DataScene* const clips = &scene;
    // The pointer and the number are captured by value, so the function still works when the
    // patches run. A scene without assets does not ask for the external file; its 0 is never
    // handed out, because the loop then has nothing to match.
    const auto resolveClip = [clips, sharedFileID](const std::string& target, int32_t& fileID, int64_t& pathID)
    {
        for (size_t a = 0; a < clips->assets.size(); ++a)
        {
            if (clips->assets[a].name == target)
            {
                fileID = sharedFileID;
                pathID = static_cast<int64_t>(a + 2);
                return true;
            }
        }
        return false;
    };
    // A component's reference: an asset of the scene, else one of its game
    // objects or their components ("<name>[:<Component>]"), as a script's.
    const auto objects = std::make_shared<SceneReferences>(references);
    // The patches run after this function's own references object is gone, so they share a copy of
    // it through the pointer. Assets are tried first here, the reverse of a script's fields: when
    // an asset and an object share a name, a component gets the asset.
    const DataReferenceResolver resolveComponentReference =
        [resolveClip, objects](const std::string& target, int32_t& fileID, int64_t& pathID)
    {
        return resolveClip(target, fileID, pathID) ||
               (target.rfind(kBuiltinReferencePrefix, 0) != 0 && objects->Resolve(target, fileID, pathID));
    };
    const DataReferenceResolver noReferences = [](const std::string&, int32_t&, int64_t&) { return false; };
    // In step with scene.assets. An entry is null until its asset is made, and stays null for a
    // font, which no sprite, material or renderer line looks up.
    std::vector<Object*> madeAssets(scene.assets.size(), nullptr);
    for (size_t a = 0; a < scene.assets.size(); ++a)
    {
        const DataComponent& asset = scene.assets[a];
        // Sprites and materials refer to the textures: made after them.
        if (asset.className == "Sprite" || asset.className == "Material")
            continue;
        if (asset.className == "Font")
        {
            // Its texture and material follow the scene's assets, two a font.
            const int64_t extra = static_cast<int64_t>(scene.assets.size() + 2 + 2 * a);
            // extra is placed behind all assets and depends on the index alone. With 3 assets at 2
            // to 4, a font at index 1 puts its texture at 3 + 2 + 2 = 7 and its material at 8.
            // Numbers of assets that are no fonts stay unused, so fonts cannot collide.
            if (!MakeSceneFont(description, asset, pool, shared, static_cast<int64_t>(a + 2), extra, extra + 1, error))
                return false;
            continue;
        }
        if (asset.className == "Texture2D")
        {
            auto* texture = dynamic_cast<Texture2D*>(pool.MakeWritable(Texture2D::GetClassRecordStatic()));
            if (texture == nullptr)
            {
                error = LineError(description, asset.line, "a class that can be written", asset.className);
                return false;
            }
            texture->SetName(asset.name.c_str());
            if (!FillDataTexture(description, asset, *texture, error))
                return false;
            // The pixels go to a ".stream" file, apart from the ".resource" file of the clips.
            // This comes after the texture is complete, as StreamDataTexture takes its bytes away.
            if (asset.texture.stream)
                StreamDataTexture(*texture, "sharedassets" + std::to_string(buildIndex) + ".stream", files);
            shared.Add(*texture, static_cast<int64_t>(a + 2));
            madeAssets[a] = texture;
            continue;
        }
        // An asset of a class not handled above is made as an AudioClip. A clip without a sound
        // file is still written, with the values its field lines give.
        Object* clip = clipClass != nullptr ? pool.MakeWritable(*clipClass) : nullptr;
        if (clip == nullptr)
        {
            error = LineError(description, asset.line, "a class that can be written", asset.className);
            return false;
        }
        clip->SetName(asset.name.c_str());
        if (!asset.file.empty())
        {
            auto* audioClip = dynamic_cast<AudioClip*>(clip);
            if (audioClip == nullptr ||
                !FillDataClip(description, asset, "sharedassets" + std::to_string(buildIndex) + ".resource", files, *audioClip, error))
                return false;
        }
        madeAssets[a] = clip;
        const std::string& fileName = description.fileName;
        // The field lines are patched over the bytes of the filled clip, so a line can replace
        // what was read from the sound file. An asset's own fields cannot refer to others, which
        // the empty resolver turns into an error.
        shared.AddPatched(*clip, static_cast<int64_t>(a + 2),
                          [&asset, &fileName, noReferences](const TypeTree& tree, std::vector<uint8_t>& bytes, std::string& patchError)
                          { return ApplyDataComponentFields(asset, tree, bytes, noReferences, fileName, patchError); });
    }

    // Comes after the loop because sprites and materials look their textures up in madeAssets,
    // wherever those stand in the description.
    if (!MakeSceneSpritesAndMaterials(description, scene, madeAssets, shared, pool, error))
        return false;

    // Engine components after the script behaviours.
    if (!MakeDataComponents(description, scene, gameObjects, madeAssets, sharedName, resolveComponentReference, level, nextPathID, pool,
                            error))
        return false;
    return MakeSceneSettings(description, scene, level, nextPathID, resolveClip, pool, error);
}

// Every script class a script block names, once.
std::vector<const DataScript*> CollectScriptClasses(const DataDescription& description)
{
    // Lists a class at its first use: script assets first, then scenes, then prefabs.
    // MakePreloadFile numbers the scripts in this order. The pointers lead into the description
    // and are good while it lives.
    std::vector<const DataScript*> classes;
    const auto add = [&classes](const DataScript& script)
    {
        for (const DataScript* known : classes)
        {
            if (known->assembly == script.assembly && known->classNamespace == script.classNamespace &&
                known->className == script.className)
                return;
        }
        classes.push_back(&script);
    };
    for (const DataScriptAsset& asset : description.scriptAssets)
        add(asset.script);
    const auto addObjects = [&add](const DataScene& holder)
    {
        for (const DataGameObject& object : holder.objects)
        {
            for (const DataScript& script : object.scripts)
                add(script);
        }
    };
    for (const DataScene& scene : description.scenes)
        addObjects(scene);
    for (const DataPrefab& prefab : description.prefabs)
        addObjects(prefab.body);
    return classes;
}

// "globalgamemanagers.assets": the preload data at 1, listing the resources,
// the scripts' MonoScripts and the script assets.
bool MakePreloadFile(const DataDescription& description, const DataTags& tags, DataFileSet& files, DataObjectPool& pool,
                     ResourceObjects& resources, std::string& error)
{
    DataFile& assets = files.Add(kGlobalManagersAssetsFile);
    // Starts at 2 because 1 is kept for the preload data. That object is added last, when the
    // instances it has to list are all known.
    int64_t nextPathID = 2;
    for (size_t i = 0; i < description.resources.size(); ++i)
    {
        const DataResource& resource = description.resources[i];
        // Without a description of its own the shader is written with its name and default fields,
        // and it is known by the name from its path.
        Object* shader = pool.MakeWritable(Shader::GetClassRecordStatic());
        const std::string name = AssetName(resource.path);
        shader->SetName(name.c_str());
        resources.objects.push_back(shader);
        resources.pathIDs.push_back(nextPathID);
        resources.shaderNames.push_back(name);
        if (resource.description.empty())
        {
            assets.Add(*shader, nextPathID++);
            continue;
        }
        BakedShaderRecord baked;
        if (!BakeResourceShader(description, resource, baked, error))
            return false;
        // With a bake, the name map must use the name the shader gives itself, while the object
        // keeps the name from its path. It is read before the record is moved into the patch on
        // the next line.
        resources.shaderNames.back() = baked.m_ParsedForm.m_Name.c_str();
        assets.AddPatched(*shader, nextPathID++, BakedShaderPatch(std::move(baked), name));
    }
    for (const DataScript* script : CollectScriptClasses(description))
    {
        auto* monoScript = static_cast<MonoScript*>(pool.MakeWritable(MonoScript::GetClassRecordStatic()));
        monoScript->Init(script->className.c_str(), script->classNamespace.c_str(), script->assembly.c_str(), 0, Hash128(), false);
        monoScript->SetName(script->className.c_str());
        resources.scripts.push_back(ScriptClassObject{script->assembly, script->classNamespace, script->className, monoScript, nextPathID});
        assets.Add(*monoScript, nextPathID++);
    }
    std::vector<std::vector<uint8_t>> assetFields;
    // Done in two passes: here each script asset gets its object and identifier, and the fields
    // are encoded below. An asset can thus refer to one that comes later in the description.
    for (const DataScriptAsset& asset : description.scriptAssets)
    {
        auto* behaviour = static_cast<MonoBehaviour*>(pool.MakeWritable(MonoBehaviour::GetClassRecordStatic()));
        const ScriptClassObject* made = resources.FindScript(asset.script);
        behaviour->SetStoredScript(PPtr<MonoScript>(made->script->GetInstanceID()));
        behaviour->SetName(AssetName(asset.path).c_str());
        resources.scriptAssets.push_back(ScriptAssetObject{behaviour, nextPathID++});
    }
    // Assets refer to each other within this file.
    SceneReferences references;
    // scene and file stay null, so the fields can name script assets by path and nothing else, and
    // those resolve to file 0, this same file.
    references.description = &description;
    references.resources = &resources;
    const DataReferenceResolver resolve = [&references](const std::string& target, int32_t& fileID, int64_t& pathID)
    { return references.Resolve(target, fileID, pathID); };
    for (size_t i = 0; i < description.scriptAssets.size(); ++i)
    {
        std::vector<uint8_t> fields;
        if (!EncodeDataScriptFields(description.scriptAssets[i].script.fields, resolve, description.fileName, fields, error))
            return false;
        const DataScript& script = description.scriptAssets[i].script;
        assets.Add(*resources.scriptAssets[i].behaviour, resources.scriptAssets[i].pathID, std::move(fields),
                   ScriptFieldsTree(description, script), ScriptTypeKey(script));
    }
    // The prefabs after the script assets, each object's game object and
    // transform, then the behaviours, then the components. The preload data
    // lists them, so they load with the file, in no scene and never active.
    std::vector<const Object*> prefabObjects;
    for (const DataPrefab& prefab : description.prefabs)
    {
        // Checked before anything is made, because the first object becomes the root that the
        // NetworkManager's map refers to; an empty body would have none.
        if (prefab.body.objects.empty())
        {
            error = LineError(description, prefab.line, "an object line after the prefab statement", prefab.name);
            return false;
        }
        SceneReferences prefabReferences;
        prefabReferences.description = &description;
        prefabReferences.resources = &resources;
        prefabReferences.scene = &prefab.body;
        prefabReferences.file = &assets;
        std::vector<GameObject*> gameObjects;
        const int64_t first = nextPathID;
        const DataReferenceResolver noClips = [](const std::string&, int32_t&, int64_t&) { return false; };
        // The same functions as for a scene, but with this file as the target. No shared assets
        // are passed and the resolver refuses everything, so a component's reference fields cannot
        // be resolved in a prefab, while script fields can still name the prefab's own objects.
        if (!MakeDataObjects(description, prefab.body, resources, tags, assets, first, pool, prefabReferences, gameObjects, nextPathID,
                             error) ||
            !MakeDataComponents(description, prefab.body, gameObjects, {}, std::string(), noClips, assets, nextPathID, pool, error))
            return false;
        resources.prefabs.push_back(ResourceObjects::Prefab{gameObjects[0], first, GUIDFromText(prefab.guid)});
        // Lists each game object followed by its components, the transform and the script
        // behaviours included, since these are all in the container by now.
        for (GameObject* gameObject : gameObjects)
        {
            prefabObjects.push_back(gameObject);
            for (const ComponentPair& pair : gameObject->GetComponentContainerInternal())
                prefabObjects.push_back(pair.component);
        }
    }
    PreloadData* preload = static_cast<PreloadData*>(pool.MakeWritable(PreloadData::GetClassRecordStatic()));
    for (Object* resource : resources.objects)
        preload->m_Assets.push_back(PPtr<Object>(resource->GetInstanceID()));
    // The script assets' scripts come before them: a behaviour read in the same
    // load as its script needs the script read first.
    std::vector<const MonoScript*> assetScripts;
    // assetScripts keeps the scripts already listed and is shared with the prefab loop below, so a
    // script used by an asset and a prefab is listed once, at its first place.
    for (const DataScriptAsset& asset : description.scriptAssets)
    {
        const MonoScript* script = resources.FindScript(asset.script)->script;
        if (std::find(assetScripts.begin(), assetScripts.end(), script) == assetScripts.end())
        {
            assetScripts.push_back(script);
            preload->m_Assets.push_back(PPtr<Object>(script->GetInstanceID()));
        }
    }
    for (const ScriptAssetObject& asset : resources.scriptAssets)
        preload->m_Assets.push_back(PPtr<Object>(asset.behaviour->GetInstanceID()));
    // The prefabs' scripts before them, as the script assets' are.
    for (const DataPrefab& prefab : description.prefabs)
        for (const DataGameObject& object : prefab.body.objects)
            for (const DataScript& script : object.scripts)
            {
                const MonoScript* made = resources.FindScript(script)->script;
                if (std::find(assetScripts.begin(), assetScripts.end(), made) == assetScripts.end())
                {
                    assetScripts.push_back(made);
                    preload->m_Assets.push_back(PPtr<Object>(made->GetInstanceID()));
                }
            }
    // Last in the list, after the shaders, the scripts and the script assets, so what the prefabs
    // refer to comes before them.
    for (const Object* object : prefabObjects)
        preload->m_Assets.push_back(PPtr<Object>(object->GetInstanceID()));
    assets.Add(*preload, 1);
    return true;
}

// The pictures of the built-in texture rows, drawn here: a soft white disc
// whose alpha falls off to its rim, the two layers of the quit banner and a
// warning sign. Rows without a picture (the font's texture, the skin's
// images) come with the subsystems that draw them.
bool DrawBuiltinTexture(int64_t localIdentifier, Texture2D& texture)
{
    // The size is chosen by identifier, and an identifier without a picture gives false, which
    // makes MakeDefaultResources leave its row out. The font's atlas returns early, as it needs an
    // empty 8-bit texture and no drawing.
    int32_t width = 0, height = 0;
    switch (localIdentifier)
    {
    case 10001:
        width = height = 32;
        break;
    case 10401:
    case 10402:
        width = 128;
        height = 32;
        break;
    case 10411:
        width = height = 64;
        break;
    case 10103:
        // The built-in font's atlas, filled at run time.
        return InitFontTexture(texture, 256, 256);
    default:
        return false;
    }
    if (!texture.InitTexture(width, height, kTexFormatRGBA32, 0))
        return false;
    texture.SetIsReadable(false);
    uint8_t* pixels = texture.GetTextureData()->GetData();
    for (int32_t y = 0; y < height; ++y)
    {
        for (int32_t x = 0; x < width; ++x)
        {
            // Four bytes per pixel in rows of width pixels, starting from the row y 0.
            uint8_t* pixel = pixels + (static_cast<size_t>(y) * width + x) * 4;
            // The centre of each pixel on a scale from -1 to 1: with a width of 32, column 0 gives
            // 0.5 / 32 * 2 - 1 = -0.96875. The half pixel makes the pictures symmetrical about the
            // middle.
            const float u = (x + 0.5f) / width * 2.0f - 1.0f, v = (y + 0.5f) / height * 2.0f - 1.0f;
            uint8_t r = 255, g = 255, b = 255, a = 255;
            // Alpha is 1 minus the distance from the middle, held at 0 outside the disc, and the
            // 0.5 rounds it. Pixel 16, 16 of the 32 has a distance of about 0.044 and gets alpha
            // 244.
            if (localIdentifier == 10001)
                a = static_cast<uint8_t>(std::clamp(1.0f - std::sqrt(u * u + v * v), 0.0f, 1.0f) * 255.0f + 0.5f);
            else if (localIdentifier == 10401)
            {
                r = g = b = 0;
                a = 160;
            }
            else if (localIdentifier == 10402)
                a = (x / 4 + y / 4) % 3 == 0 && y > 8 && y < 24 && x > 8 && x < 120 ? 255 : 0; // a band of marks, the text's place
            else
            {
                // A yellow triangle, point up, on nothing.
                const bool inside = v > -0.8f && std::fabs(u) < (1.0f - (v + 0.8f) / 1.6f) * 0.9f;
                // The half-width used for inside falls from 0.9 at v -0.8 to 0 at v 0.8, and is
                // 0.45 at v 0. Pixels outside keep the same colour with alpha 0, so filtering
                // along the edge does not mix in another colour.
                b = 0;
                g = 200;
                a = inside ? 255 : 0;
            }
            pixel[0] = r;
            pixel[1] = g;
            pixel[2] = b;
            pixel[3] = a;
        }
    }
    return true;
}

// fonts-dejavu-core's DejaVu Sans, which the set-up installs.
constexpr const char* kBuiltinFontFile = KORVA_BUILTIN_FONT_FILE;

// The built-in font "Arial.ttf" (10100): a dynamic font of size 16 over the
// DejaVu Sans file of fonts-dejavu-core, drawn with its material (10102, on
// the built-in text shader 10101, its "_MainTex" the font's texture) from its
// 8-bit texture (10103).
bool MakeBuiltinFont(const std::map<int64_t, Object*>& written, std::string& error)
{
    // Gives null for an identifier that was not written, and so do the casts; ConnectFontObjects
    // accepts a missing material or texture.
    const auto at = [&written](int64_t localIdentifier) -> Object*
    {
        auto found = written.find(localIdentifier);
        return found != written.end() ? found->second : nullptr;
    };
    auto* font = dynamic_cast<TextRendering::Font*>(at(10100));
    auto* material = dynamic_cast<Material*>(at(10102));
    Object* texture = at(10103);
    // A build that cannot write the font needs no font file either, so this is success and comes
    // before the file is opened.
    if (font == nullptr)
        return true;
    std::ifstream in(kBuiltinFontFile, std::ios::binary);
    const std::vector<char> bytes = ReadRest<char>(in);
    if (bytes.empty())
    {
        error = std::string("cannot read the built-in font '") + kBuiltinFontFile + "' (fonts-dejavu-core)";
        return false;
    }
    // The font goes by "Arial" though its glyphs come from another file. The object was registered
    // earlier, and filling it now still counts because the files are written later.
    FillDynamicFont(*font, bytes, {"Arial"}, 16);
    ConnectFontObjects(*font, material, dynamic_cast<Shader*>(at(kBuiltinTextShader)), texture);
    return true;
}

// "korva default resources": every asset of the built-in table whose class this
// build can write (the shaders and the drawn textures so far), named as its
// row without extension, the built-in shaders with their baked fields; then
// the built-in shaders outside the table. Every shader enters the name map.
bool MakeDefaultResources(DataFileSet& files, DataObjectPool& pool, ShaderNameMap& shaderNames, std::string& error)
{
    std::vector<BakedShaderRecord> shaders;
    if (!ReadBuiltinShaders(shaders, error))
        return false;
    // Leads from an identifier through the shader table to the bake. Null means the identifier has
    // no row or the bake lacks the shader.
    const auto bakedAt = [&](int64_t localIdentifier) -> const BakedShaderRecord*
    {
        for (const BuiltinShaderRow& row : kBuiltinShaderRows)
        {
            if (row.localIdentifier == localIdentifier)
                return FindBakedShader(shaders, row.shaderName);
        }
        return nullptr;
    };
    DataFile& file = files.Add(kDefaultResourcesFile);
    size_t count = 0;
    const BuiltinResourceManager::Row* rows = BuiltinResourceManager::GetRows(count);
    // What was written, by identifier, so that MakeBuiltinFont can find the font, material,
    // texture and shader, which are separate rows.
    std::map<int64_t, Object*> written;
    for (size_t i = 0; i < count; ++i)
    {
        // A script asset without its script and fields would load as a
        // behaviour whose script is missing; the engine makes its skin itself.
        if (rows[i].classID == ClassID::kMonoBehaviour)
            continue;
        // Rows this build cannot make are skipped without an error: an unregistered or unwritable
        // class, a texture without a picture, a mesh without a shape. Their identifiers stay free,
        // and the others do not move.
        const ClassRecord* record = FindClassByClassID(rows[i].classID);
        Object* object = record != nullptr ? pool.MakeWritable(*record) : nullptr;
        if (object == nullptr)
            continue;
        if (auto* texture = dynamic_cast<Texture2D*>(object); texture != nullptr && !DrawBuiltinTexture(rows[i].localIdentifier, *texture))
            continue;
        if (auto* mesh = dynamic_cast<Mesh*>(object); mesh != nullptr && !MakeBuiltinMesh(rows[i].localIdentifier, *mesh))
            continue;
        if (rows[i].classID == ClassID::kFont && dynamic_cast<TextRendering::Font*>(object) == nullptr)
            continue;
        written[rows[i].localIdentifier] = object;
        const std::string name = AssetName(rows[i].name);
        object->SetName(name.c_str());
        const BakedShaderRecord* baked = rows[i].classID == Shader::kClassID ? bakedAt(rows[i].localIdentifier) : nullptr;
        // The record is copied into the patch, because the shader list ends with this function and
        // the patch runs later. A shader without a bake is written with its name and default
        // fields.
        if (baked != nullptr)
            file.AddPatched(*object, rows[i].localIdentifier, BakedShaderPatch(*baked, name));
        else
            file.Add(*object, rows[i].localIdentifier);
        // The name map gets the name from the bake, or the object's name when there is none.
        if (auto* shader = dynamic_cast<Shader*>(object))
            shaderNames.Add(BuiltinResourceManager::kResourceFile, *shader, rows[i].localIdentifier,
                            baked != nullptr ? baked->m_ParsedForm.m_Name.c_str() : name);
    }
    // After the loop, because the material, shader and texture may stand behind the font in the
    // table.
    if (!MakeBuiltinFont(written, error))
        return false;
    // The shaders the built-in table does not list. A row is left out if it has no objectName, as
    // the loop above dealt with it, or if the bake does not hold its shader.
    for (const BuiltinShaderRow& row : kBuiltinShaderRows)
    {
        const BakedShaderRecord* baked = row.objectName != nullptr ? FindBakedShader(shaders, row.shaderName) : nullptr;
        if (baked == nullptr)
            continue;
        auto* shader = static_cast<Shader*>(pool.MakeWritable(Shader::GetClassRecordStatic()));
        shader->SetName(row.objectName);
        file.AddPatched(*shader, row.localIdentifier, BakedShaderPatch(*baked, row.objectName));
        shaderNames.Add(BuiltinResourceManager::kResourceFile, *shader, row.localIdentifier, row.shaderName);
    }
    return true;
}

bool MoveFile(const fs::path& from, const fs::path& to, std::string& error)
{
    // A rename is tried first, as it replaces the target in one step. Moves take this path when
    // the staging folder and Data are on one file system.
    std::error_code code;
    fs::rename(from, to, code);
    if (!code)
        return true;
    // Another file system: copy, then drop the staged file.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, code);
    if (code)
    {
        error = "cannot write '" + to.string() + "': " + code.message();
        return false;
    }
    // An error here is ignored, since the target is already complete and the staging folders are
    // removed at the end in any case.
    fs::remove(from, code);
    return true;
}

// The names the last build listed in the data folder; none without a list.
std::vector<std::string> ReadWrittenFiles(const fs::path& dataFolder)
{
    // A missing list counts as an empty one, as in a first build. Nothing is then seen as stale,
    // and files already in the folder are left alone.
    std::ifstream file(dataFolder / kWrittenFilesListName, std::ios::binary);
    if (!file)
        return {};
    std::ostringstream text;
    text << file.rdbuf();
    return ParseWrittenFilesList(text.str());
}

bool WriteWrittenFiles(const fs::path& dataFolder, const std::vector<std::string>& names, std::string& error)
{
    const fs::path path = dataFolder / kWrittenFilesListName;
    // Cleared so that the message shows a reason from this write and not an older one. The flush
    // is part of the test, because buffered text may fail only when it reaches the disk.
    errno = 0;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file && file << FormatWrittenFilesList(names) && file.flush())
        return true;
    error = "cannot write '" + path.string() + "': " + (errno != 0 ? std::strerror(errno) : "unknown error");
    return false;
}

// Removes the files the last build listed that this build does not make again;
// a file it did not list stays, whatever its name.
bool RemoveStaleOutputs(const fs::path& dataFolder, const std::vector<std::string>& listed, const std::vector<std::string>& kept,
                        std::string& error)
{
    std::error_code code;
    for (const std::string& name : listed)
    {
        // A file that this build makes again is left for the move to replace.
        if (std::find(kept.begin(), kept.end(), name) != kept.end())
            continue;
        const fs::path path = dataFolder / name;
        // The status is that of the entry itself, not of a link's target, so links and folders are
        // skipped along with names that no longer exist.
        if (!fs::is_regular_file(fs::symlink_status(path, code)))
            continue;
        // remove gives false without an error when the file vanished in between, which is as good
        // as removed; only a real error code stops the build.
        if (!fs::remove(path, code) && code)
        {
            error = "cannot remove '" + path.string() + "': " + code.message();
            return false;
        }
    }
    return true;
}

// Until the moves are done the list names both builds' files, so a build that
// stops half way leaves nothing it wrote unlisted.
std::vector<std::string> UnionOf(std::vector<std::string> first, const std::vector<std::string>& second)
{
    // Keeps the order of the first list and appends what is new: A, B with B, C gives A, B, C.
    for (const std::string& name : second)
    {
        if (std::find(first.begin(), first.end(), name) == first.end())
            first.push_back(name);
    }
    return first;
}

// Copies <managed>/Metadata/global-metadata.dat into the staging folder.
bool StageManagedMetadata(const std::string& managedFolder, const fs::path& staging, std::string& error)
{
    const fs::path source = fs::path(managedFolder) / "Metadata" / "global-metadata.dat";
    std::error_code code;
    if (!fs::is_regular_file(source, code))
    {
        error = "the managed folder '" + managedFolder + "' holds no Metadata/global-metadata.dat";
        return false;
    }
    // Leftovers of a build that stopped half way are cleared first. The copy runs only if the
    // folder could be made, and the one check below reports a failure of either step.
    fs::remove_all(staging, code);
    fs::create_directories(staging, code);
    if (!code)
        fs::copy_file(source, staging / "global-metadata.dat", fs::copy_options::overwrite_existing, code);
    if (code)
    {
        error = "cannot copy '" + source.string() + "': " + code.message();
        return false;
    }
    return true;
}

bool MoveManagedMetadata(const fs::path& staging, const fs::path& dataFolder, std::string& error)
{
    // The file's place in Data can lie in subfolders, so its parent is made before the move.
    const fs::path target = dataFolder / kManagedMetadataFile;
    std::error_code code;
    fs::create_directories(target.parent_path(), code);
    if (code)
    {
        error = "cannot make the folder '" + target.parent_path().string() + "': " + code.message();
        return false;
    }
    return MoveFile(staging / "global-metadata.dat", target, error);
}

// Movies are checked as the video player reads them and staged apart from
// the data, as they stay loose files when the data is packed.
bool StageMovies(const DataDescription& description, const fs::path& staging, std::vector<std::string>& names, std::string& error)
{
    std::error_code code;
    // Cleared even when there are no movies now, since an earlier build may have left its own. An
    // error here is not looked at; the steps below report their own.
    fs::remove_all(staging, code);
    for (const DataMovie& movie : description.movies)
    {
        const fs::path source = fs::path(description.fileName).parent_path() / movie.file;
        RawVideo::File file;
        std::string reason;
        // The file is parsed just to see that the player can read it; the parsed result is dropped
        // and the file is copied as it is.
        if (!RawVideo::ReadFile(source.string(), file, reason))
        {
            error = LineError(description, movie.line, "a raw movie file", source.string()) + " (" + reason + ")";
            return false;
        }
        // A movie's name may contain folders, so they are made for each one. The name listed below
        // puts the movie folder in front, as in "Raw/intro/start.raw", the path it will have
        // inside Data.
        const fs::path target = staging / movie.name;
        fs::create_directories(target.parent_path(), code);
        if (!code)
            fs::copy_file(source, target, fs::copy_options::overwrite_existing, code);
        if (code)
        {
            error = "cannot copy '" + source.string() + "': " + code.message();
            return false;
        }
        names.push_back(std::string(kMovieFolder) + "/" + movie.name);
    }
    return true;
}

bool MoveMovies(const DataDescription& description, const fs::path& staging, const fs::path& dataFolder, std::string& error)
{
    for (const DataMovie& movie : description.movies)
    {
        // Must follow the same order and names as StageMovies, which put each file at staging /
        // movie.name.
        const fs::path target = dataFolder / kMovieFolder / movie.name;
        std::error_code code;
        fs::create_directories(target.parent_path(), code);
        if (code)
        {
            error = "cannot make the folder '" + target.parent_path().string() + "': " + code.message();
            return false;
        }
        if (!MoveFile(staging / movie.name, target, error))
            return false;
    }
    return true;
}

// A description without a scene makes data the player refuses.
bool CheckScenes(const DataDescription& description, const DataBuildOptions& options, std::string& error)
{
    if (!description.scenes.empty() || options.allowNoScenes)
        return true;
    error = description.fileName + ":" + std::to_string(std::max(description.lineCount, 1)) +
            ": expected a scene statement (the player needs a first scene), found the end of the description";
    return false;
}

size_t CountGameObjects(const DataDescription& description)
{
    size_t count = 0;
    for (const DataScene& scene : description.scenes)
        count += scene.objects.size();
    return count;
}

// The number with its word: 1 gives "1 scene", while 0 and 2 give "0 scenes" and "2 scenes".
std::string Plural(size_t count, const char* singular, const char* plural)
{
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}
} // namespace

// The player setting's last value in the description, or the fallback.
std::string PlayerSettingValue(const DataDescription& description, const char* field, const char* fallback)
{
    // Goes on to the end so that the last line wins, as it does when ApplySettings patches the
    // manager's bytes. The plist and the stored settings therefore agree on a field set twice.
    std::string value = fallback;
    for (const DataSetting& setting : description.settings)
    {
        if (setting.managerClass == "PlayerSettings" && setting.field == field)
            value = setting.value;
    }
    return value;
}

bool PlayerSettingFlag(const DataDescription& description, const char* field)
{
    // "1" and "true" count as set, in exactly this spelling; anything else, or no line at all, is
    // false.
    const std::string value = PlayerSettingValue(description, field, "0");
    return value == "1" || value == "true";
}

// The bundle's "Info.plist" beside Data, from the player settings: the
// identifier, the version (both version keys), the orientations the settings
// allow (portrait when they allow none) and the hidden status bar of a game
// that fills the screen.
bool WriteInfoPlist(const DataDescription& description, const fs::path& bundle, std::string& error)
{
    PropertyListWriter info;
    info.SetString("CFBundleIdentifier", PlayerSettingValue(description, "bundleIdentifier", "com.Company.ProductName"));
    const std::string version = PlayerSettingValue(description, "bundleVersion", "1.0");
    info.SetString("CFBundleShortVersionString", version);
    info.SetString("CFBundleVersion", version);
    std::vector<std::string> orientations;
    // Pairs each player setting with the name iOS uses for the orientation. The plist lists the
    // allowed ones in this order.
    const std::pair<const char*, const char*> allowed[] = {
        {"allowedAutorotateToPortrait", "UIInterfaceOrientationPortrait"},
        {"allowedAutorotateToPortraitUpsideDown", "UIInterfaceOrientationPortraitUpsideDown"},
        {"allowedAutorotateToLandscapeLeft", "UIInterfaceOrientationLandscapeLeft"},
        {"allowedAutorotateToLandscapeRight", "UIInterfaceOrientationLandscapeRight"}};
    for (const auto& [field, name] : allowed)
    {
        if (PlayerSettingFlag(description, field))
            orientations.push_back(name);
    }
    if (orientations.empty())
        orientations.push_back("UIInterfaceOrientationPortrait");
    info.SetStringArray("UISupportedInterfaceOrientations", orientations);
    info.SetBool("UIStatusBarHidden", true);
    const fs::path path = bundle / "Info.plist";
    // Written under another name and then moved, so an earlier Info.plist stays whole if the write
    // fails.
    const fs::path temporary = bundle / "Info.plist.tmp";
    {
        // The inner block closes the file before it is moved.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << info.ToXML();
        if (!file.flush())
        {
            error = "cannot write '" + temporary.string() + "'";
            return false;
        }
    }
    return MoveFile(temporary, path, error);
}

// Runs the build from the description to the finished bundle. The steps are chained through built:
// the first failure sets error and the later steps are skipped, but the staging folders are still
// removed at the end. Data is not touched until the new files are written and the movies staged.
bool BuildDataBundle(const DataDescription& description, const std::string& bundleFolder, const DataBuildOptions& options,
                     std::string& summary, std::string& error)
{
    // An unset variable must not build into the current folder.
    if (bundleFolder.empty())
    {
        error = "the bundle folder path is empty";
        return false;
    }
    std::error_code code;
    // Made absolute once, so that later steps and messages do not depend on the current folder.
    const fs::path bundle = fs::absolute(fs::path(bundleFolder), code);
    if (code)
    {
        error = "cannot use the bundle folder '" + bundleFolder + "': " + code.message();
        return false;
    }
    const fs::path dataFolder = bundle / "Data";
    const fs::path staging = bundle / kStagingName;
    // Each step runs only if the one before left no error, so code keeps the first failure for the
    // message below.
    fs::create_directories(bundle, code);
    // A staging folder a broken build left behind goes first.
    if (!code)
        fs::remove_all(staging, code);
    if (!code)
        fs::create_directories(staging, code);
    if (code)
    {
        error = "cannot make the folder '" + staging.string() + "': " + code.message();
        return false;
    }

    // Declared outside the block with the pool and files, so these are destroyed while the engine
    // classes still exist.
    EngineScope engine;
    bool built = false;
    std::vector<std::string> written;
    if (CheckManagerNames(description, error) && CheckResources(description, error))
    {
        DataObjectPool pool;
        DataFileSet files;
        ResourceObjects resources;
        DataTags tags;
        ShaderNameMap shaderNames;
        // The tags come first because the prefabs in the next step already need their numbers.
        // MakePreloadFile comes before the managers and scenes, which look up its scripts and
        // script assets.
        tags.Collect(description, pool);
        built = MakePreloadFile(description, tags, files, pool, resources, error);
        if (built)
            MakeManagers(description, resources, tags, files, pool, shaderNames);
        for (size_t i = 0; built && i < description.scenes.size(); ++i)
            built = MakeScene(description, description.scenes[i], i, resources, tags, files, pool, error);
        if (built)
            built = MakeDefaultResources(files, pool, shaderNames, error);
        if (built)
        {
            DataFileWriteHooks hooks;
            hooks.bigEndian = options.bigEndian;
            // Used for the settings outside the scenes. No resolver is passed, so a reference
            // among them is reported as an error.
            hooks.patch = [&](const char* className, const TypeTree& tree, std::vector<uint8_t>& bytes, std::string& patchError)
            { return ApplySettings(description, description.settings, className, tree, bytes, patchError); };
            // WriteAll fills the list of file names that are later packed or moved. Scenes are
            // checked after it, so other errors in a description without scenes are reported
            // before the missing scene.
            built = files.WriteAll(staging.string(), hooks, written, error) && CheckScenes(description, options, error);
        }
    }
    // The program's metadata file, loose beside the data whether packed or not.
    const fs::path managedStaging = bundle / (std::string(kStagingName) + "-managed");
    const bool withManaged = !options.managedFolder.empty();
    if (built && withManaged)
        built = StageManagedMetadata(options.managedFolder, managedStaging, error);

    const fs::path movieStaging = bundle / (std::string(kStagingName) + "-movies");
    std::vector<std::string> movies;
    if (built)
        built = StageMovies(description, movieStaging, movies, error);

    // create_directories gives false for a folder that already exists, without an error code, and
    // that is success here.
    if (built)
        built = fs::create_directories(dataFolder, code) || !code;
    // Read before the list is written anew: it tells which files of the last build may have become
    // stale.
    const std::vector<std::string> listed = built ? ReadWrittenFiles(dataFolder) : std::vector<std::string>();
    if (built && options.pack)
    {
        const fs::path packed = bundle / (std::string(kStagingName) + ".korva3d");
        // When packed, the list names the archive and the loose metadata and movies, not the files
        // inside the archive. Loose data files from an earlier unpacked build are then no longer
        // in the list and are removed as stale.
        std::vector<std::string> archive = {kPlayerDataArchiveFile};
        if (withManaged)
            archive.push_back(kManagedMetadataFile);
        archive.insert(archive.end(), movies.begin(), movies.end());
        std::string packSummary;
        // The order makes a broken run recoverable: pack first, while Data is untouched, then list
        // both builds' files, remove the stale ones, move the new ones in, and shorten the list
        // last. Each step runs only if the one before succeeded, so error holds the first failure.
        built = PackDataFolder(staging.string(), packed.string(), packSummary, error) &&
                WriteWrittenFiles(dataFolder, UnionOf(listed, archive), error) && RemoveStaleOutputs(dataFolder, listed, archive, error) &&
                MoveFile(packed, dataFolder / kPlayerDataArchiveFile, error) &&
                (!withManaged || MoveManagedMetadata(managedStaging, dataFolder, error)) &&
                MoveMovies(description, movieStaging, dataFolder, error) && WriteWrittenFiles(dataFolder, archive, error);
        // After a success the packed file has been moved and there is nothing to remove; after a
        // failure this clears it away.
        fs::remove(packed, code);
        if (built)
            summary = "Packed " + Plural(written.size(), "file", "files") + " (" + Plural(description.scenes.size(), "scene", "scenes") +
                      ", " + Plural(CountGameObjects(description), "game object", "game objects") + ") into " +
                      (dataFolder / kPlayerDataArchiveFile).string();
    }
    else if (built)
    {
        std::vector<std::string> outputs = written;
        if (withManaged)
            outputs.push_back(kManagedMetadataFile);
        outputs.insert(outputs.end(), movies.begin(), movies.end());
        // The same order as for the archive, but with the files moved one by one. The list names
        // both builds' files until the last move is done and is then reduced to what this build
        // made.
        built = WriteWrittenFiles(dataFolder, UnionOf(listed, outputs), error) && RemoveStaleOutputs(dataFolder, listed, outputs, error);
        for (size_t i = 0; built && i < written.size(); ++i)
            built = MoveFile(staging / written[i], dataFolder / written[i], error);
        built = built && (!withManaged || MoveManagedMetadata(managedStaging, dataFolder, error));
        built = built && MoveMovies(description, movieStaging, dataFolder, error);
        built = built && WriteWrittenFiles(dataFolder, outputs, error);
        if (built)
            summary = "Built " + Plural(written.size(), "file", "files") + " (" + Plural(description.scenes.size(), "scene", "scenes") +
                      ", " + Plural(CountGameObjects(description), "game object", "game objects") + ") into " + dataFolder.string();
    }
    else if (error.empty())
    {
        // Reached when nothing has been built and no step has set a message, which leaves the
        // making of the Data folder as the cause; code still holds its reason.
        error = "cannot make the folder '" + dataFolder.string() + "': " + code.message();
    }
    // Written last, so a build that fails earlier does not change the bundle's plist.
    if (built)
        built = WriteInfoPlist(description, bundle, error);
    // Runs after success and failure alike. Errors are ignored, since a leftover folder does not
    // change the result and the next build clears it before use.
    fs::remove_all(staging, code);
    fs::remove_all(managedStaging, code);
    fs::remove_all(movieStaging, code);
    return built;
}
