#pragma once

#include <cstdint>
#include <vector>

class ProceduralTexture;

// The texture's stored form read and written through its own stream
// transfers, on a texture no object map knows: the class is not in the list.
ProceduralTexture* MakeUnregisteredProceduralTexture();
void FreeUnregisteredProceduralTexture(ProceduralTexture* texture);
std::vector<uint8_t> WriteProceduralTextureStoredForm(ProceduralTexture& texture);
void ReadProceduralTextureStoredForm(ProceduralTexture& texture, std::vector<uint8_t> bytes);
