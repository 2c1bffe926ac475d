/*
 * Turns the instructions of a finished batch run into output in one of two ways: draw calls issued
 * on the device at once, or renderer requests handed to the camera services. Both ways go through
 * one walk, which first waits for the data's jobs and then calls back for each run and each nested
 * canvas in order. They share the lookup that resolves a run's material and refreshes its
 * depth-test state. The two small functions at the end set that depth test and pack the sorting
 * key.
 */
#include "Runtime/Canvas/CanvasDrawing.h"

#include "Runtime/Canvas/CanvasBatch.h"
#include "Runtime/Canvas/CanvasGeometry.h"
#include "Runtime/GfxDevice/Geometry/SharedGfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// The instruction walk both paths share: kind-1 instructions place the next
// nested canvas while any remain; every other instruction is a run.
void WalkInstructions(CanvasBatchData& data, int32_t nestedCount, const std::function<void(int32_t)>& nested,
                      const std::function<void(const CanvasInstruction&)>& run)
{
    // The loop reads an array that the jobs fill, so the wait has to come first.
    SyncCanvasJobs(data);
    int32_t cursor = 0;
    for (const CanvasInstruction& instruction : data.instructions)
    {
        if (instruction.kind == kCanvasDrawNested && cursor < nestedCount)
            nested(cursor++);
        else
            run(instruction);
    }
    // Nested canvases left over come last: with nestedCount 3 and a single nested instruction, the
    // callback gets 0 at that instruction, then 1 and 2 here.
    while (cursor < nestedCount)
        nested(cursor++);
}

int32_t GUIZTestModeID()
{
    FastPropertyName name;
    name.Init("korva_GUIZTestMode");
    return name.index;
}

// A run's material, its pass state asked again when it reads the global depth
// test: the state a material last built with may hold the other path's test.
Material* RunMaterial(const CanvasInstruction& instruction)
{
    if (instruction.kind != kCanvasDrawBatches || instruction.material == 0)
        return nullptr;
    // The instruction holds an ID, not a pointer, so the object is looked up on each walk and may
    // be gone. The type check has to precede the static_cast below.
    Object* object = DereferenceInstanceID(instruction.material);
    if (object == nullptr || !object->IsDerivedFrom(Material::GetClassRecordStatic()))
        return nullptr;
    auto* material = static_cast<Material*>(object);
    material->CheckStateProperty(GUIZTestModeID());
    return material;
}

bool IsEmptyBounds(const MinMaxAABB& bounds)
{
    return !bounds.IsValid();
}
} // namespace

void DrawCanvasBatches(CanvasBatchData& data, int32_t nestedCount, const std::function<void(int32_t)>& drawNested,
                       const std::function<void()>& setMatrices)
{
    // The callbacks capture by reference, which is fine because the walk calls them before it
    // returns.
    WalkInstructions(
        data, nestedCount, drawNested,
        [&](const CanvasInstruction& instruction)
        {
            // Repeated for each run, because a nested canvas may have drawn since the last one. It
            // also happens for a run whose material turns out to be null.
            if (setMatrices)
                setMatrices();
            Material* material = RunMaterial(instruction);
            if (material == nullptr)
                return;
            GfxDevice& device = GetGfxDevice();
            Shader* shader = material->GetShader();
            const int32_t subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
            const int32_t passCount = material->GetPassCount();
            // Passes are the outer loop, so the pass state is set once for all batches of the run.
            // Two passes over batches 4 and 5 draw 4, 5, then 4, 5 again.
            for (int32_t pass = 0; pass < passCount; ++pass)
            {
                // A null result means the pass can't be used and is skipped. Otherwise it gives
                // the channel mask that DrawBuffers needs below.
                const uint32_t* channels = material->SetPass(pass, GetDefaultPassContext(), subShader);
                if (channels == nullptr)
                    continue;
                for (int32_t b = instruction.firstBatch; b < instruction.firstBatch + instruction.batchCount; ++b)
                {
                    if (data.vertexBuffer == nullptr || data.indexBuffer == nullptr)
                        break;
                    // The batches array is a pool that may hold stale entries past those in use,
                    // so only the instruction's range says which ones to read.
                    const CanvasBatch& batch = data.batches[static_cast<size_t>(b)];
                    device.SetShaderPropertiesCopied(*batch.sheet);
                    const VertexStreamSource stream = {data.vertexBuffer->GetBuffer(), static_cast<uint32_t>(data.vertexStride)};
                    device.DrawBuffers(data.indexBuffer->GetBuffer(), &stream, 1, &batch.range, 1, data.vertexDeclaration, *channels);
                }
            }
        });
}

void EmitCanvasBatches(CanvasBatchData& data, const CanvasEmitContext& context, uint16_t& counter, int32_t nestedCount,
                       const std::function<void(int32_t)>& emitNested)
{
    WalkInstructions(data, nestedCount, emitNested,
                     [&](const CanvasInstruction& instruction)
                     {
                         // Counted before any early return, so a run that emits nothing still uses
                         // up a number. The counter is a reference, so a nested callback that
                         // shares it carries the numbering on.
                         ++counter;
                         if (IsEmptyBounds(context.bounds) || context.matrix == nullptr)
                             return;
                         // Called for its effect on the material's pass state; the request carries
                         // the instance ID, so the pointer is not needed.
                         RunMaterial(instruction);
                         CameraServices& cameras = GetCameraServices();
                         CanvasBatchRendererRequest request;
                         request.users = context.users;
                         request.vertexBuffer = data.vertexBuffer;
                         request.declaration = data.vertexDeclaration;
                         request.vertexStride = data.vertexStride;
                         request.indexBuffer = data.indexBuffer;
                         request.matrix = context.matrix;
                         request.canvasBatchOrder = counter;
                         // AABB takes centre and half size: bounds from 2 to 10 on an axis give
                         // centre 6 and extent 4.
                         request.localBounds = AABB((context.bounds.m_Min + context.bounds.m_Max) * 0.5f,
                                                    (context.bounds.m_Max - context.bounds.m_Min) * 0.5f);
                         request.material = instruction.material;
                         request.layer = context.layer;
                         request.sortingValue = context.sortingValue;
                         request.camera = context.camera;
                         CanvasBatchIntermediateRenderer* renderer = cameras.CreateCanvasBatchRenderer(request);
                         if (renderer == nullptr)
                             return;
                         for (int32_t b = instruction.firstBatch; b < instruction.firstBatch + instruction.batchCount; ++b)
                         {
                             const CanvasBatch& batch = data.batches[static_cast<size_t>(b)];
                             cameras.AddCanvasSubBatch(*renderer, batch.range, *batch.sheet);
                         }
                     });
}

void SetGUIZTestMode(float mode)
{
    // Without a default pass context the call does nothing.
    if (ShaderPassContext* context = GetDefaultPassContextPtr())
        context->properties.SetFloat(GUIZTestModeID(), 0, mode);
}

// Packs both values so that a plain unsigned comparison sorts by layer first, then by order. Layer
// 0, order 0 gives 0x80008000; layer -1, order 5 gives 0x7FFF8005 and so sorts before it. The
// order must lie in -32768 to 32767 to stay within the lower 16 bits.
uint32_t CanvasSortingValue(int32_t sortingLayerIndex, int32_t sortingOrder)
{
    const uint32_t layer = (static_cast<uint32_t>(sortingLayerIndex) << 16) ^ 0x80000000u;
    return layer | static_cast<uint32_t>(sortingOrder + 32768);
}
