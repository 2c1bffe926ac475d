/*
 * Replays a recorded byte stream of rendering commands in two walks over the same bytes. Prepare
 * turns object ids into pointers, fills render nodes, takes temporary textures and writes the
 * results back into the payloads. Execute reads those payloads and issues the state changes and
 * draws, so a buffer has to be prepared first, with the same queue. Material data and temporary
 * textures taken by Prepare are held until ReleaseTemporaries. CommandBufferList holds a reference
 * to each buffer under its event and forwards these calls in the order the buffers were added.
 */
#include "Runtime/Renderers/CommandBuffer.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Renderers/MeshNodeDraws.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"

namespace RC = RenderCommands;

namespace
{
// Payload sizes as the stream lays them out, checked against the table.
static_assert(sizeof(RC::DrawRenderer) == 40 && sizeof(RC::DrawMesh) == 104 && sizeof(RC::DrawProcedural) == 104 &&
              sizeof(RC::DrawProceduralIndirect) == 104 && sizeof(RC::DrawMeshInstanced) == 40 && sizeof(RC::SetRenderTarget) == 32 &&
              sizeof(RC::SetRenderTargetMulti) == 272 && sizeof(RC::Blit) == 72 && sizeof(RC::ClearRenderTarget) == 28 &&
              sizeof(RC::GetTemporaryRT) == 40 && sizeof(RC::ReleaseTemporaryRT) == 4 && sizeof(RC::SetGlobalFloat) == 8 &&
              sizeof(RC::SetGlobalVector) == 20 && sizeof(RC::SetGlobalMatrix) == 68 && sizeof(RC::SetGlobalTexture) == 24 &&
              sizeof(RC::SetGlobalBuffer) == 8 && sizeof(RC::SetGlobalArray) == 8 && sizeof(RC::SetShadowSamplingMode) == 24 &&
              sizeof(RC::IssuePluginEvent) == 16);

// Indexed by command code, so the order here has to follow the codes. The entries for 16 to 18
// cover just the array header; the elements that follow it in the stream are added by CommandEnd.
constexpr size_t kPayloadSizes[kRenderCommandCount] = {
    sizeof(RC::DrawRenderer),      sizeof(RC::DrawMesh),        sizeof(RC::DrawProcedural),       sizeof(RC::DrawProceduralIndirect),
    sizeof(RC::DrawMeshInstanced), sizeof(RC::SetRenderTarget), sizeof(RC::SetRenderTargetMulti), sizeof(RC::Blit),
    sizeof(RC::ClearRenderTarget), sizeof(RC::GetTemporaryRT),  sizeof(RC::ReleaseTemporaryRT),   sizeof(RC::SetGlobalFloat),
    sizeof(RC::SetGlobalVector),   sizeof(RC::SetGlobalMatrix), sizeof(RC::SetGlobalTexture),     sizeof(RC::SetGlobalBuffer),
    sizeof(RC::SetGlobalArray),    sizeof(RC::SetGlobalArray),  sizeof(RC::SetGlobalArray),       sizeof(RC::SetShadowSamplingMode),
    sizeof(RC::IssuePluginEvent),
};

// The alignment has to be a power of two, since the mask clears the low bits. With 8, a value of
// 13 becomes 16 and 16 stays 16.
constexpr size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

// Payloads of these codes start on an 8-byte boundary of the stream, the others straight after the
// 4-byte code. Whatever writes the stream has to agree with this list, or the walk reads from the
// wrong offset.
bool HasPointerPayload(uint32_t code)
{
    return code <= 7 || code == 9 || code == 14 || code == 19 || code == 20;
}

// Bytes per element of the array commands 16 to 18.
size_t ArrayElementSize(uint32_t code)
{
    return code == kRenderCommandSetGlobalFloatArray ? 4 : code == kRenderCommandSetGlobalVectorArray ? 16 : 64;
}

// Relies on the three array codes being consecutive, as does the kind computed from them in
// ExecuteGlobalCommand.
bool IsArrayCommand(uint32_t code)
{
    return code >= kRenderCommandSetGlobalFloatArray && code <= kRenderCommandSetGlobalMatrixArray;
}

// Name ids from this value up stand for built-in vectors and ids below its negative for built-in
// matrices. Ordinary property ids lie between the two.
constexpr int32_t kBuiltinVectorTag = 0x40000000;
constexpr int32_t kBuiltinIndexMask = 0x3FFFFFFF;

// The low 30 bits are the slot: id 0x40000003 is vector slot 3.
bool IsBuiltinVectorID(int32_t id)
{
    return id >= kBuiltinVectorTag;
}

// Taken as unsigned bits, these ids run from 0x80000000 to 0xBFFFFFFF, so the same mask yields the
// slot: 0x80000002 is matrix slot 2.
bool IsBuiltinMatrixID(int32_t id)
{
    return id < -kBuiltinVectorTag;
}

// Copies the 16 floats in the matrix's own storage order, without transposing, so the stream has
// to hold them in that order.
Matrix4x4f ToMatrix(const float values[16])
{
    Matrix4x4f matrix;
    std::memcpy(matrix.GetPtr(), values, sizeof(float) * 16);
    return matrix;
}

// The name is looked up on the first call and the index kept for later ones.
int32_t MainTexID()
{
    static const int32_t s_ID = []
    {
        FastPropertyName name;
        name.Init("_MainTex");
        return name.index;
    }();
    return s_ID;
}

// Null for a null shader, for one without a parsed form and for one without an active sub-shader.
// PassRange relies on this to treat all three as having no passes.
Quenlar::SubShader* ActiveSubShader(Shader* shader)
{
    Quenlar::ParsedShader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    return parsed != nullptr ? parsed->GetActiveSubShader() : nullptr;
}

// The passes a draw applies: pass -1 is every one; a pass outside the
// sub-shader logs the command's message once and applies none.
bool PassRange(Shader* shader, int32_t pass, const char* command, int32_t& first, int32_t& end)
{
    // Without a sub-shader the count is 0, so any explicit index is refused below and -1 gives an
    // empty range.
    Quenlar::SubShader* subShader = ActiveSubShader(shader);
    const int32_t count = subShader != nullptr ? static_cast<int32_t>(subShader->m_Passes.size()) : 0;
    if (pass == -1)
    {
        // With no passes this is the range 0 to 0 and still a success: the caller's loop runs zero
        // times and nothing is logged.
        first = 0;
        end = count;
        return true;
    }
    if (pass < 0 || pass >= count)
    {
        LogMessageOnce(Format("RenderingCommandBuffer: invalid pass index %i in %s", pass, command), kLogError);
        return false;
    }
    // A half-open range: with three passes, pass 1 gives 1 to 2, while pass 3 has been refused
    // above.
    first = pass;
    end = pass + 1;
    return true;
}

// The active sub-shader is used without a check, so the pass has to come from a range PassRange
// accepted for the same shader. Callers take a null result to mean that this pass draws nothing.
const uint32_t* ApplyCommandPass(const SharedMaterialData& data, ShaderPassContext& state, Shader* shader, int32_t pass)
{
    return Material::ApplyPassShared(data, state, shader, *ActiveSubShader(shader)->m_Passes[pass], nullptr, nullptr);
}

// Leaves the node without renderer, materials or overrides. Prepare uses it both on a node it is
// about to fill and on one whose fill failed, so that no half-written draw stays in the queue.
void ClearNode(RenderNode& node)
{
    RenderNode::ClearClassData(node);
    node.materials = nullptr;
    node.materialCount = 0;
    node.data.propertyOverrides = nullptr;
    node.renderer = nullptr;
}

// The render targets active before a buffer ran, bound again after it when
// it changed them.
struct ActiveTargets
{
    // Only the first count entries of the two arrays are filled. The pointers are borrowed; no
    // reference is taken.
    int32_t count = 0;
    RenderSurfaceBase* colors[RC::SetRenderTargetMulti::kMaxColors] = {};
    RenderTexture* textures[RC::SetRenderTargetMulti::kMaxColors] = {};
    RenderSurfaceBase* depth = nullptr;

    void Remember(GfxDevice& device)
    {
        // At least one target is remembered, even if the device reports none, and no more than the
        // arrays can hold.
        count = std::clamp(device.GetActiveRenderTargetCount(), 1, RC::SetRenderTargetMulti::kMaxColors);
        for (int32_t i = 0; i < count; ++i)
        {
            colors[i] = device.GetActiveRenderColorSurface(i);
            // The texture is kept beside its surface because Restore hands both to
            // SetActiveSurfaces.
            textures[i] = RenderTexture::GetActive(i);
        }
        depth = device.GetActiveRenderDepthSurface();
    }
    void Restore() { RenderTexture::SetActiveSurfaces(count, colors, depth, textures, 0, -1, 0, 0); }
};
} // namespace

// Offsets count from the start of the stream. For a command at offset 8, a pointer payload moves
// from 12 up to 16, while a plain one starts at 12.
size_t RenderCommandPayloadOffset(uint32_t code, size_t commandOffset)
{
    return HasPointerPayload(code) ? AlignUp(commandOffset + 4, 8) : commandOffset + 4;
}

// An unknown code gives 0, which no real command has; CommandEnd uses that to recognise it.
size_t RenderCommandPayloadSize(uint32_t code)
{
    return code < kRenderCommandCount ? kPayloadSizes[code] : 0;
}

// ---- RenderingCommandBuffer ----

RenderingCommandBuffer::RenderingCommandBuffer()
{
}

// Gives back what the last Prepare took and then the references AddPropertySheet added.
RenderingCommandBuffer::~RenderingCommandBuffer()
{
    ReleaseTemporaries();
    for (ShaderPropertySheet* sheet : m_PropertySheets)
        sheet->Release();
}

// Draw commands name a sheet by its position in this list, so sheets have to be added in the order
// the recorded indices expect. The buffer holds its own reference until it is destroyed.
void RenderingCommandBuffer::AddPropertySheet(ShaderPropertySheet& sheet)
{
    sheet.AddRef();
    m_PropertySheets.push_back(&sheet);
}

// Entries whose texture could not be had are skipped. If a name was taken twice, the first texture
// that exists is returned.
RenderTexture* RenderingCommandBuffer::GetTemporary(int32_t nameID) const
{
    for (const auto& [id, texture] : m_Temporaries)
        if (id == nameID && texture != nullptr)
            return texture;
    return nullptr;
}

// Copies the bytes out, so the stream's storage need not be aligned for the payload type. There is
// no bounds check here: the offset has to come from Walk or from a check like the one in
// CommandEnd.
template <class Payload> Payload RenderingCommandBuffer::Read(size_t offset) const
{
    Payload payload;
    std::memcpy(&payload, m_Stream.data() + offset, sizeof(Payload));
    return payload;
}

// Overwrites a payload in place and leaves the stream's length alone, so the offsets of a walk in
// progress stay valid. This is how Prepare passes its results on to Execute.
template <class Payload> void RenderingCommandBuffer::Write(size_t offset, const Payload& payload)
{
    std::memcpy(m_Stream.data() + offset, &payload, sizeof(Payload));
}

// Returns the offset just past the command, or 0 for one that can't be read. Zero can't be a real
// end, as the code alone takes four bytes.
size_t RenderingCommandBuffer::CommandEnd(uint32_t code, size_t offset) const
{
    // A payload, or an array's count of elements, that would end past the
    // stream's end is treated as an unknown command: the walk never reads past it.
    const size_t size = m_Stream.size();
    const size_t payload = RenderCommandPayloadOffset(code, offset);
    const size_t fixed = RenderCommandPayloadSize(code);
    // The payload's start is compared first, because size - payload is unsigned and would wrap
    // round if the start lay past the end.
    if (fixed == 0 || payload > size || size - payload < fixed)
        return 0;
    size_t end = payload + fixed;
    if (IsArrayCommand(code))
    {
        const int32_t count = Read<RC::SetGlobalArray>(payload).count;
        // Dividing the bytes left avoids an overflow that multiplying a huge count could cause.
        // With 100 bytes left, a vector array of 16-byte elements may have 6 of them; 7 is
        // refused.
        if (count < 0 || static_cast<size_t>(count) > (size - end) / ArrayElementSize(code))
            return 0;
        end += static_cast<size_t>(count) * ArrayElementSize(code);
    }
    return end;
}

// Calls visit with the code and payload offset of each command, in stream order. A visitor may
// rewrite its payload but must not resize the stream. A renderer draw at offset 0 has its payload
// at 8 and ends at 48, where the next code is read.
template <class Visit> void RenderingCommandBuffer::Walk(Visit&& visit)
{
    // Not a valid code, so a message that shows it as the previous command means that the very
    // first one was unreadable.
    uint32_t previous = kRenderCommandCount;
    size_t offset = 0;
    // Fewer than four bytes left can't hold a code and end the walk without a message.
    while (offset + 4 <= m_Stream.size())
    {
        const uint32_t code = Read<uint32_t>(offset);
        const size_t end = CommandEnd(code, offset);
        if (end == 0)
        {
            // The length of an unreadable command isn't known, so the next one can't be found and
            // the walk stops. Commands before it have already been visited.
            LogUnknownCommand(code, previous);
            return;
        }
        visit(code, RenderCommandPayloadOffset(code, offset));
        previous = code;
        // Keeps each code on a 4-byte boundary, which the payload offsets build on.
        offset = AlignUp(end, 4);
    }
}

// Handles the commands that change global shader state, for both Execute and ExecuteInShadowPass.
// With builtinSlots set, tagged ids write straight to the device's built-in tables; without it
// they go to the property sheet like any other id. Returns whether the code was one of these.
bool RenderingCommandBuffer::ExecuteGlobalCommand(ShaderPassContext& state, uint32_t code, size_t payload, bool builtinSlots)
{
    switch (code)
    {
    case kRenderCommandGetTemporaryRT:
    {
        const auto command = Read<RC::GetTemporaryRT>(payload);
        RenderTexture* texture = nullptr;
        // Prepare has already taken the texture; here it is only looked up by name and published
        // as a global. If none was obtained, the lookup logs a warning and the property keeps its
        // value.
        if (ResolveRenderTarget(0, command.nameID, "Temporary Render Target", texture))
            state.properties.SetTexture(command.nameID, texture);
        return true;
    }
    case kRenderCommandSetGlobalFloat:
    {
        const auto command = Read<RC::SetGlobalFloat>(payload);
        state.properties.SetFloat(command.nameID, 0, command.value);
        return true;
    }
    case kRenderCommandSetGlobalVector:
    {
        const auto command = Read<RC::SetGlobalVector>(payload);
        // Masked before the id is known to be tagged; the result is used only inside the branch
        // that checks the tag. The mask can't give a negative slot, so testing the upper bound is
        // enough.
        const int32_t slot = command.nameID & kBuiltinIndexMask;
        // A tagged id past the device's table names no slot.
        if (builtinSlots && IsBuiltinVectorID(command.nameID))
        {
            if (slot < kBuiltinVectorCount)
                GetGfxDevice().GetBuiltinVector(slot) = {command.value[0], command.value[1], command.value[2], command.value[3]};
        }
        else
            state.properties.SetVector(command.nameID,
                                       ShaderVector4f{command.value[0], command.value[1], command.value[2], command.value[3]}, 0);
        return true;
    }
    case kRenderCommandSetGlobalMatrix:
    {
        const auto command = Read<RC::SetGlobalMatrix>(payload);
        const int32_t slot = command.nameID & kBuiltinIndexMask;
        if (builtinSlots && IsBuiltinMatrixID(command.nameID))
        {
            if (slot < kBuiltinMatrixCount)
                GetGfxDevice().GetBuiltinMatrix(slot) = ToMatrix(command.value);
        }
        else
            state.properties.SetMatrix(command.nameID, ToMatrix(command.value), 0);
        return true;
    }
    case kRenderCommandSetGlobalTexture:
    {
        auto command = Read<RC::SetGlobalTexture>(payload);
        // Type -1 means the texture Prepare found from the object id is set as it is. For other
        // types the target is looked up now, and a failed lookup leaves the property alone.
        if (command.builtinType == -1 ||
            ResolveRenderTarget(command.builtinType, command.targetNameID, "SetGlobalTexture", command.resolved))
            state.properties.SetTexture(command.nameID, command.resolved);
        return true;
    }
    case kRenderCommandSetGlobalBuffer:
    {
        const auto command = Read<RC::SetGlobalBuffer>(payload);
        state.properties.SetBuffer(command.nameID, command.buffer, 0);
        return true;
    }
    case kRenderCommandSetGlobalFloatArray:
    case kRenderCommandSetGlobalVectorArray:
    case kRenderCommandSetGlobalMatrixArray:
    {
        const auto command = Read<RC::SetGlobalArray>(payload);
        // 0 for floats, 1 for vectors and 2 for matrices.
        const int32_t kind = static_cast<int32_t>(code - kRenderCommandSetGlobalFloatArray);
        // The elements are read directly from the stream, right after the 8-byte header: a payload
        // at 20 has its data at 28. CommandEnd has already checked that count elements fit.
        state.properties.SetArray(command.nameID, kind, m_Stream.data() + payload + sizeof(command), ArrayElementSize(code),
                                  static_cast<size_t>(command.count));
        return true;
    }
    // Codes without a case change nothing. A release of a temporary also ends up here: its texture
    // stays available until ReleaseTemporaries.
    default:
        return false;
    }
}

void RenderingCommandBuffer::LogUnknownCommand(uint32_t code, uint32_t previous) const
{
    LogMessageOnce(Format("Unknown RenderingCommandBuffer command: %d (previous command: %d) in %s", static_cast<int32_t>(code),
                          static_cast<int32_t>(previous), m_Name.c_str()),
                   kLogError);
}

// An index outside the list, such as a negative one, gives null, which the draws take as having no
// extra properties.
const ShaderPropertySheet* RenderingCommandBuffer::GetPropertySheet(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_PropertySheets.size() ? m_PropertySheets[static_cast<size_t>(index)] : nullptr;
}

// Both outputs are null when the material no longer exists. Otherwise the data is kept in
// m_RetainedMaterialData, so that the raw pointer written into the stream stays valid from Prepare
// to ReleaseTemporaries.
void RenderingCommandBuffer::RetainMaterial(int32_t material, Shader*& shader, SharedMaterialData*& data)
{
    shader = nullptr;
    data = nullptr;
    Material* object = PPtr<Material>(material);
    if (object == nullptr)
        return;
    shader = object->GetShader();
    data = object->AcquireSharedMaterialData();
    if (data != nullptr)
        m_RetainedMaterialData.push_back(data);
}

// The texture is both input and output. Type 1 is the target active at this moment, types from 2
// up come from the camera's table, and other types go by temporary name. False means a warning was
// logged and the caller should skip its command.
bool RenderingCommandBuffer::ResolveRenderTarget(int32_t builtinType, int32_t nameID, const char* what, RenderTexture*& texture)
{
    if (builtinType == 1)
    {
        // The answer depends on when this is called, so commands that use type 1 have to ask
        // during Execute, after the earlier commands have run.
        texture = RenderTexture::GetActive(0);
        return true;
    }
    if (builtinType >= 2 && builtinType < kBuiltinTargetCount)
    {
        texture = m_BuiltinTargets[builtinType];
        // A camera rendering to the screen has no texture for type 2: the back buffer.
        if (builtinType == 2 || texture != nullptr)
            return true;
        LogMessageOnce(
            Format("CommandBuffer: built-in render texture type %i not found while executing %s (%s)", builtinType, m_Name.c_str(), what),
            kLogWarning);
        return false;
    }
    // Without a name the caller's texture stands, including null, which the target commands take
    // as the back buffer.
    if (nameID == -1)
        return true;
    texture = GetTemporary(nameID);
    if (texture != nullptr)
        return true;
    LogMessageOnce(Format("CommandBuffer: temporary render texture %s not found while executing %s (%s)", FastPropertyName::GetName(nameID),
                          m_Name.c_str(), what),
                   kLogWarning);
    return false;
}

// Resolves what the commands refer to and writes it into their payloads. It follows stream order,
// so a temporary has to be requested before the blit that reads it.
void RenderingCommandBuffer::Prepare(RenderNodeQueue& queue)
{
    if (m_Stream.empty())
        return;
    RenderManager* manager = GetRenderManagerPtr();
    // Without a render manager or current camera the whole table is null: type 2 then means the
    // back buffer and higher types fail to resolve.
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    for (int32_t i = 0; i < kBuiltinTargetCount; ++i)
        m_BuiltinTargets[i] = camera != nullptr ? camera->GetTargetRenderTexture(i) : nullptr;

    // Every draw's node is reserved in one step. The nodes' records (the
    // renderers' fills, the mesh draws' data) come from 32 KiB blocks of the
    // queue's node data, which lives as long as the nodes.
    uint32_t nextNode = queue.ReserveNodes(m_RenderNodeCount);
    // One past the last reserved node. Draws beyond it get no node, even if the stream holds more
    // of them than m_RenderNodeCount.
    const uint32_t endNode = nextNode + m_RenderNodeCount;
    std::optional<PageAllocatorChunk> nodeData;
    // Only made when there are nodes. The draws below dereference it only after takeNode gave them
    // one, which implies a count above zero.
    if (m_RenderNodeCount != 0)
        nodeData.emplace(queue.GetNodeDataAllocator());
    const auto takeNode = [&]() -> RenderNode*
    {
        // Does not move nextNode itself: the caller still needs the index and advances it when it
        // has finished.
        if (nextNode >= endNode)
            return nullptr;
        RenderNode& node = queue.GetNodes()[nextNode];
        ClearNode(node);
        return &node;
    };

    Walk(
        [&](uint32_t code, size_t payload)
        {
            switch (code)
            {
            case kRenderCommandDrawRenderer:
            {
                auto command = Read<RC::DrawRenderer>(payload);
                // The stream may still hold results of an earlier Prepare. They are reset first,
                // so that a draw that can't be resolved now doesn't run with old pointers.
                command.shader = nullptr;
                command.materialData = nullptr;
                command.nodeIndex = -1;
                // An object of another type gives null, just like one that no longer exists.
                BaseRenderer* renderer = dynamic_cast<BaseRenderer*>(PPtr<Object>(command.renderer).operator Object*());
                Material* material = PPtr<Material>(command.material);
                RenderNode* node = takeNode();
                if (node != nullptr && renderer != nullptr && material != nullptr)
                {
                    RetainMaterial(command.material, command.shader, command.materialData);
                    const uint32_t index = nextNode;
                    // Runs before the node is filled, so changes made by the callbacks can still
                    // be picked up. The node array is fetched from the queue again afterwards
                    // rather than kept across the call.
                    renderer->InvokeWillRenderCallbacks();
                    RenderNodeFillRequest request{renderer, 0.0f, index, &*nodeData};
                    const uint32_t filled = renderer->FillRenderNode(queue.GetNodes(), request);
                    // A renderer with nothing to draw returns ~0u, stored as -1, which Execute
                    // skips. The node is then cleared, as the fill may have touched it.
                    command.nodeIndex = filled == ~0u ? -1 : static_cast<int32_t>(filled);
                    if (command.nodeIndex == -1)
                        ClearNode(queue.GetNodes()[index]);
                }
                // A node is used up even when the draw failed, so each draw has its own place in
                // the reserved range.
                nextNode += node != nullptr ? 1 : 0;
                Write(payload, command);
                break;
            }
            case kRenderCommandDrawMesh:
            case kRenderCommandDrawMeshInstanced:
            {
                // Both commands prepare the same mesh node and differ only in payload layout, so
                // the fields are read and written back through the matching type.
                const bool instanced = code == kRenderCommandDrawMeshInstanced;
                auto mesh = instanced ? Read<RC::DrawMeshInstanced>(payload).mesh : Read<RC::DrawMesh>(payload).mesh;
                auto materialID = instanced ? Read<RC::DrawMeshInstanced>(payload).material : Read<RC::DrawMesh>(payload).material;
                Shader* shader = nullptr;
                SharedMaterialData* data = nullptr;
                int32_t nodeIndex = -1;
                Mesh* meshObject = PPtr<Mesh>(mesh);
                RenderNode* node = takeNode();
                if (node != nullptr && meshObject != nullptr && static_cast<Material*>(PPtr<Material>(materialID)) != nullptr)
                {
                    RetainMaterial(materialID, shader, data);
                    // The mesh's changes reach the device before its data is taken.
                    if ((meshObject->GetMeshFlags() & (Mesh::kVertexDataDirty | Mesh::kIndexDataDirty)) != 0)
                        meshObject->UploadMeshData();
                    // If no memory is to be had, nodeIndex stays -1 and the draw is skipped later.
                    if (void* memory = AllocateRenderNodeData(*nodeData, sizeof(MeshRenderData)))
                    {
                        // The record is built inside a block of the node data, where nothing
                        // destroys it by itself. The cleanup function set with it ties that to the
                        // node.
                        node->perClassData = new (memory) MeshRenderData(meshObject->AcquireRenderData());
                        node->cleanup = MeshNodeRelease;
                        nodeIndex = static_cast<int32_t>(nextNode);
                    }
                }
                nextNode += node != nullptr ? 1 : 0;
                if (instanced)
                {
                    auto command = Read<RC::DrawMeshInstanced>(payload);
                    command.shader = shader;
                    command.materialData = data;
                    command.nodeIndex = nodeIndex;
                    Write(payload, command);
                }
                else
                {
                    auto command = Read<RC::DrawMesh>(payload);
                    command.shader = shader;
                    command.materialData = data;
                    command.nodeIndex = nodeIndex;
                    Write(payload, command);
                }
                break;
            }
            case kRenderCommandDrawProcedural:
            {
                // Procedural draws have no mesh or renderer, so they take no render node and only
                // the material is resolved.
                auto command = Read<RC::DrawProcedural>(payload);
                RetainMaterial(command.material, command.shader, command.materialData);
                Write(payload, command);
                break;
            }
            case kRenderCommandDrawProceduralIndirect:
            {
                auto command = Read<RC::DrawProceduralIndirect>(payload);
                RetainMaterial(command.material, command.shader, command.materialData);
                Write(payload, command);
                break;
            }
            case kRenderCommandSetRenderTarget:
            {
                auto command = Read<RC::SetRenderTarget>(payload);
                // Only the object id is resolved here. Built-in types and names wait for Execute,
                // because the active target can change as the commands run.
                command.resolved = PPtr<RenderTexture>(command.texture);
                Write(payload, command);
                break;
            }
            case kRenderCommandSetRenderTargetMulti:
            {
                auto command = Read<RC::SetRenderTargetMulti>(payload);
                for (int32_t i = 0; i < RC::SetRenderTargetMulti::kMaxColors; ++i)
                {
                    command.resolvedColors[i] = PPtr<RenderTexture>(command.colorTextures[i]);
                    // Surfaces are filled in by Execute, once the textures are known to be
                    // created; until then none of an earlier frame may remain.
                    command.colorSurfaces[i] = nullptr;
                }
                command.resolvedDepth = PPtr<RenderTexture>(command.depthTexture);
                command.depthSurface = nullptr;
                Write(payload, command);
                break;
            }
            case kRenderCommandBlit:
            {
                auto command = Read<RC::Blit>(payload);
                command.resolvedSource = PPtr<RenderTexture>(command.sourceTexture);
                // A texture id takes precedence over a type or name. Type 1 is left to Execute,
                // since the active target is not yet the one the blit will see.
                if (command.resolvedSource == nullptr && command.sourceType != 1)
                    ResolveRenderTarget(command.sourceType, command.sourceNameID, "Blit source", command.resolvedSource);
                command.resolvedDestination = PPtr<RenderTexture>(command.destinationTexture);
                Material* material = PPtr<Material>(command.material);
                command.blitFlags = ImageFilters::kBlitBindDestination;
                // The source can only be set as the main texture if there is one and the material
                // declares _MainTex.
                if (command.resolvedSource != nullptr && material != nullptr && material->HasProperty(MainTexID()))
                    command.blitFlags |= ImageFilters::kBlitSetMainTexture;
                RetainMaterial(command.material, command.shader, command.materialData);
                Write(payload, command);
                break;
            }
            case kRenderCommandGetTemporaryRT:
            {
                auto command = Read<RC::GetTemporaryRT>(payload);
                RenderTexturePool* pool = GetRenderTexturePool();
                // No device here renders in a stereo mode: never VR usage 2.
                const int32_t vrUsage = 0;
                RenderTexture* texture = pool != nullptr
                                             ? pool->GetTempBuffer(command.width, command.height, command.depthFormat, command.colorFormat,
                                                                   0, command.colorSpaceMode, vrUsage, command.antiAliasing)
                                             : nullptr;
                if (texture != nullptr)
                    texture->SetFilterMode(command.filterMode);
                // Recorded even when the pool gave nothing. GetTemporary passes over such entries,
                // so a later use of the name logs a warning.
                m_Temporaries.push_back(std::make_pair(command.nameID, texture));
                command.resolved = texture;
                Write(payload, command);
                break;
            }
            case kRenderCommandSetGlobalTexture:
            {
                auto command = Read<RC::SetGlobalTexture>(payload);
                command.resolved = PPtr<RenderTexture>(command.texture);
                Write(payload, command);
                break;
            }
            case kRenderCommandSetShadowSamplingMode:
            {
                auto command = Read<RC::SetShadowSamplingMode>(payload);
                command.resolved = PPtr<RenderTexture>(command.texture);
                Write(payload, command);
                break;
            }
            // The remaining commands carry plain values and need nothing resolved.
            default:
                break;
            }
        });
}

// Runs the prepared commands. A command that can't be resolved is skipped and the walk goes on
// with the next one. Targets and the shadow map's sampling state are put back at the end.
void RenderingCommandBuffer::Execute(ShaderPassContext& state, RenderNodeQueue& queue)
{
    if (m_Stream.empty() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Held across the whole walk, because the draws below set object matrices on the device.
    DeviceMatricesState savedMatrices(device);
    ActiveTargets before;
    // Has to come before the walk, as the first target command replaces what is bound.
    before.Remember(device);
    bool targetsChanged = false;
    RenderTexture* shadowTexture = nullptr;
    int32_t shadowFilterMode = 0;

    Walk(
        [&](uint32_t code, size_t payload)
        {
            switch (code)
            {
            case kRenderCommandDrawRenderer:
            {
                const auto command = Read<RC::DrawRenderer>(payload);
                // The sign is tested before the cast, since -1 as an unsigned value would be a
                // huge index. Draws that Prepare could not resolve stop here.
                if (command.nodeIndex < 0 || static_cast<size_t>(command.nodeIndex) >= queue.size() || command.materialData == nullptr)
                    break;
                const RenderNode& node = queue.GetNode(static_cast<size_t>(command.nodeIndex));
                int32_t first = 0, passEnd = 0;
                if (node.singleDraw == nullptr || !PassRange(command.shader, command.pass, "DrawRenderer", first, passEnd))
                    break;
                const int32_t count = node.data.staticBatchSubMeshCount;
                // In a static batch the sub-mesh is held to the batch's own range: with first 5
                // and count 3, a request for 7 gives 5 + 2 = 7. With count 0 the request is added
                // unclamped.
                const int32_t subMesh =
                    node.data.staticBatchFirstSubMesh + (count != 0 ? std::min<int32_t>(command.subMesh, count - 1) : command.subMesh);
                // The matrix is the same for each pass, so it is set once before the loop.
                SetupObjectMatrix(node.worldMatrix, static_cast<uint32_t>(node.transformType));
                for (int32_t p = first; p < passEnd; ++p)
                {
                    const uint32_t* channels = ApplyCommandPass(*command.materialData, state, command.shader, p);
                    if (channels != nullptr)
                        node.singleDraw(queue.GetNodes(), static_cast<uint32_t>(command.nodeIndex), channels,
                                        static_cast<uint32_t>(subMesh));
                }
                break;
            }
            case kRenderCommandDrawMesh:
            {
                const auto command = Read<RC::DrawMesh>(payload);
                if (command.nodeIndex < 0 || static_cast<size_t>(command.nodeIndex) >= queue.size() || command.materialData == nullptr)
                    break;
                int32_t first = 0, passEnd = 0;
                if (!PassRange(command.shader, command.pass, "DrawMesh", first, passEnd))
                    break;
                const Matrix4x4f matrix = ToMatrix(command.matrix);
                // The scale class is worked out from the matrix, as the command carries none.
                SetupObjectMatrix(matrix, static_cast<uint32_t>(ClassifyMatrixScale(matrix, 0.00001f)));
                const auto* record = static_cast<const MeshRenderData*>(queue.GetNode(static_cast<size_t>(command.nodeIndex)).perClassData);
                const ShaderPropertySheet* sheet = GetPropertySheet(command.propertySheet);
                for (int32_t p = first; p < passEnd; ++p)
                {
                    const uint32_t* channels = ApplyCommandPass(*command.materialData, state, command.shader, p);
                    // Without a record or channels the pass has been applied but there is nothing
                    // to draw; the next pass is still tried.
                    if (channels == nullptr || record == nullptr)
                        continue;
                    // Comes after the pass is applied, so the draw's own properties lie on top of
                    // the pass's. It is repeated for each pass for that reason.
                    if (sheet != nullptr)
                        device.SetShaderPropertiesShared(*sheet);
                    MeshBuffers buffers;
                    DrawBuffersRange range;
                    // False means this sub-mesh gives no draw, and buffers and range are not used.
                    if (SetupSubMeshDraw(*record, *channels, command.subMesh, buffers, range, 0))
                        device.DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.vertexStreamCount, &range, 1,
                                           buffers.vertexDeclaration, *channels);
                }
                break;
            }
            case kRenderCommandDrawProcedural:
            case kRenderCommandDrawProceduralIndirect:
            {
                const bool indirect = code == kRenderCommandDrawProceduralIndirect;
                // Both views are read from the same 104 bytes. The material, shader, pass, matrix
                // and sheet are taken from the plain view for either command, so the two structs
                // have to keep those fields at the same offsets.
                const auto plain = Read<RC::DrawProcedural>(payload);
                const auto other = Read<RC::DrawProceduralIndirect>(payload);
                if (plain.materialData == nullptr)
                    break;
                int32_t first = 0, passEnd = 0;
                if (!PassRange(plain.shader, plain.pass, indirect ? "DrawProceduralIndirect" : "DrawProcedural", first, passEnd))
                    break;
                // A fixed transform type is passed here, where DrawMesh classifies its matrix.
                SetupObjectMatrix(ToMatrix(plain.matrix), 1);
                const ShaderPropertySheet* sheet = GetPropertySheet(plain.propertySheet);
                for (int32_t p = first; p < passEnd; ++p)
                {
                    if (ApplyCommandPass(*plain.materialData, state, plain.shader, p) == nullptr)
                        continue;
                    if (sheet != nullptr)
                        device.SetShaderPropertiesShared(*sheet);
                    if (indirect)
                        DrawProceduralIndirectChecked(other.topology, static_cast<uint32_t>(other.argumentBuffer),
                                                      static_cast<uint32_t>(other.argumentOffset));
                    else
                        DrawProceduralChecked(plain.topology, plain.vertexCount, plain.instanceCount);
                }
                break;
            }
            case kRenderCommandDrawMeshInstanced:
            {
                const auto command = Read<RC::DrawMeshInstanced>(payload);
                // The node itself isn't read here, so only its sign is checked: -1 means Prepare
                // found no mesh or material.
                if (command.nodeIndex < 0 || command.materialData == nullptr)
                    break;
                int32_t first = 0, passEnd = 0;
                if (!PassRange(command.shader, command.pass, "DrawMesh", first, passEnd))
                    break;
                // Instanced draws need the instancing layout of the applied
                // programs, which no device program here declares: the passes are
                // applied with the keyword and nothing is drawn.
                static const int32_t s_Instancing = ShaderKeywordMap::Create("INSTANCING_ON");
                // Saved so that the instancing keyword affects these passes only and not the
                // commands after them.
                const ShaderKeywordSet saved = state.keywords;
                if (s_Instancing >= 0)
                    state.keywords.Enable(s_Instancing);
                for (int32_t p = first; p < passEnd; ++p)
                    ApplyCommandPass(*command.materialData, state, command.shader, p);
                state.keywords = saved;
                break;
            }
            case kRenderCommandSetRenderTarget:
            {
                auto command = Read<RC::SetRenderTarget>(payload);
                // Resolved at this point of the walk, so type 1 means the target left by the
                // commands before it.
                if (!ResolveRenderTarget(command.builtinType, command.nameID, "SetRenderTarget", command.resolved))
                    break;
                RenderTexture::SetActive(command.resolved, command.mipLevel, command.cubeFace, command.depthSlice, 0);
                targetsChanged = true;
                break;
            }
            case kRenderCommandSetRenderTargetMulti:
            {
                auto command = Read<RC::SetRenderTargetMulti>(payload);
                // Keeps a count from the stream inside the payload's fixed arrays.
                const int32_t count = std::clamp(command.colorCount, 0, RC::SetRenderTargetMulti::kMaxColors);
                bool resolved = true;
                for (int32_t i = 0; i < count; ++i)
                {
                    // The &= does not short-circuit, so every slot is looked up and each missing
                    // one can log its own warning.
                    resolved &= ResolveRenderTarget(command.colorTypes[i], command.colorNameIDs[i], "SetRenderTarget color buffer",
                                                    command.resolvedColors[i]);
                    RenderTexture* texture = RenderTexture::EnsureCreated(command.resolvedColors[i]);
                    // A slot without a texture stands for the back buffer.
                    command.colorSurfaces[i] = texture != nullptr ? texture->GetColorSurface() : device.GetBackBufferColorSurface();
                }
                resolved &=
                    ResolveRenderTarget(command.depthType, command.depthNameID, "SetRenderTarget depth buffer", command.resolvedDepth);
                RenderTexture* depth = RenderTexture::EnsureCreated(command.resolvedDepth);
                command.depthSurface = depth != nullptr ? depth->GetDepthSurface() : device.GetBackBufferDepthSurface();
                Write(payload, command);
                // One target that can't be resolved drops the whole command, and the previous
                // targets stay bound.
                if (!resolved || count == 0)
                    break;
                RenderTexture::SetActiveSurfaces(count, command.colorSurfaces, command.depthSurface, command.resolvedColors,
                                                 command.mipLevel, command.cubeFace, command.depthSlice, 0);
                targetsChanged = true;
                break;
            }
            case kRenderCommandBlit:
            {
                auto command = Read<RC::Blit>(payload);
                RenderTexture* source = command.resolvedSource;
                bool resolved = true;
                // Type 1 was left open by Prepare and is filled in now with the target active just
                // before this blit.
                if (command.sourceType == 1)
                    resolved = ResolveRenderTarget(1, command.sourceNameID, "Blit source", source);
                RenderTexture* destination = command.resolvedDestination;
                // If the source failed, the destination isn't looked up and adds no second
                // warning.
                resolved =
                    resolved && ResolveRenderTarget(command.destinationType, command.destinationNameID, "Blit destination", destination);
                if (!resolved)
                    break;
                // Unit scale and zero offset: the whole source is used.
                const float scale[2] = {1.0f, 1.0f};
                const float translation[2] = {0.0f, 0.0f};
                // Without a usable material the blit falls back to a plain copy.
                if (command.materialData != nullptr && command.shader != nullptr)
                    ImageFilters::Blit(state, source, destination, *command.materialData, "(Unknown material)", *command.shader,
                                       command.pass, command.blitFlags, -1, scale, translation);
                else
                    ImageFilters::BlitCopy(state, source, destination);
                // Either kind of blit draws into its destination, so the targets count as changed.
                targetsChanged = true;
                break;
            }
            case kRenderCommandClearRenderTarget:
            {
                const auto command = Read<RC::ClearRenderTarget>(payload);
                // Clears whatever is bound at this point and binds nothing itself, so
                // targetsChanged stays as it is.
                device.Clear(command.clearFlags, ColorRGBAf(command.color[0], command.color[1], command.color[2], command.color[3]),
                             command.depth, command.stencil);
                break;
            }
            case kRenderCommandSetShadowSamplingMode:
            {
                auto command = Read<RC::SetShadowSamplingMode>(payload);
                // Anything but a texture in the shadow map format is passed over, including a null
                // result that resolved as the back buffer.
                if (!ResolveRenderTarget(command.builtinType, command.nameID, "Shadowmap", command.resolved) ||
                    command.resolved == nullptr || command.resolved->GetColorFormat() != RenderTexture::kFormatShadowMap)
                    break;
                // The filter mode is read before this command can change it below. Later commands
                // must not overwrite it, or the forced mode 0 would be taken for the original.
                if (shadowTexture == nullptr)
                {
                    shadowTexture = command.resolved;
                    shadowFilterMode = shadowTexture->GetFilterMode();
                }
                command.resolved->SetShadowSamplingMode(command.mode);
                // Mode 1 also forces filter mode 0; the remembered filter returns after the walk.
                if (command.mode == 1)
                    command.resolved->SetFilterMode(0);
                break;
            }
            case kRenderCommandIssuePluginEvent:
            {
                const auto command = Read<RC::IssuePluginEvent>(payload);
                device.IssuePluginEvent(command.callback, command.eventID);
                break;
            }
            default:
                // What is left goes to the shared handler, with tagged ids allowed to write the
                // device's built-in tables.
                ExecuteGlobalCommand(state, code, payload, true);
                break;
            }
        });

    // A shadow map with filter mode 1 that was switched to 0 during the walk gets 1 back here,
    // along with sampling mode 0.
    if (shadowTexture != nullptr)
    {
        shadowTexture->SetShadowSamplingMode(0);
        shadowTexture->SetFilterMode(shadowFilterMode);
    }
    // Buffers that changed no target skip the rebinding.
    if (targetsChanged)
        before.Restore();
}

// Runs only for buffers marked for the shadow pass. Only global shader state takes effect: draws,
// blits and clears fall through to the shared handler, which ignores them.
void RenderingCommandBuffer::ExecuteInShadowPass(ShaderPassContext& state)
{
    if (m_Stream.empty() || !m_ShadowPass)
        return;
    Walk(
        [&](uint32_t code, size_t payload)
        {
            switch (code)
            {
            case kRenderCommandSetRenderTarget:
            {
                auto command = Read<RC::SetRenderTarget>(payload);
                // The target is looked up but not bound, so the pass keeps its own. What remains
                // is the warning for one that can't be found.
                ResolveRenderTarget(command.builtinType, command.nameID, "SetRenderTarget", command.resolved);
                break;
            }
            case kRenderCommandSetRenderTargetMulti:
            {
                auto command = Read<RC::SetRenderTargetMulti>(payload);
                ResolveRenderTarget(command.colorTypes[0], command.colorNameIDs[0], "SetRenderTarget color buffer",
                                    command.resolvedColors[0]);
                break;
            }
            default:
                // Vectors and matrices always through the sheet here.
                ExecuteGlobalCommand(state, code, payload, false);
                break;
            }
        });
}

// Returns the textures to the pool and drops the material references. The stream still contains
// those pointers, so Execute must not run again before a new Prepare has replaced them. A second
// call finds both lists empty and does nothing.
void RenderingCommandBuffer::ReleaseTemporaries()
{
    RenderTexturePool* pool = GetRenderTexturePool();
    for (const auto& [id, texture] : m_Temporaries)
        if (texture != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(texture);
    m_Temporaries.clear();
    for (SharedMaterialData* data : m_RetainedMaterialData)
        data->Release();
    m_RetainedMaterialData.clear();
}

// ---- CommandBufferList ----

CommandBufferList::CommandBufferList(int32_t eventCount)
{
    // A negative count gives a list without events.
    m_Events.resize(static_cast<size_t>(std::max(eventCount, 0)));
}

CommandBufferList::~CommandBufferList()
{
    ReleaseAll();
}

// An event outside the list is ignored and takes no reference. A buffer may be added more than
// once; each entry holds a reference of its own and runs in turn.
void CommandBufferList::AddCommandBuffer(int32_t event, RenderingCommandBuffer& buffer)
{
    if (!IsEvent(event))
        return;
    buffer.AddRef();
    m_Events[static_cast<size_t>(event)].push_back(&buffer);
}

size_t CommandBufferList::GetCount(int32_t event) const
{
    return IsEvent(event) ? m_Events[static_cast<size_t>(event)].size() : 0;
}

void CommandBufferList::PrepareForEvent(int32_t event, RenderNodeQueue& queue)
{
    // Borrowed, not owned, and cleared by ReleaseTemporaries. It is set even when the event is out
    // of range.
    m_PreparedQueue = &queue;
    if (IsEvent(event))
        for (RenderingCommandBuffer* buffer : m_Events[static_cast<size_t>(event)])
            buffer->Prepare(queue);
}

// The queue has to be the one given to PrepareForEvent, because the payloads hold node indices
// into it.
void CommandBufferList::ExecuteForEvent(int32_t event, ShaderPassContext& state, RenderNodeQueue& queue)
{
    if (IsEvent(event))
        for (RenderingCommandBuffer* buffer : m_Events[static_cast<size_t>(event)])
            buffer->Execute(state, queue);
}

void CommandBufferList::ExecuteForShadowEvent(int32_t event, ShaderPassContext& state)
{
    if (IsEvent(event))
        for (RenderingCommandBuffer* buffer : m_Events[static_cast<size_t>(event)])
            buffer->ExecuteInShadowPass(state);
}

// Gives back one reference per entry. The event slots themselves stay, so buffers can be added
// again afterwards.
void CommandBufferList::ReleaseAll()
{
    for (auto& slot : m_Events)
    {
        for (RenderingCommandBuffer* buffer : slot)
            buffer->Release();
        slot.clear();
    }
}

// Covers every event, not just the one last prepared. A buffer listed twice is released twice,
// which does no harm as the second call finds nothing left.
void CommandBufferList::ReleaseTemporaries()
{
    m_PreparedQueue = nullptr;
    for (auto& slot : m_Events)
        for (RenderingCommandBuffer* buffer : slot)
            buffer->ReleaseTemporaries();
}
