/*
 * Runs the command line tool: it parses the arguments, bakes a description to disk, prints a
 * summary of a baked file, or turns Metal sources into C++. Reading goes through one path: the
 * bytes are split into blocks, the serialized file is opened over them, and each wanted object is
 * handed to a reader with the transfer that fits its byte order and type tree. Reading a shader
 * record also loads the program blob for the current graphics device, so the engine tables and
 * then the device type must be set before a baked file is read. The summaries and the Metal
 * extraction then work on the records alone. Exit codes are 0 for success, 1 for a failed
 * operation and 2 for a wrong command line.
 */
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "tools/ShaderBake/MslCpp.h"
#include "tools/ShaderBake/ShaderBake.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/ToolVersion/ToolVersion.h"

namespace
{
constexpr uint64_t kBlockSize = 256;

// Bytes in fixed blocks for the engine's cursors; the source does not own them.
struct BlockedBytes
{
    // The block pointers lead into this object's own copy, so the copy must not be resized after
    // construction, and the object must outlive each reader built over it. For example, 600 bytes
    // give blocks at 0, 256 and 512, the last with 88 bytes in use.
    explicit BlockedBytes(const std::vector<uint8_t>& bytes) : copy(bytes)
    {
        // Empty input still gets one byte, and so one block, which keeps the block list from being
        // empty.
        copy.resize(std::max<size_t>(copy.size(), 1));
        for (size_t at = 0; at < copy.size(); at += kBlockSize)
            blocks.push_back(copy.data() + at);
        // Taken from the input and not from the copy, so the padding byte of an empty input does
        // not count as data.
        length = bytes.size();
    }
    std::vector<uint8_t> copy;
    std::vector<uint8_t*> blocks;
    uint64_t length = 0;
};
} // namespace

// Opens the file once, then visits its objects in stored order and picks one of three transfers
// for each. The result is false only when the open fails, which is before the reader sees an
// object; the error text is set only then.
bool ReadSerializedFileObjects(const std::vector<uint8_t>& bytes, bool converting, uint32_t flags, SerializedObjectReader& reader,
                               std::string& error)
{
    // Declared before the file and its cursors because they read from these blocks until the
    // function returns.
    BlockedBytes memory(bytes);
    SerializedFile* file = KORVA_NEW(SerializedFile, MemLabel::Serialization);
    CacheReaderBase* source = KORVA_NEW(MemoryCacherReadBlocks, MemLabel::File, memory.blocks.data(), memory.length, kBlockSize);
    // Zero means success. The file is released on this path and at the end of the function, so a
    // new early return needs its own release.
    if (file->Open(source, nullptr, 0) != 0)
    {
        file->Release();
        error = "not a serialized file this engine reads";
        return false;
    }
    // A second cursor over the same blocks serves the object data, apart from the one handed to
    // the file above.
    MemoryCacherReadBlocks objects(memory.blocks.data(), memory.length, kBlockSize);
    for (const ObjectInfo& info : file->GetObjects())
    {
        const SerializedType& type = file->GetTypes()[info.typeIndex];
        // Asked before a transfer is set up, so unwanted objects cost no read.
        if (!reader.Wants(type.classID, info.pathID))
            continue;
        // A type without a stored tree falls through to the stream reads even when the converting
        // read was asked for.
        if (converting && type.typeTree != nullptr)
        {
            ConvertingReadTransfer transfer;
            // This transfer learns the byte order from a flag, while the stream reads below have a
            // separate type for swapped files.
            transfer.SetupRead(*type.typeTree, objects, info.byteStart, info.byteSize,
                               flags | (file->IsSwapped() ? uint32_t(kTransferSwapEndianess) : 0u), MemLabel::Serialization);
            reader.Read(type.classID, info.pathID, transfer);
            // Each read is closed before the next object begins; the stream branches do the same
            // through their cached reader.
            transfer.EndRead();
        }
        else if (file->IsSwapped())
        {
            StreamReadSwappedTransfer transfer;
            transfer.SetFlags(flags);
            transfer.GetCachedReader().InitRead(objects, info.byteStart, info.byteSize);
            reader.Read(type.classID, info.pathID, transfer);
            transfer.GetCachedReader().End();
        }
        else
        {
            StreamReadTransfer transfer;
            transfer.SetFlags(flags);
            transfer.GetCachedReader().InitRead(objects, info.byteStart, info.byteSize);
            reader.Read(type.classID, info.pathID, transfer);
            transfer.GetCachedReader().End();
        }
    }
    // Released only after the loop, since the object infos and types used there are references
    // into the file.
    file->Release();
    return true;
}

namespace
{
// Every shader of a file into its record.
class BakedShaderReader : public SerializedObjectReader
{
public:
    explicit BakedShaderReader(std::vector<BakedShaderRecord>& out) : m_Out(out) {}
    // 48 is the class identifier of the Shader objects; others in the file are passed over.
    bool Wants(int32_t classID, int64_t) override { return classID == 48; }
    // The converting read enters through TransferRoot, while the stream reads call the record's
    // Transfer directly. In each case the new record is filled in place at the end of the list, so
    // the order follows the file.
    void Read(int32_t, int64_t, ConvertingReadTransfer& transfer) override { transfer.TransferRoot(m_Out.emplace_back()); }
    void Read(int32_t, int64_t, StreamReadTransfer& transfer) override { m_Out.emplace_back().Transfer(transfer); }
    void Read(int32_t, int64_t, StreamReadSwappedTransfer& transfer) override { m_Out.emplace_back().Transfer(transfer); }

private:
    // Belongs to the caller and must outlive this reader. Appending may move the earlier records,
    // so no reference to one is kept between reads.
    std::vector<BakedShaderRecord>& m_Out;
};
} // namespace

// Earlier contents of the list are dropped first, so a failed read leaves it empty. The current
// device decides which part of the program blob each record receives.
bool ReadBakedShaderFile(const std::vector<uint8_t>& bytes, std::vector<BakedShaderRecord>& out, std::string& error, bool converting)
{
    out.clear();
    BakedShaderReader reader(out);
    return ReadSerializedFileObjects(bytes, converting, 0, reader, error);
}

namespace
{
// A number outside the table is still shown, so 1 gives "int" and 7 gives "type7".
std::string MetalValueTypeName(int32_t type)
{
    static const char* const kNames[] = {"float", "int", "bool", "half", "short"};
    return type >= 0 && type < 5 ? kNames[type] : "type" + std::to_string(type);
}

// One Metal entry's lines: its stage and entry point, constant buffers with
// their members' offsets, textures, buffers and channel bindings. Nothing for
// the entries of other program types.
std::string SummarizeMetalEntry(const dynamic_array<uint8_t>& programBlob, uint32_t index)
{
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
    // An index without an entry adds no text, as with the entries of other program types.
    if (!GetShaderBlobEntry(programBlob, index, begin, end))
        return {};
    const uint32_t type = GetBinarySubProgramType(begin, end);
    // 23 is a vertex program and 24 a fragment program, as the heading below prints them.
    if (type != 23 && type != 24)
        return {};
    const std::unique_ptr<SerializedSubProgram> program = ReadBinarySubProgram(begin, end);
    if (program == nullptr)
        return "Metal entry " + std::to_string(index) + ": damaged\n";
    // The entry point's name lies between the offset word and the source.
    std::string entry;
    // The code starts with a 4-byte offset to the source, followed by the entry point's name. With
    // an offset of 16, the name can take up bytes 4 to 15 and ends early at a zero byte.
    const dynamic_array<uint8_t>& code = program->m_Code;
    uint32_t sourceOffset = 0;
    // Code shorter than the offset word leaves the offset at 0, and the name then stays empty.
    if (code.size() >= 4)
        std::memcpy(&sourceOffset, code.data(), 4);
    // Both the code's size and the source offset bound the loop, so an offset past the end cannot
    // lead it outside the data.
    for (size_t at = 4; at < code.size() && at < sourceOffset && code[at] != 0; ++at)
        entry += char(code[at]);
    std::string text = "Metal entry " + std::to_string(index) + ": " + (type == 23 ? "vertex" : "fragment") + " \"" + entry + "\"\n";
    for (const ConstantBuffer& buffer : program->m_ConstantBuffers)
    {
        // Bindings are kept in a list of their own and matched by name. A buffer without a binding
        // prints -1; if several match, the last one counts.
        int32_t bindIndex = -1;
        for (const BufferBinding& binding : program->m_ConstantBufferBindings)
        {
            if (binding.m_Name == buffer.m_Name)
                bindIndex = binding.m_Index;
        }
        text += "  constant buffer \"" + std::string(buffer.m_Name.c_str()) + "\" at " + std::to_string(bindIndex) + ", " +
                std::to_string(buffer.m_Size) + " bytes:";
        // Matrices and vectors come from separate lists; collecting them as offset and text lets
        // one sort put them into layout order.
        std::vector<std::pair<int32_t, std::string>> members;
        for (const MatrixParameter& p : buffer.m_MatrixParams)
            members.emplace_back(p.m_Index,
                                 std::string(p.m_Name.c_str()) + " " + MetalValueTypeName(p.m_Type) + "4x" + std::to_string(p.m_RowCount));
        // A dimension of 1 is left out, so type 0 gives "float" for dimension 1 and "float4" for
        // dimension 4.
        for (const VectorParameter& p : buffer.m_VectorParams)
            members.emplace_back(p.m_Index, std::string(p.m_Name.c_str()) + " " + MetalValueTypeName(p.m_Type) +
                                                (p.m_Dim > 1 ? std::to_string(p.m_Dim) : std::string()));
        // Pairs compare by offset first and by text second, so members at the same offset still
        // print in a fixed order.
        std::sort(members.begin(), members.end());
        for (size_t m = 0; m < members.size(); ++m)
            text += std::string(m == 0 ? " " : ", ") + members[m].second + " at " + std::to_string(members[m].first);
        text += "\n";
    }
    for (const TextureParameter& p : program->m_TextureParams)
        text += "  texture \"" + std::string(p.m_Name.c_str()) + "\" at " + std::to_string(p.m_Index) + ", sampler " +
                std::to_string(p.m_SamplerIndex) + ", dimension " + std::to_string(p.m_Dim) + "\n";
    for (const BufferBinding& p : program->m_BufferParams)
        text += "  buffer \"" + std::string(p.m_Name.c_str()) + "\" at " + std::to_string(p.m_Index) + "\n";
    // The heading and its line end are written only when there is a channel to list.
    if (!program->m_Channels.m_Channels.empty())
    {
        static const char* const kChannelNames[] = {"position",  "normal",    "color",     "texcoord0",
                                                    "texcoord1", "texcoord2", "texcoord3", "tangent"};
        text += "  channels:";
        for (size_t c = 0; c < program->m_Channels.m_Channels.size(); ++c)
        {
            const ShaderBindChannel& channel = program->m_Channels.m_Channels[c];
            // Sources 0 to 7 have names; others print as their number.
            const std::string source =
                channel.source >= 0 && channel.source < 8 ? kChannelNames[channel.source] : std::to_string(channel.source);
            // Attribute numbers start at target 12, so target 12 prints as attribute 0 and target
            // 15 as attribute 3.
            text += std::string(c == 0 ? " " : ", ") + source + " attribute " + std::to_string(channel.target - 12);
        }
        text += "\n";
    }
    return text;
}
} // namespace

// The device type must be the one the record was read with, because the decompressed blob in the
// record was chosen by that device and the part named here is worked out from this argument.
std::string SummarizeBakedShader(const BakedShaderRecord& shader, int32_t deviceType)
{
    const SerializedShader& form = shader.m_ParsedForm;
    size_t passCount = 0;
    for (const SerializedSubShader& subShader : form.m_SubShaders)
        passCount += subShader.m_Passes.size();
    std::string text = "Shader \"" + std::string(form.m_Name.c_str()) + "\": " + std::to_string(form.m_SubShaders.size()) +
                       (form.m_SubShaders.size() == 1 ? " sub-shader, " : " sub-shaders, ") + std::to_string(passCount) +
                       (passCount == 1 ? " pass\n" : " passes\n");
    const ShaderBlobFields& blob = shader.blob;
    // A shader without platforms has no blob line, which also keeps the part index below within
    // the list.
    if (!blob.platforms.empty())
    {
        text += "Blob: platforms";
        for (const uint32_t platform : blob.platforms)
            text += " " + std::to_string(platform);
        uint32_t part = 0;
        // Device type 4 stays at part 0. Other types take the first part whose platform matches:
        // with platforms 5 and 9 and 9 wanted, part 1 is named. Without a match the index remains
        // 0.
        if (deviceType != 4)
        {
            const uint32_t wanted = ShaderCompilerPlatformOfDeviceType(deviceType);
            for (uint32_t i = 0; i < blob.platforms.size(); ++i)
            {
                if (blob.platforms[i] == wanted)
                {
                    part = i;
                    break;
                }
            }
        }
        text += "; part " + std::to_string(part) + " (platform " + std::to_string(blob.platforms[part]) + ") ";
        if (shader.programBlob.empty())
            text += "not decompressed\n";
        else
            text += "decompressed, " + std::to_string(GetShaderBlobEntryCount(shader.programBlob)) + " entries\n";
    }
    for (const SerializedSubShader& subShader : form.m_SubShaders)
    {
        for (const SerializedPass& pass : subShader.m_Passes)
        {
            // Each kind of pass keeps its name in a different field: a use-pass has the name it
            // refers to, a grab pass its own, and a normal pass the one in its state.
            const EngineString& name = pass.m_Type == kSerializedPassUse    ? pass.m_UseName
                                       : pass.m_Type == kSerializedPassGrab ? pass.m_Name
                                                                            : pass.m_State.m_Name;
            const char* kind = pass.m_Type == kSerializedPassUse ? "Use-pass" : pass.m_Type == kSerializedPassGrab ? "Grab pass" : "Pass";
            // Program slot 1 holds the vertex sub-programs and slot 2 the fragment ones; other
            // slots are not shown.
            text += std::string(kind) + " \"" + name.c_str() + "\": vertex " + std::to_string(pass.m_Programs[1].m_SubPrograms.size()) +
                    ", fragment " + std::to_string(pass.m_Programs[2].m_SubPrograms.size()) + " sub-programs\n";
        }
    }
    // Type 16 is the Metal device, for which the entries are listed in blob order after the
    // passes.
    if (deviceType == 16)
    {
        for (uint32_t i = 0; i < GetShaderBlobEntryCount(shader.programBlob); ++i)
            text += SummarizeMetalEntry(shader.programBlob, i);
    }
    return text;
}

namespace
{
// Printed to standard output exactly as it stands, so the line breaks and indentation here are
// part of the output.
const char kHelp[] = R"(usage: korva-shaderbake bake <description> <output> [--big-endian]
       korva-shaderbake dump <file> [--device <type>]
       korva-shaderbake msl-cpp <input> <output.cpp> --name <name>
       korva-shaderbake --help | --version

bake: one Shader per "shader" statement, at path identifiers 1, 2, ...
dump: what the engine reads of each shader on a null device of the type
      (default 4, which decompresses part 0).
msl-cpp: an MSL file (*.metal), or every Metal entry of a baked shader
      file, as C++ over Platform/Metal/MslPrelude.h with its thunks and
      KorvaRegisterMsl_<name>(), e.g.
        korva-shaderbake msl-cpp Blit.metal Blit.metal.cpp --name device_blit

A description holds one statement per line; '#' starts a comment line:

  shader "Test/TwoVariants"
  property _Color color "Main Color" 1 1 1 1
  property _MainTex texture "Base" white 2
  fallback "Test/Plain"
  dependency BaseMap "Test/Base"
  subshader
  tag RenderType Opaque
  lod 100
  pass
  name MAIN
  tag LightMode Always
  state zWrite 0
  state culling [_Cull]
  state rtBlend1.srcBlend 5
  state stencilOp.comp 8
  glsl-es2 two.es2.glsl
  glsl-es3 two.es3.glsl
  msl two.metal
  variants - | KORVA_TEST_RED
  usepass "Test/Other/MAIN"
  grabpass _GrabTexture

GLSL sources hold "#ifdef VERTEX" and "#ifdef FRAGMENT" blocks (glsl-es2
without a version line, glsl-es3 with "#version 300 es"); glslangValidator
checks every variant. Variants are keyword sets split by '|', '-' the empty set.
A state value in brackets names the property that gives it; a number is a
whole value in the field's range (zTest 0 to 8, zWrite 0 to 1, culling 0 to 2,
blend factors 0 to 10, blend operations 0 to 20, colMask 0 to 15, stencil
masks and reference 0 to 255, stencil operations 0 to 7, their comp 0 to 8);
the offsets and fog values take any number.
)";

// Writes to the error stream and returns exit code 2, so a caller can return the result directly.
int Usage(const char* message)
{
    fprintf(stderr, "korva-shaderbake: %s\n%s", message, "Try 'korva-shaderbake --help'.\n");
    return 2;
}

// False means the file could not be opened. An empty file succeeds with no bytes.
bool ReadFile(const char* path, std::vector<uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The engine's log lines as the tool prints them: the message line alone.
bool PrintMessageLine(LogType, const char* format, va_list arguments)
{
    char text[2048];
    // Cuts a message to 2047 characters and always ends it with a zero, which the searches below
    // rely on.
    vsnprintf(text, sizeof(text), format, arguments);
    const char* end = strchr(text, '\n');
    const int length = end != nullptr ? int(end - text) : int(strlen(text));
    // The precision limits the output to the first line. A message that is empty or begins with a
    // line break prints nothing.
    if (length > 0)
        fprintf(stdout, "%.*s\n", length, text);
    return false;
}

// Must run before baking or reading baked files. The print hook comes first so that messages
// logged by the later steps already go through it.
void StartEngineTables()
{
    SetConsolePrintHook(&PrintMessageLine);
    InitCleanupRegistry::InitializeAll();
    RegisterDefaultTypeConverters();
    // The registry and the keyword map below are set up only when they do not exist yet, so an
    // earlier step may have made them.
    if (!FastPropertyName::IsRegistryInitialized())
        FastPropertyName::InitializeRegistry();
    if (!ShaderKeywordMap::IsInitialized())
        InitializeQuenlar();
}
} // namespace

namespace
{
// Every Metal entry's source of a baked file, read as a Metal device reads it.
bool ReadBakedMetalSources(const std::vector<uint8_t>& bytes, const std::string& path, std::vector<MslCppSource>& out, std::string& error)
{
    NullGfxDevice* gfx = InitializeNullGfxDevice();
    // Set before the read, because each record loads its program blob for the device type in force
    // at that moment.
    if (gfx != nullptr)
        gfx->SetRenderer(16);
    std::vector<BakedShaderRecord> shaders;
    if (!ReadBakedShaderFile(bytes, shaders, error))
        return false;
    for (const BakedShaderRecord& shader : shaders)
    {
        for (uint32_t i = 0; i < GetShaderBlobEntryCount(shader.programBlob); ++i)
        {
            const uint8_t* begin = nullptr;
            const uint8_t* end = nullptr;
            // An index without an entry is skipped, whereas a Metal entry that cannot be parsed
            // ends the whole read with an error.
            if (!GetShaderBlobEntry(shader.programBlob, i, begin, end))
                continue;
            const uint32_t type = GetBinarySubProgramType(begin, end);
            if (type != 23 && type != 24)
                continue;
            const std::unique_ptr<SerializedSubProgram> program = ReadBinarySubProgram(begin, end);
            uint32_t sourceOffset = 0;
            // The order of the tests matters: the program must exist and hold 4 bytes before the
            // offset is copied out. The comma expression then tests that offset; one equal to the
            // code size passes and gives an empty source.
            if (program == nullptr || program->m_Code.size() < 4 ||
                (std::memcpy(&sourceOffset, program->m_Code.data(), 4), sourceOffset > program->m_Code.size()))
            {
                error = "Metal entry " + std::to_string(i) + " of \"" + std::string(shader.m_ParsedForm.m_Name.c_str()) + "\" is damaged";
                return false;
            }
            std::string source(reinterpret_cast<const char*>(program->m_Code.data()) + sourceOffset, program->m_Code.size() - sourceOffset);
            // Zero bytes at the end of the stored code are not part of the source text and are
            // removed.
            while (!source.empty() && source.back() == '\0')
                source.pop_back();
            // The second value tells where the source came from, for example "a.bin(Test/Plain,
            // entry 3)".
            out.push_back({source, path + "(" + shader.m_ParsedForm.m_Name.c_str() + ", entry " + std::to_string(i) + ")"});
        }
    }
    return true;
}

int RunMslCpp(int argc, char** argv)
{
    // Six arguments are the program, the command, the input, the output, "--name" and the name, in
    // this fixed order; an empty name is refused.
    if (argc != 6 || strcmp(argv[4], "--name") != 0 || argv[5][0] == '\0')
        return Usage("msl-cpp takes an input, an output file and --name <name>");
    const std::string input = argv[2];
    std::vector<uint8_t> bytes;
    if (!ReadFile(argv[2], bytes))
    {
        fprintf(stderr, "%s: cannot read the file\n", argv[2]);
        return 1;
    }
    std::vector<MslCppSource> sources;
    std::string error;
    // The ending decides how the input is read, with upper and lower case told apart. Something
    // must precede it, so "a.metal" is taken as source text but a file called just ".metal" is
    // read as a baked file.
    if (input.size() > 6 && input.compare(input.size() - 6, 6, ".metal") == 0)
        sources.push_back({std::string(bytes.begin(), bytes.end()), input});
    else
    {
        // Only the baked input needs the engine; plain source text goes straight to the writer.
        StartEngineTables();
        if (!ReadBakedMetalSources(bytes, input, sources, error))
        {
            fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
            return 1;
        }
    }
    std::string code;
    if (!WriteMslCpp(sources, argv[5], code, error))
    {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Written beside and renamed, so that a failed write leaves the old file.
    const std::string temporary = std::string(argv[3]) + ".tmp";
    {
        // The inner scope closes the stream, and so flushes it, before the file is renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(code.data(), std::streamsize(code.size()));
        if (!out)
        {
            fprintf(stderr, "%s: cannot write the file\n", argv[3]);
            return 1;
        }
    }
    // When the rename fails, the temporary file is removed so that none is left beside the output.
    if (std::rename(temporary.c_str(), argv[3]) != 0)
    {
        std::remove(temporary.c_str());
        fprintf(stderr, "%s: cannot write the file\n", argv[3]);
        return 1;
    }
    printf("msl-cpp: %zu source(s) of %s as C++ in %s\n", sources.size(), argv[2], argv[3]);
    return 0;
}
} // namespace

// Help is accepted with further arguments after it, while --version must stand alone. Each command
// checks its argument count before it touches a file.
int RunShaderBake(int argc, char** argv)
{
    if (argc >= 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0))
    {
        fputs(kHelp, stdout);
        return 0;
    }
    if (argc == 2 && strcmp(argv[1], "--version") == 0)
    {
        printf("%s\n", GetToolVersionLine("korva-shaderbake").c_str());
        return 0;
    }
    if (argc < 2)
        return Usage("missing command");
    const std::string command = argv[1];
    if (command == "bake")
    {
        bool bigEndian = false;
        if (argc == 5 && strcmp(argv[4], "--big-endian") == 0)
            bigEndian = true;
        else if (argc != 4)
            return Usage("bake takes a description and an output file");
        StartEngineTables();
        std::vector<BakedShader> shaders;
        std::string error;
        std::vector<std::string> warnings;
        const bool baked = BakeShaderDescription(argv[2], shaders, error, warnings);
        // Warnings are printed before the result is tested, so they appear for a failed bake too.
        for (const std::string& warning : warnings)
            fprintf(stderr, "%s\n", warning.c_str());
        if (!baked)
        {
            fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::vector<uint8_t> bytes;
        // The disk write runs only if the serialized bytes could be built, so a failure there
        // leaves the output path untouched; both failures share one message.
        if (!WriteBakedShaderFile(shaders, bigEndian, bytes) || !WriteSerializedFileToDisk(argv[3], bytes))
        {
            fprintf(stderr, "%s: cannot write the shader file\n", argv[3]);
            return 1;
        }
        return 0;
    }
    if (command == "dump")
    {
        int32_t device = 4;
        if (argc == 5 && strcmp(argv[3], "--device") == 0)
        {
            char* end = nullptr;
            const long value = strtol(argv[4], &end, 10);
            // Refuses text without digits, text with a rest such as "16x", and values out of
            // range. The range is tested on the long value, before narrowing, so a number too
            // large for the conversion is refused as well.
            if (end == argv[4] || *end != '\0' || value < 0 || value > 21)
                return Usage("--device takes a device type from 0 to 21");
            device = int32_t(value);
        }
        else if (argc != 3)
            return Usage("dump takes a file and optionally --device <type>");
        std::vector<uint8_t> bytes;
        if (!ReadFile(argv[2], bytes))
        {
            fprintf(stderr, "%s: cannot read the file\n", argv[2]);
            return 1;
        }
        StartEngineTables();
        // The device takes the requested type before the file is read, and the same type goes to
        // the summary, so both speak of the same blob part.
        NullGfxDevice* gfx = InitializeNullGfxDevice();
        if (gfx != nullptr)
            gfx->SetRenderer(device);
        std::vector<BakedShaderRecord> shaders;
        std::string error;
        if (!ReadBakedShaderFile(bytes, shaders, error))
        {
            fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
            return 1;
        }
        for (const BakedShaderRecord& shader : shaders)
            fputs(SummarizeBakedShader(shader, device).c_str(), stdout);
        fflush(stdout);
        return 0;
    }
    if (command == "msl-cpp")
        return RunMslCpp(argc, argv);
    // The joined text is a temporary that lives until Usage returns, which is long enough for it
    // to be printed.
    return Usage(("unknown command '" + command + "'").c_str());
}
