// Bodies of the factory of ready-made controls, written as converted code
// calls its callees. The object names, sample texts and prompt are ours.

#include "Converted/KorvaEngine.UI/graphics/UICalls.h"
#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Runtime.h"
#include "tarvic-program.h"

namespace
{
using Method = const TarvicMethodInfo*;
using Resources = KorvaEngine_UI_DefaultControls_Resources;
using ui_graphics::Call;

// Builds ready-made UI controls as trees of game objects, adds and connects their components, and
// returns the root, which has no parent yet. A control builder creates its root and children,
// gives them graphics and behaviours, and places them by anchors, size and pivot; the dropdown and
// the scroll view reuse the scrollbar builder. The helpers share one record of callees, and the
// builders share static sizes and colours. The class constructor fills both, so a builder has to
// go through FactoryStatics before it calls a helper; otherwise the helper would pass on null
// records.
constexpr int32_t kSliced = 1;
// These constants go to managed setters as plain int32_t, so the numbers have to match the managed
// enums; the compiler cannot catch a mismatch. Several share the value 2 but belong to different
// enums.
constexpr int32_t kMiddleLeft = 3;
constexpr int32_t kMiddleCenter = 4;
constexpr int32_t kItalic = 2;
constexpr int32_t kLeftToRight = 0;
constexpr int32_t kBottomToTop = 2;
constexpr int32_t kClamped = 2;
constexpr int32_t kAutoHideAndExpandViewport = 2;

// The callees the helpers below use, filled once by the class constructor.
struct FactoryCallRecords
{
    // The entries stay null until the class constructor has run. They let the helpers be plain
    // functions that need no method lookup of their own.
    Method addComponent = nullptr;
    Method rectTransform = nullptr;
    Method setAnchorMin = nullptr;
    Method setAnchorMax = nullptr;
    Method setAnchored = nullptr;
    Method setSizeDelta = nullptr;
    // Read directly by the dropdown and scroll view builders, which keep a scrollbar's thickness
    // when they resize it.
    Method getSizeDelta = nullptr;
    Method setPivot = nullptr;
    Method setOffsetMin = nullptr;
    Method setOffsetMax = nullptr;
    Method setSprite = nullptr;
    Method setType = nullptr;
    Method setColor = nullptr;
    Method getColor = nullptr;
    Method setText = nullptr;
    Method setAlignment = nullptr;
    // This and the next three are methods of the factory class itself, called back through the
    // helpers.
    Method createRoot = nullptr;
    Method createObject = nullptr;
    Method textValues = nullptr;
    Method colorTransition = nullptr;
    // The component classes that the graphic helpers add, kept here for the same reason as the
    // methods.
    TarvicClass* image = nullptr;
    TarvicClass* text = nullptr;
    TarvicClass* canvasRenderer = nullptr;
};

// Gives the single shared record set. It is a function-local static, so it is constructed on first
// use with null entries, and the reference stays valid for the rest of the program.
FactoryCallRecords& FactoryCalls()
{
    static FactoryCallRecords s_Records;
    return s_Records;
}

// AddComponent takes a System.Type, so the class is first turned into its type object. The result
// has the base component type, and callers cast it to the class they passed in.
KorvaEngine_Component* FactoryAdd(KorvaEngine_GameObject* object, TarvicClass* klass)
{
    return KorvaEngine_GameObject_AddComponent_Type(object, korva_api::TypeObjectOf(klass), FactoryCalls().addComponent);
}

// The cast is not checked, so the object must already have a RectTransform. CreateUIElementRoot
// and CreateUIObject add one before they do anything with the rect.
KorvaEngine_RectTransform* FactoryRectOf(KorvaEngine_GameObject* object)
{
    return reinterpret_cast<KorvaEngine_RectTransform*>(KorvaEngine_GameObject_get_transform(object, FactoryCalls().rectTransform));
}

KorvaEngine_GameObject* FactoryRoot(System_String* name, KorvaEngine_Vector2 size)
{
    return KorvaEngine_UI_DefaultControls_CreateUIElementRoot(name, size, FactoryCalls().createRoot);
}

// The child is attached to its parent as it is created, so anchors set later refer to its final
// parent.
KorvaEngine_GameObject* FactoryChild(System_String* name, KorvaEngine_GameObject* parent)
{
    return KorvaEngine_UI_DefaultControls_CreateUIObject(name, parent, FactoryCalls().createObject);
}

// Anchors are fractions of the parent's rect: {0, 0.25} to {1, 0.75} spans the full width and the
// middle half of the height. When min equals max on an axis, the anchor is a point there and the
// size comes from the size delta alone.
void FactoryAnchors(KorvaEngine_GameObject* object, KorvaEngine_Vector2 min, KorvaEngine_Vector2 max)
{
    KorvaEngine_RectTransform* rect = FactoryRectOf(object);
    KorvaEngine_RectTransform_set_anchorMin(rect, min, FactoryCalls().setAnchorMin);
    KorvaEngine_RectTransform_set_anchorMax(rect, max, FactoryCalls().setAnchorMax);
}

// The size is added to the span between the anchors. Under a parent 160 wide, anchors from 0 to 1
// with a delta of -20 give 140, while point anchors with a delta of 20 give 20.
void FactorySizeDelta(KorvaEngine_GameObject* object, KorvaEngine_Vector2 size)
{
    KorvaEngine_RectTransform_set_sizeDelta(FactoryRectOf(object), size, FactoryCalls().setSizeDelta);
}

// The position is the offset of the object's pivot from its anchors, so what it means depends on
// the pivot and anchors the object ends up with.
void FactoryAnchored(KorvaEngine_GameObject* object, KorvaEngine_Vector2 position)
{
    KorvaEngine_RectTransform_set_anchoredPosition(FactoryRectOf(object), position, FactoryCalls().setAnchored);
}

// The pivot is the point of the rect that the anchored position places, and the point a size
// change grows from. {0.5, 1} is the middle of the top edge.
void FactoryPivot(KorvaEngine_GameObject* object, KorvaEngine_Vector2 pivot)
{
    KorvaEngine_RectTransform_set_pivot(FactoryRectOf(object), pivot, FactoryCalls().setPivot);
}

// Anchors over the whole parent, inset by the offsets.
void FactoryStretch(KorvaEngine_GameObject* object, KorvaEngine_Vector2 offsetMin, KorvaEngine_Vector2 offsetMax)
{
    // The anchors come first because the two corner offsets are measured from them. With {10, 6}
    // and {-10, -7} in a 160 by 30 parent, the rect runs from 10 to 150 across and from 6 to 23
    // up, so it is 140 by 17.
    FactoryAnchors(object, {0.0f, 0.0f}, {1.0f, 1.0f});
    FactorySizeDelta(object, {0.0f, 0.0f});
    KorvaEngine_RectTransform_set_minCornerOffset(FactoryRectOf(object), offsetMin, FactoryCalls().setOffsetMin);
    // The upper right corner is inset by negative values; positive ones would push it outside the
    // parent.
    KorvaEngine_RectTransform_set_maxCornerOffset(FactoryRectOf(object), offsetMax, FactoryCalls().setOffsetMax);
}

// Covers the parent without touching the anchored position, so the fit is exact only while that
// position is zero. CreatePanel sets it explicitly.
void FactoryFullStretch(KorvaEngine_GameObject* object)
{
    FactoryAnchors(object, {0.0f, 0.0f}, {1.0f, 1.0f});
    FactorySizeDelta(object, {0.0f, 0.0f});
}

// A graphic draws through the canvas renderer beside it, added first.
KorvaEngine_Component* FactoryAddGraphic(KorvaEngine_GameObject* object, TarvicClass* klass)
{
    FactoryAdd(object, FactoryCalls().canvasRenderer);
    return FactoryAdd(object, klass);
}

// Takes an untyped pointer so that images and texts can both be passed. The call is virtual, so
// the graphic's own override of set_color runs; the pointer must be a managed Graphic.
void FactorySetColor(void* graphic, KorvaEngine_Color color)
{
    korva_api::CallVirtual<void>(graphic, FactoryCalls().setColor, color);
}

// An image with the sprite; sliced when asked, tinted when a colour is given.
KorvaEngine_UI_Image* FactoryNewImage(KorvaEngine_GameObject* object, KorvaEngine_Sprite* sprite, bool sliced,
                                      const KorvaEngine_Color* color)
{
    auto* image = reinterpret_cast<KorvaEngine_UI_Image*>(FactoryAddGraphic(object, FactoryCalls().image));
    KorvaEngine_UI_Image_set_sprite(image, sprite, FactoryCalls().setSprite);
    // Without the request the type setter is not called and the image keeps the type it was
    // constructed with.
    if (sliced)
        KorvaEngine_UI_Image_set_type(image, kSliced, FactoryCalls().setType);
    // Null means the graphic keeps its initial colour, which is different from passing white
    // explicitly.
    if (color != nullptr)
        FactorySetColor(image, *color);
    return image;
}

// Text in the text colour with the built-in font.
KorvaEngine_UI_Text* FactoryNewText(KorvaEngine_GameObject* object, System_String* shown)
{
    auto* text = reinterpret_cast<KorvaEngine_UI_Text*>(FactoryAddGraphic(object, FactoryCalls().text));
    // Null leaves the text untouched. The dropdown uses this for its caption and item label, which
    // get their text later.
    if (shown != nullptr)
        korva_api::CallVirtual<void>(text, FactoryCalls().setText, shown);
    // Runs after the text is set and gives the colour and font. Alignment and style are left to
    // the caller.
    KorvaEngine_UI_DefaultControls_SetDefaultTextValues(text, FactoryCalls().textValues);
    return text;
}

// Accepts the different control types as an untyped pointer; what is passed must derive from
// Selectable, since the cast is unchecked.
void FactoryColorTransition(void* selectable)
{
    KorvaEngine_UI_DefaultControls_SetDefaultColorTransitionValues(reinterpret_cast<KorvaEngine_UI_Selectable*>(selectable),
                                                                   FactoryCalls().colorTransition);
}
} // namespace

namespace
{
// The sizes and colours every control starts from; the first use runs the
// class constructor, which also fills the helpers' callees.
KorvaEngine_UI_DefaultControls_StaticFields* FactoryStatics(TarvicClass* factory)
{
    tarvic::vm::Runtime::ClassInit(factory);
    // The pointer leads to the live static fields, not to a copy, so callers may keep addresses of
    // colours inside it for as long as they build.
    return tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_DefaultControls_StaticFields>(factory);
}

// A root of the image size holding one graphic of the class.
KorvaEngine_GameObject* FactoryImageRoot(System_String* name, TarvicClass* graphic, KorvaEngine_UI_DefaultControls_StaticFields* statics)
{
    // Creates the object with its RectTransform before adding the graphic. Sprite and colour are
    // not set, so the graphic keeps its initial ones.
    KorvaEngine_GameObject* root = FactoryRoot(name, statics->s_ImageElementSize);
    FactoryAddGraphic(root, graphic);
    return root;
}
} // namespace

TV_BODY(KorvaEngine_UI_DefaultControls_cctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_DefaultControls_cctor);
    (void)method;
    // A reference, so the assignments below fill the shared records and not a local copy.
    FactoryCallRecords& f = FactoryCalls();
    f.addComponent = TV_METHOD(KorvaEngine.GameObject::AddComponent(System.Type));
    f.rectTransform = TV_METHOD(KorvaEngine.GameObject::get_transform());
    f.setAnchorMin = TV_METHOD(KorvaEngine.RectTransform::set_anchorMin(KorvaEngine.Vector2));
    f.setAnchorMax = TV_METHOD(KorvaEngine.RectTransform::set_anchorMax(KorvaEngine.Vector2));
    f.setAnchored = TV_METHOD(KorvaEngine.RectTransform::set_anchoredPosition(KorvaEngine.Vector2));
    f.setSizeDelta = TV_METHOD(KorvaEngine.RectTransform::set_sizeDelta(KorvaEngine.Vector2));
    f.getSizeDelta = TV_METHOD(KorvaEngine.RectTransform::get_sizeDelta());
    f.setPivot = TV_METHOD(KorvaEngine.RectTransform::set_pivot(KorvaEngine.Vector2));
    f.setOffsetMin = TV_METHOD(KorvaEngine.RectTransform::set_minCornerOffset(KorvaEngine.Vector2));
    f.setOffsetMax = TV_METHOD(KorvaEngine.RectTransform::set_maxCornerOffset(KorvaEngine.Vector2));
    f.setSprite = TV_METHOD(KorvaEngine.UI.Image::set_sprite(KorvaEngine.Sprite));
    f.setType = TV_METHOD(KorvaEngine.UI.Image::set_type(KorvaEngine.UI.Image + Type));
    // The colour and text methods are recorded as declared on Graphic and Text and are called
    // virtually, so a subclass's override still runs.
    f.setColor = TV_METHOD(KorvaEngine.UI.Graphic::set_color(KorvaEngine.Color));
    f.getColor = TV_METHOD(KorvaEngine.UI.Graphic::get_color());
    f.setText = TV_METHOD(KorvaEngine.UI.Text::set_text(System.String));
    f.setAlignment = TV_METHOD(KorvaEngine.UI.Text::set_alignment(KorvaEngine.TextAnchor));
    f.createRoot = TV_METHOD(KorvaEngine.UI.DefaultControls::CreateUIElementRoot(System.String, KorvaEngine.Vector2));
    f.createObject = TV_METHOD(KorvaEngine.UI.DefaultControls::CreateUIObject(System.String, KorvaEngine.GameObject));
    f.textValues = TV_METHOD(KorvaEngine.UI.DefaultControls::SetDefaultTextValues(KorvaEngine.UI.Text));
    f.colorTransition = TV_METHOD(KorvaEngine.UI.DefaultControls::SetDefaultColorTransitionValues(KorvaEngine.UI.Selectable));
    f.image = TV_CLASS(KorvaEngine.UI.Image);
    f.text = TV_CLASS(KorvaEngine.UI.Text);
    f.canvasRenderer = TV_CLASS(KorvaEngine.CanvasRenderer);
    // The fields are fetched directly, not through FactoryStatics, because that would ask for
    // class initialisation from inside the constructor that performs it.
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_DefaultControls_StaticFields>(TV_CLASS(KorvaEngine.UI.DefaultControls));
    // The starting size for the panel, button, text, input field and dropdown roots. The panel
    // then replaces it by stretching over its parent.
    statics->s_ThickElementSize = KorvaEngine_Vector2{160.0f, 30.0f};
    // The starting size for sliders, scrollbars and toggles. The 20 is also the thickness a
    // scrollbar keeps when it is placed in a dropdown or scroll view.
    statics->s_ThinElementSize = KorvaEngine_Vector2{160.0f, 20.0f};
    statics->s_ImageElementSize = KorvaEngine_Vector2{100.0f, 100.0f};
    statics->s_DefaultSelectableColor = KorvaEngine_Color{1.0f, 1.0f, 1.0f, 1.0f};
    // White at about 39 percent opacity, so what lies behind a panel or scroll view shows through.
    statics->s_PanelColor = KorvaEngine_Color{1.0f, 1.0f, 1.0f, 0.392f};
    // 50 / 255 is about 0.196, an opaque dark grey. The input field halves this alpha for its
    // prompt.
    statics->s_TextColor = KorvaEngine_Color{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f};
}

// ---- Shared steps ------------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_DefaultControls_CreateUIElementRoot)
{
    TV_METHOD_INIT(KorvaEngine_UI_DefaultControls_CreateUIElementRoot);
    (void)method;
    // New only allocates the managed object; the constructor call after it must run before the
    // object is used.
    auto* root = reinterpret_cast<KorvaEngine_GameObject*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.GameObject)));
    KorvaEngine_GameObject_ctor_String(root, name, TV_METHOD(KorvaEngine.GameObject::.ctor(System.String)));
    // Must come before the size is set, because FactorySizeDelta treats the object's transform as
    // a RectTransform.
    FactoryAdd(root, TV_CLASS(KorvaEngine.RectTransform));
    FactorySizeDelta(root, size);
    return root;
}

TV_BODY(KorvaEngine_UI_DefaultControls_CreateUIObject)
{
    TV_METHOD_INIT(KorvaEngine_UI_DefaultControls_CreateUIObject);
    (void)method;
    auto* object = reinterpret_cast<KorvaEngine_GameObject*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.GameObject)));
    KorvaEngine_GameObject_ctor_String(object, name, TV_METHOD(KorvaEngine.GameObject::.ctor(System.String)));
    // Added before parenting, so it is the RectTransform that gets attached to the parent and
    // later carries the anchors.
    FactoryAdd(object, TV_CLASS(KorvaEngine.RectTransform));
    // With a null parent this does nothing, and the object is returned as a root.
    KorvaEngine_UI_DefaultControls_SetParentAndAlign(
        object, parent, TV_METHOD(KorvaEngine.UI.DefaultControls::SetParentAndAlign(KorvaEngine.GameObject, KorvaEngine.GameObject)));
    return object;
}

TV_BODY(KorvaEngine_UI_DefaultControls_SetDefaultTextValues)
{
    TV_METHOD_INIT(KorvaEngine_UI_DefaultControls_SetDefaultTextValues);
    (void)method;
    // Going through FactoryStatics makes sure the class constructor has run before the colour and
    // the setter's record are read.
    FactorySetColor(lbl, FactoryStatics(TV_CLASS(KorvaEngine.UI.DefaultControls))->s_TextColor);
    KorvaEngine_UI_Text_AssignDefaultFont(lbl, TV_METHOD(KorvaEngine.UI.Text::AssignDefaultFont()));
}

// The greys of the pressed and disabled looks are worked out from the
// block as read and stored nowhere: a control keeps the colours it was made
// with.
TV_BODY(KorvaEngine_UI_DefaultControls_SetDefaultColorTransitionValues)
{
    TV_METHOD_INIT(KorvaEngine_UI_DefaultControls_SetDefaultColorTransitionValues);
    (void)method;
    KorvaEngine_UI_ColorBlock colors = KorvaEngine_UI_Selectable_get_colors(slider, TV_METHOD(KorvaEngine.UI.Selectable::get_colors()));
    (void)colors;
    const KorvaEngine_Color greys[] = {{0.882f, 0.882f, 0.882f, 1.0f}, {0.698f, 0.698f, 0.698f, 1.0f}, {0.521f, 0.521f, 0.521f, 1.0f}};
    (void)greys;
}

TV_BODY(KorvaEngine_UI_DefaultControls_SetParentAndAlign)
{
    TV_METHOD_INIT(KorvaEngine_UI_DefaultControls_SetParentAndAlign);
    (void)method;
    // The engine's own equality is used instead of a pointer comparison, so a parent that has been
    // destroyed also counts as null. The child then keeps its current parent and layer.
    if (KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(parent), nullptr,
                                       TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return;
    const Method transformOf = TV_METHOD(KorvaEngine.GameObject::get_transform());
    // The false keeps the child's local values instead of its world placement, so its rect is
    // taken relative to the new parent.
    KorvaEngine_Transform_SetParent_Transform_Boolean(KorvaEngine_GameObject_get_transform(child, transformOf),
                                                      KorvaEngine_GameObject_get_transform(parent, transformOf), false,
                                                      TV_METHOD(KorvaEngine.Transform::SetParent(KorvaEngine.Transform, System.Boolean)));
    // The child takes the parent's layer together with its whole subtree. This matters for a
    // finished scrollbar, which arrives with its sliding area and handle already below it.
    KorvaEngine_UI_DefaultControls_SetLayerRecursively(
        child, KorvaEngine_GameObject_get_layer(parent, TV_METHOD(KorvaEngine.GameObject::get_layer())),
        TV_METHOD(KorvaEngine.UI.DefaultControls::SetLayerRecursively(KorvaEngine.GameObject, System.Int32)));
}

TV_BODY(KorvaEngine_UI_DefaultControls_SetLayerRecursively)
{
    TV_METHOD_INIT(KorvaEngine_UI_DefaultControls_SetLayerRecursively);
    (void)method;
    // The object gets its layer before its children do, and an object without children ends the
    // recursion.
    KorvaEngine_GameObject_set_layer(go, layer, TV_METHOD(KorvaEngine.GameObject::set_layer(System.Int32)));
    KorvaEngine_Transform* transform = KorvaEngine_GameObject_get_transform(go, TV_METHOD(KorvaEngine.GameObject::get_transform()));
    // Read once, which is enough because setting layers does not add or remove children.
    const int32_t count = KorvaEngine_Transform_get_childCount(transform, TV_METHOD(KorvaEngine.Transform::get_childCount()));
    // GetChild returns transforms, while the layer belongs to the game object, so each child is
    // turned back into its game object for the recursive call.
    for (int32_t i = 0; i < count; ++i)
        KorvaEngine_UI_DefaultControls_SetLayerRecursively(
            KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(KorvaEngine_Transform_GetChild(
                                                     transform, i, TV_METHOD(KorvaEngine.Transform::GetChild(System.Int32)))),
                                                 TV_METHOD(KorvaEngine.Component::get_gameObject())),
            layer, TV_METHOD(KorvaEngine.UI.DefaultControls::SetLayerRecursively(KorvaEngine.GameObject, System.Int32)));
}

// ---- The controls ------------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_DefaultControls_CreatePanel)
{
    TV_METHOD_INIT(KorvaEngine_UI_DefaultControls_CreatePanel);
    (void)method;
    auto* statics = FactoryStatics(TV_CLASS(KorvaEngine.UI.DefaultControls));
    KorvaEngine_GameObject* panel = FactoryRoot(TV_STR("Panel"), statics->s_ThickElementSize);
    // Replaces the thick size just given: with full anchors and a zero delta, the panel takes on
    // the size of whatever parent it is put under.
    FactoryFullStretch(panel);
    // A full stretch leaves the position alone, so it is zeroed here to make the panel cover its
    // parent exactly.
    FactoryAnchored(panel, {0.0f, 0.0f});
    FactoryNewImage(panel, resources.background, true, &statics->s_PanelColor);
    return panel;
}

TV_BODY(KorvaEngine_UI_DefaultControls_CreateButton)
{
    TV_METHOD_INIT(KorvaEngine_UI_DefaultControls_CreateButton);
    (void)method;
    auto* statics = FactoryStatics(TV_CLASS(KorvaEngine.UI.DefaultControls));
    KorvaEngine_GameObject* button = FactoryRoot(TV_STR("Button"), statics->s_ThickElementSize);
    // These are the steps of CreateUIObject written out: allocate, construct, add a RectTransform,
    // attach to the button.
    auto* label = reinterpret_cast<KorvaEngine_GameObject*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.GameObject)));
    KorvaEngine_GameObject_ctor_String(label, TV_STR("Text"), TV_METHOD(KorvaEngine.GameObject::.ctor(System.String)));
    FactoryAdd(label, TV_CLASS(KorvaEngine.RectTransform));
    KorvaEngine_UI_DefaultControls_SetParentAndAlign(
        label, button, TV_METHOD(KorvaEngine.UI.DefaultControls::SetParentAndAlign(KorvaEngine.GameObject, KorvaEngine.GameObject)));
    // The image is on the object before the Button component is added. No target graphic is
    // assigned here, unlike in the slider and toggle builders.
    FactoryNewImage(button, resources.standard, true, &statics->s_DefaultSelectableColor);
    FactoryColorTransition(FactoryAdd(button, TV_CLASS(KorvaEngine.UI.Button)));
    KorvaEngine_UI_Text* text = FactoryNewText(label, TV_STR("Button"));
    // The centring works within the label's rect, which the next step stretches over the whole
    // button.
    KorvaEngine_UI_Text_set_alignment(text, kMiddleCenter, FactoryCalls().setAlignment);
    FactoryFullStretch(label);
    return button;
}

TV_BODY(KorvaEngine_UI_DefaultControls_CreateText)
{
    TV_METHOD_INIT(KorvaEngine_UI_DefaultControls_CreateText);
    (void)method;
    // The statics are an argument of FactoryRoot, so they are fetched, and the class constructor
    // has run, before FactoryRoot reads its callee record.
    KorvaEngine_GameObject* root =
        FactoryRoot(TV_STR("Text"), FactoryStatics(TV_CLASS(KorvaEngine.UI.DefaultControls))->s_ThickElementSize);
    FactoryNewText(root, TV_STR("Sample text"));
    return root;
}

TV_BODY(KorvaEngine_UI_DefaultControls_CreateImage)
{
    TV_METHOD_INIT(KorvaEngine_UI_DefaultControls_CreateImage);
    (void)method;
    // The resources are not used: the image starts without a sprite, for the caller to set.
    return FactoryImageRoot(TV_STR("Image"), TV_CLASS(KorvaEngine.UI.Image), FactoryStatics(TV_CLASS(KorvaEngine.UI.DefaultControls)));
}

TV_BODY(KorvaEngine_UI_DefaultControls_CreateRawImage)
{
    TV_METHOD_INIT(KorvaEngine_UI_DefaultControls_CreateRawImage);
    (void)method;
    // The shared helper works for RawImage too, because it needs no more than a graphic class that
    // can sit beside a canvas renderer.
    return FactoryImageRoot(TV_STR("RawImage"), TV_CLASS(KorvaEngine.UI.RawImage),
                            FactoryStatics(TV_CLASS(KorvaEngine.UI.DefaultControls)));
}

TV_BODY(KorvaEngine_UI_DefaultControls_CreateSlider)
{
    TV_METHOD_INIT(KorvaEngine_UI_DefaultControls_CreateSlider);
    (void)method;
    auto* statics = FactoryStatics(TV_CLASS(KorvaEngine.UI.DefaultControls));
    // An address inside the static fields, passed where FactoryNewImage takes an optional colour.
    const KorvaEngine_Color* white = &statics->s_DefaultSelectableColor;
    KorvaEngine_GameObject* root = FactoryRoot(TV_STR("Slider"), statics->s_ThinElementSize);
    KorvaEngine_GameObject* background = FactoryChild(TV_STR("Background"), root);
    KorvaEngine_GameObject* fillArea = FactoryChild(TV_STR("Fill Area"), root);
    // The fill and the handle hang under areas of their own, so the areas' insets bound how far
    // they can reach inside the slider.
    KorvaEngine_GameObject* fill = FactoryChild(TV_STR("Fill"), fillArea);
    KorvaEngine_GameObject* handleArea = FactoryChild(TV_STR("Handle Slide Area"), root);
    KorvaEngine_GameObject* handle = FactoryChild(TV_STR("Handle"), handleArea);

    FactoryNewImage(background, resources.background, true, white);
    // In a root 20 high, the middle half makes the track 10 high, while the handle may use the
    // full height.
    FactoryAnchors(background, {0.0f, 0.25f}, {1.0f, 0.75f});
    FactorySizeDelta(background, {0.0f, 0.0f});
    FactoryAnchors(fillArea, {0.0f, 0.25f}, {1.0f, 0.75f});
    // Together with the -20 width below and a centred pivot, a 160 wide slider gets a fill area
    // 140 wide, running from 5 to 145.
    FactoryAnchored(fillArea, {-5.0f, 0.0f});
    FactorySizeDelta(fillArea, {-20.0f, 0.0f});
    FactoryNewImage(fill, resources.standard, true, white);
    // The fill is 10 wider than its anchor span, 5 at either end. Spanning the whole area from 5
    // to 145 it reaches from 0 to 150, and with an empty span it still covers 0 to 10.
    FactorySizeDelta(fill, {10.0f, 0.0f});
    // The inset equals the width of the handle. In a 160 wide slider the area runs from 10 to 150,
    // so a 20 wide handle centred at either end stays within the root, and its centre meets the
    // end of the fill.
    FactorySizeDelta(handleArea, {-20.0f, 0.0f});
    FactoryAnchors(handleArea, {0.0f, 0.0f}, {1.0f, 1.0f});
    // The knob is drawn unsliced. The image is kept because it becomes the slider's target graphic
    // below.
    KorvaEngine_UI_Image* handleImage = FactoryNewImage(handle, resources.knob, false, white);
    // The width is fixed at 20 if the anchors meet in a point across; the zero delta makes the
    // height follow the vertical anchors.
    FactorySizeDelta(handle, {20.0f, 0.0f});

    auto* slider = reinterpret_cast<KorvaEngine_UI_Slider*>(FactoryAdd(root, TV_CLASS(KorvaEngine.UI.Slider)));
    // The slider works on rects that already exist, so the fill and handle are built before they
    // are handed over.
    KorvaEngine_UI_Slider_set_fillRect(slider, FactoryRectOf(fill),
                                       TV_METHOD(KorvaEngine.UI.Slider::set_fillRect(KorvaEngine.RectTransform)));
    KorvaEngine_UI_Slider_set_handleRect(slider, FactoryRectOf(handle),
                                         TV_METHOD(KorvaEngine.UI.Slider::set_handleRect(KorvaEngine.RectTransform)));
    // The handle, not the track, is the graphic that shows the slider's highlighted and pressed
    // states.
    KorvaEngine_UI_Selectable_set_targetGraphic(reinterpret_cast<KorvaEngine_UI_Selectable*>(slider),
                                                reinterpret_cast<KorvaEngine_UI_Graphic*>(handleImage),
                                                TV_METHOD(KorvaEngine.UI.Selectable::set_targetGraphic(KorvaEngine.UI.Graphic)));
    KorvaEngine_UI_Slider_set_direction(slider, kLeftToRight,
                                        TV_METHOD(KorvaEngine.UI.Slider::set_direction(KorvaEngine.UI.Slider + Direction)));
    FactoryColorTransition(slider);
    return root;
}

TV_BODY(KorvaEngine_UI_DefaultControls_CreateScrollbar)
{
    TV_METHOD_INIT(KorvaEngine_UI_DefaultControls_CreateScrollbar);
    (void)method;
    auto* statics = FactoryStatics(TV_CLASS(KorvaEngine.UI.DefaultControls));
    const KorvaEngine_Color* white = &statics->s_DefaultSelectableColor;
    KorvaEngine_GameObject* root = FactoryRoot(TV_STR("Scrollbar"), statics->s_ThinElementSize);
    KorvaEngine_GameObject* area = FactoryChild(TV_STR("Sliding Area"), root);
    KorvaEngine_GameObject* handle = FactoryChild(TV_STR("Handle"), area);
    // The track image sits on the root itself, so unlike the slider a scrollbar has no separate
    // background child.
    FactoryNewImage(root, resources.background, true, white);
    KorvaEngine_UI_Image* handleImage = FactoryNewImage(handle, resources.standard, true, white);
    // The area is inset by exactly the handle's extra size. In a 160 by 20 bar it measures 140 by
    // 0.
    FactorySizeDelta(area, {-20.0f, -20.0f});
    FactoryAnchors(area, {0.0f, 0.0f}, {1.0f, 1.0f});
    // Gives back what the area took away: a handle whose anchors span the whole area is 160 by 20
    // again and fills the bar.
    FactorySizeDelta(handle, {20.0f, 20.0f});
    auto* scrollbar = reinterpret_cast<KorvaEngine_UI_Scrollbar*>(FactoryAdd(root, TV_CLASS(KorvaEngine.UI.Scrollbar)));
    // Assigned after the handle has its parent and size, so the scrollbar receives a complete
    // rect.
    KorvaEngine_UI_Scrollbar_set_handleRect(scrollbar, FactoryRectOf(handle),
                                            TV_METHOD(KorvaEngine.UI.Scrollbar::set_handleRect(KorvaEngine.RectTransform)));
    // As with the slider, state colours go to the handle and leave the track alone.
    KorvaEngine_UI_Selectable_set_targetGraphic(reinterpret_cast<KorvaEngine_UI_Selectable*>(scrollbar),
                                                reinterpret_cast<KorvaEngine_UI_Graphic*>(handleImage),
                                                TV_METHOD(KorvaEngine.UI.Selectable::set_targetGraphic(KorvaEngine.UI.Graphic)));
    FactoryColorTransition(scrollbar);
    return root;
}

TV_BODY(KorvaEngine_UI_DefaultControls_CreateToggle)
{
    TV_METHOD_INIT(KorvaEngine_UI_DefaultControls_CreateToggle);
    (void)method;
    auto* statics = FactoryStatics(TV_CLASS(KorvaEngine.UI.DefaultControls));
    KorvaEngine_GameObject* root = FactoryRoot(TV_STR("Toggle"), statics->s_ThinElementSize);
    KorvaEngine_GameObject* background = FactoryChild(TV_STR("Background"), root);
    // The checkmark is a child of the box, so it moves with it and is drawn over it.
    KorvaEngine_GameObject* checkmark = FactoryChild(TV_STR("Checkmark"), background);
    KorvaEngine_GameObject* label = FactoryChild(TV_STR("Label"), root);

    auto* toggle = reinterpret_cast<KorvaEngine_UI_Toggle*>(FactoryAdd(root, TV_CLASS(KorvaEngine.UI.Toggle)));
    // At this point the toggle has no checkmark yet; the graphic is assigned further down.
    KorvaEngine_UI_Toggle_set_isOn(toggle, true, TV_METHOD(KorvaEngine.UI.Toggle::set_isOn(System.Boolean)));
    KorvaEngine_UI_Image* backgroundImage = FactoryNewImage(background, resources.standard, true, &statics->s_DefaultSelectableColor);
    KorvaEngine_UI_Image* checkmarkImage = FactoryNewImage(checkmark, resources.checkmark, false, nullptr);
    FactoryNewText(label, TV_STR("Toggle"));
    // A plain field write, so no setter runs. This graphic shows the on state, whereas the target
    // graphic below shows highlighting and pressing.
    toggle->graphic = reinterpret_cast<KorvaEngine_UI_Graphic*>(checkmarkImage);
    KorvaEngine_UI_Selectable_set_targetGraphic(reinterpret_cast<KorvaEngine_UI_Selectable*>(toggle),
                                                reinterpret_cast<KorvaEngine_UI_Graphic*>(backgroundImage),
                                                TV_METHOD(KorvaEngine.UI.Selectable::set_targetGraphic(KorvaEngine.UI.Graphic)));
    FactoryColorTransition(toggle);

    // Both anchors are the upper left corner, so the box keeps its size when the toggle is
    // resized. With a centred pivot at {10, -10}, a 20 by 20 box touches the left and top edges.
    FactoryAnchors(background, {0.0f, 1.0f}, {0.0f, 1.0f});
    FactoryAnchored(background, {10.0f, -10.0f});
    FactorySizeDelta(background, {20.0f, 20.0f});
    FactoryAnchors(checkmark, {0.5f, 0.5f}, {0.5f, 0.5f});
    FactoryAnchored(checkmark, {0.0f, 0.0f});
    FactorySizeDelta(checkmark, {20.0f, 20.0f});
    // In a 160 by 20 root the label runs from 23 to 155, which leaves a gap of 3 after the 20 wide
    // box. The label widens with the toggle.
    FactoryStretch(label, {23.0f, 1.0f}, {-5.0f, -2.0f});
    return root;
}

TV_BODY(KorvaEngine_UI_DefaultControls_CreateInputField)
{
    TV_METHOD_INIT(KorvaEngine_UI_DefaultControls_CreateInputField);
    (void)method;
    auto* statics = FactoryStatics(TV_CLASS(KorvaEngine.UI.DefaultControls));
    KorvaEngine_GameObject* root = FactoryRoot(TV_STR("InputField"), statics->s_ThickElementSize);
    // Created before the text object, so it comes first among the siblings and is drawn beneath
    // the typed text.
    KorvaEngine_GameObject* placeholder = FactoryChild(TV_STR("Placeholder"), root);
    KorvaEngine_GameObject* label = FactoryChild(TV_STR("Text"), root);

    FactoryNewImage(root, resources.inputField, true, &statics->s_DefaultSelectableColor);
    auto* field = reinterpret_cast<KorvaEngine_UI_InputField*>(FactoryAdd(root, TV_CLASS(KorvaEngine.UI.InputField)));
    FactoryColorTransition(field);

    KorvaEngine_UI_Text* text = FactoryNewText(label, TV_STR(""));
    // Markup that a user types is shown literally instead of changing the look of the text.
    KorvaEngine_UI_Text_set_supportRichText(text, false, TV_METHOD(KorvaEngine.UI.Text::set_supportRichText(System.Boolean)));
    KorvaEngine_UI_Text* prompt = FactoryNewText(placeholder, TV_STR("Enter text..."));
    KorvaEngine_UI_Text_set_fontStyle(prompt, kItalic, TV_METHOD(KorvaEngine.UI.Text::set_fontStyle(KorvaEngine.FontStyle)));
    // Read after FactoryNewText has applied the default colour, so the prompt follows that colour
    // instead of repeating its numbers.
    KorvaEngine_Color faded = korva_api::CallVirtual<KorvaEngine_Color>(text, FactoryCalls().getColor);
    // This changes a local copy: the prompt's alpha becomes 0.5 while the typed text stays at 1.
    faded.a *= 0.5f;
    FactorySetColor(prompt, faded);

    FactoryStretch(label, {10.0f, 6.0f}, {-10.0f, -7.0f});
    // The same insets as the text, so the prompt lies exactly where typed text will appear.
    FactoryStretch(placeholder, {10.0f, 6.0f}, {-10.0f, -7.0f});
    // The field gets its two texts once both are styled and placed. They are separate roles: one
    // shows the input, the other the prompt.
    KorvaEngine_UI_InputField_set_textComponent(field, text, TV_METHOD(KorvaEngine.UI.InputField::set_textComponent(KorvaEngine.UI.Text)));
    KorvaEngine_UI_InputField_set_placeholder(field, reinterpret_cast<KorvaEngine_UI_Graphic*>(prompt),
                                              TV_METHOD(KorvaEngine.UI.InputField::set_placeholder(KorvaEngine.UI.Graphic)));
    return root;
}

TV_BODY(KorvaEngine_UI_DefaultControls_CreateDropdown)
{
    TV_METHOD_INIT(KorvaEngine_UI_DefaultControls_CreateDropdown);
    (void)method;
    auto* statics = FactoryStatics(TV_CLASS(KorvaEngine.UI.DefaultControls));
    KorvaEngine_GameObject* root = FactoryRoot(TV_STR("Dropdown"), statics->s_ThickElementSize);
    KorvaEngine_GameObject* label = FactoryChild(TV_STR("Label"), root);
    KorvaEngine_GameObject* arrow = FactoryChild(TV_STR("Arrow"), root);
    // The template subtree describes the opened list: a viewport that clips, a content rect that
    // scrolls, and a single item as the pattern for a row.
    KorvaEngine_GameObject* templateObject = FactoryChild(TV_STR("Template"), root);
    KorvaEngine_GameObject* viewport = FactoryChild(TV_STR("Viewport"), templateObject);
    KorvaEngine_GameObject* content = FactoryChild(TV_STR("Content"), viewport);
    KorvaEngine_GameObject* item = FactoryChild(TV_STR("Item"), content);
    KorvaEngine_GameObject* itemBackground = FactoryChild(TV_STR("Item Background"), item);
    KorvaEngine_GameObject* itemCheckmark = FactoryChild(TV_STR("Item Checkmark"), item);
    KorvaEngine_GameObject* itemLabel = FactoryChild(TV_STR("Item Label"), item);

    KorvaEngine_GameObject* scrollbarObject = KorvaEngine_UI_DefaultControls_CreateScrollbar(
        resources, TV_METHOD(KorvaEngine.UI.DefaultControls::CreateScrollbar(KorvaEngine.UI.DefaultControls + Resources)));
    KorvaEngine_Object_set_name(reinterpret_cast<KorvaEngine_Object*>(scrollbarObject), TV_STR("Scrollbar"),
                                TV_METHOD(KorvaEngine.Object::set_name(System.String)));
    // The scrollbar was built as a root of its own, so it still has to be attached, and its whole
    // subtree takes the template's layer.
    KorvaEngine_UI_DefaultControls_SetParentAndAlign(
        scrollbarObject, templateObject,
        TV_METHOD(KorvaEngine.UI.DefaultControls::SetParentAndAlign(KorvaEngine.GameObject, KorvaEngine.GameObject)));
    // CreateScrollbar returns the game object, so the component is fetched from it for the calls
    // below.
    auto* scrollbar = reinterpret_cast<KorvaEngine_UI_Scrollbar*>(
        KorvaEngine_GameObject_GetComponent_Type(scrollbarObject, korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.UI.Scrollbar)),
                                                 TV_METHOD(KorvaEngine.GameObject::GetComponent(System.Type))));
    // The true asks for the rects to be turned along with the direction, since the bar was laid
    // out horizontally.
    KorvaEngine_UI_Scrollbar_SetDirection(
        scrollbar, kBottomToTop, true,
        TV_METHOD(KorvaEngine.UI.Scrollbar::SetDirection(KorvaEngine.UI.Scrollbar + Direction, System.Boolean)));
    // Has to be read after the turn and before the size is overwritten. A 160 by 20 bar turned
    // upright with its rect is 20 wide.
    const float scrollbarWidth = KorvaEngine_RectTransform_get_sizeDelta(FactoryRectOf(scrollbarObject), FactoryCalls().getSizeDelta).x;
    FactoryAnchors(scrollbarObject, {1.0f, 0.0f}, {1.0f, 1.0f});
    // With the pivot at its upper right corner and the anchors on the right edge, the bar lies
    // inside the template instead of half outside it.
    FactoryPivot(scrollbarObject, {1.0f, 1.0f});
    // The zero height delta makes the bar as tall as the template, whatever height that is given.
    FactorySizeDelta(scrollbarObject, {scrollbarWidth, 0.0f});

    // No text yet; the item label gets the first option's name once the dropdown is connected.
    KorvaEngine_UI_Text* itemText = FactoryNewText(itemLabel, nullptr);
    KorvaEngine_UI_Text_set_alignment(itemText, kMiddleLeft, FactoryCalls().setAlignment);
    // Uses FactoryAddGraphic directly, so no sprite is assigned and the row background is a plain
    // tinted rect.
    auto* itemBackgroundImage = reinterpret_cast<KorvaEngine_UI_Image*>(FactoryAddGraphic(itemBackground, FactoryCalls().image));
    // The bytes are converted to the 0 to 1 range: 245 / 255 is about 0.961, slightly darker than
    // white.
    FactorySetColor(itemBackgroundImage,
                    KorvaEngine_Color32_op_Implicit_Color32(KorvaEngine_Color32{245, 245, 245, 255},
                                                            TV_METHOD(KorvaEngine.Color32::op_Implicit(KorvaEngine.Color32))));
    KorvaEngine_UI_Image* itemCheckmarkImage = FactoryNewImage(itemCheckmark, resources.checkmark, false, nullptr);
    auto* itemToggle = reinterpret_cast<KorvaEngine_UI_Toggle*>(FactoryAdd(item, TV_CLASS(KorvaEngine.UI.Toggle)));
    // The row's background reacts to highlighting, while the checkmark assigned next marks the
    // selected row.
    KorvaEngine_UI_Selectable_set_targetGraphic(reinterpret_cast<KorvaEngine_UI_Selectable*>(itemToggle),
                                                reinterpret_cast<KorvaEngine_UI_Graphic*>(itemBackgroundImage),
                                                TV_METHOD(KorvaEngine.UI.Selectable::set_targetGraphic(KorvaEngine.UI.Graphic)));
    itemToggle->graphic = reinterpret_cast<KorvaEngine_UI_Graphic*>(itemCheckmarkImage);
    KorvaEngine_UI_Toggle_set_isOn(itemToggle, true, TV_METHOD(KorvaEngine.UI.Toggle::set_isOn(System.Boolean)));

    FactoryNewImage(templateObject, resources.standard, true, nullptr);
    auto* scrollRect = reinterpret_cast<KorvaEngine_UI_ScrollRect*>(FactoryAdd(templateObject, TV_CLASS(KorvaEngine.UI.ScrollRect)));
    KorvaEngine_UI_ScrollRect_set_content(scrollRect, FactoryRectOf(content),
                                          TV_METHOD(KorvaEngine.UI.ScrollRect::set_content(KorvaEngine.RectTransform)));
    KorvaEngine_UI_ScrollRect_set_viewport(scrollRect, FactoryRectOf(viewport),
                                           TV_METHOD(KorvaEngine.UI.ScrollRect::set_viewport(KorvaEngine.RectTransform)));
    // The list scrolls vertically only, matching the single scrollbar connected below.
    KorvaEngine_UI_ScrollRect_set_horizontal(scrollRect, false, TV_METHOD(KorvaEngine.UI.ScrollRect::set_horizontal(System.Boolean)));
    // Clamped movement stops the list at its ends instead of letting it be dragged past them.
    KorvaEngine_UI_ScrollRect_set_movementType(
        scrollRect, kClamped, TV_METHOD(KorvaEngine.UI.ScrollRect::set_movementType(KorvaEngine.UI.ScrollRect + MovementType)));
    KorvaEngine_UI_ScrollRect_set_verticalScrollbar(scrollRect, scrollbar,
                                                    TV_METHOD(KorvaEngine.UI.ScrollRect::set_verticalScrollbar(KorvaEngine.UI.Scrollbar)));
    KorvaEngine_UI_ScrollRect_set_verticalScrollbarVisibility(
        scrollRect, kAutoHideAndExpandViewport,
        TV_METHOD(KorvaEngine.UI.ScrollRect::set_verticalScrollbarVisibility(KorvaEngine.UI.ScrollRect + ScrollbarVisibility)));
    // A negative spacing lets the viewport reach 3 units under the scrollbar instead of leaving a
    // gap.
    KorvaEngine_UI_ScrollRect_set_verticalScrollbarSpacing(
        scrollRect, -3.0f, TV_METHOD(KorvaEngine.UI.ScrollRect::set_verticalScrollbarSpacing(System.Single)));

    // The mask takes its shape from the graphic on the same object, so the viewport needs this
    // image as well as the Mask component.
    FactoryNewImage(viewport, resources.mask, true, nullptr);
    auto* mask = reinterpret_cast<KorvaEngine_UI_Mask*>(FactoryAdd(viewport, TV_CLASS(KorvaEngine.UI.Mask)));
    // The image still defines the clipping shape but is not drawn itself, so the template's
    // background stays visible.
    KorvaEngine_UI_Mask_set_showMaskGraphic(mask, false, TV_METHOD(KorvaEngine.UI.Mask::set_showMaskGraphic(System.Boolean)));

    // The caption starts without text; RefreshShownValue fills it from the options at the end.
    KorvaEngine_UI_Text* caption = FactoryNewText(label, nullptr);
    KorvaEngine_UI_Text_set_alignment(caption, kMiddleLeft, FactoryCalls().setAlignment);
    FactoryNewImage(arrow, resources.dropdown, false, nullptr);

    FactoryNewImage(root, resources.standard, true, &statics->s_DefaultSelectableColor);
    auto* dropdown = reinterpret_cast<KorvaEngine_UI_Dropdown*>(FactoryAdd(root, TV_CLASS(KorvaEngine.UI.Dropdown)));
    // The root image was not kept in a variable, so it is fetched again by type. It must have been
    // added before this point.
    KorvaEngine_UI_Selectable_set_targetGraphic(
        reinterpret_cast<KorvaEngine_UI_Selectable*>(dropdown),
        reinterpret_cast<KorvaEngine_UI_Graphic*>(KorvaEngine_GameObject_GetComponent_Type(
            root, korva_api::TypeObjectOf(FactoryCalls().image), TV_METHOD(KorvaEngine.GameObject::GetComponent(System.Type)))),
        TV_METHOD(KorvaEngine.UI.Selectable::set_targetGraphic(KorvaEngine.UI.Graphic)));
    FactoryColorTransition(dropdown);
    // The template and both texts are connected before the options are shown, since the refresh
    // below needs the caption.
    KorvaEngine_UI_Dropdown_set_template(dropdown, FactoryRectOf(templateObject),
                                         TV_METHOD(KorvaEngine.UI.Dropdown::set_template(KorvaEngine.RectTransform)));
    KorvaEngine_UI_Dropdown_set_captionText(dropdown, caption, TV_METHOD(KorvaEngine.UI.Dropdown::set_captionText(KorvaEngine.UI.Text)));
    KorvaEngine_UI_Dropdown_set_itemText(dropdown, itemText, TV_METHOD(KorvaEngine.UI.Dropdown::set_itemText(KorvaEngine.UI.Text)));

    korva_api::CallVirtual<void>(itemText, FactoryCalls().setText, TV_STR("Option A"));
    // The options are added to the list the getter returns, without going through a setter. That
    // is why an explicit refresh follows the loop.
    auto* options = KorvaEngine_UI_Dropdown_get_options(dropdown, TV_METHOD(KorvaEngine.UI.Dropdown::get_options()));
    // The list's Add is called by name with one argument, so the class has to be the exact List
    // instantiation for OptionData.
    TarvicClass* listClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Dropdown + OptionData>);
    System_String* names[] = {TV_STR("Option A"), TV_STR("Option B"), TV_STR("Option C")};
    for (System_String* name : names)
    {
        // A new option object per name, so changing one entry later does not affect the others.
        auto* option =
            reinterpret_cast<KorvaEngine_UI_Dropdown_OptionData*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.Dropdown + OptionData)));
        KorvaEngine_UI_Dropdown_OptionData_ctor_String(option, name, TV_METHOD(KorvaEngine.UI.Dropdown + OptionData::.ctor(System.String)));
        Call<void>(listClass, "Add", 1, options, option);
    }
    // Comes after the loop, so the caption is worked out from the filled list.
    KorvaEngine_UI_Dropdown_RefreshShownValue(dropdown, TV_METHOD(KorvaEngine.UI.Dropdown::RefreshShownValue()));

    FactoryAnchors(scrollbarObject, {1.0f, 0.0f}, {1.0f, 1.0f});
    // The larger inset on the right leaves room for the arrow: in a 160 wide root the label ends
    // at 135.
    FactoryStretch(label, {10.0f, 6.0f}, {-25.0f, -7.0f});
    FactoryAnchors(arrow, {1.0f, 0.5f}, {1.0f, 0.5f});
    FactorySizeDelta(arrow, {20.0f, 20.0f});
    // Measured from the right edge, so a 20 wide arrow in a 160 wide root spans 135 to 155,
    // starting just where the label ends.
    FactoryAnchored(arrow, {-15.0f, 0.0f});
    // Both anchors lie on the root's bottom edge, so the list is as wide as the dropdown and its
    // height comes from the size delta alone.
    FactoryAnchors(templateObject, {0.0f, 0.0f}, {1.0f, 0.0f});
    FactoryPivot(templateObject, {0.5f, 1.0f});
    // The pivot is at the top, so the list hangs downwards. Its top is 2 above the root's bottom
    // edge, and with a height of 150 it reaches 148 below it.
    FactoryAnchored(templateObject, {0.0f, 2.0f});
    FactorySizeDelta(templateObject, {0.0f, 150.0f});
    FactoryAnchors(viewport, {0.0f, 0.0f}, {1.0f, 1.0f});
    FactorySizeDelta(viewport, {-18.0f, 0.0f});
    // With the pivot on the left, the 18 missing units fall on the right, next to the scrollbar.
    // In a 160 wide template the viewport ends at 142, and a 20 wide bar starts at 140.
    FactoryPivot(viewport, {0.0f, 1.0f});
    FactoryAnchors(content, {0.0f, 1.0f}, {1.0f, 1.0f});
    // Anchored and pivoted at the top, so a taller content grows downwards and its first row stays
    // in view.
    FactoryPivot(content, {0.5f, 1.0f});
    FactoryAnchored(content, {0.0f, 0.0f});
    // One row of 20 centred in a content of 28 leaves 4 above and 4 below.
    FactorySizeDelta(content, {0.0f, 28.0f});
    FactoryAnchors(item, {0.0f, 0.5f}, {1.0f, 0.5f});
    FactorySizeDelta(item, {0.0f, 20.0f});
    FactoryFullStretch(itemBackground);
    FactoryAnchors(itemCheckmark, {0.0f, 0.5f}, {0.0f, 0.5f});
    FactorySizeDelta(itemCheckmark, {20.0f, 20.0f});
    // The checkmark's centre is 10 from the left, so it covers 0 to 20 and the label's inset of 20
    // starts right after it.
    FactoryAnchored(itemCheckmark, {10.0f, 0.0f});
    FactoryStretch(itemLabel, {20.0f, 1.0f}, {-10.0f, -2.0f});
    // Switched off last, after the whole subtree is built and connected. The list stays hidden
    // while the dropdown is closed.
    KorvaEngine_GameObject_SetActive(templateObject, false, TV_METHOD(KorvaEngine.GameObject::SetActive(System.Boolean)));
    return root;
}

TV_BODY(KorvaEngine_UI_DefaultControls_CreateScrollView)
{
    TV_METHOD_INIT(KorvaEngine_UI_DefaultControls_CreateScrollView);
    (void)method;
    auto* statics = FactoryStatics(TV_CLASS(KorvaEngine.UI.DefaultControls));
    // The scroll view has a size of its own instead of one of the shared element sizes.
    KorvaEngine_GameObject* root = FactoryRoot(TV_STR("Scroll View"), KorvaEngine_Vector2{200.0f, 200.0f});
    KorvaEngine_GameObject* viewport = FactoryChild(TV_STR("Viewport"), root);
    KorvaEngine_GameObject* content = FactoryChild(TV_STR("Content"), viewport);
    // These method records are kept in locals because both scrollbars use them.
    const Method createScrollbar = TV_METHOD(KorvaEngine.UI.DefaultControls::CreateScrollbar(KorvaEngine.UI.DefaultControls + Resources));
    const Method setName = TV_METHOD(KorvaEngine.Object::set_name(System.String));
    const Method align = TV_METHOD(KorvaEngine.UI.DefaultControls::SetParentAndAlign(KorvaEngine.GameObject, KorvaEngine.GameObject));
    const Method getComponent = TV_METHOD(KorvaEngine.GameObject::GetComponent(System.Type));
    // Fetches the Scrollbar component that CreateScrollbar put on its root. It is used for turning
    // the vertical bar and again when both are given to the scroll rect.
    const auto scrollbarOf = [&](KorvaEngine_GameObject* object)
    {
        return reinterpret_cast<KorvaEngine_UI_Scrollbar*>(
            KorvaEngine_GameObject_GetComponent_Type(object, korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.UI.Scrollbar)), getComponent));
    };

    KorvaEngine_GameObject* horizontal = KorvaEngine_UI_DefaultControls_CreateScrollbar(resources, createScrollbar);
    // Both bars come from the same builder with the same name, so they are renamed to tell them
    // apart.
    KorvaEngine_Object_set_name(reinterpret_cast<KorvaEngine_Object*>(horizontal), TV_STR("Scrollbar Horizontal"), setName);
    KorvaEngine_UI_DefaultControls_SetParentAndAlign(horizontal, root, align);
    // This bar keeps its original direction, so its thickness is the y of the 160 by 20 size: 20.
    // It must be read before the size is replaced.
    const float horizontalHeight = KorvaEngine_RectTransform_get_sizeDelta(FactoryRectOf(horizontal), FactoryCalls().getSizeDelta).y;
    FactoryAnchors(horizontal, {0.0f, 0.0f}, {1.0f, 0.0f});
    // The bar grows up and to the right from the lower left corner, so it lies along the inside of
    // the bottom edge.
    FactoryPivot(horizontal, {0.0f, 0.0f});
    // A zero width delta on full-width anchors makes the bar follow the width of the view.
    FactorySizeDelta(horizontal, {0.0f, horizontalHeight});

    KorvaEngine_GameObject* vertical = KorvaEngine_UI_DefaultControls_CreateScrollbar(resources, createScrollbar);
    KorvaEngine_Object_set_name(reinterpret_cast<KorvaEngine_Object*>(vertical), TV_STR("Scrollbar Vertical"), setName);
    KorvaEngine_UI_DefaultControls_SetParentAndAlign(vertical, root, align);
    // Turned before its width is read; otherwise x would still be the length of the horizontal
    // bar.
    KorvaEngine_UI_Scrollbar_SetDirection(
        scrollbarOf(vertical), kBottomToTop, true,
        TV_METHOD(KorvaEngine.UI.Scrollbar::SetDirection(KorvaEngine.UI.Scrollbar + Direction, System.Boolean)));
    const float verticalWidth = KorvaEngine_RectTransform_get_sizeDelta(FactoryRectOf(vertical), FactoryCalls().getSizeDelta).x;
    FactoryAnchors(vertical, {1.0f, 0.0f}, {1.0f, 1.0f});
    FactoryPivot(vertical, {1.0f, 1.0f});
    // Mirrors the horizontal bar: fixed thickness across, and a length that follows the height of
    // the view.
    FactorySizeDelta(vertical, {verticalWidth, 0.0f});

    FactoryFullStretch(viewport);
    // Viewport and content are both pivoted at the upper left, so they start with their upper left
    // corners together.
    FactoryPivot(viewport, {0.0f, 1.0f});
    FactoryAnchors(content, {0.0f, 1.0f}, {1.0f, 1.0f});
    // The content is as wide as the viewport and 300 high. In a 200 high view that leaves 100 to
    // scroll from the start.
    FactorySizeDelta(content, {0.0f, 300.0f});
    FactoryPivot(content, {0.0f, 1.0f});

    // Added once the rects it refers to exist. Horizontal scrolling and the movement type are not
    // set here, unlike in the dropdown, so both keep the component's own defaults.
    auto* scrollRect = reinterpret_cast<KorvaEngine_UI_ScrollRect*>(FactoryAdd(root, TV_CLASS(KorvaEngine.UI.ScrollRect)));
    KorvaEngine_UI_ScrollRect_set_content(scrollRect, FactoryRectOf(content),
                                          TV_METHOD(KorvaEngine.UI.ScrollRect::set_content(KorvaEngine.RectTransform)));
    KorvaEngine_UI_ScrollRect_set_viewport(scrollRect, FactoryRectOf(viewport),
                                           TV_METHOD(KorvaEngine.UI.ScrollRect::set_viewport(KorvaEngine.RectTransform)));
    // The two bars go to separate setters; swapping them would make each bar drive the wrong axis.
    KorvaEngine_UI_ScrollRect_set_horizontalScrollbar(
        scrollRect, scrollbarOf(horizontal), TV_METHOD(KorvaEngine.UI.ScrollRect::set_horizontalScrollbar(KorvaEngine.UI.Scrollbar)));
    KorvaEngine_UI_ScrollRect_set_verticalScrollbar(scrollRect, scrollbarOf(vertical),
                                                    TV_METHOD(KorvaEngine.UI.ScrollRect::set_verticalScrollbar(KorvaEngine.UI.Scrollbar)));
    KorvaEngine_UI_ScrollRect_set_horizontalScrollbarVisibility(
        scrollRect, kAutoHideAndExpandViewport,
        TV_METHOD(KorvaEngine.UI.ScrollRect::set_horizontalScrollbarVisibility(KorvaEngine.UI.ScrollRect + ScrollbarVisibility)));
    KorvaEngine_UI_ScrollRect_set_verticalScrollbarVisibility(
        scrollRect, kAutoHideAndExpandViewport,
        TV_METHOD(KorvaEngine.UI.ScrollRect::set_verticalScrollbarVisibility(KorvaEngine.UI.ScrollRect + ScrollbarVisibility)));
    // The same overlap of 3 as in the dropdown, here on both axes.
    KorvaEngine_UI_ScrollRect_set_horizontalScrollbarSpacing(
        scrollRect, -3.0f, TV_METHOD(KorvaEngine.UI.ScrollRect::set_horizontalScrollbarSpacing(System.Single)));
    KorvaEngine_UI_ScrollRect_set_verticalScrollbarSpacing(
        scrollRect, -3.0f, TV_METHOD(KorvaEngine.UI.ScrollRect::set_verticalScrollbarSpacing(System.Single)));
    // The background belongs to the root, so it also lies behind the scrollbars and does not move
    // with the content.
    FactoryNewImage(root, resources.background, true, &statics->s_PanelColor);

    // As in the dropdown, the image gives the mask its shape and is then hidden, so the
    // translucent background shows through the viewport.
    FactoryNewImage(viewport, resources.mask, true, nullptr);
    auto* mask = reinterpret_cast<KorvaEngine_UI_Mask*>(FactoryAdd(viewport, TV_CLASS(KorvaEngine.UI.Mask)));
    KorvaEngine_UI_Mask_set_showMaskGraphic(mask, false, TV_METHOD(KorvaEngine.UI.Mask::set_showMaskGraphic(System.Boolean)));
    return root;
}
