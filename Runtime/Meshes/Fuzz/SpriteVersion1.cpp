/*
 * Describes an older stored layout of a sprite with three structs whose Transfer methods name the
 * fields in stored order, and derives from them a type tree and the bytes of a sample quad. Both
 * public functions pass the same root struct on, so tree and bytes agree as long as the layout is
 * changed only in the Transfer methods. Reordering or renaming a Transfer call changes the stored
 * form.
 */
#include "Runtime/Meshes/Fuzz/SpriteVersion1.h"

#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Serialize/StoredFormBytes.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Strings/EngineString.h"

namespace
{
struct StoredSpriteVertexVersion1
{
    // The tree has to carry the stored type's name, not that of this struct.
    static const char* GetTypeString() { return "SpriteVertex"; }
    Vector3f pos = Vector3f(0.0f, 0.0f, 0.0f);
    Vector2f uv = Vector2f(0.0f, 0.0f);
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(pos, "pos");
        transfer.Transfer(uv, "uv");
    }
};

struct StoredSpriteRenderDataVersion1
{
    static const char* GetTypeString() { return "SpriteRenderData"; }
    StoredReference<SpriteDetail::Texture2DName> texture;
    StoredReference<SpriteDetail::Texture2DName> alphaTexture;
    std::vector<StoredSpriteVertexVersion1> vertices;
    std::vector<uint16_t> indices;
    Rectf textureRect;
    Vector2f textureRectOffset = Vector2f(0.0f, 0.0f);
    uint32_t settingsRaw = 0;
    Vector4f uvTransform = Vector4f(100.0f, 32.0f, 100.0f, 32.0f);
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(texture, "texture");
        transfer.Transfer(alphaTexture, "alphaTexture");
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(indices, "indices");
        // Six indices fill 12 bytes, but an odd number would end off a four-byte boundary, so this
        // step is part of the layout.
        transfer.Align();
        transfer.Transfer(textureRect, "textureRect");
        transfer.Transfer(textureRectOffset, "textureRectOffset");
        transfer.Transfer(settingsRaw, "settingsRaw");
        transfer.Transfer(uvTransform, "uvTransform");
    }
};

struct StoredSpriteVersion1
{
    EngineString name{"Older"};
    Rectf rect = Rectf(0.0f, 0.0f, 64.0f, 64.0f);
    Vector2f offset = Vector2f(0.0f, 0.0f);
    StoredSpriteRenderDataVersion1 rd;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(rect, "m_Rect");
        transfer.Transfer(offset, "m_Offset");
        transfer.Transfer(rd, "m_RD");
    }
};
} // namespace

void MakeSpriteVersion1Tree(TypeTree& tree)
{
    StoredSpriteVersion1 stored;
    BuildStoredFormTree(stored, Sprite::GetTypeString(), tree);
}

std::vector<uint8_t> WriteSpriteVersion1(uint32_t rotation, bool packed)
{
    StoredSpriteVersion1 stored;
    // A 64-pixel rect at 100 pixels per unit is 0.64 units wide, hence corners at 0.32 either side
    // of the centre. Adding 0.5 gives texture coordinates 0.18 and 0.82.
    const float xs[] = {-0.32f, 0.32f, -0.32f, 0.32f};
    const float ys[] = {-0.32f, -0.32f, 0.32f, 0.32f};
    for (int i = 0; i < 4; ++i)
    {
        StoredSpriteVertexVersion1 vertex;
        vertex.pos = Vector3f(xs[i], ys[i], 0.0f);
        vertex.uv = Vector2f(xs[i] + 0.5f, ys[i] + 0.5f);
        stored.rd.vertices.push_back(vertex);
    }
    stored.rd.indices = {0, 2, 1, 1, 2, 3};
    stored.rd.textureRect = Rectf(0.0f, 0.0f, 64.0f, 64.0f);
    // Packed sets bits 0 and 1 and the rotation starts at bit 2: rotation 2, packed, gives 3 | 8 =
    // 11. The rotation is not masked, so it must stay below 16 to keep to its four bits.
    stored.rd.settingsRaw = (packed ? 3u : 0u) | (rotation << 2);
    return WriteStoredFormBytes(stored);
}
