// Compute on the OpenGL ES device at level 3 on Mesa: the barrier rules on
// the recording table, compute buffers and their counters, random-write
// targets, and GLSL compute programs dispatched and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesRecordedDevice.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// Device type 11 with the shell's API value 4: the compute level.
GLDeviceLevel ComputeLevel()
{
    return GetRequestedGLDeviceLevel(11, 4);
}

// One group covers four consecutive indices, so n groups write the first 4n values: 4 groups fill
// a buffer of 16 with 7, 10, 13 up to 52, and 2 groups stop after values[7]. Elements past the
// dispatched groups keep what they held, which is how the indirect tests tell how many groups ran.
constexpr const char* kFillKernel = "#version 310 es\n"
                                    "layout(local_size_x = 4) in;\n"
                                    "layout(std430, binding = 0) buffer Out { uint values[]; };\n"
                                    "void main() { uint i = gl_GlobalInvocationID.x; values[i] = i * 3u + 7u; }\n";

// Rebuilds the text the recording table stores for a barrier call, with the bits in decimal, so a
// comparison fails on one bit too many as well as on one missing. GL_SHADER_STORAGE_BARRIER_BIT,
// 0x2000, gives glMemoryBarrier(8192).
std::string Barrier(uint32_t bits)
{
    return "glMemoryBarrier(" + std::to_string(bits) + ")";
}

// Starts a device of its own for each test, so barrier times, counter slots and recorded calls
// don't carry over from one test to the next. Tests create their objects through Device(), clear
// the record just before the step they examine, and then ask Barriers() what that step issued.
class GlesCompute : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the framework skip the test body, so the bodies can use
        // the device without checking it again.
        ASSERT_EQ(ComputeLevel(), kGLLevelES31);
        ASSERT_TRUE(m_Gles.Start(ComputeLevel(), 16, 16));
        ASSERT_TRUE(m_Gles.Caps().hasComputeShaders);
    }
    GfxDeviceGLES& Device() { return m_Gles.Device(); }
    // The length leaves out the terminating zero. Null comes back when the text does not compile;
    // otherwise the caller hands the program to DestroyComputeProgram before the device goes away.
    ComputeProgram* Kernel(const char* text)
    {
        return Device().CreateComputeProgram(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
    }
    // Filters the recorded calls by prefix and keeps their order. The result covers everything
    // since the last Clear(), so a test that forgets to clear also sees the barriers of its own
    // preparation.
    std::vector<std::string> Barriers()
    {
        std::vector<std::string> found;
        for (const std::string& call : m_Gles.Record().Calls())
            if (call.rfind("glMemoryBarrier", 0) == 0)
                found.push_back(call);
        return found;
    }

    GlesRecordedDevice m_Gles;
};

TEST_F(GlesCompute, BarrierSetsAndStartState)
{
    // The sets are pinned as plain numbers so that a changed bit shows up here first. The
    // indirect-draw set is the draw set plus 64, the command barrier bit: 15407 + 64 = 15471.
    EXPECT_EQ(kBarrierDrawSet, 15407u);
    EXPECT_EQ(kBarrierDispatchSet, 14380u);
    EXPECT_EQ(kBarrierIndirectDrawSet, 15471u);
    const BarrierStateGLES& state = Device().GetBarrierState();
    // The counter starts at 1 while the times start at 0. A write stamped with the very first
    // counter value is therefore already newer than every kind's last barrier, and time 0 can
    // stand for a barrier not yet issued.
    EXPECT_EQ(state.counter, 1u);
    EXPECT_EQ(state.pending, 0u);
    EXPECT_EQ(state.allowed, kBarrierDrawSet);
    for (uint64_t time : state.times)
        EXPECT_EQ(time, 0u);
}

// The immediate form issues only when the kind's time is older than the write.
TEST_F(GlesCompute, ImmediateBarrierRule)
{
    struct Case
    {
        int32_t kind;
        uint64_t writeTime;
        bool issued;
    };
    // The cases share one device and build on each other, so their order matters. The counter goes
    // 1, 2, 3, 4, 5 over the four issued cases, and the two skipped ones leave it alone. The
    // fourth case asks about write 3 while the counter is 2, so the kind's time becomes 2 and not
    // 3.
    const Case cases[] = {
        {kBarrierBufferUpdate, 0, false}, // time 0 is not older than 0
        {kBarrierBufferUpdate, 1, true},  // issued at N = 1, time becomes 1
        {kBarrierBufferUpdate, 1, false}, // time 1 covers write 1
        {kBarrierBufferUpdate, 3, true},  // time 2
        {kBarrierAtomicCounter, 2, true}, // its own time was 0
        {9, 3, true},
    };
    for (const Case& c : cases)
    {
        m_Gles.Record().Clear();
        // Read before the call because a barrier is stamped with the counter value it was issued
        // at, and the counter moves on afterwards. Reading it later would compare the time with a
        // value one too high.
        const uint64_t before = Device().GetBarrierState().counter;
        Device().IssueBarrierIfNeeded(c.kind, c.writeTime);
        const std::vector<std::string> issued = Barriers();
        if (c.issued)
        {
            ASSERT_EQ(issued.size(), 1u) << c.kind << " " << c.writeTime;
            EXPECT_EQ(issued[0], Barrier(kBarrierBits[c.kind]));
            EXPECT_EQ(Device().GetBarrierState().times[c.kind], before);
            EXPECT_EQ(Device().GetBarrierState().counter, before + 1);
        }
        else
        {
            EXPECT_TRUE(issued.empty()) << c.kind << " " << c.writeTime;
            EXPECT_EQ(Device().GetBarrierState().counter, before);
        }
    }
}

// Pending bits outside the allowed set wait; the allowed bits return to the draw set.
TEST(GlesComputeBarriers, FlushIssuesPendingWithinTheAllowedSet)
{
    struct Case
    {
        uint32_t allowed;
        std::vector<int32_t> kinds;
        uint32_t issued;
        uint32_t left;
    };
    // Each case lists the kinds made pending, then the bits that must go out and the bits that
    // must stay. In the second, the storage bit belongs to the dispatch set and is issued, while
    // kind 0, vertex attributes, does not and waits. The last two differ in the allowed set alone:
    // the command bit waits under the draw set and goes out under the indirect-draw set.
    const Case cases[] = {
        {kBarrierDrawSet, {kBarrierStorage, kBarrierTextureFetch}, GL_SHADER_STORAGE_BARRIER_BIT | GL_TEXTURE_FETCH_BARRIER_BIT, 0},
        {kBarrierDispatchSet, {kBarrierStorage, 0}, GL_SHADER_STORAGE_BARRIER_BIT, GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT},
        {kBarrierDrawSet, {kBarrierCommand}, 0, GL_COMMAND_BARRIER_BIT},
        {kBarrierIndirectDrawSet, {kBarrierCommand}, GL_COMMAND_BARRIER_BIT, 0},
    };
    for (const Case& c : cases)
    {
        // A new device per case brings the counter back to 1 and the times back to 0, which the
        // exact values checked below depend on.
        GlesRecordedDevice gles;
        ASSERT_TRUE(gles.Start(ComputeLevel(), 16, 16));
        GfxDeviceGLES& device = gles.Device();
        // Write time 1 is newer than the starting time 0 of every kind, so each listed kind
        // becomes pending. With write time 0 nothing would be added and the flush would have
        // nothing to sort out.
        for (int32_t kind : c.kinds)
            device.AddPendingBarrierIfNeeded(kind, 1);
        device.SetAllowedBarriers(c.allowed);
        gles.Record().Clear();
        device.FlushPendingBarriers();
        const BarrierStateGLES& state = device.GetBarrierState();
        // Several pending bits leave in one combined call: the first case has two kinds and still
        // expects a single glMemoryBarrier.
        EXPECT_EQ(gles.Record().Count("glMemoryBarrier"), c.issued != 0 ? 1 : 0);
        if (c.issued != 0)
        {
            EXPECT_EQ(gles.Record().Calls().back(), Barrier(c.issued));
        }
        EXPECT_EQ(state.pending, c.left);
        // The counter is 2 in the third case as well, where no barrier call is made. A flush marks
        // a step in time whether or not it had something to issue.
        EXPECT_EQ(state.counter, 2u);
        EXPECT_EQ(state.allowed, kBarrierDrawSet);
        // A kind is stamped with 1, the counter value at the flush, if its bit went out. A kind
        // that is still waiting keeps time 0, so its write continues to count as uncovered.
        for (int32_t kind = 0; kind < kBarrierKindCount; ++kind)
            EXPECT_EQ(state.times[kind], (c.issued & kBarrierBits[kind]) != 0 ? 1u : 0u) << kind;
        gles.Stop();
    }
}

TEST_F(GlesCompute, RandomWriteSlots)
{
    LogCapture log;
    // Index 8 is past the last slot: it is logged and leaves the slots empty, so the highest index
    // stays at -1, the value for no target at all.
    Device().SetRandomWriteTargetTexture(8, 5);
    EXPECT_EQ(LogCapture::Count("Random write target index out of bounds"), 1);
    EXPECT_EQ(Device().GetHighestRandomWriteTarget(), -1);
    EXPECT_FALSE(Device().HasActiveRandomWriteTarget());
    // Buffers and textures share one numbering of slots. The highest index is a maximum and not
    // the latest one set: after slot 2 takes a buffer, setting slot 1 leaves it at 2, and the
    // index -1 in between does not disturb it. The ids 5 and 7 were not created here, so this
    // covers the bookkeeping of the slots and no binding.
    Device().SetRandomWriteTargetBuffer(2, 7);
    Device().SetRandomWriteTargetTexture(-1, 5);
    Device().SetRandomWriteTargetTexture(1, 5);
    EXPECT_EQ(Device().GetHighestRandomWriteTarget(), 2);
    EXPECT_TRUE(Device().HasActiveRandomWriteTarget());
    Device().ClearRandomWriteTargets();
    EXPECT_EQ(Device().GetHighestRandomWriteTarget(), -1);
    EXPECT_FALSE(Device().HasActiveRandomWriteTarget());
}

TEST_F(GlesCompute, KernelFillsABufferReadBackExactly)
{
    ComputeProgram* kernel = Kernel(kFillKernel);
    ASSERT_NE(kernel, nullptr);
    const ComputeBufferID buffer = Device().CreateComputeBufferID();
    // Sixteen elements of 4 bytes match the 4 groups of 4 invocations dispatched below, so each
    // element is written by exactly one invocation.
    Device().CreateComputeBuffer(buffer, 16, 4, 0);
    ASSERT_NE(Device().GetNativeComputeBufferPointer(buffer), nullptr);
    // Unit 0 is the binding the kernel text declares. The two -1 values stand for no counter; the
    // tests with counters pass a counter binding and a byte offset there.
    Device().BindComputeBuffer(buffer, 0, -1, -1, true, true);
    Device().DispatchComputeProgram(kernel, 4, 1, 1);
    std::vector<uint32_t> values(16, 0);
    // Cleared after the dispatch, so the barrier found below belongs to the read-back alone.
    m_Gles.Record().Clear();
    Device().GetComputeBufferData(buffer, values.data(), values.size() * 4);
    // The dispatch's write is older than the last buffer-update barrier.
    EXPECT_EQ(Barriers(), std::vector<std::string>{Barrier(GL_BUFFER_UPDATE_BARRIER_BIT)});
    for (uint32_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(values[i], i * 3u + 7u) << i;

    // An indirect dispatch reads its group counts from a compute buffer.
    const ComputeBufferID arguments = Device().CreateComputeBufferID();
    Device().CreateComputeBuffer(arguments, 3, 4, 0);
    // Two groups of four invocations make 8 values, so the first half of the buffer is rewritten
    // and the second half must stay as uploaded.
    const uint32_t groups[3] = {2, 1, 1};
    Device().SetComputeBufferData(arguments, groups, sizeof(groups));
    const std::vector<uint32_t> zero(16, 0);
    // The buffer still holds the full pattern of the direct dispatch. Without these zeros the
    // second half would read 31 to 52 whatever the indirect dispatch did, and a wrong group count
    // could go unnoticed.
    Device().SetComputeBufferData(buffer, zero.data(), zero.size() * 4);
    Device().BindComputeBuffer(buffer, 0, -1, -1, true, true);
    Device().DispatchComputeProgramIndirect(kernel, arguments, 0);
    Device().GetComputeBufferData(buffer, values.data(), values.size() * 4);
    for (uint32_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(values[i], i < 8 ? i * 3u + 7u : 0u) << i;

    Device().DestroyComputeBuffer(arguments);
    Device().DestroyComputeBuffer(buffer);
    EXPECT_EQ(Device().GetNativeComputeBufferPointer(buffer), nullptr);
    // The program pointer is taken by reference and set to null, so the caller's variable does not
    // keep a dangling address. The buffer id above is a plain value: it stays as it was but no
    // longer leads to a buffer.
    Device().DestroyComputeProgram(kernel);
    EXPECT_EQ(kernel, nullptr);
}

TEST_F(GlesCompute, AKernelThatDoesNotCompileGivesNull)
{
    LogCapture log;
    // The kernel calls a function that is declared nowhere, so compilation fails. The result is
    // null instead of an unusable program, and there is nothing to destroy.
    EXPECT_EQ(Kernel("#version 310 es\nlayout(local_size_x = 1) in;\nvoid main() { undefined(); }\n"), nullptr);
}

// A draw reading a buffer a kernel wrote gets one storage barrier; a second none.
TEST_F(GlesCompute, ADrawAfterAKernelGetsOneStorageBarrier)
{
    ComputeProgram* kernel = Kernel(kFillKernel);
    ASSERT_NE(kernel, nullptr);
    const ComputeBufferID buffer = Device().CreateComputeBufferID();
    Device().CreateComputeBuffer(buffer, 16, 4, 0);
    Device().BindComputeBuffer(buffer, 0, -1, -1, true, true);
    Device().DispatchComputeProgram(kernel, 4, 1, 1);

    // One triangle over the whole target, without vertex data.
    const char* drawSource = "#version 310 es\n#ifdef VERTEX\n"
                             "void main() { gl_Position = vec4(float((gl_VertexID & 1) << 2) - 1.0, "
                             "float((gl_VertexID & 2) << 1) - 1.0, 0.0, 1.0); }\n#endif\n"
                             "#ifdef FRAGMENT\n"
                             "layout(std430, binding = 0) readonly buffer In { uint values[]; };\n"
                             "out highp vec4 color;\n"
                             "void main() { color = vec4(float(values[3]) / 255.0, 0.0, 0.0, 1.0); }\n#endif\n";
    GpuProgramCreationOutput output;
    GlslGpuProgramGLES* program = m_Gles.MakeProgram(drawSource, output);
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->IsSupported());
    m_Gles.Apply(program, output.GetParameters(), nullptr);
    Device().SetViewport({0, 0, 16, 16});
    // Blue is the background on purpose: a pixel the triangle missed would keep blue at 255 and
    // fail the check for blue 0 below. That separates a draw that did not cover the target from
    // one that read a wrong value.
    Device().Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    // The raw draw below passes no state objects: whatever the device left is off.
    m_Gles.Api().glDisable(GL_DEPTH_TEST);
    m_Gles.Api().glDisable(GL_CULL_FACE);

    std::vector<std::string> before;
    // Both passes do the same work, and only the barrier's time differs. In the first pass the
    // kernel's write is newer than the last storage barrier; the flush then stamps that kind, so
    // the second pass finds the write covered.
    for (int draw = 0; draw < 2; ++draw)
    {
        m_Gles.Record().Clear();
        // The last argument is false because the fragment shader just reads the buffer. Passing
        // true would declare another shader write, and the second pass would no longer be a plain
        // repeated read.
        Device().BindComputeBuffer(buffer, 0, -1, -1, true, false);
        // The draw below goes straight to the GL table and bypasses the device, so the device's
        // work before a draw, including the flush of pending barriers, has to be asked for by
        // hand.
        Device().BeforeDrawCall();
        before.push_back(Barriers().empty() ? "" : Barriers()[0]);
        EXPECT_LE(Barriers().size(), 1u);
        // The vertex shader makes its corners from the vertex ids 0, 1 and 2: (-1, -1), (3, -1)
        // and (-1, 3). That triangle contains the whole clip square, so three vertices without any
        // buffer reach every pixel.
        m_Gles.Api().DrawArrays(0, 0, 3, 1);
    }
    EXPECT_EQ(before[0], Barrier(GL_SHADER_STORAGE_BARRIER_BIT));
    EXPECT_EQ(before[1], "");

    // The written value reached the fragment shader: 3 * 3 + 7 = 16.
    std::vector<uint8_t> pixels(4 * 16 * 16, 0);
    ASSERT_TRUE(Device().CaptureScreenshot(0, 0, 16, 16, pixels.data()));
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        // The shader divides the value by 255, and storing the colour in 8 bits multiplies it
        // back, so the byte read is the number the kernel wrote.
        ASSERT_EQ(pixels[i], 16) << i / 4;
        ASSERT_EQ(pixels[i + 2], 0) << i / 4;
    }
    Device().DestroyGpuProgram(program);
    Device().DestroyComputeBuffer(buffer);
    Device().DestroyComputeProgram(kernel);
}

// Two counters sharing one slot: the first goes back to its own buffer before
// the second comes in.
TEST_F(GlesCompute, TwoCountersSharingASlot)
{
    const ComputeBufferID first = Device().CreateComputeBufferID();
    const ComputeBufferID second = Device().CreateComputeBufferID();
    // The last argument, 2, gives the buffer a counter with a GL buffer of its own, which is
    // looked up by name further down. Buffers made with 0 in the other tests are bound without
    // one.
    Device().CreateComputeBuffer(first, 4, 4, 2);
    Device().CreateComputeBuffer(second, 4, 4, 2);
    Device().SetComputeBufferCounterValue(first, 11);
    Device().SetComputeBufferCounterValue(second, 22);
    // The byte offset 8 selects the slot: counters are 4 bytes each, so 8 / 4 = 2. The shared
    // buffer's 1024 bytes hold 256 such slots.
    Device().BindComputeBuffer(first, 0, 0, 8, true, true);
    EXPECT_EQ(Device().GetCounterSlotOwner(2), first);
    ASSERT_NE(Device().GetSharedCounterBuffer(), nullptr);
    EXPECT_EQ(Device().GetSharedCounterBuffer()->GetSize(), 1024u);
    // The slot now counts for the first buffer.
    const uint32_t firstCounter = Device().FindComputeBuffer(first)->counter->GetName();
    const uint32_t secondCounter = Device().FindComputeBuffer(second)->counter->GetName();
    const uint32_t shared = Device().GetSharedCounterBuffer()->GetName();
    uint32_t bumped = 33;
    // Plays the part of a shader that counted up in the shared slot. The first buffer's own
    // counter still holds 11, so finding 33 there later proves that the slot's value was saved and
    // not the one set at the start.
    Device().GetSharedCounterBuffer()->Upload(8, 4, &bumped);

    m_Gles.Record().Clear();
    Device().BindComputeBuffer(second, 1, 0, 8, true, true);
    std::vector<std::string> copies;
    for (const std::string& call : m_Gles.Record().Calls())
        if (call.rfind("glCopyBufferSubData", 0) == 0)
            copies.push_back(call);
    // One copy saves the slot into the first buffer's counter, the other loads the second's
    // counter into the slot. They must run in that order: loading first would overwrite 33, and
    // the first buffer would end up with 22.
    ASSERT_EQ(copies.size(), 2u) << m_Gles.AllCalls();
    EXPECT_EQ(Device().GetCounterSlotOwner(2), second);
    // A counter slot of -1 means the counter lives in the buffer's own storage again, so a later
    // binding has to load it into a slot anew.
    EXPECT_EQ(Device().FindComputeBuffer(first)->counterSlot, -1);

    // The first buffer's counter holds the slot's value, the slot the second's.
    m_Gles.Api().glFinish();
    // Maps the GL buffer by name and goes around the device, so looking at the values does not
    // itself move a counter in or out of the slot. If mapping fails the word reads as 0, which
    // none of the expected values is, so the failure shows.
    const auto readWord = [&](uint32_t name, uint32_t offset)
    {
        uint32_t value = 0;
        void* mapped = m_Gles.Api().MapBufferRange(name, 1, offset, 4, GL_MAP_READ_BIT);
        if (mapped != nullptr)
            std::memcpy(&value, mapped, 4);
        m_Gles.Api().UnmapBuffer(name, 1);
        return value;
    };
    EXPECT_EQ(readWord(firstCounter, 0), 33u);
    EXPECT_EQ(readWord(shared, 8), 22u);
    // Loading a counter into the slot is a copy: the second buffer's own storage still holds 22
    // beside the shared one.
    EXPECT_EQ(readWord(secondCounter, 0), 22u);
    Device().DestroyComputeBuffer(first);
    Device().DestroyComputeBuffer(second);
}

TEST_F(GlesCompute, ConstantBuffers)
{
    const uint32_t sizes[2] = {16, 32};
    ComputeBufferID ids[2] = {};
    Device().CreateComputeConstantBuffers(2, sizes, ids);
    ASSERT_NE(ids[0], 0u);
    ASSERT_NE(ids[1], 0u);
    std::vector<uint8_t> data(48, 5);
    const uint32_t offsets[2] = {0, 16};
    // A binding of -1 updates the buffer without attaching it to a binding point. Both buffers are
    // uploaded, but one glBindBufferBase is expected, the one for point 3.
    const int32_t bindings[2] = {3, -1};
    m_Gles.Record().Clear();
    // The mask has one bit per buffer, so 3 selects both. The 48 bytes of data are the two blocks
    // back to back: 16 bytes at offset 0 and 32 bytes at offset 16.
    Device().UpdateComputeConstantBuffers(2, ids, 3, data.size(), data.data(), sizes, offsets, bindings);
    EXPECT_EQ(m_Gles.Record().Count("glBindBufferBase"), 1) << m_Gles.AllCalls();
    Device().DestroyComputeConstantBuffers(2, ids);
    EXPECT_EQ(Device().GetComputeConstantBufferName(ids[0]), 0u);
}

// Given more elements than the uniform holds, the excess stays behind; fewer
// set nothing.
TEST_F(GlesCompute, UniformSizes)
{
    ComputeProgram* kernel = Kernel("#version 310 es\nlayout(local_size_x = 1) in;\nuniform highp vec4 scale;\n"
                                    "layout(std430, binding = 0) buffer Out { highp vec4 value; };\n"
                                    "void main() { value = scale; }\n");
    ASSERT_NE(kernel, nullptr);
    const GLint location = m_Gles.Api().glGetUniformLocation(kernel->program, "scale");
    ASSERT_GE(location, 0);
    const float data[5] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    // Describes a float vec4 as 4 rows by 1 column. The expected element count is their product,
    // 4, and the byte count passed in is divided by 4 to compare with it.
    const ComputeUniformGLES float4 = {0, location, 4, 1, 1};
    struct Case
    {
        size_t bytes;
        const char* message;
        int sent;
    };
    // 20 bytes are 5 elements, so the first 4 are sent with a warning. 12 bytes are 3, and nothing
    // is sent, since a partial vec4 would leave a component undefined. 16 bytes fit exactly and
    // log nothing.
    const Case cases[] = {
        {20, "ComputeShader: Trying to set uniform with 5 elements whereas only 4 were expected. The excess data is being discarded.", 1},
        {12, "ComputeShader: Trying to set uniform with 3 elements whereas 4 were expected. Could not set uniform.", 0},
        {16, nullptr, 1},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        m_Gles.Record().Clear();
        Device().SetComputeUniform(kernel, &float4, c.bytes, data);
        EXPECT_EQ(m_Gles.Record().Count("glProgramUniform4fv"), c.sent) << c.bytes;
        if (c.sent != 0)
        {
            // The call must still ask for one vec4 when 5 floats were given. The pointer that
            // follows in the recorded text varies from run to run, so the comparison stops at the
            // count.
            EXPECT_EQ(m_Gles.Record().Calls().back().rfind(
                          "glProgramUniform4fv(" + std::to_string(kernel->program) + ", " + std::to_string(location) + ", 1,", 0),
                      0u)
                << m_Gles.AllCalls();
        }
        EXPECT_EQ(LogCapture::Messages().size(), c.message != nullptr ? 1u : 0u) << c.bytes;
        if (c.message != nullptr)
        {
            EXPECT_EQ(LogCapture::Count(c.message), 1) << c.bytes;
        }
    }
    // The GL entry by type and shape; location -1 makes GL ignore the values.
    struct Shape
    {
        int32_t type;
        int32_t rows;
        int32_t columns;
        const char* entry;
    };
    // GL names a matrix by columns and then rows, the reverse of the order in this table: 3 rows
    // and 2 columns is Matrix2x3. A single column selects a vector entry, whose digit is the row
    // count. Types 2 and 7 both lead to the unsigned entries.
    const Shape shapes[] = {
        {0, 1, 1, "glProgramUniform1fv"},         {0, 3, 1, "glProgramUniform3fv"},         {0, 2, 2, "glProgramUniformMatrix2fv"},
        {0, 3, 2, "glProgramUniformMatrix2x3fv"}, {0, 4, 2, "glProgramUniformMatrix2x4fv"}, {0, 2, 3, "glProgramUniformMatrix3x2fv"},
        {0, 3, 3, "glProgramUniformMatrix3fv"},   {0, 4, 3, "glProgramUniformMatrix3x4fv"}, {0, 2, 4, "glProgramUniformMatrix4x2fv"},
        {0, 3, 4, "glProgramUniformMatrix4x3fv"}, {0, 4, 4, "glProgramUniformMatrix4fv"},   {1, 2, 1, "glProgramUniform2iv"},
        {1, 4, 1, "glProgramUniform4iv"},         {2, 1, 1, "glProgramUniform1uiv"},        {7, 3, 1, "glProgramUniform3uiv"},
    };
    const std::vector<float> many(16, 0.0f);
    for (const Shape& shape : shapes)
    {
        // With location -1 these calls can be recorded without touching the kernel's real uniform.
        // The zeros would otherwise replace the 1, 2, 3, 4 that the dispatch at the end expects to
        // read.
        const ComputeUniformGLES description = {shape.type, -1, shape.rows, shape.columns, 1};
        m_Gles.Record().Clear();
        Device().SetComputeUniform(kernel, &description, size_t(shape.rows * shape.columns) * 4, many.data());
        ASSERT_EQ(m_Gles.Record().Calls().size(), 1u) << shape.entry;
        EXPECT_EQ(m_Gles.Record().Calls()[0].rfind(std::string(shape.entry) + "(", 0), 0u) << m_Gles.Record().Calls()[0];
    }

    // The vec4 sent reaches the kernel.
    const ComputeBufferID buffer = Device().CreateComputeBufferID();
    // One element of 16 bytes holds the single vec4 the kernel stores.
    Device().CreateComputeBuffer(buffer, 1, 16, 0);
    Device().BindComputeBuffer(buffer, 0, -1, -1, true, true);
    Device().DispatchComputeProgram(kernel, 1, 1, 1);
    float read[4] = {};
    Device().GetComputeBufferData(buffer, read, sizeof(read));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(read[i], data[i]) << i;
    Device().DestroyComputeBuffer(buffer);
    Device().DestroyComputeProgram(kernel);
}

// Where reads of shader-written textures ask for barriers.
TEST_F(GlesCompute, TextureReadsAfterImageWrites)
{
    const TextureID texture = Device().CreateTextureID();
    const std::vector<uint8_t> pixels(4 * 4 * 4, 9);
    Device().UploadTexture2D(texture, 2, pixels.data(), pixels.size(), 4, 4, 4, 1, 0, 0, 0);
    ASSERT_NE(Device().FindTexture(texture), nullptr);
    // A CPU upload leaves a texture's write time at 0. Compute buffers differ: an upload stamps
    // them with the current counter value, as the test of chained dispatches relies on.
    EXPECT_EQ(Device().FindTexture(texture)->writeTime, 0u);
    EXPECT_EQ(Device().GetBarrierState().pending, 0u) << "a texture nothing wrote needs no barrier";

    Device().BindRandomWriteTexture(texture, 1);
    // The image is written by the coming draw and not by the binding, so the write is stamped one
    // ahead. With the counter at N, the flush before that draw stamps its barriers N and moves the
    // counter to N + 1. A barrier issued there precedes the write, and N being less than N + 1
    // keeps it from counting as cover.
    const uint64_t written = Device().GetBarrierState().counter + 1;
    EXPECT_EQ(Device().FindTexture(texture)->writeTime, written);
    // The draw that writes the image.
    Device().BeforeDrawCall();
    const GfxTextureBinding binding = {0, 4, texture};
    Device().SetTextures(ShaderStage::Fragment, 1, &binding);
    Device().UploadTextureSubData2D(texture, pixels.data(), pixels.size(), 0, 0, 0, 4, 4, 4, 0);
    // Each way of touching the texture asks for its own bit: binding it for sampling adds the
    // fetch bit, and replacing its pixels adds the update bit. Both merely become pending here;
    // the next flush decides what goes out.
    EXPECT_EQ(Device().GetBarrierState().pending, uint32_t(GL_TEXTURE_FETCH_BARRIER_BIT | GL_TEXTURE_UPDATE_BARRIER_BIT));
    m_Gles.Record().Clear();
    Device().BeforeDrawCall();
    EXPECT_EQ(Barriers(), std::vector<std::string>{Barrier(GL_TEXTURE_FETCH_BARRIER_BIT)}) << "texture updates are outside the draw set";
    EXPECT_EQ(Device().GetBarrierState().pending, uint32_t(GL_TEXTURE_UPDATE_BARRIER_BIT));
    m_Gles.Record().Clear();
    // The fetch barrier's time now covers the image write, so binding the texture again adds
    // nothing. The update bit is still pending, but a draw does not let it out, so no barrier call
    // appears.
    Device().SetTextures(ShaderStage::Fragment, 1, &binding);
    Device().BeforeDrawCall();
    EXPECT_TRUE(Barriers().empty()) << m_Gles.AllCalls();
    Device().DeleteTexture(texture);
}

// Resources bound through the resource lists: a kernel doubles its input, and a
// second dispatch reading the first one's output waits on one storage barrier.
TEST_F(GlesCompute, ResourceListsChainTwoDispatches)
{
    ComputeProgram* kernel = Kernel("#version 310 es\nlayout(local_size_x = 4) in;\n"
                                    "layout(std430, binding = 0) writeonly buffer Out { uint outValues[]; };\n"
                                    "layout(std430, binding = 1) readonly buffer In { uint inValues[]; };\n"
                                    "void main() { uint i = gl_GlobalInvocationID.x; outValues[i] = inValues[i] * 2u + 1u; }\n");
    ASSERT_NE(kernel, nullptr);
    const ComputeBufferID first = Device().CreateComputeBufferID();
    const ComputeBufferID second = Device().CreateComputeBufferID();
    Device().CreateComputeBuffer(first, 8, 4, 0);
    Device().CreateComputeBuffer(second, 8, 4, 0);
    const uint32_t input[8] = {0, 1, 2, 3, 10, 20, 30, 40};
    Device().SetComputeBufferData(first, input, sizeof(input));

    // Binds one buffer as input and one as output through the lists, dispatches 2 groups for the 8
    // elements, and returns the barriers of those two calls. The lists hold addresses of locals,
    // so they must be consumed before the lambda returns. That suits a device called directly;
    // behind a threaded client they would have to outlive the read-back.
    const auto dispatch = [&](ComputeBufferID from, ComputeBufferID into)
    {
        const ComputeBufferBindingGLES read = {from, 1, -1, -1};
        const ComputeRandomWriteGLES write = {into, 0, -1, -1};
        const ComputeResourceListGLES<ComputeBufferBindingGLES> buffers = {1, &read};
        const ComputeResourceListGLES<ComputeRandomWriteGLES> writes = {1, &write};
        m_Gles.Record().Clear();
        Device().UpdateComputeResources(nullptr, nullptr, &buffers, &writes);
        Device().DispatchComputeProgram(kernel, 2, 1, 1);
        return Barriers();
    };
    // A CPU upload carries the write time N, which the storage read sees too.
    EXPECT_EQ(dispatch(first, second), std::vector<std::string>{Barrier(GL_SHADER_STORAGE_BARRIER_BIT)});
    EXPECT_EQ(Device().GetBarrierState().pending, uint32_t(GL_BUFFER_UPDATE_BARRIER_BIT)) << "outside the dispatch set";
    // The roles are swapped, so this dispatch reads what the previous one wrote. That write came
    // after the previous storage barrier, which therefore does not cover it, and a new one is
    // needed.
    EXPECT_EQ(dispatch(second, first), std::vector<std::string>{Barrier(GL_SHADER_STORAGE_BARRIER_BIT)});
    uint32_t output[8] = {};
    Device().GetComputeBufferData(first, output, sizeof(output));
    // Two passes of 2x + 1 give 4x + 3: the input 10 becomes 21 and then 43. An element that
    // missed the second pass would still hold its input, since the result lands in the buffer the
    // chain started from.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(output[i], (input[i] * 2 + 1) * 2 + 1) << i;
    Device().DestroyComputeBuffer(first);
    Device().DestroyComputeBuffer(second);
    Device().DestroyComputeProgram(kernel);
}

// Turns a name into the index that the reflected records carry, so expectations can be written
// with the names from the shader text.
int32_t PropertyID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// Discovery fills the caller's lists: uniforms, blocks and their bindings,
// textures with their pairs, buffers, images and the group size; with the
// keep flag the lists keep their records and take new units.
TEST_F(GlesCompute, ResolveProgramResources)
{
    ComputeProgram* kernel = Kernel("#version 310 es\nlayout(local_size_x = 4, local_size_y = 2) in;\n"
                                    "uniform highp vec4 tint;\n"
                                    "layout(std140, binding = 2) uniform Settings { highp vec4 gain; highp vec4 bias; };\n"
                                    "uniform highp sampler2D source;\n"
                                    "layout(rgba8, binding = 3) writeonly uniform highp image2D target;\n"
                                    "layout(std430, binding = 5) buffer Data { highp vec4 values[]; };\n"
                                    "void main() { highp vec4 v = texture(source, vec2(0.5)) * gain + bias + tint;\n"
                                    "  values[gl_GlobalInvocationID.x] = v; imageStore(target, ivec2(0), v); }\n");
    ASSERT_NE(kernel, nullptr);
    ComputeKernelResourcesGLES resources;
    // A stale record that no shader name matches. Discovery without the keep flag must throw it
    // away, which the binding count of 1 shows later.
    resources.constantBufferBindings.push_back({99, -1, 0, 0, 0});
    std::vector<ComputeConstantBufferRecordGLES> blocks;
    std::vector<ComputeUniformRecordGLES> uniforms;
    Device().ResolveComputeProgramResources(kernel, &blocks, &resources, &uniforms, false);

    EXPECT_EQ(resources.threadGroupSize[0], 4);
    EXPECT_EQ(resources.threadGroupSize[1], 2);
    EXPECT_EQ(resources.threadGroupSize[2], 1);
    // Just the loose uniform counts here: the members gain and bias are parameters of their block,
    // and the sampler and the image have lists of their own.
    ASSERT_EQ(uniforms.size(), 1u);
    EXPECT_EQ(uniforms[0].name, PropertyID("tint"));
    EXPECT_EQ(uniforms[0].location, m_Gles.Api().glGetUniformLocation(kernel->program, "tint"));
    // A vector may be reported with 0 or 1 columns; the maximum lets both count as 4 elements.
    EXPECT_EQ(uniforms[0].rows * std::max(uniforms[0].columns, 1), 4);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].name, PropertyID("Settings"));
    // Two vec4 members of 16 bytes each under std140.
    EXPECT_EQ(blocks[0].size, 32);
    ASSERT_EQ(blocks[0].params.size(), 2u);
    ASSERT_EQ(resources.constantBufferBindings.size(), 1u) << "the earlier bindings are cleared";
    EXPECT_EQ(resources.constantBufferBindings[0].name, PropertyID("Settings"));
    EXPECT_EQ(resources.constantBufferBindings[0].secondName, -1);
    // Discovery binds each block at its index, whatever the text asked for.
    GLint blockBinding = -1;
    m_Gles.Api().glGetActiveUniformBlockiv(kernel->program, 0, GL_UNIFORM_BLOCK_BINDING, &blockBinding);
    EXPECT_EQ(resources.constantBufferBindings[0].unit, blockBinding);
    ASSERT_EQ(resources.textures.size(), 1u);
    EXPECT_EQ(resources.textures[0].name, PropertyID("source"));
    EXPECT_EQ(resources.textures[0].secondName, -1);
    EXPECT_EQ(resources.textures[0].unit, 0);
    ASSERT_EQ(resources.texturePairs.size(), 1u);
    // The second half of a pair is the texture's unit, so it has to agree with the record's unit
    // 0. The second discovery uses this link to decide which pairs follow their records.
    EXPECT_EQ(resources.texturePairs[0], std::make_pair(4u, 0u));
    ASSERT_EQ(resources.buffers.size(), 1u);
    EXPECT_EQ(resources.buffers[0].name, PropertyID("Data"));
    EXPECT_EQ(resources.buffers[0].unit, 5);
    EXPECT_EQ(resources.buffers[0].fourth, -1);
    EXPECT_EQ(resources.buffers[0].fifth, -1);
    ASSERT_EQ(resources.randomWrites.size(), 1u);
    EXPECT_EQ(resources.randomWrites[0].name, PropertyID("target"));
    EXPECT_EQ(resources.randomWrites[0].unit, 3);

    // Again with the keep flag: a texture record naming the sampler as its
    // second name takes its unit, one naming nothing goes with its pair; the
    // block list already has its parameters.
    ComputeResourceRecordGLES kept = {PropertyID("mine"), PropertyID("source"), 0x70000 | 9, 0, 0};
    ComputeResourceRecordGLES gone = {PropertyID("other"), PropertyID("nothing"), 1, 0, 0};
    resources.textures = {kept, gone};
    // Each pair belongs to a texture record through its unit. The kept record has 9 in its low 16
    // bits, so the pair (4, 9) is its partner and must become (4, 0) when the unit changes to 0.
    // The pair (4, 1) belongs to the record that matches no sampler and has to vanish with it.
    resources.texturePairs = {{4u, 9u}, {4u, 1u}};
    // Wrong units are planted so that finding 5 and 3 afterwards proves the second discovery wrote
    // them, and did not just leave the old values standing.
    resources.buffers[0].unit = 0;
    resources.randomWrites[0].unit = 0;
    // The uniform list is emptied while the block list stays filled. The second discovery has to
    // add the uniform again but must not append the block or its two parameters a second time.
    uniforms.clear();
    Device().ResolveComputeProgramResources(kernel, &blocks, &resources, &uniforms, true);
    ASSERT_EQ(resources.textures.size(), 1u);
    EXPECT_EQ(resources.textures[0].name, PropertyID("mine"));
    // Just the low 16 bits are replaced by the new unit: 0x70009 becomes 0x70000, and the upper
    // half passes through unchanged.
    EXPECT_EQ(resources.textures[0].unit, 0x70000);
    ASSERT_EQ(resources.texturePairs.size(), 1u);
    EXPECT_EQ(resources.texturePairs[0], std::make_pair(4u, 0u));
    EXPECT_EQ(resources.buffers[0].unit, 5);
    EXPECT_EQ(resources.randomWrites[0].unit, 3);
    EXPECT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].params.size(), 2u);
    EXPECT_EQ(uniforms.size(), 1u);
    Device().DestroyComputeProgram(kernel);
}

// A texture random-write target binds as an image at every draw; a later
// sampling of it waits for one texture-fetch barrier.
TEST_F(GlesCompute, RandomWriteTextureOfADraw)
{
    const TextureID texture = Device().CreateTextureID();
    const std::vector<uint8_t> pixels(4 * 4 * 4, 9);
    Device().UploadTexture2D(texture, 2, pixels.data(), pixels.size(), 4, 4, 4, 1, 0, 0, 0);
    const TextureRecordGLES* record = Device().FindTexture(texture);
    ASSERT_NE(record, nullptr);
    // Setting the target records it in slot 0. The image binding, and with it the write stamp,
    // comes with BeforeDrawCall, so the record is cleared in between.
    Device().SetRandomWriteTargetTexture(0, texture);
    m_Gles.Record().Clear();
    Device().BeforeDrawCall();
    EXPECT_EQ(m_Gles.Record().Count("glBindImageTexture"), 1) << m_Gles.AllCalls();
    // The arguments are the image unit, texture name, level 0, the layered flag, layer 0, the
    // access and the format. Unit 0 is the target's slot index.
    const std::string image = "glBindImageTexture(0, " + std::to_string(record->name) + ", 0, 1, 0, " + std::to_string(GL_READ_WRITE) +
                              ", " + std::to_string(record->internalFormat) + ")";
    // The line end is part of the search so that the whole call has to match up to its last
    // character.
    EXPECT_NE(m_Gles.AllCalls().find(image + "\n"), std::string::npos) << m_Gles.AllCalls();
    EXPECT_TRUE(Barriers().empty());
    const uint64_t written = record->writeTime;
    EXPECT_EQ(written, Device().GetBarrierState().counter) << "the flush after the binding advanced N to the write";

    // If the target stayed set, the next draw would bind the image again and stamp a new write.
    // Clearing it leaves a draw that samples the texture and nothing more.
    Device().ClearRandomWriteTargets();
    const GfxTextureBinding binding = {0, 4, texture};
    Device().SetTextures(ShaderStage::Fragment, 1, &binding);
    m_Gles.Record().Clear();
    Device().BeforeDrawCall();
    EXPECT_EQ(Barriers(), std::vector<std::string>{Barrier(GL_TEXTURE_FETCH_BARRIER_BIT)});
    EXPECT_EQ(m_Gles.Record().Count("glBindImageTexture"), 0);
    Device().DeleteTexture(texture);
}

// Group counts a kernel wrote reach an indirect dispatch behind the command
// barrier.
TEST_F(GlesCompute, IndirectDispatchOfKernelWrittenCounts)
{
    ComputeProgram* counts = Kernel("#version 310 es\nlayout(local_size_x = 1) in;\n"
                                    "layout(std430, binding = 0) buffer Args { uint groups[3]; };\n"
                                    "void main() { groups[0] = 3u; groups[1] = 1u; groups[2] = 1u; }\n");
    ComputeProgram* fill = Kernel(kFillKernel);
    ASSERT_NE(counts, nullptr);
    ASSERT_NE(fill, nullptr);
    const ComputeBufferID arguments = Device().CreateComputeBufferID();
    const ComputeBufferID values = Device().CreateComputeBufferID();
    Device().CreateComputeBuffer(arguments, 3, 4, 1);
    Device().CreateComputeBuffer(values, 16, 4, 0);
    Device().BindComputeBuffer(arguments, 0, -1, -1, true, true);
    Device().DispatchComputeProgram(counts, 1, 1, 1);
    Device().BindComputeBuffer(values, 0, -1, -1, true, true);
    // Cleared after both bindings and the first dispatch, so the barriers below come from the
    // indirect dispatch.
    m_Gles.Record().Clear();
    Device().DispatchComputeProgramIndirect(fill, arguments, 0);
    // The first kernel's write to the arguments is what calls for this barrier. The dispatch set,
    // 14380, lacks the command bit of 64, so an indirect dispatch has to let it out in addition;
    // afterwards the allowed set is the draw set again.
    EXPECT_EQ(Barriers(), std::vector<std::string>{Barrier(GL_COMMAND_BARRIER_BIT)});
    EXPECT_EQ(Device().GetBarrierState().allowed, kBarrierDrawSet);
    uint32_t read[16] = {};
    Device().GetComputeBufferData(values, read, sizeof(read));
    // Three groups of four invocations fill 12 values. Nothing was uploaded into this buffer, so
    // the last four also depend on a new compute buffer reading as zeros.
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(read[i], i < 12 ? i * 3u + 7u : 0u) << i;
    Device().DestroyComputeBuffer(arguments);
    Device().DestroyComputeBuffer(values);
    Device().DestroyComputeProgram(counts);
    Device().DestroyComputeProgram(fill);
}

// A recreated context releases the pool's idle buffers only: compute buffers,
// their counters, the shared counters and compute constant buffers are held,
// so they keep their names and contents, and kernels and counter copies go on.
TEST_F(GlesCompute, ComputeBuffersKeepTheirBuffersAcrossAContextRelease)
{
    ComputeProgram* kernel = Kernel(kFillKernel);
    ASSERT_NE(kernel, nullptr);
    const ComputeBufferID buffer = Device().CreateComputeBufferID();
    const ComputeBufferID count = Device().CreateComputeBufferID();
    Device().CreateComputeBuffer(buffer, 16, 4, 2);
    Device().CreateComputeBuffer(count, 1, 4, 0);
    std::vector<uint32_t> pattern(16);
    // The values 100 to 115 differ from the kernel's 3i + 7 at every index below 16, so kept
    // contents cannot be mistaken for the result of the dispatch at the end.
    for (uint32_t i = 0; i < pattern.size(); ++i)
        pattern[i] = 100 + i;
    Device().SetComputeBufferData(buffer, pattern.data(), pattern.size() * 4);
    Device().SetComputeBufferCounterValue(buffer, 5);
    // Moves the counter, now 5, into the shared buffer at byte offset 4, which is slot 1. The
    // release thus happens while the live count sits in the shared buffer, and the slot's owner
    // has to survive as well.
    Device().BindComputeBuffer(buffer, 0, 0, 4, true, false);
    const uint32_t blockSize = 16;
    ComputeBufferID block = 0;
    Device().CreateComputeConstantBuffers(1, &blockSize, &block);
    const ComputeBufferGLES* record = Device().FindComputeBuffer(buffer);
    ASSERT_NE(record, nullptr);
    const uint32_t dataName = record->data->GetName();
    const uint32_t counterName = record->counter->GetName();
    const uint32_t sharedName = Device().GetSharedCounterBuffer()->GetName();
    const uint32_t blockName = Device().GetComputeConstantBufferName(block);

    // Makes the next state check behave as if the context had been recreated. The release count of
    // 1 below confirms that this path ran; without it, unchanged names would prove nothing.
    m_Gles.Shell().SetContextCheckForTests({true, true});
    {
        LogCapture log;
        ASSERT_TRUE(Device().HandleInvalidState());
    }
    ASSERT_EQ(Device().GetContextReleaseCount(), 1);
    // The record is looked up again instead of trusting the earlier pointer across the release.
    record = Device().FindComputeBuffer(buffer);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->data->GetName(), dataName);
    EXPECT_EQ(record->counter->GetName(), counterName);
    EXPECT_EQ(Device().GetSharedCounterBuffer()->GetName(), sharedName);
    EXPECT_EQ(Device().GetCounterSlotOwner(1), buffer);
    EXPECT_EQ(Device().GetComputeConstantBufferName(block), blockName);
    std::vector<uint32_t> values(16, 0);
    Device().GetComputeBufferData(buffer, values.data(), values.size() * 4);
    EXPECT_EQ(values, pattern);

    // The count is still in the shared slot, so reading 5 shows that the copy finds the live value
    // there after the release. Offset 0 is the position in the destination buffer.
    Device().CopyComputeBufferCount(buffer, count, 0);
    uint32_t copied = 0;
    Device().GetComputeBufferData(count, &copied, 4);
    EXPECT_EQ(copied, 5u);
    Device().BindComputeBuffer(buffer, 0, -1, -1, true, true);
    Device().DispatchComputeProgram(kernel, 4, 1, 1);
    Device().GetComputeBufferData(buffer, values.data(), values.size() * 4);
    for (uint32_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(values[i], i * 3u + 7u) << i;

    Device().DestroyComputeConstantBuffers(1, &block);
    Device().DestroyComputeBuffer(count);
    Device().DestroyComputeBuffer(buffer);
    Device().DestroyComputeProgram(kernel);
}

TEST(GlesComputeWithout, NoComputeGivesNothing)
{
    GlesRecordedDevice gles;
    ASSERT_TRUE(gles.Start(kGLLevelES3, 16, 16));
    ASSERT_FALSE(gles.Caps().hasComputeShaders);
    const char text[] = "#version 310 es\nlayout(local_size_x = 1) in;\nvoid main() {}\n";
    EXPECT_EQ(gles.Device().CreateComputeProgram(reinterpret_cast<const uint8_t*>(text), sizeof(text) - 1), nullptr);
    // The id 9 was not handed out by the device. Without compute support creation does nothing, so
    // the id leads to no native buffer.
    gles.Device().CreateComputeBuffer(9, 4, 4, 0);
    EXPECT_EQ(gles.Device().GetNativeComputeBufferPointer(9), nullptr);
    const uint32_t size = 16;
    // The id starts at 7 so that the 0 expected below must have been written by the call: a caller
    // without compute gets an empty id and not its own leftover value.
    ComputeBufferID id = 7;
    gles.Device().CreateComputeConstantBuffers(1, &size, &id);
    EXPECT_EQ(id, 0u);
}
} // namespace
