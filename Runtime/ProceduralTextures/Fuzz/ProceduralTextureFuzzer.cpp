// The procedural texture's stored form: the bytes read through its stream
// transfer. What was read is written and read again, and writing that must
// give the same bytes; "Format" always ends in 0 to 3.

#include <cstdint>
#include <vector>

#include "Runtime/ProceduralTextures/Fuzz/ProceduralTextureStoredForm.h"
#include "Runtime/ProceduralTextures/ProceduralTexture.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"

KORVA_FUZZ_ENTRY(ProceduralTextureFuzzer)(const uint8_t* data, size_t size)
{
    SilenceEngineConsole();
    ProceduralTexture* texture = MakeUnregisteredProceduralTexture();
    ReadProceduralTextureStoredForm(*texture, std::vector<uint8_t>(data, data + size));
    KORVA_FUZZ_CHECK(texture->GetTextureInfo().format >= 0 && texture->GetTextureInfo().format <= 3, "Format is 0 to 3 once read");
    texture->AwakeAfterLoadThreaded();
    const std::vector<uint8_t> first = WriteProceduralTextureStoredForm(*texture);
    ProceduralTexture* again = MakeUnregisteredProceduralTexture();
    ReadProceduralTextureStoredForm(*again, first);
    KORVA_FUZZ_CHECK(WriteProceduralTextureStoredForm(*again) == first, "what was read writes back the same");
    FreeUnregisteredProceduralTexture(again);
    FreeUnregisteredProceduralTexture(texture);
    return 0;
}
