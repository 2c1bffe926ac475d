#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A small procedural-graph kit of our own: packages ("assemblies") of named
// material graphs with typed inputs and generated outputs, a linker that joins
// pushed graphs into one blob, and an engine that computes a blob's selected
// outputs into 8-bit RGBA images. Every call answers 0 on success or one of
// the error codes below. The kit is not thread-safe per object: one thread at
// a time uses a context or a handle; different handles may run at once.
namespace Substance
{
enum Error : uint32_t
{
    kOk = 0,
    kErrorBadArgument = 1,
    kErrorBadVersion = 2,
    kErrorBadData = 3,
    kErrorUnknownUID = 4,
    kErrorUnsupportedFormat = 5,
    kErrorBadIndex = 6,
    kErrorBadType = 7,
    kErrorNothingSelected = 8,
    kErrorOutOfMemory = 9,
    kErrorBadState = 10,
    kErrorSelectionFull = 11,
};

constexpr uint32_t kLinkerApiVersion = 0x10001;
constexpr uint32_t kEngineIdentifier = 27;
// The linker callback kind that reports replaced UIDs.
constexpr uint32_t kCallbackUIDCollision = 4;
// The collision kinds the UID callback reports.
constexpr uint32_t kCollisionOutput = 0;
constexpr uint32_t kCollisionInput = 1;
// Selection modes.
constexpr uint32_t kSelectSelect = 1;
constexpr uint32_t kSelectUnselectAll = 2;
// A link computes at most this many selected outputs; selecting one more
// answers kErrorSelectionFull (clearing the selection frees its places).
constexpr size_t kMaxSelectedOutputs = 64;
// Set-input and push-output flags.
constexpr uint32_t kInputHint = 0x800;
constexpr uint32_t kOutputsPush = 2;
constexpr uint32_t kOutputsHint = 0x802;
// The only output pixel format the kit makes: 8-bit RGBA, one byte per channel.
constexpr uint32_t kPixelFormatRGBA8 = 0;
// The largest side is 1 << kMaxSizeLog2.
constexpr int kMaxSizeLog2 = 11;
// Input types (the engine's type codes); 5 is an image.
constexpr uint32_t kInputImage = 5;
constexpr uint32_t kMaxInputType = 10;
// Components of an input type: 1 to 4 for the float (0 to 3) and integer (4,
// 8, 9, 10) types, 0 for images and the codes without values.
uint32_t GetInputComponentCount(uint32_t type);
// Outputs without a "$outputsize" input are this big.
constexpr int kDefaultSizeLog2 = 6;

// --- Packages ---------------------------------------------------------------

enum Generator : uint8_t
{
    kGeneratorSolid = 0,
    kGeneratorLinearGradient = 1,
    kGeneratorChecker = 2,
    kGeneratorValueNoise = 3,
};
constexpr uint8_t kGeneratorCount = 4;

struct PackageInput
{
    uint32_t uid = 0;
    uint32_t type = 0;
    std::string name;
    // Four 32-bit components: floats for types 0 to 3, integers otherwise.
    uint32_t defaultValue[4] = {};
};

// An output's generator mixes the values of the inputs it reads (by name, in
// its graph) into a seed; an integer "$outputsize" (log2 width, log2 height,
// types 8 to 10) sizes it.
struct PackageOutput
{
    uint32_t uid = 0;
    uint8_t generator = kGeneratorSolid;
    uint8_t colorA[4] = {};
    uint8_t colorB[4] = {};
    // Checker squares or noise cells along a side (at least 1).
    uint32_t cells = 1;
    std::vector<std::string> reads;
};

struct PackageGraph
{
    std::string name;
    std::vector<PackageInput> inputs;
    std::vector<PackageOutput> outputs;
};

struct Package
{
    std::vector<PackageGraph> graphs;
};

// Writes a package in the kit's assembly format.
std::vector<uint8_t> WritePackage(const Package& package);
// Reads an assembly, checking every count, size and value; on failure says why.
bool ReadPackage(const void* bytes, size_t size, Package& package, std::string& error);
// The UIDs of the outputs of a graph that read the named input.
std::vector<uint32_t> OutputsReading(const PackageGraph& graph, const std::string& inputName);

// --- Linker -----------------------------------------------------------------

struct LinkerContext;
struct LinkerHandle;
using UIDCollisionCallback = void (*)(LinkerHandle* handle, uint32_t kind, uint32_t previousUID, uint32_t newUID);

struct ChannelDescriptor
{
    uint32_t outputUID = 0;
    // 0 red, 1 green, 2 blue, 3 alpha.
    uint32_t channel = 0;
    float levelLow = 0.0f;
    float levelHigh = 1.0f;
};

uint32_t CreateLinkerContext(LinkerContext** context, uint32_t apiVersion, uint32_t engineIdentifier);
uint32_t SetLinkerCallback(LinkerContext* context, uint32_t kind, void* callback);
uint32_t CreateLinkerHandle(LinkerHandle** handle, LinkerContext* context);
uint32_t PushAssembly(LinkerHandle* handle, const void* bytes, size_t size);
// A new output built from four channels, destination byte i from descriptor i;
// with the remap flag each channel is mapped to [levelLow, levelHigh].
uint32_t ShuffleOutputs(LinkerHandle* handle, uint32_t* newUID, uint32_t pixelFormat, uint32_t mipmaps, uint32_t shuffleKind,
                        const ChannelDescriptor channels[4], uint32_t remap);
uint32_t MakeInputConstant(LinkerHandle* handle, uint32_t inputUID, const int32_t value[4]);
uint32_t SelectOutputs(LinkerHandle* handle, uint32_t mode, uint32_t outputUID);
// The blob stays owned by the handle until it is released.
uint32_t Link(LinkerHandle* handle, const uint8_t** bytes, size_t* size);
uint32_t ReleaseLinkerHandle(LinkerHandle* handle);
uint32_t ReleaseLinkerContext(LinkerContext* context);

// --- Engine -----------------------------------------------------------------

// One generated output. The pixels (all levels, each bottom row first) come
// from the context's allocator and belong to the output callback.
struct SubstanceOutputImage
{
    void* pixels = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelFormat = 0;
    uint8_t channelOrder = 0;
    // 0 means a full chain.
    uint8_t mipCount = 0;
};

struct EngineHandle;
using EngineMalloc = void* (*)(size_t size, size_t alignment);
using EngineOutput = void (*)(EngineHandle* handle, uint32_t outputUID, const SubstanceOutputImage& output, void* userData);

struct EngineContext
{
    EngineMalloc allocate = nullptr;
    EngineOutput output = nullptr;
    void* userData = nullptr;
};

struct InputDescription
{
    uint32_t uid = 0;
    uint32_t type = 0;
    std::string name;
};

// An image handed to an input of type 5 (8-bit RGBA rows, bottom first).
struct InputImage
{
    uint32_t width = 0;
    uint32_t height = 0;
    const uint8_t* pixels = nullptr;
};

struct HardResources
{
    uint8_t processors[32] = {};
    uint64_t memoryBudget = 0;
};

uint32_t CreateEngineHandle(EngineHandle** handle, const EngineContext* context, const void* bytes, size_t size, void* reserved);
uint32_t ReleaseEngineHandle(EngineHandle* handle);
uint32_t GetInputDescription(EngineHandle* handle, uint32_t index, InputDescription* description);
uint32_t SetInput(EngineHandle* handle, uint32_t flags, uint32_t index, uint32_t type, const void* value, void* reserved);
uint32_t PushOutputs(EngineHandle* handle, uint32_t flags, const uint32_t* uids, uint32_t count, void* reserved);
uint32_t SetHardResources(EngineHandle* handle, uint32_t reserved, const HardResources* resources, void* reserved2, uint32_t reserved3);
// Synchronous: every pushed output reaches the output callback before it returns.
uint32_t StartComputation(EngineHandle* handle, uint32_t flags);
uint32_t EndComputation(EngineHandle* handle);

// What tests read: the hard resources last set, the hints last pushed.
HardResources GetHardResources(const EngineHandle* handle);
std::vector<uint32_t> GetHintedOutputs(const EngineHandle* handle);
// Outputs computed by every engine handle since the last reset.
uint32_t GetComputedOutputCount();
void ResetComputedOutputCount();
} // namespace Substance
