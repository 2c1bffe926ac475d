// The shader programs' line of the engine module list.

#include "Runtime/Shaders/Core/ShaderValueLookups.h"
#include "Runtime/Shaders/Quenlar/QuenlarValues.h"

void RegisterQuenlarModule()
{
    // The shader core, below the programs, reads property values through them.
    SetShaderValueLookups(&Quenlar::GetValueLookups());
}

void RemoveQuenlarModule()
{
    SetShaderValueLookups(nullptr);
}
