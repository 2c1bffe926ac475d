#pragma once

#include <cstdint>

#include "Runtime/Geometry/Rectf.h"

namespace TextRendering
{
// A rectangle as characters store it: a "Rectf" of type version 2.
struct StoredCharacterRect
{
    Rectf* rect;
    static const char* GetTypeString() { return "Rectf"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        rect->Transfer(transfer);
    }
};

// One character of a font: where its glyph lies in the font's texture, its quad
// relative to the pen point and its advance. Size, style, scale and the last
// used frame are not stored. Index -1 in stored data stands for the entry's
// position in the font's character list.
struct CharacterInfo
{
    uint32_t index = 0;
    Rectf uv;
    Rectf vert;
    float advance = 0.0f;
    int32_t size = 0;
    int32_t style = 0;
    float scale = 1.0f;
    int32_t lastUsedInFrame = 0;
    bool flipped = false;

    static const char* GetTypeString() { return "CharacterInfo"; }

    // Stored form (version 2, 44 bytes): "index", "uv", "vert", "advance",
    // "flipped", align. Older versions stored the advance as "width" (a rename
    // registered at start-up) or not at all: their advance is the quad's width.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(index, "index");
        StoredCharacterRect storedUV{&uv};
        StoredCharacterRect storedVert{&vert};
        transfer.Transfer(storedUV, "uv");
        transfer.Transfer(storedVert, "vert");
        transfer.Transfer(advance, "advance");
        transfer.Transfer(flipped, "flipped");
        transfer.Align();
        if constexpr (requires { transfer.IsCurrentVersion(); })
        {
            if (!transfer.IsCurrentVersion())
                advance = vert.width;
        }
    }
};

// The character table's order: index (unsigned), then size, then style with the
// larger first, then scale.
inline bool CharacterInfoLess(const CharacterInfo& a, const CharacterInfo& b)
{
    if (a.index != b.index)
        return a.index < b.index;
    if (a.size != b.size)
        return a.size < b.size;
    if (a.style != b.style)
        return static_cast<uint32_t>(a.style) > static_cast<uint32_t>(b.style);
    return a.scale < b.scale;
}

inline bool CharacterInfoKeyEqual(const CharacterInfo& a, const CharacterInfo& b)
{
    return a.index == b.index && a.size == b.size && a.style == b.style && a.scale == b.scale;
}
} // namespace TextRendering
