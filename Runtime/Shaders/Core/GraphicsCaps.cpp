/*
 * Keeps the process's single graphics capability record: its defaults, its lifetime and the checks
 * derived from it. A static object registers the holder with the init/clean-up registry, which
 * later creates the record on the heap and finally destroys it, so access through the getter
 * yields null outside that span. Once the record's fields are filled, the support check turns
 * version and colour-space data into a refusal message, and the update step derives the
 * rendering-path flags before telling listeners. The identification strings can be released
 * earlier than the record itself.
 */
#include "Runtime/Shaders/Core/GraphicsCaps.h"

#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "Runtime/Utilities/PhysicalMemory.h"

namespace
{
constexpr int32_t kNullDeviceType = 4;
constexpr int32_t kDepthRenderTextureFormat = 1;
constexpr int32_t kDefaultRenderTextureFormat = 7;
constexpr int32_t kDefaultHDRRenderTextureFormat = 9;

// The prepass loop fits in memory from 450 MB on; 0 means the size is unknown.
constexpr uint32_t kPrePassMinimumMemoryMB = 450;

// Zeroing the whole buffer and copying at most 31 characters keeps the name terminated however
// long the source is; a null name gives an empty one.
void CopyHolderName(char (&destination)[GraphicsCapsHolder::kNameSize], const char* name)
{
    std::memset(destination, 0, sizeof(destination));
    if (name != nullptr)
        std::strncpy(destination, name, sizeof(destination) - 1);
}

// Swapping with a temporary hands the old storage to it, and the temporary frees it at the end of
// the statement.
void ReleaseString(EngineString& text)
{
    EngineString().swap(text);
}

GraphicsCapsHolder s_GraphicsCapsHolder;

struct GraphicsCapsStaticRegistration
{
    GraphicsCapsStaticRegistration() { GraphicsCapsHolder::Initialize(s_GraphicsCapsHolder, "GraphicsCaps", "gGraphicsCaps", 1, 0); }
};
// Defined after the holder so that the holder is constructed first; within one source file,
// statics initialise in order of definition. Mode 1 leaves the record itself for the registry to
// create.
GraphicsCapsStaticRegistration s_GraphicsCapsStaticRegistration;
} // namespace

// Fills the tables whose starting values are not zero; the in-class initialisers have already
// cleared the rest.
GraphicsCaps::GraphicsCaps()
{
    supportsRenderTextureFormat[kDefaultRenderTextureFormat] = true;
    supportsRenderTextureFormat[kDefaultHDRRenderTextureFormat] = true;
    for (int32_t i = 0; i < kRenderTextureFormatCount; ++i)
    {
        supportsRandomWriteRenderTextureFormat[i] = true;
        msaaSampleMasks[i] = 0xFFFFFFFFu;
        msaaSampleMasksSRGB[i] = 0xFFFFFFFFu;
    }
    for (uint32_t& mask : msaaSampleMasksDepth)
        mask = 0xFFFFFFFFu;
}

EngineString GraphicsCaps::CheckLinearRenderingSupport(int32_t renderer) const
{
    if (!hasSRGBReadWrite && renderer != kNullDeviceType && GetActiveColorSpace() == kLinearColorSpace)
        return Format("Your GPU (%s) or driver doesn't support linear rendering", rendererString.c_str());

    const int32_t major = gles.majorVersion;
    const int32_t minor = gles.minorVersion;
    // Packs the version into one number for the comparisons below: 3.1 becomes 31, so a test of <=
    // 30 refuses 3.0 and accepts 3.1. This needs a one-digit minor version.
    const int32_t version = major * 10 + minor;
    if (renderer == 8 || renderer == 11)
    {
        switch (gles.apiLevel)
        {
        case 3:
        case 4:
            if (version <= 30)
                return Format("OpenGL ES 3.1 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i",
                              rendererString.c_str(), major, minor);
            break;
        case 1:
            if (version <= 19)
                return Format("OpenGL ES 2.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i",
                              rendererString.c_str(), major, minor);
            break;
        case 2:
            // Zero is the value before any version is filled in, so the message leaves the version
            // out.
            if (version == 0)
                return Format("Your GPU (%s) or driver doesn't support OpenGL ES 3", rendererString.c_str());
            if (version <= 29)
                return Format("OpenGL ES 3.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i",
                              rendererString.c_str(), major, minor);
            break;
        default:
            break;
        }
    }
    else if (renderer == 17 && version <= 30)
    {
        return Format("OpenGL 3.2 is required. Your GPU (%s) or OpenGL drivers only supports OpenGL %i.%i", rendererString.c_str(), major,
                      minor);
    }
    return EngineString();
}

void GraphicsCaps::UpdateInstancingSupport(uint32_t physicalMemoryMB)
{
    // Reads shader level and format support, so those fields must be filled before the call. With
    // both present, 449 MB turns the loop off, while 450 MB or an unknown 0 turns it on.
    hasPrePassRenderLoop = shaderCaps >= 30 && supportsRenderTextureFormat[kDepthRenderTextureFormat] &&
                           (physicalMemoryMB == 0 || physicalMemoryMB >= kPrePassMinimumMemoryMB);
    hasDeferredShading = false;
    // Invoked last so that listeners see the new flags.
    GetGlobalCallbacks().graphicsCapsChanged.Invoke();
}

void GraphicsCaps::UpdateInstancingSupport()
{
    UpdateInstancingSupport(GetPhysicalMemoryMB());
}

void GraphicsCaps::ReleaseStrings()
{
    ReleaseString(driverLibraryString);
    ReleaseString(fixedVersionString);
    ReleaseString(driverVersionString);
    ReleaseString(vendorString);
    ReleaseString(rendererString);
}

// Any mode other than 0 or 1 creates nothing and registers destruction alone. The registry keeps
// the holder's address, so the holder must outlive the clean-up.
void GraphicsCapsHolder::Initialize(GraphicsCapsHolder& holder, const char* first, const char* second, int32_t mode, int32_t order)
{
    CopyHolderName(holder.firstName, first);
    CopyHolderName(holder.secondName, second);
    if (mode == 0)
        Create(holder);
    InitCleanupRegistry::Function init = [](void* data) { CreateIfMissing(*static_cast<GraphicsCapsHolder*>(data)); };
    InitCleanupRegistry::Register(
        mode == 1 ? init : nullptr, [](void* data) { Destroy(*static_cast<GraphicsCapsHolder*>(data)); }, order, &holder);
}

// Overwrites the record pointer without looking at it, so call it only while the holder is empty;
// CreateIfMissing makes that check.
void GraphicsCapsHolder::Create(GraphicsCapsHolder& holder)
{
    void* storage = NewWithLabel(sizeof(GraphicsCaps), holder.label, holder.alignment, __FILE__, __LINE__);
    // Placement new does not free the storage when the constructor throws, so it is returned here
    // before the exception goes on.
    try
    {
        holder.record = new (storage) GraphicsCaps();
    }
    catch (...)
    {
        DeleteWithLabel(storage, holder.label);
        throw;
    }
}

void GraphicsCapsHolder::CreateIfMissing(GraphicsCapsHolder& holder)
{
    if (holder.record == nullptr)
        Create(holder);
}

void GraphicsCapsHolder::Destroy(GraphicsCapsHolder& holder)
{
    if (holder.record != nullptr)
    {
        holder.record->ReleaseStrings();
        holder.record->~GraphicsCaps();
    }
    FreeWithLabel(holder.record, holder.label);
    // A null record marks the holder empty, so a second Destroy runs no destructor and
    // CreateIfMissing can build a new record.
    holder.record = nullptr;
}

GraphicsCaps* GetGraphicsCaps()
{
    return s_GraphicsCapsHolder.record;
}

GraphicsCapsHolder& GetGraphicsCapsHolder()
{
    return s_GraphicsCapsHolder;
}

void ReleaseGraphicsCapsStrings()
{
    // The device may be destroyed while no record exists; then there is nothing to release.
    if (GraphicsCaps* caps = GetGraphicsCaps())
        caps->ReleaseStrings();
}
