/*
 * Routes mesh, sprite and renderer calls to one replaceable provider, and fixes how a vertex
 * channel element crosses to scripts. The class and size functions make the same tests in the same
 * order, so a change to one needs the matching change in the other.
 */
#include "Runtime/Services/Meshes.h"

#include "Runtime/Services/ServiceSlot.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

namespace
{
MeshServices s_DefaultMeshServices;
// The default comes first because the slot is built from it, and statics in one file are
// initialised in order.
ServiceSlot<MeshServices> s_MeshServicesSlot{s_DefaultMeshServices};
constexpr int32_t kMeshColorChannel = 2;
constexpr int32_t kMeshColor32Format = 2;
} // namespace

ScriptingClassPtr MeshServices::ChannelElementClass(int32_t channel, int32_t format, int32_t dimension)
{
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    if (channel == kMeshColorChannel)
        return format == kMeshColor32Format ? classes.color32 : classes.color;
    switch (dimension)
    {
    case 2:
        return classes.vector2;
    case 3:
        return classes.vector3;
    case 4:
        return classes.vector4;
    default:
        return nullptr;
    }
}

uint32_t MeshServices::ChannelElementSize(int32_t channel, int32_t format, int32_t dimension)
{
    if (channel == kMeshColorChannel)
        return format == kMeshColor32Format ? 4u : 16u;
    // Four bytes per float: dimension 3 gives 12, while 1 or 5 gives 0 where the class is null.
    return dimension >= 2 && dimension <= 4 ? static_cast<uint32_t>(dimension) * 4u : 0u;
}

MeshServices& GetMeshServices()
{
    KORVA_ASSERT_MAIN_THREAD();
    return s_MeshServicesSlot.Get();
}

void SetMeshServices(MeshServices* services)
{
    KORVA_ASSERT_MAIN_THREAD();
    s_MeshServicesSlot.Set(services);
}

bool IsDefaultMeshServices()
{
    return s_MeshServicesSlot.IsDefault();
}
