/*
 * Checks that SetShaders takes an array of subprograms, one slot per shader stage, and fills in
 * matching arrays of programs, parameters and value pointers. The value streams of the stages in
 * use are packed one after another into a single buffer, and the pointers must refer to that
 * buffer as it stands at the end.
 */
#include "Runtime/GfxDevice/GraphicsHelper.h"

#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxSubProgram.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Tests/SheetValueLookupsFake.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"

namespace
{
TEST(GraphicsHelperTest, SetShadersPacksStagesInOrderAndPointsIntoTheFinalBuffer)
{
    FastPropertyName::InitializeRegistry();
    {
        // The inner scope destroys the sheet, parameters and lookups before the name registry is
        // cleaned up.
        SheetValueLookupsFake lookups;
        GpuProgramParameters vertexParameters;
        vertexParameters.AddValueParam("_A", 0, 0, 0, 1, 1, -1, 0);
        vertexParameters.ComputeValuesBufferSize();
        GpuProgramParameters fragmentParameters;
        fragmentParameters.AddVectorParam("_B", 1, 0, 0, 4, -1);
        fragmentParameters.ComputeValuesBufferSize();
        GpuProgram vertexProgram;
        GpuProgram fragmentProgram;
        SubProgram vertex;
        vertex.m_Parameters = &vertexParameters;
        vertex.m_GpuProgram = &vertexProgram;
        SubProgram fragment;
        fragment.m_Parameters = &fragmentParameters;
        fragment.m_GpuProgram = &fragmentProgram;

        ShaderPropertySheet sheet(MemLabel::Material);
        FastPropertyName a;
        a.Init("_A");
        sheet.SetFloat(a.index, 0, 2.5f);
        // Only slots 1 and 2 are filled, so the other four test the empty case.
        SubProgram* subs[kShaderStageCount] = {nullptr, &vertex, &fragment, nullptr, nullptr, nullptr};
        GpuProgram* programs[kShaderStageCount];
        const GpuProgramParameters* parameters[kShaderStageCount];
        const uint8_t* values[kShaderStageCount];
        for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
        {
            // Filled with non-null pointers first, so the nulls expected for unused stages must be
            // written by SetShaders.
            programs[stage] = &vertexProgram;
            values[stage] = reinterpret_cast<const uint8_t*>(&sheet);
        }
        dynamic_array<uint8_t> buffer(MemLabel::TempAlloc);
        GraphicsHelper::SetShaders(buffer, programs, parameters, values, subs, &sheet, nullptr);

        EXPECT_EQ(programs[1], &vertexProgram);
        EXPECT_EQ(programs[2], &fragmentProgram);
        EXPECT_EQ(parameters[2], &fragmentParameters);
        for (int32_t stage : {0, 3, 4, 5})
        {
            EXPECT_EQ(programs[stage], nullptr) << stage;
            EXPECT_EQ(parameters[stage], nullptr) << stage;
            EXPECT_EQ(values[stage], nullptr) << stage;
        }
        // The vertex stream first: its first entry holds _A's value.
        ASSERT_EQ(values[1], buffer.data());
        float first = 0;
        // The first 4 bytes are the entry's header word; the float follows it.
        std::memcpy(&first, values[1] + 4, sizeof(first));
        EXPECT_EQ(first, 2.5f);
        // Appending the second stage may move the buffer's storage, so a pointer taken before that
        // could lie outside this range.
        EXPECT_GT(values[2], values[1]);
        EXPECT_LT(values[2], buffer.data() + buffer.size());
    }
    FastPropertyName::CleanupRegistry();
}
} // namespace
