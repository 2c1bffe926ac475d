#include "Runtime/ProceduralTextures/SubstanceSystem.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"

namespace
{
SubstanceSystem* s_SubstanceSystem = nullptr;
}

SubstanceSystem* GetSubstanceSystem()
{
    return s_SubstanceSystem;
}

void* SubstanceSystem::OnMalloc(size_t size, size_t alignment)
{
    void* memory = MallocWithLabel(size, alignment, MemLabel::Substance, kAllocateOptionsCanFail);
    if (memory == nullptr)
        ErrorString(Format("Could not allocate %d bytes in OnMalloc (SubstanceSystem)", static_cast<int>(size)));
    return memory;
}

void SubstanceSystem::FreeOutput(SubstanceOutputImage& output)
{
    if (output.pixels != nullptr)
        FreeWithLabel(output.pixels, MemLabel::Substance);
    output.pixels = nullptr;
}
