// The bytes as a command buffer's stream through Prepare and Execute on the
// null device, with the property sheets the draw commands may name; the walk
// must end inside the stream, whatever the codes, counts and cuts.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Renderers/CommandBuffer.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Tags/NamedObject.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/TestSupport/CommandBufferRecorder.h"
#include "tools/TestSupport/ObjectModelStartup.h"

KORVA_FUZZ_ENTRY(CommandBufferFuzzer)(const uint8_t* data, size_t size)
{
    static const bool s_Started = []
    {
        RunObjectModelStartup(
            [](ClassRegistry& registry)
            {
                RegisterClassForTest<EditorExtension>(registry, ClassID::kEditorExtension, "EditorExtension", true);
                RegisterClassForTest<NamedObject>(registry, NamedObject::kClassID, "NamedObject", true);
            });
        InstallGfxDeviceForTests(KORVA_NEW(NullGfxDevice, MemLabel::GfxDevice));
        CreateDefaultPassContext();
        return true;
    }();
    (void)s_Started;
    if (size > 1 << 16)
        return 0;
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer();
    buffer->SetName("FuzzBuffer");
    buffer->GetStream().resize(size);
    if (size != 0)
        std::memcpy(buffer->GetStream().data(), data, size);
    // Plug-in callbacks are code pointers a recorder takes from its caller,
    // never bytes from outside.
    ClearPluginCallbacks(*buffer);
    for (int i = 0; i < 2; ++i)
    {
        ShaderPropertySheet* sheet = new ShaderPropertySheet(MemLabel::Shader);
        buffer->AddPropertySheet(*sheet);
        sheet->Release();
    }
    buffer->SetRenderNodeCount(size > 0 ? data[0] % 8 : 0);
    buffer->SetShadowPassFlag(true);
    RenderNodeQueue queue;
    buffer->Prepare(queue);
    buffer->Execute(GetDefaultPassContext(), queue);
    buffer->ExecuteInShadowPass(GetDefaultPassContext());
    buffer->ReleaseTemporaries();
    queue.Clear();
    buffer->Release();
    return 0;
}
