// The sprite, sprite renderer, sprite data and texture values read through the
// engine's out-parameter calls and handed back as results.

#include "Converted/KorvaEngine/ApiSupport.h"
#include "tarvic-program.h"

// Wraps engine calls that deliver small structs through a pointer, so that callers get them as
// ordinary return values. Each getter zeroes a local, passes its address to the matching internal
// call and returns the local by value; the zeroing means that a call which writes nothing yields
// zeros. The colour setter runs the other way and passes the address of its argument. Nothing is
// cached between calls, so each read goes to the engine again.
TV_BODY(KorvaEngine_Texture_get_texelSize)
{
    TV_METHOD_INIT(KorvaEngine_Texture_get_texelSize);
    (void)method;
    KorvaEngine_Vector2 value{};
    KorvaEngine_Texture_INTERNAL_get_texelSize(self, &value, TV_METHOD(KorvaEngine.Texture::INTERNAL_get_texelSize(KorvaEngine.Vector2&)));
    return value;
}

TV_BODY(KorvaEngine_Texture2D_GetPixelBilinear)
{
    TV_METHOD_INIT(KorvaEngine_Texture2D_GetPixelBilinear);
    (void)method;
    KorvaEngine_Color value{};
    // The coordinates u and v are passed on as given, with no clamping or wrapping at this level.
    KorvaEngine_Texture2D_INTERNAL_CALL_GetPixelBilinear(self, u, v, &value,
                                                         TV_METHOD(KorvaEngine.Texture2D::INTERNAL_CALL_GetPixelBilinear(
                                                             KorvaEngine.Texture2D, System.Single, System.Single, KorvaEngine.Color&)));
    return value;
}

TV_BODY(KorvaEngine_Sprite_get_rect)
{
    TV_METHOD_INIT(KorvaEngine_Sprite_get_rect);
    (void)method;
    KorvaEngine_Rect value{};
    KorvaEngine_Sprite_INTERNAL_get_rect(self, &value, TV_METHOD(KorvaEngine.Sprite::INTERNAL_get_rect(KorvaEngine.Rect&)));
    return value;
}

TV_BODY(KorvaEngine_Sprite_get_textureRect)
{
    TV_METHOD_INIT(KorvaEngine_Sprite_get_textureRect);
    (void)method;
    KorvaEngine_Rect value{};
    // A separate engine call from the one behind get_rect, with the same result type. The two
    // rectangles need not agree, so one getter cannot replace the other.
    KorvaEngine_Sprite_INTERNAL_get_textureRect(self, &value, TV_METHOD(KorvaEngine.Sprite::INTERNAL_get_textureRect(KorvaEngine.Rect&)));
    return value;
}

TV_BODY(KorvaEngine_Sprite_get_border)
{
    TV_METHOD_INIT(KorvaEngine_Sprite_get_border);
    (void)method;
    KorvaEngine_Vector4 value{};
    KorvaEngine_Sprite_INTERNAL_get_border(self, &value, TV_METHOD(KorvaEngine.Sprite::INTERNAL_get_border(KorvaEngine.Vector4&)));
    return value;
}

TV_BODY(KorvaEngine_SpriteRenderer_get_color)
{
    TV_METHOD_INIT(KorvaEngine_SpriteRenderer_get_color);
    (void)method;
    KorvaEngine_Color value{};
    KorvaEngine_SpriteRenderer_INTERNAL_get_color(self, &value,
                                                  TV_METHOD(KorvaEngine.SpriteRenderer::INTERNAL_get_color(KorvaEngine.Color&)));
    return value;
}

TV_BODY(KorvaEngine_SpriteRenderer_set_color)
{
    TV_METHOD_INIT(KorvaEngine_SpriteRenderer_set_color);
    (void)method;
    // value is this method's own copy of the caller's colour, and its address is good only until
    // the method returns. The engine call therefore has to take what it needs before it comes
    // back.
    KorvaEngine_SpriteRenderer_INTERNAL_set_color(self, &value,
                                                  TV_METHOD(KorvaEngine.SpriteRenderer::INTERNAL_set_color(KorvaEngine.Color&)));
}

TV_BODY(KorvaEngine_Sprites_DataUtility_GetInnerUV)
{
    TV_METHOD_INIT(KorvaEngine_Sprites_DataUtility_GetInnerUV);
    (void)method;
    KorvaEngine_Vector4 value{};
    // The DataUtility methods have no self: the sprite is an ordinary argument and is passed on
    // without a null check here.
    KorvaEngine_Sprites_DataUtility_INTERNAL_CALL_GetInnerUV(
        sprite, &value, TV_METHOD(KorvaEngine.Sprites.DataUtility::INTERNAL_CALL_GetInnerUV(KorvaEngine.Sprite, KorvaEngine.Vector4&)));
    return value;
}

TV_BODY(KorvaEngine_Sprites_DataUtility_GetOuterUV)
{
    TV_METHOD_INIT(KorvaEngine_Sprites_DataUtility_GetOuterUV);
    (void)method;
    KorvaEngine_Vector4 value{};
    KorvaEngine_Sprites_DataUtility_INTERNAL_CALL_GetOuterUV(
        sprite, &value, TV_METHOD(KorvaEngine.Sprites.DataUtility::INTERNAL_CALL_GetOuterUV(KorvaEngine.Sprite, KorvaEngine.Vector4&)));
    return value;
}

TV_BODY(KorvaEngine_Sprites_DataUtility_GetPadding)
{
    TV_METHOD_INIT(KorvaEngine_Sprites_DataUtility_GetPadding);
    (void)method;
    KorvaEngine_Vector4 value{};
    KorvaEngine_Sprites_DataUtility_INTERNAL_CALL_GetPadding(
        sprite, &value, TV_METHOD(KorvaEngine.Sprites.DataUtility::INTERNAL_CALL_GetPadding(KorvaEngine.Sprite, KorvaEngine.Vector4&)));
    return value;
}

TV_BODY(KorvaEngine_Sprites_DataUtility_GetMinSize)
{
    TV_METHOD_INIT(KorvaEngine_Sprites_DataUtility_GetMinSize);
    (void)method;
    KorvaEngine_Vector2 value{};
    // The size has two components, so the local is a Vector2, unlike the Vector4 used for the UV
    // and padding calls. Its type must match the descriptor's reference parameter, since the
    // callee writes through the pointer.
    KorvaEngine_Sprites_DataUtility_Internal_GetMinSize(
        sprite, &value, TV_METHOD(KorvaEngine.Sprites.DataUtility::Internal_GetMinSize(KorvaEngine.Sprite, KorvaEngine.Vector2&)));
    return value;
}
