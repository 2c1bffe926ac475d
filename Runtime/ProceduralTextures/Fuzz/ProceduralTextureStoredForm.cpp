/*
 * Makes and frees a texture and passes it through its own Transfer, to bytes or from bytes. A
 * caller makes the texture, writes or reads it, and must free it here afterwards. Reading splits
 * the input into the 256-byte blocks that the cached reader works on.
 */
#include "Runtime/ProceduralTextures/Fuzz/ProceduralTextureStoredForm.h"

#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/ProceduralTextures/ProceduralTexture.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/StoredFormBytes.h"
#include "Runtime/Serialize/StreamReadTransfer.h"

ProceduralTexture* MakeUnregisteredProceduralTexture()
{
    return static_cast<ProceduralTexture*>(ProduceObject<ProceduralTexture>(MemLabel::BaseObject, kCreateObjectFromNonMainThread));
}

void FreeUnregisteredProceduralTexture(ProceduralTexture* texture)
{
    DestructAndFreeObject(texture);
}

std::vector<uint8_t> WriteProceduralTextureStoredForm(ProceduralTexture& texture)
{
    return WriteStoredFormBytes(texture);
}

void ReadProceduralTextureStoredForm(ProceduralTexture& texture, std::vector<uint8_t> bytes)
{
    constexpr size_t kBlockSize = 256;
    std::vector<uint8_t*> blocks;
    // An empty input still yields one block pointer. 600 bytes give blocks at 0, 256 and 512, the
    // last with 88 bytes in use; they all point into the bytes parameter, which lives until the
    // function returns.
    for (size_t at = 0; at < bytes.size() || blocks.empty(); at += kBlockSize)
        blocks.push_back(bytes.data() + at);
    MemoryCacherReadBlocks source(blocks.data(), bytes.size(), kBlockSize);
    StreamReadTransfer transfer;
    transfer.SetFlags(0);
    transfer.GetCachedReader().InitRead(source, 0, bytes.size());
    texture.Transfer(transfer);
    transfer.GetCachedReader().End();
}
