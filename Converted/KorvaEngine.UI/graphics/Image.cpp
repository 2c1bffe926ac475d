// Bodies of the sprite image, written as converted code calls its callees.
// The helpers call through records filled once by the class's static
// initialisation.

#include <algorithm>
#include <cmath>
#include <string>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
// Values of m_Type. OnPopulateMesh picks the mesh builder by them, and MapCoordinate and
// ImagePreferred branch on them as well.
constexpr int32_t kImageSimple = 0;
constexpr int32_t kImageSliced = 1;
constexpr int32_t kImageTiled = 2;
constexpr int32_t kImageFilled = 3;
// The two straight fill methods. The radial ones follow as 2, 3 and 4 further down, next to the
// code that uses them.
constexpr int32_t kImageHorizontal = 0;
constexpr int32_t kImageVertical = 1;

// Method records that the helpers pass along with their calls. They are null until the class's
// static constructor has run, so code that goes through I() needs an initialised class; the
// instance constructor sees to that. A new record needs both a field here and an assignment there.
struct ImageShared
{
    // The engine's conversion of an object to bool, used by ImageAlive.
    const TarvicMethodInfo* alive = nullptr;
    const TarvicMethodInfo* spriteRect = nullptr;
    const TarvicMethodInfo* spritePixelsPerUnit = nullptr;
    const TarvicMethodInfo* spriteTexture = nullptr;
    const TarvicMethodInfo* spriteAlphaTexture = nullptr;
    const TarvicMethodInfo* spriteBorder = nullptr;
    const TarvicMethodInfo* spriteTextureRect = nullptr;
    const TarvicMethodInfo* outerUV = nullptr;
    const TarvicMethodInfo* innerUV = nullptr;
    const TarvicMethodInfo* padding = nullptr;
    const TarvicMethodInfo* minSize = nullptr;
    const TarvicMethodInfo* pixelAdjustedRect = nullptr;
    // Called virtually by ImageColor, so it names the slot and not a fixed body. The two dirty
    // records below are used the same way.
    const TarvicMethodInfo* color = nullptr;
    const TarvicMethodInfo* toColor32 = nullptr;
    const TarvicMethodInfo* rectTransform = nullptr;
    const TarvicMethodInfo* canvas = nullptr;
    const TarvicMethodInfo* referencePixelsPerUnit = nullptr;
    const TarvicMethodInfo* pivot = nullptr;
    const TarvicMethodInfo* clear = nullptr;
    const TarvicMethodInfo* addVert = nullptr;
    const TarvicMethodInfo* addTriangle = nullptr;
    const TarvicMethodInfo* vertCount = nullptr;
    const TarvicMethodInfo* setVerticesDirty = nullptr;
    const TarvicMethodInfo* setAllDirty = nullptr;
    const TarvicMethodInfo* activeSprite = nullptr;
    const TarvicMethodInfo* pixelsPerUnit = nullptr;
    const TarvicMethodInfo* adjustedBorders = nullptr;
    // The AddQuad overload that takes two opposite corners. The overload with arrays has its
    // record looked up where the filled sprite is built.
    const TarvicMethodInfo* addCornersQuad = nullptr;
    const TarvicMethodInfo* drawingDimensions = nullptr;
    const TarvicMethodInfo* simpleSprite = nullptr;
};

// A function-local static: the single set of records is created on the first call, and both the
// static constructor and the helpers get a reference to that same object.
ImageShared& I()
{
    static ImageShared records{};
    return records;
}

KorvaEngine_UI_Graphic* ImageGraphic(KorvaEngine_UI_Image* image)
{
    return reinterpret_cast<KorvaEngine_UI_Graphic*>(image);
}

// The engine's own test for a usable object, not a pointer comparison. Sprites, textures,
// materials and canvases are tested with it before they are used.
bool ImageAlive(void* object)
{
    return KorvaEngine_Object_op_Implicit(reinterpret_cast<KorvaEngine_Object*>(object), I().alive);
}

// Resolves the sprite in effect, override or own, on each call. The result may fail ImageAlive, so
// callers test it first.
KorvaEngine_Sprite* ImageSprite(KorvaEngine_UI_Image* image)
{
    return KorvaEngine_UI_Image_get_activeSprite(image, I().activeSprite);
}

float ImagePixelsPerUnit(KorvaEngine_UI_Image* image)
{
    return KorvaEngine_UI_Image_get_pixelsPerUnit(image, I().pixelsPerUnit);
}

KorvaEngine_Rect ImagePixelRect(KorvaEngine_UI_Image* image)
{
    return KorvaEngine_UI_Graphic_GetPixelAdjustedRect(ImageGraphic(image), I().pixelAdjustedRect);
}

// Reads the colour through the virtual getter, so an override in a derived class counts, and
// converts it to the 32-bit form that vertices take.
KorvaEngine_Color32 ImageColor(KorvaEngine_UI_Image* image)
{
    return KorvaEngine_Color32_op_Implicit_Color(korva_api::CallVirtual<KorvaEngine_Color>(image, I().color), I().toColor32);
}

KorvaEngine_Vector2 ImagePivot(KorvaEngine_UI_Image* image)
{
    return KorvaEngine_RectTransform_get_pivot(KorvaEngine_UI_Graphic_get_rectTransform(ImageGraphic(image), I().rectTransform), I().pivot);
}

void ImageVerticesDirty(KorvaEngine_UI_Image* image)
{
    korva_api::CallVirtual<void>(image, I().setVerticesDirty);
}

// The set-if-changed of value fields: store and dirty the vertices on a change.
template <typename T> bool ImageSet(KorvaEngine_UI_Image* image, T& field, T value)
{
    // An equal value returns early, so repeated assignments cause no mesh rebuild. The result
    // tells the caller whether something changed, which set_fillMethod uses to reset the origin.
    if (field == value)
        return false;
    // Stored before the virtual notification, so whatever that call runs already sees the new
    // value.
    field = value;
    ImageVerticesDirty(image);
    return true;
}

void ImageAddVert(KorvaEngine_UI_VertexHelper* vh, float x, float y, KorvaEngine_Color32 color, float u, float v)
{
    KorvaEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2(vh, {x, y, 0.0f}, color, {u, v}, I().addVert);
}

// Reads a vector by index. For borders, 0 and 2 are the left and right side and 1 and 3 the bottom
// and top, so an axis and axis + 2 are the two opposite sides. An index outside 0 to 2 gives w.
float ImageAxis(KorvaEngine_Vector4 value, int32_t index)
{
    switch (index)
    {
    case 0:
        return value.x;
    case 1:
        return value.y;
    case 2:
        return value.z;
    default:
        return value.w;
    }
}

// Same indexing as ImageAxis, but returns a reference so that the component can be changed in
// place. The reference is valid as long as the vector passed in.
float& ImageAxisRef(KorvaEngine_Vector4& value, int32_t index)
{
    switch (index)
    {
    case 0:
        return value.x;
    case 1:
        return value.y;
    case 2:
        return value.z;
    default:
        return value.w;
    }
}

// The factor is clamped, so the result does not leave the range between a and b: from 10 to 20
// with t 1.5 gives 20.
float ImageLerp(float a, float b, float t)
{
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

// The share of the way from a to b, clamped to 0 to 1: 15 between 10 and 30 gives 0.25. Equal ends
// return 0, which avoids a division by zero.
float ImageInverseLerp(float a, float b, float value)
{
    return a != b ? std::clamp((value - a) / (b - a), 0.0f, 1.0f) : 0.0f;
}
} // namespace

// Allocates the scratch arrays that all images share and fills the method records. Nothing is kept
// in the arrays between calls: a mesh builder writes its corners, emits them and leaves the arrays
// to the next image.
TV_BODY(KorvaEngine_UI_Image_cctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_Image_cctor);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_Image_StaticFields>(TV_CLASS(KorvaEngine.UI.Image));
    // Four entries hold the four grid lines of a sliced sprite, for positions here and for texture
    // coordinates in the next array.
    statics->s_VertScratch = tarvic::vm::Array::New(TV_CLASS(KorvaEngine.Vector2), 4);
    statics->s_UVScratch = tarvic::vm::Array::New(TV_CLASS(KorvaEngine.Vector2), 4);
    // The four corners of one quad for the filled sprite. The texture coordinates are Vector3 too,
    // because the radial cut works on both arrays with the same code; AddQuad later drops their z.
    statics->s_Xy = tarvic::vm::Array::New(TV_CLASS(KorvaEngine.Vector3), 4);
    statics->s_Uv = tarvic::vm::Array::New(TV_CLASS(KorvaEngine.Vector3), 4);
    ImageShared& records = I();
    records.alive = TV_METHOD(KorvaEngine.Object::op_Implicit(KorvaEngine.Object));
    records.spriteRect = TV_METHOD(KorvaEngine.Sprite::get_rect());
    records.spritePixelsPerUnit = TV_METHOD(KorvaEngine.Sprite::get_pixelsPerUnit());
    records.spriteTexture = TV_METHOD(KorvaEngine.Sprite::get_texture());
    records.spriteAlphaTexture = TV_METHOD(KorvaEngine.Sprite::get_associatedAlphaSplitTexture());
    records.spriteBorder = TV_METHOD(KorvaEngine.Sprite::get_border());
    records.spriteTextureRect = TV_METHOD(KorvaEngine.Sprite::get_textureRect());
    records.outerUV = TV_METHOD(KorvaEngine.Sprites.DataUtility::GetOuterUV(KorvaEngine.Sprite));
    records.innerUV = TV_METHOD(KorvaEngine.Sprites.DataUtility::GetInnerUV(KorvaEngine.Sprite));
    records.padding = TV_METHOD(KorvaEngine.Sprites.DataUtility::GetPadding(KorvaEngine.Sprite));
    records.minSize = TV_METHOD(KorvaEngine.Sprites.DataUtility::GetMinSize(KorvaEngine.Sprite));
    records.pixelAdjustedRect = TV_METHOD(KorvaEngine.UI.Graphic::GetPixelAdjustedRect());
    records.color = TV_METHOD(KorvaEngine.UI.Graphic::get_color());
    records.toColor32 = TV_METHOD(KorvaEngine.Color32::op_Implicit(KorvaEngine.Color));
    records.rectTransform = TV_METHOD(KorvaEngine.UI.Graphic::get_rectTransform());
    records.canvas = TV_METHOD(KorvaEngine.UI.Graphic::get_canvas());
    records.referencePixelsPerUnit = TV_METHOD(KorvaEngine.Canvas::get_referencePixelsPerUnit());
    records.pivot = TV_METHOD(KorvaEngine.RectTransform::get_pivot());
    records.clear = TV_METHOD(KorvaEngine.UI.VertexHelper::Clear());
    records.addVert = TV_METHOD(KorvaEngine.UI.VertexHelper::AddVert(KorvaEngine.Vector3, KorvaEngine.Color32, KorvaEngine.Vector2));
    records.addTriangle = TV_METHOD(KorvaEngine.UI.VertexHelper::AddTriangle(System.Int32, System.Int32, System.Int32));
    records.vertCount = TV_METHOD(KorvaEngine.UI.VertexHelper::get_currentVertCount());
    records.setVerticesDirty = TV_METHOD(KorvaEngine.UI.Graphic::SetVerticesDirty());
    records.setAllDirty = TV_METHOD(KorvaEngine.UI.Graphic::SetAllDirty());
    records.activeSprite = TV_METHOD(KorvaEngine.UI.Image::get_activeSprite());
    records.pixelsPerUnit = TV_METHOD(KorvaEngine.UI.Image::get_pixelsPerUnit());
    records.adjustedBorders = TV_METHOD(KorvaEngine.UI.Image::GetAdjustedBorders(KorvaEngine.Vector4, KorvaEngine.Rect));
    // The overload is chosen by the parameter list, so the types named here have to match the
    // two-corner body.
    records.addCornersQuad = TV_METHOD(KorvaEngine.UI.Image::AddQuad(KorvaEngine.UI.VertexHelper, KorvaEngine.Vector2, KorvaEngine.Vector2,
                                                                     KorvaEngine.Color32, KorvaEngine.Vector2, KorvaEngine.Vector2));
    records.drawingDimensions = TV_METHOD(KorvaEngine.UI.Image::GetDrawingDimensions(System.Boolean));
    records.simpleSprite = TV_METHOD(KorvaEngine.UI.Image::GenerateSimpleSprite(KorvaEngine.UI.VertexHelper, System.Boolean));
}

TV_BODY(KorvaEngine_UI_Image_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_Image_ctor);
    (void)method;
    // Runs before anything else, because the helpers and the setters go through records that the
    // static constructor fills.
    tarvic::vm::Runtime::ClassInit(TV_CLASS(KorvaEngine.UI.Image));
    self->m_Type = kImageSimple;
    self->m_FillCenter = true;
    // 4 is kImageRadial360, defined further down. Together with an amount of 1 the default fill
    // shows the whole sprite.
    self->m_FillMethod = 4;
    self->m_FillAmount = 1.0f;
    self->m_FillClockwise = true;
    self->m_FillOrigin = 0;
    // At 0 the alpha test is off: IsRaycastLocationValid accepts the point without looking at the
    // texture.
    self->m_AlphaHitTestMinimumThreshold = 0.0f;
    KorvaEngine_UI_Graphic_ctor(ImageGraphic(self), TV_METHOD(KorvaEngine.UI.Graphic::.ctor()));
    KorvaEngine_UI_Graphic_set_useLegacyMeshGeneration(ImageGraphic(self), false,
                                                       TV_METHOD(KorvaEngine.UI.Graphic::set_useLegacyMeshGeneration(System.Boolean)));
}

TV_BODY(KorvaEngine_UI_Image_get_sprite)
{
    (void)method;
    return self->m_Sprite;
}

// SetClass: engine objects compare by their Equals, which is identity.
TV_BODY(KorvaEngine_UI_Image_set_sprite)
{
    (void)method;
    // Assigning the same sprite again does nothing, so no rebuild follows.
    if (self->m_Sprite == value)
        return;
    self->m_Sprite = value;
    // Marks everything dirty, not just the vertices: a new sprite can bring another texture and,
    // through its alpha texture, another material.
    korva_api::CallVirtual<void>(self, I().setAllDirty);
}

// Returns the sprite in effect, not the stored override: without a live override the caller gets
// m_Sprite.
TV_BODY(KorvaEngine_UI_Image_get_overrideSprite)
{
    (void)method;
    return ImageSprite(self);
}

// Compares with the stored override, not with the sprite in effect. Setting null removes the
// override, and get_activeSprite goes back to m_Sprite.
TV_BODY(KorvaEngine_UI_Image_set_overrideSprite)
{
    (void)method;
    if (self->m_OverrideSprite == value)
        return;
    self->m_OverrideSprite = value;
    korva_api::CallVirtual<void>(self, I().setAllDirty);
}

// The override wins while the engine considers it alive. Otherwise m_Sprite is returned untested,
// so the result can be null.
TV_BODY(KorvaEngine_UI_Image_get_activeSprite)
{
    (void)method;
    return ImageAlive(self->m_OverrideSprite) ? self->m_OverrideSprite : self->m_Sprite;
}

TV_BODY(KorvaEngine_UI_Image_get_type)
{
    (void)method;
    return self->m_Type;
}

// No range check is made; for a type outside 0 to 3 OnPopulateMesh adds nothing when there is a
// sprite.
TV_BODY(KorvaEngine_UI_Image_set_type)
{
    (void)method;
    ImageSet(self, self->m_Type, value);
}

TV_BODY(KorvaEngine_UI_Image_get_preserveAspect)
{
    (void)method;
    return korva_api::StoredBool(self->m_PreserveAspect);
}

TV_BODY(KorvaEngine_UI_Image_set_preserveAspect)
{
    (void)method;
    ImageSet(self, self->m_PreserveAspect, value);
}

TV_BODY(KorvaEngine_UI_Image_get_fillCenter)
{
    (void)method;
    return korva_api::StoredBool(self->m_FillCenter);
}

TV_BODY(KorvaEngine_UI_Image_set_fillCenter)
{
    (void)method;
    ImageSet(self, self->m_FillCenter, value);
}

TV_BODY(KorvaEngine_UI_Image_get_fillMethod)
{
    (void)method;
    return self->m_FillMethod;
}

TV_BODY(KorvaEngine_UI_Image_set_fillMethod)
{
    (void)method;
    // The same origin number names another edge or corner under another method, so a change of
    // method starts again at 0. Assigning the current method keeps the origin.
    if (ImageSet(self, self->m_FillMethod, value))
        self->m_FillOrigin = 0;
}

TV_BODY(KorvaEngine_UI_Image_get_fillAmount)
{
    (void)method;
    return self->m_FillAmount;
}

TV_BODY(KorvaEngine_UI_Image_set_fillAmount)
{
    (void)method;
    // Clamped before the comparison, so setting 1.5 while 1 is stored counts as no change.
    ImageSet(self, self->m_FillAmount, std::clamp(value, 0.0f, 1.0f));
}

TV_BODY(KorvaEngine_UI_Image_get_fillClockwise)
{
    (void)method;
    return korva_api::StoredBool(self->m_FillClockwise);
}

TV_BODY(KorvaEngine_UI_Image_set_fillClockwise)
{
    (void)method;
    ImageSet(self, self->m_FillClockwise, value);
}

TV_BODY(KorvaEngine_UI_Image_get_fillOrigin)
{
    (void)method;
    return self->m_FillOrigin;
}

TV_BODY(KorvaEngine_UI_Image_set_fillOrigin)
{
    (void)method;
    ImageSet(self, self->m_FillOrigin, value);
}

TV_BODY(KorvaEngine_UI_Image_get_eventAlphaThreshold)
{
    (void)method;
    return 1.0f - self->m_AlphaHitTestMinimumThreshold;
}

TV_BODY(KorvaEngine_UI_Image_set_eventAlphaThreshold)
{
    (void)method;
    // Setting 0.75 stores 0.25. No vertices are marked dirty, since the threshold affects hit
    // testing and not the mesh.
    self->m_AlphaHitTestMinimumThreshold = 1.0f - value;
}

TV_BODY(KorvaEngine_UI_Image_get_alphaHitTestMinimumThreshold)
{
    (void)method;
    return self->m_AlphaHitTestMinimumThreshold;
}

// Stored without clamping. IsRaycastLocationValid gives the outer values a meaning: 0 or less
// accepts the point, above 1 refuses it.
TV_BODY(KorvaEngine_UI_Image_set_alphaHitTestMinimumThreshold)
{
    (void)method;
    self->m_AlphaHitTestMinimumThreshold = value;
}

// Fetches the material on first use and keeps it in a static, so the images share one. The class
// has to be initialised before that static is read.
TV_BODY(KorvaEngine_UI_Image_get_defaultETC1GraphicMaterial)
{
    TV_METHOD_INIT(KorvaEngine_UI_Image_get_defaultETC1GraphicMaterial);
    (void)method;
    TarvicClass* imageClass = TV_CLASS(KorvaEngine.UI.Image);
    tarvic::vm::Runtime::ClassInit(imageClass);
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_Image_StaticFields>(imageClass);
    if (statics->s_ETC1DefaultUI == nullptr)
        statics->s_ETC1DefaultUI =
            KorvaEngine_Canvas_GetETC1SupportedCanvasMaterial(TV_METHOD(KorvaEngine.Canvas::GetETC1SupportedCanvasMaterial()));
    return statics->s_ETC1DefaultUI;
}

// Tries three sources in order: the sprite's texture, the main texture of the material in effect,
// and last the graphic's own default. An object that is not alive passes the search on to the next
// source.
TV_BODY(KorvaEngine_UI_Image_get_mainTexture)
{
    TV_METHOD_INIT(KorvaEngine_UI_Image_get_mainTexture);
    (void)method;
    KorvaEngine_Sprite* sprite = ImageSprite(self);
    if (ImageAlive(sprite))
        return reinterpret_cast<KorvaEngine_Texture*>(KorvaEngine_Sprite_get_texture(sprite, I().spriteTexture));
    // The getter is virtual, so this goes through the image's own get_material or an override of
    // it, not straight to the stored field.
    auto* material = korva_api::CallVirtual<KorvaEngine_Material*>(self, TV_METHOD(KorvaEngine.UI.Graphic::get_material()));
    if (ImageAlive(material))
    {
        KorvaEngine_Texture* texture = KorvaEngine_Material_get_mainTexture(material, TV_METHOD(KorvaEngine.Material::get_mainTexture()));
        if (ImageAlive(texture))
            return texture;
    }
    return KorvaEngine_UI_Graphic_get_mainTexture(ImageGraphic(self), TV_METHOD(KorvaEngine.UI.Graphic::get_mainTexture()));
}

TV_BODY(KorvaEngine_UI_Image_get_hasBorder)
{
    (void)method;
    KorvaEngine_Sprite* sprite = ImageSprite(self);
    if (!ImageAlive(sprite))
        return false;
    const KorvaEngine_Vector4 border = KorvaEngine_Sprite_get_border(sprite, I().spriteBorder);
    // The sum of squares is positive as soon as one side is not 0: a border of 0, 0, 0, 4 gives
    // 16.
    return border.x * border.x + border.y * border.y + border.z * border.z + border.w * border.w > 0.0f;
}

// The factor that turns sprite pixels into local units by division: a sprite of 200 pixels per
// unit on a canvas with reference 100 gives 2, so 64 pixels become 32 units. Either side counts as
// 100 when its object is missing, so without both the factor is 1.
TV_BODY(KorvaEngine_UI_Image_get_pixelsPerUnit)
{
    (void)method;
    KorvaEngine_Sprite* sprite = ImageSprite(self);
    const float spritePixelsPerUnit = ImageAlive(sprite) ? KorvaEngine_Sprite_get_pixelsPerUnit(sprite, I().spritePixelsPerUnit) : 100.0f;
    KorvaEngine_Canvas* canvas = KorvaEngine_UI_Graphic_get_canvas(ImageGraphic(self), I().canvas);
    const float reference = ImageAlive(canvas) ? KorvaEngine_Canvas_get_referencePixelsPerUnit(canvas, I().referencePixelsPerUnit) : 100.0f;
    return spritePixelsPerUnit / reference;
}

// An assigned material comes first. Failing that, a sprite with a separate alpha texture needs the
// shared material that can read it, and the rest get the default material through a virtual call.
TV_BODY(KorvaEngine_UI_Image_get_material)
{
    TV_METHOD_INIT(KorvaEngine_UI_Image_get_material);
    (void)method;
    if (ImageAlive(ImageGraphic(self)->m_Material))
        return ImageGraphic(self)->m_Material;
    KorvaEngine_Sprite* sprite = ImageSprite(self);
    if (ImageAlive(sprite) && ImageAlive(KorvaEngine_Sprite_get_associatedAlphaSplitTexture(sprite, I().spriteAlphaTexture)))
        return KorvaEngine_UI_Image_get_defaultETC1GraphicMaterial(TV_METHOD(KorvaEngine.UI.Image::get_defaultETC1GraphicMaterial()));
    return korva_api::CallVirtual<KorvaEngine_Material*>(self, TV_METHOD(KorvaEngine.UI.Graphic::get_defaultMaterial()));
}

TV_BODY(KorvaEngine_UI_Image_set_material)
{
    TV_METHOD_INIT(KorvaEngine_UI_Image_set_material);
    (void)method;
    KorvaEngine_UI_Graphic_set_material(ImageGraphic(self), value, TV_METHOD(KorvaEngine.UI.Graphic::set_material(KorvaEngine.Material)));
}

TV_BODY(KorvaEngine_UI_Image_OnBeforeSerialize)
{
    (void)self;
    (void)method;
}

// Loading writes the fields without going through the setters, so the ranges are restored here.
TV_BODY(KorvaEngine_UI_Image_OnAfterDeserialize)
{
    (void)method;
    // Straight fills know the origins 0 and 1, the radial ones 0 to 3. An origin outside its range
    // becomes 0: 2 with the vertical method, or 4 with a radial one.
    if (self->m_FillOrigin < 0)
        self->m_FillOrigin = 0;
    else if ((self->m_FillMethod == kImageHorizontal || self->m_FillMethod == kImageVertical) && self->m_FillOrigin > 1)
        self->m_FillOrigin = 0;
    else if (self->m_FillOrigin > 3)
        self->m_FillOrigin = 0;
    self->m_FillAmount = std::clamp(self->m_FillAmount, 0.0f, 1.0f);
}

// Returns the drawn rectangle in local units as left, bottom, right, top. It can be smaller than
// the image's rectangle, because transparent padding is left out and the aspect ratio may be kept.
TV_BODY(KorvaEngine_UI_Image_GetDrawingDimensions)
{
    (void)method;
    KorvaEngine_Sprite* sprite = ImageSprite(self);
    KorvaEngine_Vector4 padding{};
    KorvaEngine_Vector2 size{};
    if (ImageAlive(sprite))
    {
        padding = KorvaEngine_Sprites_DataUtility_GetPadding(sprite, I().padding);
        const KorvaEngine_Rect spriteRect = KorvaEngine_Sprite_get_rect(sprite, I().spriteRect);
        size = KorvaEngine_Vector2{spriteRect.m_Width, spriteRect.m_Height};
    }
    KorvaEngine_Rect r = ImagePixelRect(self);
    const float w = std::nearbyint(size.x);
    const float h = std::nearbyint(size.y);
    // The edges of the visible part as fractions of the sprite. A width of 100 with padding 10 on
    // the left and 20 on the right gives 0.1 and 0.8.
    const KorvaEngine_Vector4 v{padding.x / w, padding.y / h, (w - padding.z) / w, (h - padding.w) / h};
    // A size of zero skips this step, since there is no ratio to keep.
    if (shouldPreserveAspect && size.x * size.x + size.y * size.y > 0.0f)
    {
        const float spriteRatio = size.x / size.y;
        const float rectRatio = r.m_Width / r.m_Height;
        const KorvaEngine_Vector2 pivot = ImagePivot(self);
        // The sprite is wider in shape than the rectangle, so the width stays and the height
        // shrinks. A 200 by 100 sprite in a 100 by 100 rectangle gets height 50, and with pivot
        // 0.5 the lower edge moves up by 25.
        if (spriteRatio > rectRatio)
        {
            const float oldHeight = r.m_Height;
            r.m_Height = r.m_Width * (1.0f / spriteRatio);
            r.m_YMin += (oldHeight - r.m_Height) * pivot.y;
        }
        else
        {
            // The other case: the height stays and the width shrinks. The spare width is shared
            // out by the pivot, so pivot 0 keeps the left edge and pivot 1 the right one.
            const float oldWidth = r.m_Width;
            r.m_Width = r.m_Height * spriteRatio;
            r.m_XMin += (oldWidth - r.m_Width) * pivot.x;
        }
    }
    // Applies the fractions to the rectangle after the aspect step. With left edge 0 and width
    // 200, the fractions 0.1 and 0.8 give 20 and 160.
    return KorvaEngine_Vector4{r.m_XMin + r.m_Width * v.x, r.m_YMin + r.m_Height * v.y, r.m_XMin + r.m_Width * v.z,
                               r.m_YMin + r.m_Height * v.w};
}

// Resizes the rectangle to the sprite's size in local units. Without a live sprite the rectangle
// is left alone.
TV_BODY(KorvaEngine_UI_Image_SetNativeSize)
{
    TV_METHOD_INIT(KorvaEngine_UI_Image_SetNativeSize);
    (void)method;
    KorvaEngine_Sprite* sprite = ImageSprite(self);
    if (!ImageAlive(sprite))
        return;
    const KorvaEngine_Rect spriteRect = KorvaEngine_Sprite_get_rect(sprite, I().spriteRect);
    const float w = spriteRect.m_Width / ImagePixelsPerUnit(self);
    const float h = spriteRect.m_Height / ImagePixelsPerUnit(self);
    KorvaEngine_RectTransform* rect = KorvaEngine_UI_Graphic_get_rectTransform(ImageGraphic(self), I().rectTransform);
    // Both anchors are brought to one point first, so that the size set next is the full size and
    // not an addition to a stretched span.
    KorvaEngine_RectTransform_set_anchorMax(
        rect, KorvaEngine_RectTransform_get_anchorMin(rect, TV_METHOD(KorvaEngine.RectTransform::get_anchorMin())),
        TV_METHOD(KorvaEngine.RectTransform::set_anchorMax(KorvaEngine.Vector2)));
    KorvaEngine_RectTransform_set_sizeDelta(rect, KorvaEngine_Vector2{w, h},
                                            TV_METHOD(KorvaEngine.RectTransform::set_sizeDelta(KorvaEngine.Vector2)));
    korva_api::CallVirtual<void>(self, I().setAllDirty);
}

// Chooses the mesh builder by image type. Without a live sprite the base graphic draws its plain
// mesh, so the builders below are entered from here with a sprite present.
TV_BODY(KorvaEngine_UI_Image_OnPopulateMesh)
{
    TV_METHOD_INIT(KorvaEngine_UI_Image_OnPopulateMesh);
    (void)method;
    if (!ImageAlive(ImageSprite(self)))
    {
        KorvaEngine_UI_Graphic_OnPopulateMesh_VertexHelper(ImageGraphic(self), toFill,
                                                           TV_METHOD(KorvaEngine.UI.Graphic::OnPopulateMesh(KorvaEngine.UI.VertexHelper)));
        return;
    }
    switch (self->m_Type)
    {
    case kImageSimple:
        // The aspect setting reaches the simple and the filled builder; the sliced and tiled ones
        // do not take it.
        KorvaEngine_UI_Image_GenerateSimpleSprite(self, toFill, self->m_PreserveAspect, I().simpleSprite);
        break;
    case kImageSliced:
        KorvaEngine_UI_Image_GenerateSlicedSprite(self, toFill,
                                                  TV_METHOD(KorvaEngine.UI.Image::GenerateSlicedSprite(KorvaEngine.UI.VertexHelper)));
        break;
    case kImageTiled:
        KorvaEngine_UI_Image_GenerateTiledSprite(self, toFill,
                                                 TV_METHOD(KorvaEngine.UI.Image::GenerateTiledSprite(KorvaEngine.UI.VertexHelper)));
        break;
    case kImageFilled:
        KorvaEngine_UI_Image_GenerateFilledSprite(
            self, toFill, self->m_PreserveAspect,
            TV_METHOD(KorvaEngine.UI.Image::GenerateFilledSprite(KorvaEngine.UI.VertexHelper, System.Boolean)));
        break;
    default:
        break;
    }
}

TV_BODY(KorvaEngine_UI_Image_UpdateMaterial)
{
    TV_METHOD_INIT(KorvaEngine_UI_Image_UpdateMaterial);
    (void)method;
    // The base sets material and texture first; the alpha texture is then added on the same
    // renderer.
    KorvaEngine_UI_Graphic_UpdateMaterial(ImageGraphic(self), TV_METHOD(KorvaEngine.UI.Graphic::UpdateMaterial()));
    const TarvicMethodInfo* canvasRenderer = TV_METHOD(KorvaEngine.UI.Graphic::get_canvasRenderer());
    const TarvicMethodInfo* setAlpha = TV_METHOD(KorvaEngine.CanvasRenderer::SetAlphaTexture(KorvaEngine.Texture));
    KorvaEngine_Sprite* sprite = ImageSprite(self);
    if (!ImageAlive(sprite))
    {
        // Without a sprite the alpha texture is cleared, so one set for an earlier sprite does not
        // stay in use.
        KorvaEngine_CanvasRenderer_SetAlphaTexture(KorvaEngine_UI_Graphic_get_canvasRenderer(ImageGraphic(self), canvasRenderer), nullptr,
                                                   setAlpha);
        return;
    }
    KorvaEngine_Texture2D* alpha = KorvaEngine_Sprite_get_associatedAlphaSplitTexture(sprite, I().spriteAlphaTexture);
    if (!ImageAlive(alpha))
        return;
    KorvaEngine_CanvasRenderer_SetAlphaTexture(KorvaEngine_UI_Graphic_get_canvasRenderer(ImageGraphic(self), canvasRenderer),
                                               reinterpret_cast<KorvaEngine_Texture*>(alpha), setAlpha);
}

// Draws the sprite as one quad of four vertices and two triangles over the drawn rectangle, with
// the sprite's outer texture coordinates.
TV_BODY(KorvaEngine_UI_Image_GenerateSimpleSprite)
{
    (void)method;
    const KorvaEngine_Vector4 v = KorvaEngine_UI_Image_GetDrawingDimensions(self, lPreserveAspect, I().drawingDimensions);
    KorvaEngine_Sprite* sprite = ImageSprite(self);
    const KorvaEngine_Vector4 uv =
        ImageAlive(sprite) ? KorvaEngine_Sprites_DataUtility_GetOuterUV(sprite, I().outerUV) : KorvaEngine_Vector4{};
    const KorvaEngine_Color32 color = ImageColor(self);
    // Clearing first makes the new vertices numbers 0 to 3, which the fixed triangle indices below
    // rely on.
    KorvaEngine_UI_VertexHelper_Clear(vh, I().clear);
    // The corners go lower left, upper left, upper right, lower right. The two triangles share the
    // diagonal from vertex 0 to vertex 2.
    ImageAddVert(vh, v.x, v.y, color, uv.x, uv.y);
    ImageAddVert(vh, v.x, v.w, color, uv.x, uv.w);
    ImageAddVert(vh, v.z, v.w, color, uv.z, uv.w);
    ImageAddVert(vh, v.z, v.y, color, uv.z, uv.y);
    KorvaEngine_UI_VertexHelper_AddTriangle(vh, 0, 1, 2, I().addTriangle);
    KorvaEngine_UI_VertexHelper_AddTriangle(vh, 2, 3, 0, I().addTriangle);
}

// Draws a 3 by 3 grid: the corners keep their size, the edges stretch along one axis and the
// centre along both.
TV_BODY(KorvaEngine_UI_Image_GenerateSlicedSprite)
{
    TV_METHOD_INIT(KorvaEngine_UI_Image_GenerateSlicedSprite);
    (void)method;
    // Without a border there is nothing to slice, so one stretched quad is drawn with the aspect
    // setting off. The null method record is harmless, as get_hasBorder does not use it.
    if (!KorvaEngine_UI_Image_get_hasBorder(self, nullptr))
    {
        KorvaEngine_UI_Image_GenerateSimpleSprite(self, toFill, false, I().simpleSprite);
        return;
    }
    KorvaEngine_Sprite* sprite = ImageSprite(self);
    const KorvaEngine_Vector4 outer = KorvaEngine_Sprites_DataUtility_GetOuterUV(sprite, I().outerUV);
    const KorvaEngine_Vector4 inner = KorvaEngine_Sprites_DataUtility_GetInnerUV(sprite, I().innerUV);
    KorvaEngine_Vector4 padding = KorvaEngine_Sprites_DataUtility_GetPadding(sprite, I().padding);
    const KorvaEngine_Vector4 border = KorvaEngine_Sprite_get_border(sprite, I().spriteBorder);
    const KorvaEngine_Rect rect = ImagePixelRect(self);
    const float perUnit = ImagePixelsPerUnit(self);
    // Border and padding are in sprite pixels and are divided into local units. The border is then
    // shrunk if its two sides do not fit the rectangle.
    const KorvaEngine_Vector4 adjusted = KorvaEngine_UI_Image_GetAdjustedBorders(
        self, KorvaEngine_Vector4{border.x / perUnit, border.y / perUnit, border.z / perUnit, border.w / perUnit}, rect,
        I().adjustedBorders);
    padding = KorvaEngine_Vector4{padding.x / perUnit, padding.y / perUnit, padding.z / perUnit, padding.w / perUnit};

    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_Image_StaticFields>(TV_CLASS(KorvaEngine.UI.Image));
    auto* vert = reinterpret_cast<KorvaEngine_Vector2*>(tarvic::vm::Array::GetFirstElementAddress(statics->s_VertScratch));
    auto* uv = reinterpret_cast<KorvaEngine_Vector2*>(tarvic::vm::Array::GetFirstElementAddress(statics->s_UVScratch));
    // Each entry holds one vertical grid line in x and one horizontal line in y: outer edge, inner
    // edge, inner edge, outer edge. With width 200, borders of 20 and no padding the x values are
    // 0, 20, 180, 200.
    vert[0] = KorvaEngine_Vector2{padding.x, padding.y};
    vert[3] = KorvaEngine_Vector2{rect.m_Width - padding.z, rect.m_Height - padding.w};
    vert[1] = KorvaEngine_Vector2{adjusted.x, adjusted.y};
    vert[2] = KorvaEngine_Vector2{rect.m_Width - adjusted.z, rect.m_Height - adjusted.w};
    for (int32_t i = 0; i < 4; ++i)
    {
        // Up to here the lines are measured from the rectangle's lower left corner; this moves
        // them to its real position.
        vert[i].x += rect.m_XMin;
        vert[i].y += rect.m_YMin;
    }
    // The same four lines in the texture: the outer edges of the sprite outside, the inner edges
    // of its border between them.
    uv[0] = KorvaEngine_Vector2{outer.x, outer.y};
    uv[1] = KorvaEngine_Vector2{inner.x, inner.y};
    uv[2] = KorvaEngine_Vector2{inner.z, inner.w};
    uv[3] = KorvaEngine_Vector2{outer.z, outer.w};

    KorvaEngine_UI_VertexHelper_Clear(toFill, I().clear);
    for (int32_t x = 0; x < 3; ++x)
    {
        const int32_t x2 = x + 1;
        for (int32_t y = 0; y < 3; ++y)
        {
            // The cell in the middle of the grid is left out when the centre is not filled, so 8
            // quads remain of 9.
            if (!self->m_FillCenter && x == 1 && y == 1)
                continue;
            const int32_t y2 = y + 1;
            // A cell combines the x of one entry with the y of another, so four entries are enough
            // for all sixteen grid points.
            KorvaEngine_UI_Image_AddQuad_VertexHelper_Vector2_Vector2_Color32_Vector2_Vector2(
                toFill, KorvaEngine_Vector2{vert[x].x, vert[y].y}, KorvaEngine_Vector2{vert[x2].x, vert[y2].y}, ImageColor(self),
                KorvaEngine_Vector2{uv[x].x, uv[y].y}, KorvaEngine_Vector2{uv[x2].x, uv[y2].y}, I().addCornersQuad);
        }
    }
}

// Appends one quad from corner arrays, which have to hold four entries in the order round the quad
// that the fill code writes. Just x and y of the texture coordinates are used.
TV_BODY(KorvaEngine_UI_Image_AddQuad_VertexHelper_Vector3Array_Color32_Vector3Array)
{
    (void)method;
    // Read before the vertices are added, so that the triangles refer to this quad and not to
    // earlier ones in the same mesh.
    const int32_t start = KorvaEngine_UI_VertexHelper_get_currentVertCount(vertexHelper, I().vertCount);
    auto* positions = reinterpret_cast<KorvaEngine_Vector3*>(tarvic::vm::Array::GetFirstElementAddress(quadPositions));
    auto* uvs = reinterpret_cast<KorvaEngine_Vector3*>(tarvic::vm::Array::GetFirstElementAddress(quadUVs));
    for (int32_t i = 0; i < 4; ++i)
        KorvaEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2(vertexHelper, positions[i], color,
                                                                    KorvaEngine_Vector2{uvs[i].x, uvs[i].y}, I().addVert);
    KorvaEngine_UI_VertexHelper_AddTriangle(vertexHelper, start, start + 1, start + 2, I().addTriangle);
    KorvaEngine_UI_VertexHelper_AddTriangle(vertexHelper, start + 2, start + 3, start, I().addTriangle);
}

// Appends an upright rectangle given by two opposite corners. It uses the same corner order and
// the same two triangles as the array overload and also adds after whatever the mesh already
// holds.
TV_BODY(KorvaEngine_UI_Image_AddQuad_VertexHelper_Vector2_Vector2_Color32_Vector2_Vector2)
{
    (void)method;
    const int32_t start = KorvaEngine_UI_VertexHelper_get_currentVertCount(vertexHelper, I().vertCount);
    ImageAddVert(vertexHelper, posMin.x, posMin.y, color, uvMin.x, uvMin.y);
    ImageAddVert(vertexHelper, posMin.x, posMax.y, color, uvMin.x, uvMax.y);
    ImageAddVert(vertexHelper, posMax.x, posMax.y, color, uvMax.x, uvMax.y);
    ImageAddVert(vertexHelper, posMax.x, posMin.y, color, uvMax.x, uvMin.y);
    KorvaEngine_UI_VertexHelper_AddTriangle(vertexHelper, start, start + 1, start + 2, I().addTriangle);
    KorvaEngine_UI_VertexHelper_AddTriangle(vertexHelper, start + 2, start + 3, start, I().addTriangle);
}

// Borders that overlap shrink in proportion so that they meet.
TV_BODY(KorvaEngine_UI_Image_GetAdjustedBorders)
{
    (void)method;
    (void)self;
    // Works per axis. Borders of 20 and 40 on a width of 30 add up to 60, the factor is 0.5, and
    // they become 10 and 20, which fill the width exactly. Borders that fit stay as they are.
    const float sizes[2] = {rect.m_Width, rect.m_Height};
    for (int32_t axis = 0; axis <= 1; ++axis)
    {
        const float combined = ImageAxis(border, axis) + ImageAxis(border, axis + 2);
        // The test for 0 keeps the division below from running on an axis without borders.
        if (combined != 0.0f && sizes[axis] < combined)
        {
            const float factor = sizes[axis] / combined;
            ImageAxisRef(border, axis) *= factor;
            ImageAxisRef(border, axis + 2) *= factor;
        }
    }
    return border;
}

// There is nothing to prepare, since the preferred sizes are worked out when they are asked for.
// The same holds for the vertical counterpart.
TV_BODY(KorvaEngine_UI_Image_CalculateLayoutInputHorizontal)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_UI_Image_CalculateLayoutInputVertical)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_UI_Image_get_minWidth)
{
    (void)self;
    (void)method;
    return 0.0f;
}

namespace
{
// Sliced and tiled report their borders; the others the sprite's size.
float ImagePreferred(KorvaEngine_UI_Image* image, int32_t axis)
{
    // Serves both preferred sizes, with axis 0 for the width and 1 for the height. Without a live
    // sprite the answer is 0. A simple sprite 64 pixels wide at a factor of 2 reports 32.
    KorvaEngine_Sprite* sprite = ImageSprite(image);
    if (!ImageAlive(sprite))
        return 0.0f;
    if (image->m_Type == kImageSliced || image->m_Type == kImageTiled)
    {
        const KorvaEngine_Vector2 minimum = KorvaEngine_Sprites_DataUtility_GetMinSize(sprite, I().minSize);
        return (axis == 0 ? minimum.x : minimum.y) / ImagePixelsPerUnit(image);
    }
    const KorvaEngine_Rect rect = KorvaEngine_Sprite_get_rect(sprite, I().spriteRect);
    return (axis == 0 ? rect.m_Width : rect.m_Height) / ImagePixelsPerUnit(image);
}
} // namespace

TV_BODY(KorvaEngine_UI_Image_get_preferredWidth)
{
    (void)method;
    return ImagePreferred(self, 0);
}

TV_BODY(KorvaEngine_UI_Image_get_flexibleWidth)
{
    (void)self;
    (void)method;
    return -1.0f;
}

TV_BODY(KorvaEngine_UI_Image_get_minHeight)
{
    (void)self;
    (void)method;
    return 0.0f;
}

TV_BODY(KorvaEngine_UI_Image_get_preferredHeight)
{
    (void)method;
    return ImagePreferred(self, 1);
}

TV_BODY(KorvaEngine_UI_Image_get_flexibleHeight)
{
    (void)self;
    (void)method;
    return -1.0f;
}

TV_BODY(KorvaEngine_UI_Image_get_layoutPriority)
{
    (void)self;
    (void)method;
    return 0;
}

// Decides whether a screen point hits a visible enough part of the image. It turns the point into
// a position in the rectangle, then in the sprite, then in the texture, and compares the alpha
// there with the threshold.
TV_BODY(KorvaEngine_UI_Image_IsRaycastLocationValid)
{
    TV_METHOD_INIT(KorvaEngine_UI_Image_IsRaycastLocationValid);
    (void)method;
    const float threshold = self->m_AlphaHitTestMinimumThreshold;
    // The two early exits spare the texture read. At 0 or less each alpha would pass; above 1 no
    // alpha in the range 0 to 1 could.
    if (threshold <= 0.0f)
        return true;
    if (threshold > 1.0f)
        return false;
    KorvaEngine_Sprite* sprite = ImageSprite(self);
    // Without a sprite there is no alpha to test, so the whole rectangle counts as hit.
    if (!ImageAlive(sprite))
        return true;
    KorvaEngine_RectTransform* rectTransform = KorvaEngine_UI_Graphic_get_rectTransform(ImageGraphic(self), I().rectTransform);
    KorvaEngine_Vector2 local{};
    if (!KorvaEngine_RectTransformUtility_ScreenPointToLocalPointInRectangle(
            rectTransform, screenPoint, eventCamera, &local,
            TV_METHOD(KorvaEngine.RectTransformUtility::ScreenPointToLocalPointInRectangle(KorvaEngine.RectTransform, KorvaEngine.Vector2,
                                                                                           KorvaEngine.Camera, KorvaEngine.Vector2&))))
        return false;
    const KorvaEngine_Rect rect = ImagePixelRect(self);
    const KorvaEngine_Vector2 pivot = KorvaEngine_RectTransform_get_pivot(rectTransform, I().pivot);
    // The local point is measured from the pivot; this shifts it to the lower left corner, as
    // MapCoordinate expects. With pivot 0.5 and width 200, -100 becomes 0.
    local.x += pivot.x * rect.m_Width;
    local.y += pivot.y * rect.m_Height;
    local = KorvaEngine_UI_Image_MapCoordinate(self, local, rect,
                                               TV_METHOD(KorvaEngine.UI.Image::MapCoordinate(KorvaEngine.Vector2, KorvaEngine.Rect)));
    // The texture calls can raise a managed exception, for example when the texture's pixels
    // cannot be read; the handler below deals with that.
    try
    {
        const KorvaEngine_Rect textureRect = KorvaEngine_Sprite_get_textureRect(sprite, I().spriteTextureRect);
        KorvaEngine_Texture2D* texture = KorvaEngine_Sprite_get_texture(sprite, I().spriteTexture);
        const float width = static_cast<float>(korva_api::CallVirtual<int32_t>(texture, TV_METHOD(KorvaEngine.Texture::get_width())));
        const float height = static_cast<float>(korva_api::CallVirtual<int32_t>(texture, TV_METHOD(KorvaEngine.Texture::get_height())));
        // Moves from the sprite's part of the texture to a coordinate of the whole. With the part
        // starting at 64 and 32 wide, a local x of 8 gives 72, which on a width of 256 is 0.28125.
        // The clamp in ImageLerp keeps the sample inside the sprite's part.
        const float u = ImageLerp(textureRect.m_XMin, textureRect.m_XMin + textureRect.m_Width, local.x / textureRect.m_Width) / width;
        const float v = ImageLerp(textureRect.m_YMin, textureRect.m_YMin + textureRect.m_Height, local.y / textureRect.m_Height) / height;
        // An alpha equal to the threshold counts as a hit.
        return KorvaEngine_Texture2D_GetPixelBilinear(texture, u, v,
                                                      TV_METHOD(KorvaEngine.Texture2D::GetPixelBilinear(System.Single, System.Single)))
                   .a >= threshold;
    }
    catch (const TarvicExceptionWrapper& thrown)
    {
        // Just the engine's own exception type is handled. The bare throw passes a different one
        // on unchanged.
        if (!korva_api::IsInstance(thrown.exception, TV_CLASS(KorvaEngine.KorvaException)))
            throw;
        System_String* cause =
            System_Exception_get_Message(reinterpret_cast<System_Exception*>(thrown.exception), TV_METHOD(System.Exception::get_Message()));
        System_String* message = System_String_Concat_String_String_String(
            reinterpret_cast<System_String*>(tarvic::vm::String::New("The image's alpha hit test cannot read its sprite's texture: ")),
            cause,
            reinterpret_cast<System_String*>(
                tarvic::vm::String::New(" The point counts as a hit; turn the alpha hit test off or make the texture readable.")),
            TV_METHOD(System.String::Concat(System.String, System.String, System.String)));
        KorvaEngine_DebugLog_LogError_Object_Object(reinterpret_cast<System_Object*>(message), reinterpret_cast<KorvaEngine_Object*>(self),
                                                    TV_METHOD(KorvaEngine.DebugLog::LogError(System.Object, KorvaEngine.Object)));
        // After logging, the image stays clickable, as if the alpha test were off.
        return true;
    }
}

// Translates a point measured from the rectangle's lower left corner into a point on the sprite,
// undoing the stretching or tiling that the mesh for this type applies.
TV_BODY(KorvaEngine_UI_Image_MapCoordinate)
{
    (void)method;
    KorvaEngine_Sprite* sprite = ImageSprite(self);
    const KorvaEngine_Rect spriteRect = KorvaEngine_Sprite_get_rect(sprite, I().spriteRect);
    // One quad means one scale per axis: 50 on a width of 200 with a 64 pixel sprite gives 16.
    if (self->m_Type == kImageSimple || self->m_Type == kImageFilled)
        return KorvaEngine_Vector2{local.x * spriteRect.m_Width / rect.m_Width, local.y * spriteRect.m_Height / rect.m_Height};
    const KorvaEngine_Vector4 border = KorvaEngine_Sprite_get_border(sprite, I().spriteBorder);
    const float perUnit = ImagePixelsPerUnit(self);
    // The borders have to be shrunk the same way as in the mesh, or the zones tested below would
    // not match what is drawn.
    const KorvaEngine_Vector4 adjusted = KorvaEngine_UI_Image_GetAdjustedBorders(
        self, KorvaEngine_Vector4{border.x / perUnit, border.y / perUnit, border.z / perUnit, border.w / perUnit}, rect,
        I().adjustedBorders);
    float point[2] = {local.x, local.y};
    const float size[2] = {rect.m_Width, rect.m_Height};
    const float spriteSize[2] = {spriteRect.m_Width, spriteRect.m_Height};
    for (int32_t i = 0; i < 2; ++i)
    {
        const float low = ImageAxis(adjusted, i);
        const float high = ImageAxis(adjusted, i + 2);
        // Within the low border the point is kept as it is.
        if (point[i] <= low)
            continue;
        if (size[i] - point[i] <= high)
        {
            // Within the high border the distance to the far edge is kept: 195 on a size of 200 is
            // 5 from the end, and on a 64 pixel sprite it becomes 59.
            point[i] -= size[i] - spriteSize[i];
            continue;
        }
        if (self->m_Type == kImageSliced)
        {
            // The stretched centre is mapped by its share. With size 200, sprite 64 and borders of
            // 10, point 100 lies halfway between 10 and 190 and lands halfway between 10 and 54,
            // at 32.
            const float f = ImageInverseLerp(low, size[i] - high, point[i]);
            point[i] = ImageLerp(ImageAxis(border, i), spriteSize[i] - ImageAxis(border, i + 2), f);
            continue;
        }
        // In the tiled centre the point is wrapped into one tile. With borders of 10 and a 64
        // pixel sprite the period is 44: point 100 becomes 90, less two periods is 2, and adding
        // the border again gives 12.
        point[i] -= low;
        const float period = spriteSize[i] - ImageAxis(border, i) - ImageAxis(border, i + 2);
        point[i] = point[i] - std::floor(point[i] / period) * period;
        point[i] += ImageAxis(border, i);
    }
    return KorvaEngine_Vector2{point[0], point[1]};
}

namespace
{
// The most vertices a tiled mesh may take before its tile counts are cut.
constexpr int64_t kImageVertexBudget = 65000;
// The vertex budget in quads: 65000 / 4 = 16250.
constexpr double kImageTileBudget = 16250.0;
// The same number less the four corner quads, for a tiled frame without a centre.
constexpr double kImageBorderTileBudget = 16246.0;
// The radial fill methods, continuing the numbering of the straight ones: a quarter, a half and a
// full turn.
constexpr int32_t kImageRadial90 = 2;
constexpr int32_t kImageRadial180 = 3;
constexpr int32_t kImageRadial360 = 4;

// A tile count from a span over a tile size, saturating in 64 bits; an
// empty span gives no tiles (the borders fill that axis).
int64_t ImageTileCount(float span, float tile)
{
    if (span == 0.0f)
        return 0;
    // Rounded up, so a remainder gets a tile of its own that is clipped later: a span of 250 with
    // tiles of 100 gives 3.
    const double count = std::ceil(static_cast<double>(span / tile));
    // False only for NaN, which would otherwise reach the integer conversion.
    if (!(count == count))
        return 0;
    // 9.2e18 lies just under the largest int64_t. Converting a double beyond the range is
    // undefined in C++, so large and infinite counts are caught first.
    if (count >= 9.2e18)
        return INT64_MAX;
    if (count <= -9.2e18)
        return INT64_MIN;
    return static_cast<int64_t>(count);
}

// Rounds down with the same handling as ImageTileCount: NaN gives 0, and values beyond the range
// saturate.
int64_t ImageFloorCount(double value)
{
    if (!(value == value))
        return 0;
    return value >= 9.2e18 ? INT64_MAX : (value <= -9.2e18 ? INT64_MIN : static_cast<int64_t>(std::floor(value)));
}

// (a + extra) x (b + extra) x 4 vertices above the budget, without overflow.
bool ImageOverBudget(int64_t a, int64_t b, int64_t extra)
{
    // Widened before the multiplication, because two 64-bit counts can have a product that does
    // not fit in 64 bits. With 100 by 200 tiles and an extra of 2 it is 102 x 202 x 4 = 82416,
    // which is over 65000.
    __int128 product = static_cast<__int128>(a) + extra;
    product *= static_cast<__int128>(b) + extra;
    return product * 4 > kImageVertexBudget;
}

// Two views of the same two arrays: raw element pointers for writing corners and the array objects
// for the calls that take arrays. A change through one is seen through the other, so both have to
// come from the same arrays.
struct ImageQuadArrays
{
    KorvaEngine_Vector3* xy;
    KorvaEngine_Vector3* uv;
    TarvicArray* xyArray;
    TarvicArray* uvArray;
};

// Takes positions measured from the rectangle's lower left corner and adds the rectangle's origin,
// so the tiling code can work from 0.
void ImageTile(KorvaEngine_UI_VertexHelper* vh, float x1, float y1, float x2, float y2, KorvaEngine_Rect rect, KorvaEngine_Color32 color,
               KorvaEngine_Vector2 uvMin, KorvaEngine_Vector2 uvMax)
{
    KorvaEngine_UI_Image_AddQuad_VertexHelper_Vector2_Vector2_Color32_Vector2_Vector2(
        vh, KorvaEngine_Vector2{x1 + rect.m_XMin, y1 + rect.m_YMin}, KorvaEngine_Vector2{x2 + rect.m_XMin, y2 + rect.m_YMin}, color, uvMin,
        uvMax, I().addCornersQuad);
}

// Cuts a quad along a ray from the given corner by moving the other corners onto the ray. Corner
// i2 lies opposite. Without invert the part next to the horizontal edge at the corner remains,
// with invert the part next to the vertical edge. Four corners remain in either case; two may
// coincide, which leaves a triangle.
void ImageCutCorners(KorvaEngine_Vector3* xy, float cs, float sn, bool invert, int32_t corner)
{
    const int32_t i0 = corner;
    const int32_t i1 = (corner + 1) % 4;
    const int32_t i2 = (corner + 2) % 4;
    const int32_t i3 = (corner + 3) % 4;
    // Going round the quad, the neighbour after an odd corner lies along the horizontal edge,
    // after an even corner along the vertical one. The two branches therefore do the same cut with
    // i1 and i3 exchanged.
    if ((corner & 1) == 1)
    {
        if (sn > cs)
        {
            // Scaling the larger of the two to 1 moves the ray's end onto the quad's border; the
            // smaller one becomes the position along that side.
            cs /= sn;
            sn = 1.0f;
            if (invert)
            {
                xy[i1].x = ImageLerp(xy[i0].x, xy[i2].x, cs);
                xy[i2].x = xy[i1].x;
            }
        }
        else if (cs > sn)
        {
            sn /= cs;
            cs = 1.0f;
            if (!invert)
            {
                xy[i2].y = ImageLerp(xy[i0].y, xy[i2].y, sn);
                xy[i3].y = xy[i2].y;
            }
        }
        else
        {
            // At 45 degrees the ray ends exactly in the opposite corner.
            cs = sn = 1.0f;
        }
        if (!invert)
            xy[i3].x = ImageLerp(xy[i0].x, xy[i2].x, cs);
        else
            xy[i1].y = ImageLerp(xy[i0].y, xy[i2].y, sn);
        return;
    }
    if (cs > sn)
    {
        sn /= cs;
        cs = 1.0f;
        if (!invert)
        {
            // A flat ray leaves through the far vertical side. For corner 0 with sn / cs of 0.5,
            // both i1 and i2 end halfway up that side, because the last step moves i1 over to it,
            // and a triangle on the lower edge remains.
            xy[i1].y = ImageLerp(xy[i0].y, xy[i2].y, sn);
            xy[i2].y = xy[i1].y;
        }
    }
    else if (sn > cs)
    {
        cs /= sn;
        sn = 1.0f;
        if (invert)
        {
            // The mirrored case: a steep ray leaves through the far horizontal side, so i2 and i3
            // meet there and a triangle on the vertical edge remains.
            xy[i2].x = ImageLerp(xy[i0].x, xy[i2].x, cs);
            xy[i3].x = xy[i2].x;
        }
    }
    else
    {
        cs = sn = 1.0f;
    }
    if (invert)
        xy[i3].y = ImageLerp(xy[i0].y, xy[i2].y, sn);
    else
        xy[i1].x = ImageLerp(xy[i0].x, xy[i2].x, cs);
}

// The quad set to the fractions (fx0, fy0) to (fx1, fy1) of the drawn and
// texture rectangles.
void ImageSubQuad(const ImageQuadArrays& quad, KorvaEngine_Vector4 v, float tx0, float ty0, float tx1, float ty1, float fx0, float fy0,
                  float fx1, float fy1)
{
    // Writes x and y of all corners from the uncut rectangles, so a cut made for an earlier slice
    // leaves no trace in the next one.
    quad.xy[0].x = quad.xy[1].x = ImageLerp(v.x, v.z, fx0);
    quad.xy[2].x = quad.xy[3].x = ImageLerp(v.x, v.z, fx1);
    quad.xy[0].y = quad.xy[3].y = ImageLerp(v.y, v.w, fy0);
    quad.xy[1].y = quad.xy[2].y = ImageLerp(v.y, v.w, fy1);
    quad.uv[0].x = quad.uv[1].x = ImageLerp(tx0, tx1, fx0);
    quad.uv[2].x = quad.uv[3].x = ImageLerp(tx0, tx1, fx1);
    quad.uv[0].y = quad.uv[3].y = ImageLerp(ty0, ty1, fy0);
    quad.uv[1].y = quad.uv[2].y = ImageLerp(ty0, ty1, fy1);
}
} // namespace

// Repeats the part of the sprite inside its borders over the rectangle, and the borders along its
// edges. Where the texture itself can repeat, a single quad does the work; otherwise one quad is
// made per tile, with a limit on the number of vertices.
TV_BODY(KorvaEngine_UI_Image_GenerateTiledSprite)
{
    TV_METHOD_INIT(KorvaEngine_UI_Image_GenerateTiledSprite);
    (void)method;
    KorvaEngine_Sprite* sprite = ImageSprite(self);
    KorvaEngine_Vector4 outer{};
    KorvaEngine_Vector4 inner{};
    KorvaEngine_Vector4 border{};
    KorvaEngine_Vector2 spriteSize{100.0f, 100.0f};
    if (ImageAlive(sprite))
    {
        outer = KorvaEngine_Sprites_DataUtility_GetOuterUV(sprite, I().outerUV);
        inner = KorvaEngine_Sprites_DataUtility_GetInnerUV(sprite, I().innerUV);
        border = KorvaEngine_Sprite_get_border(sprite, I().spriteBorder);
        const KorvaEngine_Rect spriteRect = KorvaEngine_Sprite_get_rect(sprite, I().spriteRect);
        spriteSize = KorvaEngine_Vector2{spriteRect.m_Width, spriteRect.m_Height};
    }
    const KorvaEngine_Rect rect = ImagePixelRect(self);
    const float ppu = ImagePixelsPerUnit(self);
    // A tile is the sprite without its borders, in local units: 64 pixels with borders of 8 at a
    // factor of 1 give 48. This needs the border in pixels, so it has to come before border is
    // replaced by the adjusted one.
    float tileWidth = (spriteSize.x - border.x - border.z) / ppu;
    float tileHeight = (spriteSize.y - border.y - border.w) / ppu;
    border = KorvaEngine_UI_Image_GetAdjustedBorders(
        self, KorvaEngine_Vector4{border.x / ppu, border.y / ppu, border.z / ppu, border.w / ppu}, rect, I().adjustedBorders);
    const KorvaEngine_Vector2 uvMin{inner.x, inner.y};
    const KorvaEngine_Vector2 uvMax{inner.z, inner.w};
    // The inner area between the borders, measured from the rectangle's lower left corner.
    const float xMin = border.x;
    const float xMax = rect.m_Width - border.z;
    const float yMin = border.y;
    const float yMax = rect.m_Height - border.w;
    KorvaEngine_UI_VertexHelper_Clear(toFill, I().clear);
    // When the borders take up the whole sprite no tile size is left, so one tile covers the inner
    // area.
    if (tileWidth <= 0.0f)
        tileWidth = xMax - xMin;
    if (tileHeight <= 0.0f)
        tileHeight = yMax - yMin;
    const bool hasBorder = KorvaEngine_UI_Image_get_hasBorder(self, TV_METHOD(KorvaEngine.UI.Image::get_hasBorder()));
    const KorvaEngine_Color32 color = ImageColor(self);
    bool meshTiling = false;
    if (ImageAlive(sprite))
    {
        // Separate quads are needed for a border, for a packed sprite, whose texture holds more
        // than this sprite, and for a texture whose wrap mode is not 0, since the single quad
        // relies on repeating.
        meshTiling = hasBorder || KorvaEngine_Sprite_get_packed(sprite, TV_METHOD(KorvaEngine.Sprite::get_packed()));
        if (!meshTiling)
        {
            auto* texture = reinterpret_cast<KorvaEngine_Texture*>(KorvaEngine_Sprite_get_texture(sprite, I().spriteTexture));
            meshTiling = KorvaEngine_Texture_get_wrapMode(texture, TV_METHOD(KorvaEngine.Texture::get_wrapMode())) != 0;
        }
    }
    if (!meshTiling)
    {
        if (!self->m_FillCenter)
            return;
        // The texture coordinates are scaled past the sprite's end and the texture's wrapping
        // repeats it: an area of 200 with tiles of 50 gives a scale of 4.
        const KorvaEngine_Vector2 scale{(xMax - xMin) / tileWidth, (yMax - yMin) / tileHeight};
        ImageTile(toFill, xMin, yMin, xMax, yMax, rect, color, KorvaEngine_Vector2{uvMin.x * scale.x, uvMin.y * scale.y},
                  KorvaEngine_Vector2{uvMax.x * scale.x, uvMax.y * scale.y});
        return;
    }

    int64_t nW = 0;
    int64_t nH = 0;
    bool overBudget = false;
    // The counts are needed for the border strips even when the centre is left empty.
    if (self->m_FillCenter || hasBorder)
    {
        nW = ImageTileCount(xMax - xMin, tileWidth);
        nH = ImageTileCount(yMax - yMin, tileHeight);
    }
    if (self->m_FillCenter)
    {
        // With a border the grid has one more row or column on each side, so the vertex count is
        // based on (nW + 2) x (nH + 2) quads.
        const int64_t extra = hasBorder ? 2 : 0;
        if (ImageOverBudget(nW, nH, extra))
        {
            overBudget = true;
            const double ratio =
                (static_cast<double>(nW) + static_cast<double>(extra)) / (static_cast<double>(nH) + static_cast<double>(extra));
            const double targetW = std::sqrt(kImageTileBudget / ratio);
            const double targetH = ratio * targetW;
            nW = ImageFloorCount(targetW - static_cast<double>(extra));
            nH = ImageFloorCount(targetH - static_cast<double>(extra));
        }
    }
    else if (hasBorder)
    {
        // Without a centre each row and each column adds two border quads, which is 8 vertices,
        // and the four corners add 16. Ten columns and five rows make 136.
        __int128 vertices = (static_cast<__int128>(nW) + nH) * 8 + 16;
        if (vertices > kImageVertexBudget)
        {
            overBudget = true;
            const double ratio = static_cast<double>(nW) / static_cast<double>(nH);
            const double targetW = kImageBorderTileBudget / ((ratio + 1.0) * 2.0);
            nW = ImageFloorCount(targetW);
            nH = ImageFloorCount(ratio * targetW);
        }
    }
    if (overBudget)
    {
        System_String* name =
            KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(self), TV_METHOD(KorvaEngine.Object::get_name()));
        System_String* message = System_String_Concat_String_String_String(
            reinterpret_cast<System_String*>(tarvic::vm::String::New("Too many sprite tiles on image ")), name,
            reinterpret_cast<System_String*>(tarvic::vm::String::New(": the tiles were enlarged to stay within 65000 vertices.")),
            TV_METHOD(System.String::Concat(System.String, System.String, System.String)));
        KorvaEngine_DebugLog_LogError_Object_Object(reinterpret_cast<System_Object*>(message), reinterpret_cast<KorvaEngine_Object*>(self),
                                                    TV_METHOD(KorvaEngine.DebugLog::LogError(System.Object, KorvaEngine.Object)));
        // The tiles are resized so that the reduced counts span the same inner area.
        tileWidth = (xMax - xMin) / static_cast<float>(nW);
        tileHeight = (yMax - yMin) / static_cast<float>(nH);
    }

    // One row's or column's far edge and its clipped texture coordinate.
    const auto along =
        [](int64_t index, float start, float end, float tile, float uvLow, float uvHigh, float& low, float& high, float& clipped)
    {
        low = start + static_cast<float>(index) * tile;
        high = start + static_cast<float>(index + 1) * tile;
        // A tile that runs past the end is cut there, and its texture range is cut in the same
        // proportion. With an end at 250 and tiles of 100, tile 2 runs from 200 to 300; it stops
        // at 250 with half the texture range.
        if (high > end)
        {
            clipped = uvLow + (end - low) * (uvHigh - uvLow) / (high - low);
            high = end;
        }
    };
    // The lambda writes clipped just for a tile that is cut, so it has to hold the full range
    // beforehand.
    KorvaEngine_Vector2 clipped = uvMax;
    if (self->m_FillCenter)
    {
        for (int64_t j = 0; j < nH; ++j)
        {
            float y1 = 0.0f;
            float y2 = 0.0f;
            along(j, yMin, yMax, tileHeight, uvMin.y, uvMax.y, y1, y2, clipped.y);
            // The last column of the row before may have left a cut value here, so each row starts
            // with the full width again.
            clipped.x = uvMax.x;
            for (int64_t i = 0; i < nW; ++i)
            {
                float x1 = 0.0f;
                float x2 = 0.0f;
                along(i, xMin, xMax, tileWidth, uvMin.x, uvMax.x, x1, x2, clipped.x);
                ImageTile(toFill, x1, y1, x2, y2, rect, color, uvMin, clipped);
            }
        }
    }
    if (!hasBorder)
        return;
    // Reset once more, because the centre pass can leave both components cut.
    clipped = uvMax;
    for (int64_t j = 0; j < nH; ++j)
    {
        float y1 = 0.0f;
        float y2 = 0.0f;
        along(j, yMin, yMax, tileHeight, uvMin.y, uvMax.y, y1, y2, clipped.y);
        // The left strip uses the texture between the sprite's outer and inner left edge; the
        // right strip below does the same on its side. Along the strip the texture repeats and is
        // cut exactly like the centre rows, so the seams match.
        ImageTile(toFill, 0.0f, y1, xMin, y2, rect, color, KorvaEngine_Vector2{outer.x, uvMin.y}, KorvaEngine_Vector2{uvMin.x, clipped.y});
        ImageTile(toFill, xMax, y1, rect.m_Width, y2, rect, color, KorvaEngine_Vector2{uvMax.x, uvMin.y},
                  KorvaEngine_Vector2{outer.z, clipped.y});
    }
    clipped = uvMax;
    for (int64_t i = 0; i < nW; ++i)
    {
        float x1 = 0.0f;
        float x2 = 0.0f;
        along(i, xMin, xMax, tileWidth, uvMin.x, uvMax.x, x1, x2, clipped.x);
        // The bottom and top strips, tiled along x with the same steps as the centre columns.
        ImageTile(toFill, x1, 0.0f, x2, yMin, rect, color, KorvaEngine_Vector2{uvMin.x, outer.y}, KorvaEngine_Vector2{clipped.x, uvMin.y});
        ImageTile(toFill, x1, yMax, x2, rect.m_Height, rect, color, KorvaEngine_Vector2{uvMin.x, uvMax.y},
                  KorvaEngine_Vector2{clipped.x, outer.w});
    }
    // The four corners are drawn once each and not tiled. They pair an outer with an inner edge of
    // the sprite on both axes.
    ImageTile(toFill, 0.0f, 0.0f, xMin, yMin, rect, color, KorvaEngine_Vector2{outer.x, outer.y}, uvMin);
    ImageTile(toFill, xMax, 0.0f, rect.m_Width, yMin, rect, color, KorvaEngine_Vector2{uvMax.x, outer.y},
              KorvaEngine_Vector2{outer.z, uvMin.y});
    ImageTile(toFill, 0.0f, yMax, xMin, rect.m_Height, rect, color, KorvaEngine_Vector2{outer.x, uvMax.y},
              KorvaEngine_Vector2{uvMin.x, outer.w});
    ImageTile(toFill, xMax, yMax, rect.m_Width, rect.m_Height, rect, color, uvMax, KorvaEngine_Vector2{outer.z, outer.w});
}

// Draws the part of the sprite given by the fill amount. Straight fills shorten the rectangle;
// radial fills divide it into one, two or four slices, and each slice is cut by an angle round a
// corner.
TV_BODY(KorvaEngine_UI_Image_GenerateFilledSprite)
{
    TV_METHOD_INIT(KorvaEngine_UI_Image_GenerateFilledSprite);
    (void)method;
    // Cleared before the early return, so an amount near 0 leaves an empty mesh and not the
    // previous one.
    KorvaEngine_UI_VertexHelper_Clear(toFill, I().clear);
    const float amount = self->m_FillAmount;
    if (amount < 0.001f)
        return;
    KorvaEngine_Vector4 v = KorvaEngine_UI_Image_GetDrawingDimensions(self, preserveAspect, I().drawingDimensions);
    KorvaEngine_Sprite* sprite = ImageSprite(self);
    const KorvaEngine_Vector4 outer =
        ImageAlive(sprite) ? KorvaEngine_Sprites_DataUtility_GetOuterUV(sprite, I().outerUV) : KorvaEngine_Vector4{};
    float tx0 = outer.x;
    float ty0 = outer.y;
    float tx1 = outer.z;
    float ty1 = outer.w;
    if (self->m_FillMethod == kImageHorizontal)
    {
        // Position and texture are shortened by the same share, so the sprite is cut off and not
        // squeezed. With x from 0 to 200 and amount 0.25, origin 0 keeps 0 to 50 and origin 1
        // keeps 150 to 200.
        const float fill = (tx1 - tx0) * amount;
        if (self->m_FillOrigin == 1)
        {
            v.x = v.z - (v.z - v.x) * amount;
            tx0 = tx1 - fill;
        }
        else
        {
            v.z = v.x + (v.z - v.x) * amount;
            tx1 = tx0 + fill;
        }
    }
    else if (self->m_FillMethod == kImageVertical)
    {
        // The same along y: origin 0 fills from the bottom, origin 1 from the top.
        const float fill = (ty1 - ty0) * amount;
        if (self->m_FillOrigin == 1)
        {
            v.y = v.w - (v.w - v.y) * amount;
            ty0 = ty1 - fill;
        }
        else
        {
            v.w = v.y + (v.w - v.y) * amount;
            ty1 = ty0 + fill;
        }
    }
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_Image_StaticFields>(TV_CLASS(KorvaEngine.UI.Image));
    const ImageQuadArrays quad{reinterpret_cast<KorvaEngine_Vector3*>(tarvic::vm::Array::GetFirstElementAddress(statics->s_Xy)),
                               reinterpret_cast<KorvaEngine_Vector3*>(tarvic::vm::Array::GetFirstElementAddress(statics->s_Uv)),
                               statics->s_Xy, statics->s_Uv};
    // The order lower left, upper left, upper right, lower right is what the corner numbers in
    // ImageCutCorners and the triangles in AddQuad rely on.
    quad.xy[0] = KorvaEngine_Vector3{v.x, v.y, 0.0f};
    quad.xy[1] = KorvaEngine_Vector3{v.x, v.w, 0.0f};
    quad.xy[2] = KorvaEngine_Vector3{v.z, v.w, 0.0f};
    quad.xy[3] = KorvaEngine_Vector3{v.z, v.y, 0.0f};
    quad.uv[0] = KorvaEngine_Vector3{tx0, ty0, 0.0f};
    quad.uv[1] = KorvaEngine_Vector3{tx0, ty1, 0.0f};
    quad.uv[2] = KorvaEngine_Vector3{tx1, ty1, 0.0f};
    quad.uv[3] = KorvaEngine_Vector3{tx1, ty0, 0.0f};
    const KorvaEngine_Color32 color = ImageColor(self);
    const TarvicMethodInfo* addQuad = TV_METHOD(
        KorvaEngine.UI.Image::AddQuad(KorvaEngine.UI.VertexHelper, KorvaEngine.Vector3[], KorvaEngine.Color32, KorvaEngine.Vector3[]));
    const TarvicMethodInfo* cut = TV_METHOD(
        KorvaEngine.UI.Image::RadialCut(KorvaEngine.Vector3[], KorvaEngine.Vector3[], System.Single, System.Boolean, System.Int32));
    // Adds whatever corners the shared arrays hold at that moment, so each slice is set, cut and
    // emitted before the next one overwrites them.
    const auto emit = [&]()
    { KorvaEngine_UI_Image_AddQuad_VertexHelper_Vector3Array_Color32_Vector3Array(toFill, quad.xyArray, color, quad.uvArray, addQuad); };
    // A straight fill is already cut at this point, and a full amount needs no cut, so the quad
    // goes out whole.
    if (amount >= 1.0f || self->m_FillMethod == kImageHorizontal || self->m_FillMethod == kImageVertical)
    {
        emit();
        return;
    }
    const bool clockwise = self->m_FillClockwise;
    switch (self->m_FillMethod)
    {
    case kImageRadial90:
        // The whole rectangle is one slice, and the origin is directly the corner it turns about.
        // When the cut reports that nothing is left, no quad is added.
        if (KorvaEngine_UI_Image_RadialCut_Vector3Array_Vector3Array_Single_Boolean_Int32(quad.xyArray, quad.uvArray, amount, clockwise,
                                                                                          self->m_FillOrigin, cut))
            emit();
        break;
    case kImageRadial180:
        for (int32_t side = 0; side < 2; ++side)
        {
            // Swaps the two halves for origins 2 and 3, so that side 0 comes first in clockwise
            // order for these as well.
            const int32_t even = self->m_FillOrigin > 1 ? 1 : 0;
            float fx0 = 0.0f;
            float fx1 = 1.0f;
            float fy0 = 0.0f;
            float fy1 = 1.0f;
            // Origins 0 and 2 lie on the bottom and top edge, which splits the image into left and
            // right; 1 and 3 lie on the left and right edge, which splits it into top and bottom.
            if (self->m_FillOrigin == 0 || self->m_FillOrigin == 2)
            {
                fx0 = side == even ? 0.0f : 0.5f;
                fx1 = side == even ? 0.5f : 1.0f;
            }
            else
            {
                fy0 = side == even ? 0.5f : 0.0f;
                fy1 = side == even ? 1.0f : 0.5f;
            }
            ImageSubQuad(quad, v, tx0, ty0, tx1, ty1, fx0, fy0, fx1, fy1);
            // Each half takes half of the amount, and the direction decides which fills first.
            // Clockwise with 0.75, side 0 gets 1.5, clamped to 1, and side 1 gets 0.5.
            const float value = clockwise ? amount * 2.0f - static_cast<float>(side) : amount * 2.0f - static_cast<float>(1 - side);
            // The corner expression picks the corner at the middle of the origin's edge. For
            // origin 0 the left half turns about its corner 3 and the right half about its corner
            // 0, both at the bottom centre.
            if (KorvaEngine_UI_Image_RadialCut_Vector3Array_Vector3Array_Single_Boolean_Int32(
                    quad.xyArray, quad.uvArray, std::clamp(value, 0.0f, 1.0f), clockwise, (side + self->m_FillOrigin + 3) % 4, cut))
                emit();
        }
        break;
    case kImageRadial360:
        for (int32_t k = 0; k < 4; ++k)
        {
            // The quarters run clockwise from the lower left: 0 lower left, 1 upper left, 2 upper
            // right, 3 lower right.
            const float fx0 = k < 2 ? 0.0f : 0.5f;
            const float fx1 = k < 2 ? 0.5f : 1.0f;
            const float fy0 = (k == 0 || k == 3) ? 0.0f : 0.5f;
            const float fy1 = (k == 0 || k == 3) ? 0.5f : 1.0f;
            ImageSubQuad(quad, v, tx0, ty0, tx1, ty1, fx0, fy0, fx1, fy1);
            // The origin shifts the order in which the quarters fill. Clockwise from origin 0 with
            // amount 0.6, the total is 2.4: quarters 0 and 1 are full, quarter 2 gets 0.4 and
            // quarter 3 is clamped to 0 and draws nothing.
            const int32_t turn = (k + self->m_FillOrigin) % 4;
            const float value = clockwise ? amount * 4.0f - static_cast<float>(turn) : amount * 4.0f - static_cast<float>(3 - turn);
            // The corner opposite the quarter's own number is the one at the image's centre, so
            // all four turn about the same point.
            if (KorvaEngine_UI_Image_RadialCut_Vector3Array_Vector3Array_Single_Boolean_Int32(
                    quad.xyArray, quad.uvArray, std::clamp(value, 0.0f, 1.0f), clockwise, (k + 2) % 4, cut))
                emit();
        }
        break;
    default:
        break;
    }
}

// Cuts a quad's positions and texture coordinates to a share of a quarter turn about one corner.
// The result says whether there is something to draw; false leaves the arrays unchanged.
TV_BODY(KorvaEngine_UI_Image_RadialCut_Vector3Array_Vector3Array_Single_Boolean_Int32)
{
    (void)method;
    if (fill < 0.001f)
        return false;
    // The callers pass the clockwise flag as invert. At an even corner a clockwise sweep starts at
    // the vertical edge, at an odd one at the horizontal edge, so the flag is flipped for odd
    // corners.
    if ((corner & 1) == 1)
        invert = !invert;
    // An almost full share without invert needs no cut, and the quad stays whole.
    if (!invert && fill > 0.999f)
        return true;
    float angle = std::clamp(fill, 0.0f, 1.0f);
    // The angle is measured from the horizontal edge. With invert the kept part lies at the other
    // end, so a fill of 0.25 cuts at 0.75 of the quarter turn, or 67.5 degrees.
    if (invert)
        angle = 1.0f - angle;
    // Half of pi, so the share becomes an angle between 0 and 90 degrees in radians.
    angle *= 1.5707964f;
    const float cs = std::cos(angle);
    const float sn = std::sin(angle);
    // Positions and texture coordinates get the same cut, which keeps the picture in place while
    // part of it disappears.
    ImageCutCorners(reinterpret_cast<KorvaEngine_Vector3*>(tarvic::vm::Array::GetFirstElementAddress(xy)), cs, sn, invert, corner);
    ImageCutCorners(reinterpret_cast<KorvaEngine_Vector3*>(tarvic::vm::Array::GetFirstElementAddress(uv)), cs, sn, invert, corner);
    return true;
}

// Cuts a single array with a cosine and sine that are already known. The flip for odd corners is
// not made here, so invert has to arrive in the sense that ImageCutCorners uses.
TV_BODY(KorvaEngine_UI_Image_RadialCut_Vector3Array_Single_Single_Boolean_Int32)
{
    (void)method;
    ImageCutCorners(reinterpret_cast<KorvaEngine_Vector3*>(tarvic::vm::Array::GetFirstElementAddress(xy)), cos, sin, invert, corner);
}
