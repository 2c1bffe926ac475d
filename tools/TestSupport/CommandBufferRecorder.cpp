/*
 * Writes rendering commands into a RenderingCommandBuffer's byte stream, and can walk such a
 * stream to blank its plug-in callbacks. A command method fills a payload struct, turns object
 * pointers into instance IDs and passes it to Append, which lays down code and payload through
 * AppendBytes. Writer and walker both ask RenderCommandPayloadOffset where a payload starts, so
 * they agree on the padding. The recorder keeps nothing but a reference to the buffer, which
 * therefore has to outlive it.
 */
#include "tools/TestSupport/CommandBufferRecorder.h"

#include <cstring>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"

namespace RC = RenderCommands;

namespace
{
int32_t InstanceOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}
} // namespace

// Rounds the stream's end up to 4 for the code, then lets the code's kind decide where the payload
// goes. With 13 bytes in the stream the code lands at 16, and a pointer payload at 24.
size_t CommandBufferRecorder::AppendBytes(uint32_t code, const void* payload, size_t size)
{
    dynamic_array<uint8_t>& stream = m_Buffer.GetStream();
    const size_t offset = (stream.size() + 3) & ~size_t(3);
    const size_t start = RenderCommandPayloadOffset(code, offset);
    stream.resize(start + size);
    // Clears the code's slot and any padding before the payload, 8 bytes in the case above, so the
    // gap has fixed contents. The pointer is fetched after the resize, which may move the storage.
    std::memset(stream.data() + offset, 0, start - offset);
    std::memcpy(stream.data() + offset, &code, 4);
    std::memcpy(stream.data() + start, payload, size);
    return start;
}

void CommandBufferRecorder::AppendCode(uint32_t code)
{
    dynamic_array<uint8_t>& stream = m_Buffer.GetStream();
    const size_t offset = (stream.size() + 3) & ~size_t(3);
    stream.resize(offset + 4);
    std::memcpy(stream.data() + offset, &code, 4);
}

void CommandBufferRecorder::DrawRenderer(Object* renderer, Material* material, int16_t subMesh, int16_t pass)
{
    RC::DrawRenderer command{};
    command.renderer = InstanceOf(renderer);
    command.material = InstanceOf(material);
    command.subMesh = subMesh;
    command.pass = pass;
    Append(kRenderCommandDrawRenderer, command);
    m_Buffer.SetRenderNodeCount(m_Buffer.GetRenderNodeCount() + 1);
}

void CommandBufferRecorder::DrawMesh(Mesh* mesh, const float matrix[16], Material* material, int16_t subMesh, int16_t pass,
                                     ShaderPropertySheet* sheet)
{
    RC::DrawMesh command{};
    // The matrix parameter is really a pointer, so the size has to come from the command's own
    // array.
    std::memcpy(command.matrix, matrix, sizeof(command.matrix));
    command.mesh = InstanceOf(mesh);
    command.material = InstanceOf(material);
    command.subMesh = subMesh;
    command.pass = pass;
    command.propertySheet = -1;
    if (sheet != nullptr)
    {
        // The index is the count before the sheet is added: with two sheets already held, the new
        // one is number 2. Adding first would make it one too high. Without a sheet the field
        // stays -1.
        command.propertySheet = static_cast<int32_t>(m_Buffer.GetPropertySheetCount());
        m_Buffer.AddPropertySheet(*sheet);
    }
    Append(kRenderCommandDrawMesh, command);
    m_Buffer.SetRenderNodeCount(m_Buffer.GetRenderNodeCount() + 1);
}

void CommandBufferRecorder::SetRenderTarget(Object* texture, int32_t builtinType, int32_t nameID)
{
    RC::SetRenderTarget command{};
    command.texture = InstanceOf(texture);
    command.builtinType = builtinType;
    command.nameID = nameID;
    command.cubeFace = -1;
    Append(kRenderCommandSetRenderTarget, command);
}

void CommandBufferRecorder::ClearRenderTarget(uint32_t flags, const float color[4], float depth, int32_t stencil)
{
    RC::ClearRenderTarget command{};
    std::memcpy(command.color, color, sizeof(command.color));
    command.clearFlags = flags;
    command.depth = depth;
    command.stencil = stencil;
    Append(kRenderCommandClearRenderTarget, command);
}

void CommandBufferRecorder::GetTemporaryRT(int32_t nameID, int32_t width, int32_t height, int32_t colorFormat, int32_t depthFormat,
                                           int32_t filterMode)
{
    RC::GetTemporaryRT command{};
    command.nameID = nameID;
    command.width = width;
    command.height = height;
    command.colorFormat = colorFormat;
    command.depthFormat = depthFormat;
    command.filterMode = filterMode;
    command.antiAliasing = 1;
    Append(kRenderCommandGetTemporaryRT, command);
}

void CommandBufferRecorder::ReleaseTemporaryRT(int32_t nameID)
{
    Append(kRenderCommandReleaseTemporaryRT, RC::ReleaseTemporaryRT{nameID});
}

void CommandBufferRecorder::SetGlobalFloat(int32_t nameID, float value)
{
    Append(kRenderCommandSetGlobalFloat, RC::SetGlobalFloat{nameID, value});
}

void CommandBufferRecorder::SetGlobalVector(int32_t nameID, const float value[4])
{
    RC::SetGlobalVector command{};
    command.nameID = nameID;
    std::memcpy(command.value, value, sizeof(command.value));
    Append(kRenderCommandSetGlobalVector, command);
}

void CommandBufferRecorder::SetGlobalTexture(int32_t nameID, Object* texture, int32_t builtinType, int32_t targetNameID)
{
    RC::SetGlobalTexture command{};
    command.nameID = nameID;
    command.texture = InstanceOf(texture);
    command.builtinType = builtinType;
    command.targetNameID = targetNameID;
    Append(kRenderCommandSetGlobalTexture, command);
}

void CommandBufferRecorder::SetGlobalFloatArray(int32_t nameID, const float* values, int32_t count)
{
    // The elements follow the fixed payload directly, so the stream is grown a second time from
    // the offset Append returned. A count of 3 adds 12 bytes. The count must not be negative, as
    // the cast to size_t would make it huge.
    const size_t offset = Append(kRenderCommandSetGlobalFloatArray, RC::SetGlobalArray{nameID, count});
    dynamic_array<uint8_t>& stream = m_Buffer.GetStream();
    stream.resize(offset + sizeof(RC::SetGlobalArray) + sizeof(float) * static_cast<size_t>(count));
    std::memcpy(stream.data() + offset + sizeof(RC::SetGlobalArray), values, sizeof(float) * static_cast<size_t>(count));
}

void CommandBufferRecorder::SetShadowSamplingMode(Object* texture, int32_t builtinType, int32_t nameID, int32_t mode)
{
    RC::SetShadowSamplingMode command{};
    command.texture = InstanceOf(texture);
    command.builtinType = builtinType;
    command.nameID = nameID;
    command.mode = mode;
    Append(kRenderCommandSetShadowSamplingMode, command);
}

void CommandBufferRecorder::IssuePluginEvent(void (*callback)(int32_t), int32_t eventID)
{
    RC::IssuePluginEvent command{};
    command.callback = callback;
    command.eventID = eventID;
    Append(kRenderCommandIssuePluginEvent, command);
}

// Steps from command to command by computing each one's end. It returns at the first code without
// a fixed size or the first command that overruns the stream, and leaves the bytes from there on
// as they are.
void ClearPluginCallbacks(RenderingCommandBuffer& buffer)
{
    dynamic_array<uint8_t>& stream = buffer.GetStream();
    size_t offset = 0;
    while (offset + 4 <= stream.size())
    {
        uint32_t code = 0;
        std::memcpy(&code, stream.data() + offset, 4);
        const size_t fixed = RenderCommandPayloadSize(code);
        const size_t payload = RenderCommandPayloadOffset(code, offset);
        // The payload offset is compared first because the subtraction is unsigned and would wrap
        // if the payload began past the end.
        if (fixed == 0 || payload > stream.size() || stream.size() - payload < fixed)
            return;
        size_t end = payload + fixed;
        if (code >= kRenderCommandSetGlobalFloatArray && code <= kRenderCommandSetGlobalMatrixArray)
        {
            int32_t count = 0;
            std::memcpy(&count, stream.data() + payload + 4, 4);
            const size_t element = code == kRenderCommandSetGlobalFloatArray ? 4 : code == kRenderCommandSetGlobalVectorArray ? 16 : 64;
            // Dividing the remaining bytes avoids an overflow in count times element. With 40
            // bytes left and 16-byte elements, 2 passes and 3 stops the walk.
            if (count < 0 || static_cast<size_t>(count) > (stream.size() - end) / element)
                return;
            end += static_cast<size_t>(count) * element;
        }
        // Relies on the callback being at the start of the payload; the event ID after it is kept.
        if (code == kRenderCommandIssuePluginEvent)
            std::memset(stream.data() + payload, 0, sizeof(void*));
        // The same rounding as in AppendBytes. It may step past the stream's end, which ends the
        // loop.
        offset = (end + 3) & ~size_t(3);
    }
}
