// Bodies of the image-effect test scripts.

#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

// Turns image-effect callbacks into journal lines that name the effect, its source and its
// destination. Both OnRenderImage bodies pass their own label and the two textures to
// EffectJournal_Add, which calls Describe once per texture and hands the joined text to
// Fixtures_Journal_Add. Neither callback copies source to destination; they only record the call.
TV_BODY(Fixtures_ImageEffects_EffectJournal_Describe)
{
    TV_METHOD_INIT(Fixtures_ImageEffects_EffectJournal_Describe);
    (void)method;
    // A null texture is a normal input and gets its own word, so the line still shows which side
    // had none. The test must come before the size and name getters.
    if (texture == nullptr)
        return TV_STR("null");
    // Width and height are kept in locals because the integer ToString takes the address of its
    // value.
    int32_t width = KorvaEngine_RenderTexture_get_width(texture, TV_METHOD(KorvaEngine.RenderTexture::get_width()));
    int32_t height = KorvaEngine_RenderTexture_get_height(texture, TV_METHOD(KorvaEngine.RenderTexture::get_height()));
    // For a texture named Src of 256 by 128 the text begins "Src 256x128".
    return System_String_Concat_String_String_String_String(
        KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(texture), TV_METHOD(KorvaEngine.Object::get_name())), TV_STR(" "),
        System_String_Concat_String_String_String(System_Int32_ToString_0(&width, TV_METHOD(System.Int32::ToString())), TV_STR("x"),
                                                  System_Int32_ToString_0(&height, TV_METHOD(System.Int32::ToString())),
                                                  TV_METHOD(System.String::Concat(System.String, System.String, System.String))),
        TV_STR(""), TV_METHOD(System.String::Concat(System.String, System.String, System.String, System.String)));
}

TV_BODY(Fixtures_ImageEffects_EffectJournal_Add)
{
    TV_METHOD_INIT(Fixtures_ImageEffects_EffectJournal_Add);
    (void)method;
    // The arrow and the destination are joined first so that the whole line fits the four-string
    // Concat. With both textures null, the label EndOfCamera gives "EndOfCamera null -> null".
    Fixtures_Journal_Add(System_String_Concat_String_String_String_String(
                             message, TV_STR(" "),
                             Fixtures_ImageEffects_EffectJournal_Describe(
                                 source, TV_METHOD(Fixtures.ImageEffects.EffectJournal::Describe(KorvaEngine.RenderTexture))),
                             System_String_Concat_String_String(
                                 TV_STR(" -> "),
                                 Fixtures_ImageEffects_EffectJournal_Describe(
                                     destination, TV_METHOD(Fixtures.ImageEffects.EffectJournal::Describe(KorvaEngine.RenderTexture))),
                                 TV_METHOD(System.String::Concat(System.String, System.String))),
                             TV_METHOD(System.String::Concat(System.String, System.String, System.String, System.String))),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_ImageEffects_EndOfCameraEffect_OnRenderImage)
{
    TV_METHOD_INIT(Fixtures_ImageEffects_EndOfCameraEffect_OnRenderImage);
    (void)method;
    (void)self;
    Fixtures_ImageEffects_EffectJournal_Add(
        TV_STR("EndOfCamera"), source, destination,
        TV_METHOD(Fixtures.ImageEffects.EffectJournal::Add(System.String, KorvaEngine.RenderTexture, KorvaEngine.RenderTexture)));
}

TV_BODY(Fixtures_ImageEffects_AfterOpaqueEffect_OnRenderImage)
{
    TV_METHOD_INIT(Fixtures_ImageEffects_AfterOpaqueEffect_OnRenderImage);
    (void)method;
    (void)self;
    // Differs from the end-of-camera callback only in its label, which is what tells the two apart
    // when both write to the same journal.
    Fixtures_ImageEffects_EffectJournal_Add(
        TV_STR("AfterOpaque"), source, destination,
        TV_METHOD(Fixtures.ImageEffects.EffectJournal::Add(System.String, KorvaEngine.RenderTexture, KorvaEngine.RenderTexture)));
}
