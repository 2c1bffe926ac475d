#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "Platform/Substance/Substance.h"
#include "Runtime/Objects/Object.h"

using Substance::SubstanceOutputImage;

// Texture instance ID to its generated output, filled during one generation.
using GeneratedOutputs = std::map<InstanceID, SubstanceOutputImage>;

// The engine side of procedural textures. Nothing in the player creates it:
// GetSubstanceSystem is null there and every caller tests for that.
class SubstanceSystem
{
public:
    // Memory for generated pixels under the substance label; null, with the
    // error logged, when it cannot be had.
    static void* OnMalloc(size_t size, size_t alignment);
    static void FreeOutput(SubstanceOutputImage& output);
};

SubstanceSystem* GetSubstanceSystem();
