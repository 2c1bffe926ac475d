/*
 * Reads and writes binary packages of graphs, links chosen outputs into a blob, and computes those
 * outputs as RGBA images on the CPU. PushAssembly parses a package into a LinkerHandle,
 * ShuffleOutputs and SelectOutputs choose what to build, and Link writes the result as bytes.
 * CreateEngineHandle reads those bytes back; SetInput and PushOutputs then prepare a
 * StartComputation, which hands finished images to the caller's output callback. Both formats pass
 * through the same Writer and Reader, and range checks are made while reading, so later steps
 * index without checking again. Calls report through result codes.
 */
#include "Platform/Substance/Substance.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace Substance
{
namespace
{
// Assembly: "KSPK", version, graphs. Linked blob: "KSBL", version, inputs,
// generators, outputs. Little-endian; strings are a 32-bit length and bytes.
constexpr uint8_t kPackageMagic[4] = {'K', 'S', 'P', 'K'};
constexpr uint8_t kBlobMagic[4] = {'K', 'S', 'B', 'L'};
constexpr uint32_t kFormatVersion = 1;
// Applied by Reader::String, so a longer name makes the whole input fail.
constexpr uint32_t kMaxNameLength = 1024;
constexpr uint32_t kMaxCells = 4096;
constexpr char kOutputSizeName[] = "$outputsize";

// Shared by all engine handles of the process; atomic so that computations on several threads can
// count into it.
std::atomic<uint32_t> s_ComputedOutputs{0};

// Builds the byte stream one value at a time. Numbers are split by shifting, so the result does
// not depend on the byte order of the machine.
class Writer
{
public:
    void Bytes(const void* data, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), p, p + size);
    }
    void U8(uint8_t v) { m_Bytes.push_back(v); }
    void U32(uint32_t v)
    {
        // Low byte first: 0x01020304 is written as 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            m_Bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v)
    {
        uint32_t bits;
        // Copies the bit pattern, so a float comes back exactly as it was written.
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    void String(const std::string& s)
    {
        U32(static_cast<uint32_t>(s.size()));
        Bytes(s.data(), s.size());
    }
    // A reference, so that the caller can move the bytes out instead of copying them.
    std::vector<uint8_t>& Result() { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

// Every read checks what is left; a failed read leaves the reader failed.
class Reader
{
public:
    // Null data counts as empty, so the first read fails instead of following the pointer.
    Reader(const void* data, size_t size) : m_Data(static_cast<const uint8_t*>(data)), m_Size(data ? size : 0) {}
    bool Ok() const { return m_Ok; }
    // The offset moves only after a check against what is left, so this subtraction cannot wrap.
    size_t Left() const { return m_Size - m_Offset; }
    bool Bytes(void* out, size_t size)
    {
        // Comparing with the bytes left avoids adding size to the offset, a sum that could
        // overflow. On failure out is not written, which is why callers set it to zero first.
        if (!m_Ok || Left() < size)
            return m_Ok = false;
        std::memcpy(out, m_Data + m_Offset, size);
        m_Offset += size;
        return true;
    }
    // Gives 0 once the reader has failed. Parsing code can therefore run on through a record and
    // ask Ok at the end.
    uint8_t U8()
    {
        uint8_t v = 0;
        Bytes(&v, 1);
        return v;
    }
    uint32_t U32()
    {
        uint8_t b[4] = {};
        Bytes(b, 4);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32()
    {
        const uint32_t bits = U32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    std::string String()
    {
        const uint32_t length = U32();
        // The length is checked before the string is made, so a false length cannot cause a large
        // allocation.
        if (!m_Ok || length > kMaxNameLength || length > Left())
        {
            m_Ok = false;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(m_Data + m_Offset), length);
        m_Offset += length;
        return s;
    }
    // A count of records of at least minimumSize bytes each, refused when the
    // bytes left cannot hold that many.
    uint32_t Count(size_t minimumSize)
    {
        const uint32_t count = U32();
        // With 1000 bytes left and records of at least 29 bytes, a count above 34 is refused. This
        // ties the memory a caller reserves to the real size of the input.
        if (m_Ok && count > Left() / minimumSize)
            m_Ok = false;
        // A failed count becomes 0, so the caller's resize and loop do nothing.
        return m_Ok ? count : 0;
    }
    void Fail() { m_Ok = false; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Offset = 0;
    bool m_Ok = true;
};
} // namespace

// Number of 32-bit values an input of this type holds. The types not listed give 0, which SetInput
// treats as a type it cannot copy.
uint32_t GetInputComponentCount(uint32_t type)
{
    switch (type)
    {
    case 0:
    case 4:
        return 1;
    case 1:
    case 8:
        return 2;
    case 2:
    case 9:
        return 3;
    case 3:
    case 10:
        return 4;
    default:
        return 0;
    }
}

namespace
{
// Feeds the value into an FNV-1a hash, low byte first. The result depends on the order of the
// calls.
uint32_t Mix(uint32_t hash, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        hash ^= (value >> (8 * i)) & 0xFF;
        hash *= 16777619u;
    }
    return hash;
}

uint32_t HashCell(uint32_t seed, uint32_t x, uint32_t y)
{
    uint32_t h = Mix(Mix(Mix(2166136261u, seed), x), y);
    // Folds the high bits down, since the noise generator uses just the low 16 bits and
    // neighbouring cells should still differ there.
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

uint8_t Lerp8(uint8_t a, uint8_t b, float t)
{
    // Worked in float because b may be smaller than a. From 10 to 20 at 0.25 gives 12.5, which
    // lround takes to 13.
    const float v = float(a) + (float(b) - float(a)) * t;
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
}

// Levels down to 1 by 1, counted on the longer side: 8 by 2 goes 8, 4, 2, 1 and gives 4.
int FullChain(int width, int height)
{
    int levels = 1;
    for (int side = std::max(width, height); side > 1; side >>= 1)
        ++levels;
    return levels;
}

// --- Linked form ---

struct BlobInput
{
    uint32_t uid = 0;
    uint32_t type = 0;
    std::string name;
    // Raw 32-bit patterns; whether they are integers or floats depends on the type.
    uint32_t value[4] = {};
    // Set for inputs fixed by MakeInputConstant. They stay in the blob so that indices hold, but
    // the engine does not list them.
    bool constant = false;
};

// One picture to compute, with references to inputs already turned into indices. The uid is that
// of the package output it was made from, and Link uses it to avoid duplicates.
struct BlobGenerator
{
    uint32_t uid = 0;
    uint8_t generator = 0;
    uint8_t colorA[4] = {};
    uint8_t colorB[4] = {};
    uint32_t cells = 1;
    // Index of the blob input that sets the size, or -1 for the default size.
    int32_t sizeInput = -1;
    std::vector<uint32_t> reads; // blob input indices
};

// Each of the four channels names a generator and the channel to take from it, so one output can
// mix several pictures.
struct BlobOutput
{
    uint32_t uid = 0;
    // 0 asks for the full chain down to 1 by 1.
    uint32_t mipmaps = 1;
    uint32_t generator[4] = {}; // blob generator indices per channel
    uint32_t channel[4] = {};
    float low[4] = {};
    float high[4] = {};
    // With 0 the low and high levels are ignored and the bytes are copied as they are.
    uint32_t remap = 0;
};

struct Blob
{
    std::vector<BlobInput> inputs;
    std::vector<BlobGenerator> generators;
    std::vector<BlobOutput> outputs;
};

// The fields carry no tags, so ReadBlob must read them in exactly this order and with these
// widths. A change to either side needs the other changed too, along with kFormatVersion.
void WriteBlob(const Blob& blob, Writer& w)
{
    w.Bytes(kBlobMagic, 4);
    w.U32(kFormatVersion);
    w.U32(static_cast<uint32_t>(blob.inputs.size()));
    for (const BlobInput& input : blob.inputs)
    {
        w.U32(input.uid);
        w.U32(input.type);
        w.String(input.name);
        for (uint32_t v : input.value)
            w.U32(v);
        w.U8(input.constant ? 1 : 0);
    }
    w.U32(static_cast<uint32_t>(blob.generators.size()));
    for (const BlobGenerator& g : blob.generators)
    {
        w.U32(g.uid);
        w.U8(g.generator);
        w.Bytes(g.colorA, 4);
        w.Bytes(g.colorB, 4);
        w.U32(g.cells);
        w.I32(g.sizeInput);
        w.U32(static_cast<uint32_t>(g.reads.size()));
        for (uint32_t r : g.reads)
            w.U32(r);
    }
    w.U32(static_cast<uint32_t>(blob.outputs.size()));
    for (const BlobOutput& o : blob.outputs)
    {
        w.U32(o.uid);
        w.U32(o.mipmaps);
        for (int c = 0; c < 4; ++c)
        {
            w.U32(o.generator[c]);
            w.U32(o.channel[c]);
            w.F32(o.low[c]);
            w.F32(o.high[c]);
        }
        w.U32(o.remap);
    }
}

// Checks all indices and ranges here, because Generate and Compose use them without looking again.
// On false the blob may be partly filled and must not be used.
bool ReadBlob(const void* bytes, size_t size, Blob& blob)
{
    Reader r(bytes, size);
    uint8_t magic[4] = {};
    r.Bytes(magic, 4);
    if (!r.Ok() || std::memcmp(magic, kBlobMagic, 4) != 0 || r.U32() != kFormatVersion)
        return false;
    // 29 is the smallest input record: uid 4, type 4, the length of an empty name 4, four values
    // 16 and the constant flag 1.
    blob.inputs.resize(r.Count(29));
    for (BlobInput& input : blob.inputs)
    {
        input.uid = r.U32();
        input.type = r.U32();
        input.name = r.String();
        for (uint32_t& v : input.value)
            v = r.U32();
        input.constant = r.U8() != 0;
        if (input.type > kMaxInputType)
            r.Fail();
    }
    // The smallest generator record is 4 + 1 + 4 + 4 + 4 + 4 + 4 = 25 bytes, with an empty list of
    // reads.
    blob.generators.resize(r.Count(25));
    for (BlobGenerator& g : blob.generators)
    {
        g.uid = r.U32();
        g.generator = r.U8();
        r.Bytes(g.colorA, 4);
        r.Bytes(g.colorB, 4);
        g.cells = r.U32();
        g.sizeInput = r.I32();
        g.reads.resize(r.Count(4));
        for (uint32_t& read : g.reads)
            if ((read = r.U32()) >= blob.inputs.size())
                r.Fail();
        // Zero cells would divide by zero in Generate. For the size input -1 is allowed, as it
        // stands for no input.
        if (g.generator >= kGeneratorCount || g.cells == 0 || g.cells > kMaxCells || g.sizeInput < -1 ||
            g.sizeInput >= static_cast<int32_t>(blob.inputs.size()))
            r.Fail();
    }
    // Output records have a fixed size: 4 + 4, then 16 for each of four channels, then 4, which
    // makes 76.
    blob.outputs.resize(r.Count(76));
    for (BlobOutput& o : blob.outputs)
    {
        o.uid = r.U32();
        o.mipmaps = r.U32();
        for (int c = 0; c < 4; ++c)
        {
            o.generator[c] = r.U32();
            o.channel[c] = r.U32();
            o.low[c] = r.F32();
            o.high[c] = r.F32();
            // A level that is not finite would pass through the clamp in Compose and reach lround,
            // which has no defined result for it.
            if (o.generator[c] >= blob.generators.size() || o.channel[c] > 3 || !std::isfinite(o.low[c]) || !std::isfinite(o.high[c]))
                r.Fail();
        }
        o.remap = r.U32();
        if (o.mipmaps > 255)
            r.Fail();
    }
    // Leftover bytes are refused as well, so a blob has to match its counts exactly.
    return r.Ok() && r.Left() == 0;
}
} // namespace

// --- Packages ---------------------------------------------------------------

std::vector<uint8_t> WritePackage(const Package& package)
{
    // Mirrors ReadPackage field by field; the two have to change together.
    Writer w;
    w.Bytes(kPackageMagic, 4);
    w.U32(kFormatVersion);
    w.U32(static_cast<uint32_t>(package.graphs.size()));
    for (const PackageGraph& graph : package.graphs)
    {
        w.String(graph.name);
        w.U32(static_cast<uint32_t>(graph.inputs.size()));
        for (const PackageInput& input : graph.inputs)
        {
            w.U32(input.uid);
            w.U32(input.type);
            w.String(input.name);
            for (uint32_t v : input.defaultValue)
                w.U32(v);
        }
        w.U32(static_cast<uint32_t>(graph.outputs.size()));
        for (const PackageOutput& output : graph.outputs)
        {
            w.U32(output.uid);
            w.U8(output.generator);
            w.Bytes(output.colorA, 4);
            w.Bytes(output.colorB, 4);
            w.U32(output.cells);
            w.U32(static_cast<uint32_t>(output.reads.size()));
            for (const std::string& name : output.reads)
                w.String(name);
        }
    }
    // Result returns a reference, so without the move the whole vector would be copied.
    return std::move(w.Result());
}

// Each return of false sets a text in error, while success leaves error as it was. On failure the
// package may hold the graphs read so far.
bool ReadPackage(const void* bytes, size_t size, Package& package, std::string& error)
{
    package = Package();
    Reader r(bytes, size);
    uint8_t magic[4] = {};
    r.Bytes(magic, 4);
    if (!r.Ok() || std::memcmp(magic, kPackageMagic, 4) != 0)
    {
        error = "not a package (bad magic)";
        return false;
    }
    // Input that ends right after the magic lands here too: the failed read gives 0, which is not
    // the version.
    if (r.U32() != kFormatVersion)
    {
        error = "unsupported package version";
        return false;
    }
    package.graphs.resize(r.Count(12));
    for (PackageGraph& graph : package.graphs)
    {
        graph.name = r.String();
        // The smallest input record is 4 + 4 + 4 + 16 = 28 bytes. It is one less than in the blob,
        // which adds the constant flag.
        graph.inputs.resize(r.Count(28));
        for (PackageInput& input : graph.inputs)
        {
            input.uid = r.U32();
            input.type = r.U32();
            input.name = r.String();
            for (uint32_t& v : input.defaultValue)
                v = r.U32();
            // Asks Ok first, so that input cut in the middle of a record is reported as cut short
            // and not as a bad type.
            if (r.Ok() && input.type > kMaxInputType)
            {
                error = "input '" + input.name + "' has unknown type " + std::to_string(input.type);
                return false;
            }
        }
        // 21 is the smallest output: uid 4, generator 1, two colours 8, cells 4 and the count of
        // reads 4.
        graph.outputs.resize(r.Count(21));
        for (PackageOutput& output : graph.outputs)
        {
            output.uid = r.U32();
            output.generator = r.U8();
            r.Bytes(output.colorA, 4);
            r.Bytes(output.colorB, 4);
            output.cells = r.U32();
            output.reads.resize(r.Count(4));
            for (std::string& name : output.reads)
                name = r.String();
            if (r.Ok() && (output.generator >= kGeneratorCount || output.cells == 0 || output.cells > kMaxCells))
            {
                error = "output " + std::to_string(output.uid) + " of graph '" + graph.name + "' has a bad generator or cell count";
                return false;
            }
        }
    }
    // Failed reads are collected here once; until then they gave zeros and empty lists, which the
    // loops pass through harmlessly.
    if (!r.Ok())
    {
        error = "package cut short or a count past its end";
        return false;
    }
    if (r.Left() != 0)
    {
        error = "bytes after the last graph";
        return false;
    }
    return true;
}

// The UIDs of the outputs that change when the named input changes. The output size affects all of
// them, whether or not their reads list it.
std::vector<uint32_t> OutputsReading(const PackageGraph& graph, const std::string& inputName)
{
    std::vector<uint32_t> uids;
    for (const PackageOutput& output : graph.outputs)
        if (std::find(output.reads.begin(), output.reads.end(), inputName) != output.reads.end() || inputName == kOutputSizeName)
            uids.push_back(output.uid);
    return uids;
}

// --- Linker -----------------------------------------------------------------

struct LinkerContext
{
    // May stay null; PushAssembly then replaces colliding UIDs without telling anyone.
    UIDCollisionCallback collision = nullptr;
};

namespace
{
// The constant is kept beside the package's default, and Link picks one of the two.
struct LinkedInput
{
    PackageInput input;
    bool constant = false;
    uint32_t constantValue[4] = {};
};

// Graphs stay apart after being pushed, since two of them may use the same input name and reads
// are resolved within one graph.
struct LinkedGraph
{
    std::string name;
    std::vector<LinkedInput> inputs;
    std::vector<PackageOutput> outputs;
};

// An output made by the caller from the channels of up to four pushed outputs, under a UID of its
// own.
struct Shuffle
{
    uint32_t uid = 0;
    uint32_t mipmaps = 0;
    ChannelDescriptor channels[4];
    uint32_t remap = 0;
};
} // namespace

struct LinkerHandle
{
    // Not owned. PushAssembly calls through it, so the context has to live as long as assemblies
    // are pushed.
    LinkerContext* context = nullptr;
    std::vector<LinkedGraph> graphs;
    std::vector<Shuffle> shuffles;
    // In the order of selection, which becomes the order of the outputs in the blob.
    std::vector<uint32_t> selection;
    // Inputs, outputs and shuffles share this one list, so a UID names a single thing within a
    // handle.
    std::vector<uint32_t> usedUIDs; // sorted
    uint32_t nextUID = 1;
    // Backs the pointer that Link returns, which stays valid until the next successful Link or the
    // release of the handle.
    std::vector<uint8_t> blob;

    bool Used(uint32_t uid) const { return std::binary_search(usedUIDs.begin(), usedUIDs.end(), uid); }
    void Use(uint32_t uid)
    {
        // Inserts at the sorted position, because Used does a binary search and would miss entries
        // in an unsorted list.
        usedUIDs.insert(std::lower_bound(usedUIDs.begin(), usedUIDs.end(), uid), uid);
        // Keeps the next candidate above the highest UID used: after 3 and 9 it is 10. For the
        // largest 32-bit value uid + 1 wraps to 0 and max keeps the old candidate.
        nextUID = std::max(nextUID, uid + 1);
    }
    uint32_t Fresh()
    {
        // Skips 0 as well, which PushAssembly treats as a missing UID and SelectOutputs as the
        // argument that goes with unselecting all.
        while (Used(nextUID) || nextUID == 0)
            ++nextUID;
        const uint32_t uid = nextUID;
        Use(uid);
        return uid;
    }
    // The graph and output index of a generated output.
    bool FindOutput(uint32_t uid, size_t& graph, size_t& output) const
    {
        // The two references serve as the loop counters, so they name the match on true and hold
        // nothing usable on false.
        for (graph = 0; graph < graphs.size(); ++graph)
            for (output = 0; output < graphs[graph].outputs.size(); ++output)
                if (graphs[graph].outputs[output].uid == uid)
                    return true;
        return false;
    }
    // The pointer leads into the vector, and a later ShuffleOutputs may move what it points at.
    const Shuffle* FindShuffle(uint32_t uid) const
    {
        for (const Shuffle& s : shuffles)
            if (s.uid == uid)
                return &s;
        return nullptr;
    }
};

namespace
{
// Shared by the release functions, so releasing null is an error code and not a silent success.
template <class T> uint32_t DeleteKitObject(T* object)
{
    if (object == nullptr)
        return kErrorBadArgument;
    delete object;
    return kOk;
}
} // namespace

// When the version or the engine does not match, the caller's pointer is left null.
uint32_t CreateLinkerContext(LinkerContext** context, uint32_t apiVersion, uint32_t engineIdentifier)
{
    if (!context)
        return kErrorBadArgument;
    *context = nullptr;
    if (apiVersion != kLinkerApiVersion || engineIdentifier != kEngineIdentifier)
        return kErrorBadVersion;
    *context = new (std::nothrow) LinkerContext();
    return *context ? kOk : kErrorOutOfMemory;
}

uint32_t SetLinkerCallback(LinkerContext* context, uint32_t kind, void* callback)
{
    if (!context || kind != kCallbackUIDCollision)
        return kErrorBadArgument;
    // The kind decides the real type of the pointer, so the caller must pass a function with the
    // UIDCollisionCallback signature.
    context->collision = reinterpret_cast<UIDCollisionCallback>(callback);
    return kOk;
}

uint32_t CreateLinkerHandle(LinkerHandle** handle, LinkerContext* context)
{
    if (!handle || !context)
        return kErrorBadArgument;
    *handle = new (std::nothrow) LinkerHandle();
    if (!*handle)
        return kErrorOutOfMemory;
    (*handle)->context = context;
    return kOk;
}

uint32_t PushAssembly(LinkerHandle* handle, const void* bytes, size_t size)
{
    if (!handle)
        return kErrorBadArgument;
    Package package;
    std::string error;
    // The whole package is read before the handle is touched, so refused data leaves the graphs
    // and UIDs as they were.
    if (!ReadPackage(bytes, size, package, error))
        return kErrorBadData;
    for (PackageGraph& graph : package.graphs)
    {
        LinkedGraph linked;
        linked.name = graph.name;
        // Colliding UIDs are replaced in push order, inputs first; the
        // callback hears of each replacement.
        auto claim = [handle](uint32_t& uid, uint32_t kind)
        {
            // A free UID is kept and 0 is replaced like a collision. If two graphs both bring 5
            // and nothing higher is in use, the first keeps 5 and the second gets 6.
            if (!handle->Used(uid) && uid != 0)
            {
                handle->Use(uid);
                return;
            }
            const uint32_t previous = uid;
            uid = handle->Fresh();
            if (handle->context->collision)
                handle->context->collision(handle, kind, previous, uid);
        };
        for (PackageInput& input : graph.inputs)
        {
            // Has to come before the copy below, or the linked input would keep the old UID.
            claim(input.uid, kCollisionInput);
            linked.inputs.push_back(LinkedInput{input, false, {}});
        }
        for (PackageOutput& output : graph.outputs)
            claim(output.uid, kCollisionOutput);
        // Moved after the claims, so the new UIDs go along.
        linked.outputs = std::move(graph.outputs);
        handle->graphs.push_back(std::move(linked));
    }
    return kOk;
}

// Sources are looked up among the pushed outputs, so a shuffle cannot be built from another
// shuffle.
uint32_t ShuffleOutputs(LinkerHandle* handle, uint32_t* newUID, uint32_t pixelFormat, uint32_t mipmaps, uint32_t shuffleKind,
                        const ChannelDescriptor channels[4], uint32_t remap)
{
    if (!handle || !newUID || !channels || shuffleKind != 2)
        return kErrorBadArgument;
    if (pixelFormat != kPixelFormatRGBA8)
        return kErrorUnsupportedFormat;
    Shuffle shuffle;
    for (int c = 0; c < 4; ++c)
    {
        size_t g, o;
        if (!handle->FindOutput(channels[c].outputUID, g, o))
            return kErrorUnknownUID;
        if (channels[c].channel > 3 || !std::isfinite(channels[c].levelLow) || !std::isfinite(channels[c].levelHigh))
            return kErrorBadArgument;
        shuffle.channels[c] = channels[c];
    }
    // Capped at 255 because ReadBlob refuses more. A 0 is kept, as it asks for the full chain.
    shuffle.mipmaps = std::min<uint32_t>(mipmaps, 255);
    shuffle.remap = remap;
    // Taken after all checks, so a failed call uses up no UID.
    shuffle.uid = handle->Fresh();
    handle->shuffles.push_back(shuffle);
    *newUID = shuffle.uid;
    return kOk;
}

// Takes effect at the next Link. Four values are read whatever the type, so the array must hold
// four.
uint32_t MakeInputConstant(LinkerHandle* handle, uint32_t inputUID, const int32_t value[4])
{
    if (!handle || !value)
        return kErrorBadArgument;
    for (LinkedGraph& graph : handle->graphs)
        for (LinkedInput& input : graph.inputs)
            if (input.input.uid == inputUID)
            {
                input.constant = true;
                for (int c = 0; c < 4; ++c)
                    input.constantValue[c] = static_cast<uint32_t>(value[c]);
                // UIDs are unique within a handle, so the first match is the one.
                return kOk;
            }
    return kErrorUnknownUID;
}

uint32_t SelectOutputs(LinkerHandle* handle, uint32_t mode, uint32_t outputUID)
{
    if (!handle)
        return kErrorBadArgument;
    // Unselecting all needs a UID of 0; with another UID the mode falls through to the bad
    // argument below.
    if (mode == kSelectUnselectAll && outputUID == 0)
    {
        handle->selection.clear();
        return kOk;
    }
    if (mode != kSelectSelect)
        return kErrorBadArgument;
    size_t g, o;
    if (!handle->FindShuffle(outputUID) && !handle->FindOutput(outputUID, g, o))
        return kErrorUnknownUID;
    // Tested before the limit, so selecting an output again succeeds even when the selection is
    // full.
    if (std::find(handle->selection.begin(), handle->selection.end(), outputUID) != handle->selection.end())
        return kOk;
    if (handle->selection.size() >= kMaxSelectedOutputs)
        return kErrorSelectionFull;
    handle->selection.push_back(outputUID);
    return kOk;
}

uint32_t Link(LinkerHandle* handle, const uint8_t** bytes, size_t* size)
{
    if (!handle || !bytes || !size)
        return kErrorBadArgument;
    if (handle->selection.empty())
        return kErrorNothingSelected;
    Blob blob;
    // Every input of every pushed graph, in push order; each graph's
    // generators read the inputs of their own graph by name.
    std::vector<size_t> firstInput;
    for (const LinkedGraph& graph : handle->graphs)
    {
        // Where this graph's inputs start in the blob. If the first graph has 3 inputs, input 1 of
        // the second becomes 3 + 1 = 4.
        firstInput.push_back(blob.inputs.size());
        for (const LinkedInput& input : graph.inputs)
        {
            BlobInput b;
            b.uid = input.input.uid;
            b.type = input.input.type;
            b.name = input.input.name;
            b.constant = input.constant;
            std::memcpy(b.value, input.constant ? input.constantValue : input.input.defaultValue, sizeof b.value);
            blob.inputs.push_back(std::move(b));
        }
    }
    auto generatorIndex = [&](uint32_t uid) -> uint32_t
    {
        // Reuses a generator already added for this UID, so four channels of one output lead to a
        // single picture.
        for (size_t i = 0; i < blob.generators.size(); ++i)
            if (blob.generators[i].uid == uid)
                return static_cast<uint32_t>(i);
        size_t g = 0, o = 0;
        // The result needs no check: the UID comes from a selection or a shuffle that was
        // verified, and pushed graphs are not removed.
        handle->FindOutput(uid, g, o);
        const LinkedGraph& graph = handle->graphs[g];
        const PackageOutput& output = graph.outputs[o];
        BlobGenerator b;
        b.uid = output.uid;
        b.generator = output.generator;
        std::memcpy(b.colorA, output.colorA, 4);
        std::memcpy(b.colorB, output.colorB, 4);
        b.cells = output.cells;
        for (size_t i = 0; i < graph.inputs.size(); ++i)
        {
            const uint32_t index = static_cast<uint32_t>(firstInput[g] + i);
            // The size is two integers; another type leaves the default size.
            const uint32_t type = graph.inputs[i].input.type;
            // The size goes to sizeInput and not to reads, so it stays out of the seed that
            // Generate hashes. With another type the input counts as an ordinary read if the
            // output lists it.
            if (graph.inputs[i].input.name == kOutputSizeName && (type == 8 || type == 9 || type == 10))
                b.sizeInput = static_cast<int32_t>(index);
            else if (std::find(output.reads.begin(), output.reads.end(), graph.inputs[i].input.name) != output.reads.end())
                b.reads.push_back(index);
        }
        blob.generators.push_back(std::move(b));
        return static_cast<uint32_t>(blob.generators.size() - 1);
    };
    for (uint32_t uid : handle->selection)
    {
        BlobOutput out;
        out.uid = uid;
        // UIDs are unique across both kinds, so one that is not a shuffle must be a pushed output.
        if (const Shuffle* shuffle = handle->FindShuffle(uid))
        {
            out.mipmaps = shuffle->mipmaps;
            out.remap = shuffle->remap;
            for (int c = 0; c < 4; ++c)
            {
                out.generator[c] = generatorIndex(shuffle->channels[c].outputUID);
                out.channel[c] = shuffle->channels[c].channel;
                out.low[c] = shuffle->channels[c].levelLow;
                out.high[c] = shuffle->channels[c].levelHigh;
            }
        }
        else
        {
            // An output selected directly keeps its channels in order. The defaults of BlobOutput
            // give it one level and no remapping.
            const uint32_t g = generatorIndex(uid);
            for (int c = 0; c < 4; ++c)
            {
                out.generator[c] = g;
                out.channel[c] = static_cast<uint32_t>(c);
                out.low[c] = 0.0f;
                out.high[c] = 1.0f;
            }
        }
        blob.outputs.push_back(out);
    }
    Writer w;
    WriteBlob(blob, w);
    // Replaces the bytes of an earlier Link, so pointers handed out before are no longer valid.
    handle->blob = std::move(w.Result());
    *bytes = handle->blob.data();
    *size = handle->blob.size();
    return kOk;
}

uint32_t ReleaseLinkerHandle(LinkerHandle* handle)
{
    return DeleteKitObject(handle);
}

uint32_t ReleaseLinkerContext(LinkerContext* context)
{
    return DeleteKitObject(context);
}

// --- Engine -----------------------------------------------------------------

struct EngineHandle
{
    EngineContext context;
    Blob blob;
    // Engine input index -> blob input index (constant inputs are not listed).
    std::vector<uint32_t> inputs;
    // Waiting for the next StartComputation, which empties the list.
    std::vector<uint32_t> pushed;
    // Kept for GetHintedOutputs and not used in the computation.
    std::vector<uint32_t> hinted;
    HardResources resources;
    bool computing = false;
};

namespace
{
// Four bytes a pixel, row by row from the top left, without padding.
struct Image
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Computes one picture from the blob's current input values. The same values give the same pixels.
Image Generate(const Blob& blob, const BlobGenerator& g)
{
    int sizeLog2[2] = {kDefaultSizeLog2, kDefaultSizeLog2};
    // Values are exponents, so 3 gives 8 pixels. The clamp keeps the shift below in range whatever
    // the caller set.
    if (g.sizeInput >= 0)
        for (int i = 0; i < 2; ++i)
            sizeLog2[i] = std::clamp(static_cast<int32_t>(blob.inputs[static_cast<size_t>(g.sizeInput)].value[i]), 0, kMaxSizeLog2);
    Image image;
    image.width = 1 << sizeLog2[0];
    image.height = 1 << sizeLog2[1];
    image.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
    // All four words of each input go into the hash, in blob order, so a change in any input the
    // output reads gives a new seed. The checker and the noise use it.
    uint32_t seed = 2166136261u;
    for (uint32_t read : g.reads)
        for (uint32_t v : blob.inputs[read].value)
            seed = Mix(seed, v);
    // A 16 pixel side with 4 cells gives cells of 4 pixels. With 64 cells the division gives 0,
    // and the 1 prevents dividing by zero below.
    const uint32_t cellW = std::max<uint32_t>(1, uint32_t(image.width) / g.cells);
    const uint32_t cellH = std::max<uint32_t>(1, uint32_t(image.height) / g.cells);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            float t = 0.0f;
            switch (g.generator)
            {
            case kGeneratorSolid:
                t = 0.0f;
                break;
            case kGeneratorLinearGradient:
                // Dividing by width - 1 makes the last column reach exactly 1. A single column has
                // no such span and takes the first colour.
                t = image.width > 1 ? float(x) / float(image.width - 1) : 0.0f;
                break;
            case kGeneratorChecker:
            {
                // The seed slides the squares along x.
                const uint32_t shifted = uint32_t(x) + seed % cellW;
                // With cells of 4 and a shift of 1, x = 3 becomes 4 and falls in square 1. The
                // lowest bit of the sum of both square numbers alternates the colours.
                t = float(((shifted / cellW) + uint32_t(y) / cellH) & 1);
                break;
            }
            default:
            {
                // Value noise: each corner of a cell gets a hashed number, and pixels inside blend
                // between the four.
                const float fx = float(x) / float(cellW), fy = float(y) / float(cellH);
                const uint32_t ix = uint32_t(fx), iy = uint32_t(fy);
                float sx = fx - float(ix), sy = fy - float(iy);
                // Smoothstep, which is flat at 0 and 1, so cells join without a visible crease.
                sx = sx * sx * (3.0f - 2.0f * sx);
                sy = sy * sy * (3.0f - 2.0f * sy);
                // Depends on the seed and the corner alone, so neighbouring cells get the same
                // number for a corner they share.
                auto corner = [&](uint32_t cx, uint32_t cy) { return float(HashCell(seed, cx, cy) & 0xFFFF) / 65535.0f; };
                const float top = corner(ix, iy) + (corner(ix + 1, iy) - corner(ix, iy)) * sx;
                const float bottom = corner(ix, iy + 1) + (corner(ix + 1, iy + 1) - corner(ix, iy + 1)) * sx;
                t = top + (bottom - top) * sy;
                break;
            }
            }
            uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
            for (int c = 0; c < 4; ++c)
                p[c] = Lerp8(g.colorA[c], g.colorB[c], t);
        }
    return image;
}

// Level 0 of an output from its four channel sources, at the first source's size.
Image Compose(const BlobOutput& output, const std::vector<const Image*>& sources)
{
    Image image;
    image.width = sources[0]->width;
    image.height = sources[0]->height;
    image.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            for (int c = 0; c < 4; ++c)
            {
                const Image& s = *sources[size_t(c)];
                // Picks the nearest earlier pixel when sizes differ. With a source 4 wide and a
                // result 8 wide, x = 5 reads 5 * 4 / 8 = 2, and the result stays below the
                // source's width.
                const int sx = x * s.width / image.width, sy = y * s.height / image.height;
                const uint8_t v = s.rgba[(size_t(sy) * size_t(s.width) + size_t(sx)) * 4 + output.channel[c]];
                uint8_t out = v;
                if (output.remap)
                {
                    // Maps 0 to 255 onto low to high. With levels 0.5 and 1 a byte of 0 becomes
                    // 127.5 and rounds to 128; a low above the high inverts the channel.
                    const float f = output.low[c] + (output.high[c] - output.low[c]) * (float(v) / 255.0f);
                    out = static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f));
                }
                image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4 + size_t(c)] = out;
            }
    return image;
}

// Size in bytes of every level down to the last of the chain asked for.
size_t ChainBytes(int width, int height, int levels)
{
    // For 4 by 2 with 3 levels this is 32 + 8 + 4 = 44 bytes. WriteChain fills exactly as much, so
    // both must halve sides in the same way.
    size_t bytes = 0;
    for (int l = 0; l < levels; ++l)
        bytes += size_t(std::max(1, width >> l)) * size_t(std::max(1, height >> l)) * 4;
    return bytes;
}

// Writes level 0 and its box-filtered levels into out.
void WriteChain(const Image& level0, int levels, uint8_t* out)
{
    std::memcpy(out, level0.rgba.data(), level0.rgba.size());
    // Each level is made from the one before it, read back from the output buffer.
    const uint8_t* previous = out;
    int pw = level0.width, ph = level0.height;
    uint8_t* current = out + level0.rgba.size();
    for (int l = 1; l < levels; ++l)
    {
        const int w = std::max(1, pw >> 1), h = std::max(1, ph >> 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                {
                    unsigned sum = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx)
                        {
                            // The min repeats the last row or column when a side is already 1, so
                            // the division by 4 still holds.
                            const int sx = std::min(pw - 1, x * 2 + dx), sy = std::min(ph - 1, y * 2 + dy);
                            sum += previous[(size_t(sy) * size_t(pw) + size_t(sx)) * 4 + size_t(c)];
                        }
                    // Adding 2 rounds to nearest: a sum of 2 gives 1 instead of 0.
                    current[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)] = static_cast<uint8_t>((sum + 2) / 4);
                }
        previous = current;
        current += size_t(w) * size_t(h) * 4;
        pw = w;
        ph = h;
    }
}
} // namespace

uint32_t CreateEngineHandle(EngineHandle** handle, const EngineContext* context, const void* bytes, size_t size, void*)
{
    if (!handle || !context || !context->allocate || !context->output)
        return kErrorBadArgument;
    *handle = nullptr;
    // Held by a unique_ptr so that the early return for bad data frees it.
    std::unique_ptr<EngineHandle> created(new (std::nothrow) EngineHandle());
    if (!created)
        return kErrorOutOfMemory;
    // The blob is parsed into the handle's own copy, so the caller's bytes are not needed after
    // this call.
    if (!ReadBlob(bytes, size, created->blob))
        return kErrorBadData;
    created->context = *context;
    // The engine's indices skip the constants. If the middle one of three inputs is constant,
    // engine index 1 leads to blob input 2.
    for (size_t i = 0; i < created->blob.inputs.size(); ++i)
        if (!created->blob.inputs[i].constant)
            created->inputs.push_back(static_cast<uint32_t>(i));
    *handle = created.release();
    return kOk;
}

uint32_t ReleaseEngineHandle(EngineHandle* handle)
{
    return DeleteKitObject(handle);
}

uint32_t GetInputDescription(EngineHandle* handle, uint32_t index, InputDescription* description)
{
    if (!handle || !description)
        return kErrorBadArgument;
    // Callers can count up from 0 and stop at this error to list all inputs.
    if (index >= handle->inputs.size())
        return kErrorBadIndex;
    const BlobInput& input = handle->blob.inputs[handle->inputs[index]];
    description->uid = input.uid;
    description->type = input.type;
    description->name = input.name;
    return kOk;
}

uint32_t SetInput(EngineHandle* handle, uint32_t flags, uint32_t index, uint32_t type, const void* value, void*)
{
    if (!handle)
        return kErrorBadArgument;
    if (index >= handle->inputs.size())
        return kErrorBadIndex;
    BlobInput& input = handle->blob.inputs[handle->inputs[index]];
    if (type != input.type)
        return kErrorBadType;
    // A hint is checked for index and type but changes no value.
    if (flags == kInputHint)
        return kOk;
    if (flags != 0 || !value)
        return kErrorBadArgument;
    if (type == kInputImage)
    {
        // The type decides how the pointer is read, so an image input needs an InputImage and the
        // others an array of 32-bit values.
        const InputImage* image = static_cast<const InputImage*>(value);
        // Generators do not sample images; the size is what the value is.
        input.value[0] = image->width;
        input.value[1] = image->height;
        return kOk;
    }
    const uint32_t count = GetInputComponentCount(type);
    if (count == 0)
        return kErrorBadType;
    // Copies as many values as the type has, so type 8 reads 8 bytes and the last two words keep
    // what they held.
    std::memcpy(input.value, value, count * 4);
    return kOk;
}

uint32_t PushOutputs(EngineHandle* handle, uint32_t flags, const uint32_t* uids, uint32_t count, void*)
{
    if (!handle || (count > 0 && !uids) || (flags != kOutputsPush && flags != kOutputsHint))
        return kErrorBadArgument;
    // All UIDs are checked before the list changes, so one unknown UID leaves it as it was.
    for (uint32_t i = 0; i < count; ++i)
    {
        const bool known =
            std::any_of(handle->blob.outputs.begin(), handle->blob.outputs.end(), [&](const BlobOutput& o) { return o.uid == uids[i]; });
        if (!known)
            return kErrorUnknownUID;
    }
    std::vector<uint32_t>& list = flags == kOutputsPush ? handle->pushed : handle->hinted;
    // Hints replace the earlier ones, while pushes add up until the computation starts.
    if (flags == kOutputsHint)
        list.clear();
    // Duplicates are dropped, so an output pushed twice is delivered once.
    for (uint32_t i = 0; i < count; ++i)
        if (std::find(list.begin(), list.end(), uids[i]) == list.end())
            list.push_back(uids[i]);
    return kOk;
}

uint32_t SetHardResources(EngineHandle* handle, uint32_t, const HardResources* resources, void*, uint32_t)
{
    if (!handle || !resources)
        return kErrorBadArgument;
    // Stored for GetHardResources; the computation does not look at it.
    handle->resources = *resources;
    return kOk;
}

// All work is done before this returns, so the output callback runs on the caller's thread.
uint32_t StartComputation(EngineHandle* handle, uint32_t flags)
{
    if (!handle || flags != 0)
        return kErrorBadArgument;
    handle->computing = true;
    uint32_t result = kOk;
    // One slot for each generator, filled on first use and shared by the outputs of this run. It
    // does not outlive the call, since inputs may change before the next one.
    std::vector<std::unique_ptr<Image>> generated(handle->blob.generators.size());
    // Taken out before the loop, so outputs pushed from within the callback wait for the next
    // computation.
    const std::vector<uint32_t> pushed = std::move(handle->pushed);
    handle->pushed.clear();
    for (uint32_t uid : pushed)
    {
        const BlobOutput* output = nullptr;
        // Finds a match because PushOutputs lets in just the UIDs of this blob.
        for (const BlobOutput& o : handle->blob.outputs)
            if (o.uid == uid)
                output = &o;
        std::vector<const Image*> sources;
        for (uint32_t g : output->generator)
        {
            if (!generated[g])
                generated[g] = std::make_unique<Image>(Generate(handle->blob, handle->blob.generators[g]));
            sources.push_back(generated[g].get());
        }
        const Image level0 = Compose(*output, sources);
        // A request beyond the full chain is cut down: 10 levels of an 8 by 8 picture become 4.
        const int levels = output->mipmaps == 0 ? FullChain(level0.width, level0.height)
                                                : std::min<int>(int(output->mipmaps), FullChain(level0.width, level0.height));
        const size_t bytes = ChainBytes(level0.width, level0.height, levels);
        void* pixels = handle->context.allocate(bytes, 16);
        // The output is skipped and the others are still tried; the error is returned at the end.
        if (!pixels)
        {
            result = kErrorOutOfMemory;
            continue;
        }
        WriteChain(level0, levels, static_cast<uint8_t*>(pixels));
        SubstanceOutputImage image;
        image.pixels = pixels;
        image.width = static_cast<uint16_t>(level0.width);
        image.height = static_cast<uint16_t>(level0.height);
        image.pixelFormat = kPixelFormatRGBA8;
        image.channelOrder = 0;
        // A 0 is passed on as 0, meaning the full chain, and not as the number of levels written.
        image.mipCount = static_cast<uint8_t>(output->mipmaps == 0 ? 0 : levels);
        s_ComputedOutputs.fetch_add(1);
        // The pixels came from the caller's allocator and are not freed here, so the callback
        // takes them over.
        handle->context.output(handle, uid, image, handle->context.userData);
    }
    return result;
}

// There is nothing to wait for, since StartComputation has finished the work by the time it
// returns.
uint32_t EndComputation(EngineHandle* handle)
{
    if (!handle)
        return kErrorBadArgument;
    handle->computing = false;
    return kOk;
}

// A null handle gives default resources, as there is no error code to return here.
HardResources GetHardResources(const EngineHandle* handle)
{
    return handle ? handle->resources : HardResources();
}

// Returns a copy, so later hints do not change a list the caller already holds.
std::vector<uint32_t> GetHintedOutputs(const EngineHandle* handle)
{
    return handle ? handle->hinted : std::vector<uint32_t>();
}

// Outputs finished since the start or the last reset, over all handles. Those without memory for
// their pixels are not counted.
uint32_t GetComputedOutputCount()
{
    return s_ComputedOutputs.load();
}

void ResetComputedOutputCount()
{
    s_ComputedOutputs.store(0);
}
} // namespace Substance
