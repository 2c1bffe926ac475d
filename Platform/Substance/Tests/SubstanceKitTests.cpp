/*
 * Takes the sample package through the reader, the linker and the engine. A test pushes package
 * bytes into a linker, shuffles and selects outputs, links them to a blob, creates an engine
 * handle from that blob and pushes the outputs to compute. Finished images come back through
 * StoreOutput into an Outputs map keyed by the shuffled UID. The Linker and Engine structs wrap
 * these steps and release their handles when a test ends. Collision records and the count of
 * computed outputs belong to no single test, so they are cleared before use.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "Platform/Substance/Substance.h"
#include "Platform/Substance/Tests/SamplePackage.h"

namespace
{
using namespace Substance;

// One call of the collision callback: the kind of UID, the UID as it was in the package and the
// one that replaced it.
struct Collision
{
    uint32_t kind, previous, next;
};
// Global because the callback gets no user pointer. Linker's constructor clears it, so two Linkers
// alive in one test would share and reset the same records.
std::vector<Collision> s_Collisions;
void RecordCollision(LinkerHandle*, uint32_t kind, uint32_t previous, uint32_t next)
{
    s_Collisions.push_back({kind, previous, next});
}

// Owns the pixel buffers of the stored images and frees them at the end. A copy would free the
// same buffers twice, so pass it by pointer or reference.
struct Outputs
{
    std::map<uint32_t, SubstanceOutputImage> images;
    ~Outputs()
    {
        for (auto& entry : images)
            std::free(entry.second.pixels);
    }
};

// Has to stay malloc, since ~Outputs and the tests release pixels with std::free.
void* Allocate(size_t size, size_t)
{
    return std::malloc(size);
}

// The user pointer is the Outputs whose address was put in the EngineContext. A second image for
// the same UID overwrites the entry without freeing the old pixels, so a test that computes an
// output again frees them first.
void StoreOutput(EngineHandle*, uint32_t uid, const SubstanceOutputImage& image, void* user)
{
    static_cast<Outputs*>(user)->images[uid] = image;
}

// A linker with the callback, for the test's length.
struct Linker
{
    LinkerContext* context = nullptr;
    LinkerHandle* handle = nullptr;
    Linker()
    {
        s_Collisions.clear();
        EXPECT_EQ(CreateLinkerContext(&context, kLinkerApiVersion, kEngineIdentifier), kOk);
        EXPECT_EQ(SetLinkerCallback(context, kCallbackUIDCollision, reinterpret_cast<void*>(&RecordCollision)), kOk);
        EXPECT_EQ(CreateLinkerHandle(&handle, context), kOk);
    }
    ~Linker()
    {
        // The handle was made from the context, so it goes first.
        ReleaseLinkerHandle(handle);
        ReleaseLinkerContext(context);
    }
    // Makes a plain copy of one output under a new UID: destination channel c reads channel c of
    // the source, with its levels kept at 0 to 1. Selection and engine calls then use the returned
    // UID, not the package's. If the shuffle fails, the test is marked failed and the call still
    // returns.
    uint32_t Shuffle(uint32_t source, uint32_t mipmaps = 1, uint32_t format = kPixelFormatRGBA8)
    {
        ChannelDescriptor channels[4];
        for (uint32_t c = 0; c < 4; ++c)
            channels[c] = ChannelDescriptor{source, c, 0.0f, 1.0f};
        uint32_t uid = 0;
        EXPECT_EQ(ShuffleOutputs(handle, &uid, format, mipmaps, 2, channels, 0), kOk);
        return uid;
    }
};

TEST(SubstanceKitTests, PackagesRoundTripAndRefuseEveryCutAndBadValue)
{
    const std::vector<uint8_t> bytes = SubstanceSamples::MakePackageBytes();
    Package package;
    std::string error;
    ASSERT_TRUE(ReadPackage(bytes.data(), bytes.size(), package, error)) << error;
    // Writing back what was read must give identical bytes, so the reader may not drop or
    // normalise a field that this package uses.
    EXPECT_EQ(WritePackage(package), bytes);
    ASSERT_EQ(package.graphs.size(), 1u);
    EXPECT_EQ(package.graphs[0].outputs[1].reads, std::vector<std::string>{"$randomseed"});
    EXPECT_EQ(OutputsReading(package.graphs[0], "$randomseed"), std::vector<uint32_t>{SubstanceSamples::kCheckerUID});
    // Tries each proper prefix, from no bytes at all to one byte short.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(ReadPackage(bytes.data(), cut, package, error)) << cut;
    // A single extra byte is refused too: the reader must end exactly where the data does.
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(ReadPackage(longer.data(), longer.size(), package, error));
    // A count of graphs that the bytes cannot hold is refused before anything is made.
    std::vector<uint8_t> huge = bytes;
    // Four 0xFF bytes make a count of 4294967295 in either byte order.
    huge[8] = huge[9] = huge[10] = huge[11] = 0xFF;
    EXPECT_FALSE(ReadPackage(huge.data(), huge.size(), package, error));
    Package bad;
    bad.graphs.push_back(SubstanceSamples::MakeGraph("Bad"));
    // WritePackage writes the type unchecked, so the bad value reaches ReadPackage, which must
    // refuse it and name the number in its error.
    bad.graphs[0].inputs[0].type = 11;
    std::vector<uint8_t> badBytes = WritePackage(bad);
    EXPECT_FALSE(ReadPackage(badBytes.data(), badBytes.size(), package, error));
    EXPECT_NE(error.find("unknown type 11"), std::string::npos);
}

TEST(SubstanceKitTests, LinkerContextNeedsItsVersionAndEngine)
{
    LinkerContext* context = nullptr;
    EXPECT_EQ(CreateLinkerContext(&context, 0x10000, kEngineIdentifier), kErrorBadVersion);
    EXPECT_EQ(CreateLinkerContext(&context, kLinkerApiVersion, 26), kErrorBadVersion);
    // A refused creation leaves the pointer null, so there is nothing to release before the next
    // try.
    EXPECT_EQ(context, nullptr);
    ASSERT_EQ(CreateLinkerContext(&context, kLinkerApiVersion, kEngineIdentifier), kOk);
    EXPECT_EQ(SetLinkerCallback(context, 3, nullptr), kErrorBadArgument);
    EXPECT_EQ(ReleaseLinkerContext(context), kOk);
}

TEST(SubstanceKitTests, PushingTwiceReplacesEveryUIDThroughTheCallback)
{
    Linker linker;
    const std::vector<uint8_t> bytes = SubstanceSamples::MakePackageBytes();
    ASSERT_EQ(PushAssembly(linker.handle, bytes.data(), bytes.size()), kOk);
    EXPECT_TRUE(s_Collisions.empty());
    ASSERT_EQ(PushAssembly(linker.handle, bytes.data(), bytes.size()), kOk);
    // The sample's three inputs and two outputs give five collisions, reported in package order
    // with the inputs first.
    ASSERT_EQ(s_Collisions.size(), 5u);
    const uint32_t kinds[5] = {kCollisionInput, kCollisionInput, kCollisionInput, kCollisionOutput, kCollisionOutput};
    const uint32_t previous[5] = {1, 2, 3, 10, 11};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(s_Collisions[i].kind, kinds[i]);
        EXPECT_EQ(s_Collisions[i].previous, previous[i]);
        // 11 is the highest UID in the sample, so a larger replacement cannot meet a UID of the
        // first copy.
        EXPECT_GT(s_Collisions[i].next, 11u);
    }
    EXPECT_EQ(PushAssembly(linker.handle, bytes.data(), bytes.size() - 1), kErrorBadData);
}

TEST(SubstanceKitTests, ShuffleSelectAndLinkErrors)
{
    Linker linker;
    const std::vector<uint8_t> bytes = SubstanceSamples::MakePackageBytes();
    ASSERT_EQ(PushAssembly(linker.handle, bytes.data(), bytes.size()), kOk);
    ChannelDescriptor channels[4];
    for (uint32_t c = 0; c < 4; ++c)
        channels[c] = ChannelDescriptor{SubstanceSamples::kGradientUID, c, 0.0f, 1.0f};
    uint32_t uid = 0;
    // 8-bit RGBA is the only pixel format the kit makes.
    for (uint32_t format : {1u, 7u, 11u, 17u})
        EXPECT_EQ(ShuffleOutputs(linker.handle, &uid, format, 1, 2, channels, 0), kErrorUnsupportedFormat) << format;
    // One unknown source among four is enough to refuse the shuffle; the other three channels
    // still name the gradient.
    channels[2].outputUID = 99;
    EXPECT_EQ(ShuffleOutputs(linker.handle, &uid, 0, 1, 2, channels, 0), kErrorUnknownUID);
    const uint8_t* blob = nullptr;
    size_t size = 0;
    // Pushing an assembly selects none of its outputs, so linking now has nothing to work on.
    EXPECT_EQ(Link(linker.handle, &blob, &size), kErrorNothingSelected);
    EXPECT_EQ(SelectOutputs(linker.handle, kSelectSelect, 99), kErrorUnknownUID);
    // The UID is valid here, so the error can come only from the mode 3.
    EXPECT_EQ(SelectOutputs(linker.handle, 3, SubstanceSamples::kGradientUID), kErrorBadArgument);
    EXPECT_EQ(SelectOutputs(linker.handle, kSelectSelect, linker.Shuffle(SubstanceSamples::kGradientUID)), kOk);
    // Unselecting everything needs no UID: 0 belongs to no output of the sample and the call still
    // succeeds.
    EXPECT_EQ(SelectOutputs(linker.handle, kSelectUnselectAll, 0), kOk);
    EXPECT_EQ(Link(linker.handle, &blob, &size), kErrorNothingSelected);
    const int32_t seven[4] = {7, 0, 0, 0};
    EXPECT_EQ(MakeInputConstant(linker.handle, 12345, seven), kErrorUnknownUID);
}

TEST(SubstanceKitTests, ASelectionPastTheLinkersLimitFailsAfterItsShuffleSucceeded)
{
    Linker linker;
    const std::vector<uint8_t> bytes = SubstanceSamples::MakePackageBytes();
    ASSERT_EQ(PushAssembly(linker.handle, bytes.data(), bytes.size()), kOk);
    std::vector<uint32_t> shuffled;
    // The "<=" makes one output more than can be selected. Each shuffle still succeeds, because
    // the limit counts selected outputs and not shuffled ones.
    for (size_t i = 0; i <= kMaxSelectedOutputs; ++i)
        shuffled.push_back(linker.Shuffle(SubstanceSamples::kGradientUID));
    for (size_t i = 0; i < kMaxSelectedOutputs; ++i)
        ASSERT_EQ(SelectOutputs(linker.handle, kSelectSelect, shuffled[i]), kOk) << i;
    EXPECT_EQ(SelectOutputs(linker.handle, kSelectSelect, shuffled[0]), kOk) << "selecting again takes no place";
    EXPECT_EQ(SelectOutputs(linker.handle, kSelectSelect, shuffled.back()), kErrorSelectionFull);
    EXPECT_EQ(SelectOutputs(linker.handle, kSelectSelect, 99), kErrorUnknownUID) << "an unknown UID is still named as such";
    const uint8_t* blob = nullptr;
    size_t size = 0;
    EXPECT_EQ(Link(linker.handle, &blob, &size), kOk) << "the refused output is simply not in the link";
    ASSERT_EQ(SelectOutputs(linker.handle, kSelectUnselectAll, 0), kOk);
    EXPECT_EQ(SelectOutputs(linker.handle, kSelectSelect, shuffled.back()), kOk) << "clearing frees the places";
}

// The engine over a linked blob: its inputs, a computation and its outputs.
struct Engine
{
    Outputs outputs;
    EngineHandle* handle = nullptr;
    // Shuffled UIDs in a fixed order: index 0 is the gradient, index 1 the checker.
    std::vector<uint32_t> uids;

    // Links both sample outputs and opens an engine on the blob. The linker, the package bytes and
    // the EngineContext all end with this constructor while the handle is used afterwards, so
    // CreateEngineHandle must not depend on them later. Only outputs has to stay at its address,
    // because the engine writes through that pointer; do not copy or move an Engine.
    explicit Engine(uint32_t mipmaps = 1, bool constantSeed = false, int32_t seed = 0)
    {
        Linker linker;
        const std::vector<uint8_t> bytes = SubstanceSamples::MakePackageBytes();
        EXPECT_EQ(PushAssembly(linker.handle, bytes.data(), bytes.size()), kOk);
        // The seed has to become constant before Link, since the blob is what carries the baked
        // value to the engine.
        if (constantSeed)
        {
            const int32_t value[4] = {seed, 0, 0, 0};
            EXPECT_EQ(MakeInputConstant(linker.handle, SubstanceSamples::kSeedUID, value), kOk);
        }
        uids = {linker.Shuffle(SubstanceSamples::kGradientUID, mipmaps), linker.Shuffle(SubstanceSamples::kCheckerUID, mipmaps)};
        for (uint32_t uid : uids)
            EXPECT_EQ(SelectOutputs(linker.handle, kSelectSelect, uid), kOk);
        const uint8_t* blob = nullptr;
        size_t size = 0;
        EXPECT_EQ(Link(linker.handle, &blob, &size), kOk);
        EngineContext context{&Allocate, &StoreOutput, &outputs};
        EXPECT_EQ(CreateEngineHandle(&handle, &context, blob, size, nullptr), kOk);
    }
    // The body runs before the members are destroyed, so the engine is gone before the images are
    // freed.
    ~Engine() { ReleaseEngineHandle(handle); }
    // Returns void because the ASSERT macros need it. A failed ASSERT leaves only this function,
    // and the calling test goes on.
    void Compute(std::vector<uint32_t> which)
    {
        ASSERT_EQ(PushOutputs(handle, kOutputsPush, which.data(), static_cast<uint32_t>(which.size()), nullptr), kOk);
        ASSERT_EQ(StartComputation(handle, 0), kOk);
        ASSERT_EQ(EndComputation(handle), kOk);
    }
    // Addresses the top mip level, stored row by row with 4 bytes a pixel: x 7, y 3 in an image 8
    // wide is byte (3 * 8 + 7) * 4 = 124. An output that was never stored makes at() throw.
    const uint8_t* Pixel(uint32_t uid, int x, int y) const
    {
        const SubstanceOutputImage& image = outputs.images.at(uid);
        return static_cast<const uint8_t*>(image.pixels) + (size_t(y) * image.width + size_t(x)) * 4;
    }
};

TEST(SubstanceKitTests, EngineDescribesItsInputsAndComputesPushedOutputs)
{
    Engine engine;
    InputDescription description;
    const uint32_t expected[3] = {SubstanceSamples::kSizeUID, SubstanceSamples::kSeedUID, SubstanceSamples::kAmountUID};
    for (uint32_t i = 0; i < 3; ++i)
    {
        ASSERT_EQ(GetInputDescription(engine.handle, i, &description), kOk);
        EXPECT_EQ(description.uid, expected[i]);
    }
    EXPECT_EQ(GetInputDescription(engine.handle, 3, &description), kErrorBadIndex);

    // The counter takes no engine handle, so computations of earlier tests would count as well
    // without this reset.
    ResetComputedOutputCount();
    engine.Compute(engine.uids);
    EXPECT_EQ(GetComputedOutputCount(), 2u);
    const SubstanceOutputImage& gradient = engine.outputs.images.at(engine.uids[0]);
    EXPECT_EQ(gradient.width, 8);
    EXPECT_EQ(gradient.height, 8);
    EXPECT_EQ(gradient.mipCount, 1);
    EXPECT_EQ(gradient.pixelFormat, kPixelFormatRGBA8);
    // The gradient runs from its first colour at the left to its second at the right.
    EXPECT_EQ(engine.Pixel(engine.uids[0], 0, 3)[2], 0xF0);
    // Byte 2 is blue, which falls from 0xF0 in the first colour to 0x10 in the second, so it shows
    // the direction.
    EXPECT_EQ(engine.Pixel(engine.uids[0], 7, 3)[2], 0x10);
    // Checker squares of 2 pixels alternate black and half-transparent white.
    const uint8_t a = engine.Pixel(engine.uids[1], 0, 0)[0], b = engine.Pixel(engine.uids[1], 2, 0)[0];
    EXPECT_NE(a, b);
    // Two pixels down changes the square just as two pixels across does.
    EXPECT_EQ(engine.Pixel(engine.uids[1], 0, 2)[0], b);

    // Nothing pushed computes nothing; an unknown UID is refused.
    engine.Compute({});
    // The count stays at 2 from the first computation, because it was not reset in between.
    EXPECT_EQ(GetComputedOutputCount(), 2u);
    const uint32_t unknown = 77;
    EXPECT_EQ(PushOutputs(engine.handle, kOutputsPush, &unknown, 1, nullptr), kErrorUnknownUID);
    EXPECT_EQ(PushOutputs(engine.handle, 5, engine.uids.data(), 1, nullptr), kErrorBadArgument);
    // Hints are recorded and computed by nothing.
    ASSERT_EQ(PushOutputs(engine.handle, kOutputsHint, engine.uids.data(), 2, nullptr), kOk);
    EXPECT_EQ(GetHintedOutputs(engine.handle), engine.uids);
    // If a hint were treated as a push, this computation would raise the count to 4.
    engine.Compute({});
    EXPECT_EQ(GetComputedOutputCount(), 2u);
}

TEST(SubstanceKitTests, InputsChangeTheOutputsThatReadThem)
{
    Engine engine;
    engine.Compute({engine.uids[1]});
    // The bytes are copied, 8 * 8 * 4 = 256 of them, because the engine's buffer is freed before
    // the second computation.
    std::vector<uint8_t> before(static_cast<const uint8_t*>(engine.outputs.images.at(engine.uids[1]).pixels),
                                static_cast<const uint8_t*>(engine.outputs.images.at(engine.uids[1]).pixels) + 8 * 8 * 4);
    std::free(engine.outputs.images[engine.uids[1]].pixels);
    // Seed 1 slides the checker by one pixel.
    const int32_t seed[4] = {1, 0, 0, 0};
    EXPECT_EQ(SetInput(engine.handle, 0, 1, 4, seed, nullptr), kOk);
    // The type must match the input's own: index 1 is the seed, of type 4, while 0 is the type of
    // "amount".
    EXPECT_EQ(SetInput(engine.handle, 0, 1, 0, seed, nullptr), kErrorBadType);
    EXPECT_EQ(SetInput(engine.handle, 0, 9, 4, seed, nullptr), kErrorBadIndex);
    // With kInputHint the value may be null; only the index and the type are given.
    EXPECT_EQ(SetInput(engine.handle, kInputHint, 1, 4, nullptr, nullptr), kOk);
    engine.Compute({engine.uids[1]});
    const uint8_t* after = static_cast<const uint8_t*>(engine.outputs.images.at(engine.uids[1]).pixels);
    EXPECT_NE(std::vector<uint8_t>(after, after + 8 * 8 * 4), before);
    // "$outputsize" is log2 of each side.
    const int32_t size[4] = {4, 2, 0, 0};
    // The first two words are the exponents: 4 gives a width of 16 and 2 a height of 4.
    EXPECT_EQ(SetInput(engine.handle, 0, 0, 8, size, nullptr), kOk);
    // The gradient has not been computed in this test, so operator[] makes its entry here. The
    // erase removes it, and the checks below can then find only an image from the next
    // computation.
    std::free(engine.outputs.images[engine.uids[0]].pixels);
    engine.outputs.images.erase(engine.uids[0]);
    engine.Compute({engine.uids[0]});
    EXPECT_EQ(engine.outputs.images.at(engine.uids[0]).width, 16);
    EXPECT_EQ(engine.outputs.images.at(engine.uids[0]).height, 4);
}

TEST(SubstanceKitTests, ConstantInputsAreBakedAndNotListed)
{
    Engine engine(1, true, 1);
    InputDescription description;
    // The baked seed leaves the list and the inputs after it move up: "amount" goes from index 2
    // to 1. Indices from one blob are therefore not valid for another.
    ASSERT_EQ(GetInputDescription(engine.handle, 1, &description), kOk);
    EXPECT_EQ(description.uid, SubstanceSamples::kAmountUID);
    EXPECT_EQ(GetInputDescription(engine.handle, 2, &description), kErrorBadIndex);
    // The comparison engine keeps the seed as an input and gets the same value 1 at run time; both
    // ways must draw the same first row.
    Engine free;
    engine.Compute({engine.uids[1]});
    const int32_t seed[4] = {1, 0, 0, 0};
    EXPECT_EQ(SetInput(free.handle, 0, 1, 4, seed, nullptr), kOk);
    free.Compute({free.uids[1]});
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(engine.Pixel(engine.uids[1], x, 0)[0], free.Pixel(free.uids[1], x, 0)[0]) << x;
}

TEST(SubstanceKitTests, MipCountZeroWritesTheFullChain)
{
    Engine engine(0);
    engine.Compute({engine.uids[0]});
    const SubstanceOutputImage& image = engine.outputs.images.at(engine.uids[0]);
    // The image reports the count as it was asked for, 0, and not the four levels it holds.
    EXPECT_EQ(image.mipCount, 0);
    // 8x8, 4x4, 2x2 and 1x1: the last level is the average of the gradient.
    const uint8_t* last = static_cast<const uint8_t*>(image.pixels) + (64 + 16 + 4) * 4;
    // The 1x1 level starts after 64 + 16 + 4 = 84 pixels. Its blue should be (240 + 16) / 2 = 128,
    // with 2 allowed for rounding from level to level.
    EXPECT_NEAR(last[2], (0xF0 + 0x10) / 2, 2);
}

TEST(SubstanceKitTests, ShuffleRemapsLevelsAndOrdersChannels)
{
    Linker linker;
    const std::vector<uint8_t> bytes = SubstanceSamples::MakePackageBytes();
    ASSERT_EQ(PushAssembly(linker.handle, bytes.data(), bytes.size()), kOk);
    // Destination byte 0 takes the checker's alpha inverted; 1..3 the gradient's red, green, blue.
    ChannelDescriptor channels[4] = {{SubstanceSamples::kCheckerUID, 3, 1.0f, 0.0f},
                                     {SubstanceSamples::kGradientUID, 0, 0.0f, 1.0f},
                                     {SubstanceSamples::kGradientUID, 1, 0.0f, 1.0f},
                                     {SubstanceSamples::kGradientUID, 2, 0.0f, 1.0f}};
    uint32_t uid = 0;
    ASSERT_EQ(ShuffleOutputs(linker.handle, &uid, 0, 1, 2, channels, 1), kOk);
    ASSERT_EQ(SelectOutputs(linker.handle, kSelectSelect, uid), kOk);
    const uint8_t* blob = nullptr;
    size_t size = 0;
    ASSERT_EQ(Link(linker.handle, &blob, &size), kOk);
    // Declared outside the engine's calls because the context holds its address and the image is
    // read from it below.
    Outputs outputs;
    EngineContext context{&Allocate, &StoreOutput, &outputs};
    EngineHandle* handle = nullptr;
    ASSERT_EQ(CreateEngineHandle(&handle, &context, blob, size, nullptr), kOk);
    ASSERT_EQ(PushOutputs(handle, kOutputsPush, &uid, 1, nullptr), kOk);
    ASSERT_EQ(StartComputation(handle, 0), kOk);
    // The image is read right after StartComputation, without EndComputation, so the output must
    // have been delivered by the time that call returns.
    const uint8_t* p = static_cast<const uint8_t*>(outputs.images.at(uid).pixels);
    // Checker alpha 0xFF (black square) inverts to 0; the gradient's left edge is blue.
    EXPECT_EQ(p[0], 0);
    // The gradient's first colour, 0x10 0x20 0xF0, arrives one byte later than in the source
    // because byte 0 holds the checker's alpha.
    EXPECT_EQ(p[1], 0x10);
    EXPECT_EQ(p[2], 0x20);
    EXPECT_EQ(p[3], 0xF0);
    HardResources resources;
    resources.processors[0] = 9;
    resources.memoryBudget = 64u << 20;
    // The settings are read back from the handle, not from the struct passed in.
    ASSERT_EQ(SetHardResources(handle, 0, &resources, nullptr, 0), kOk);
    EXPECT_EQ(GetHardResources(handle).memoryBudget, 64u << 20);
    EXPECT_EQ(GetHardResources(handle).processors[0], 9);
    ReleaseEngineHandle(handle);
    // A blob cut short is no handle.
    EXPECT_EQ(CreateEngineHandle(&handle, &context, blob, size - 1, nullptr), kErrorBadData);
}
} // namespace
