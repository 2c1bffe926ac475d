// Bodies of the canvas scaler, written as converted code calls its callees.

#include <algorithm>
#include <cmath>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Runtime.h"
#include "tarvic-program.h"

namespace
{
// Three unrelated enumerations share the same small integers here, so a constant means something
// only next to its own field: 0 to 2 for m_UiScaleMode, 0 to 2 for m_ScreenMatchMode, 0 to 4 for
// m_PhysicalUnit.
constexpr int32_t kScalerConstantPixelSize = 0;
constexpr int32_t kScalerScaleWithScreenSize = 1;
constexpr int32_t kScalerConstantPhysicalSize = 2;
constexpr int32_t kScalerMatchWidthOrHeight = 0;
constexpr int32_t kScalerExpand = 1;
constexpr int32_t kScalerShrink = 2;
constexpr int32_t kScalerCentimeters = 0;
constexpr int32_t kScalerMillimeters = 1;
constexpr int32_t kScalerInches = 2;
constexpr int32_t kScalerPoints = 3;
constexpr int32_t kScalerPicas = 4;
// Compared with the canvas render mode, not with the scale mode, although it shares the value 2
// with kScalerConstantPhysicalSize.
constexpr int32_t kScalerWorldSpace = 2;

// The setter's rule: a component strictly inside (-0.00001, 0.00001) becomes
// 0.00001 with its sign, 0 counting as positive.
float ScalerAwayFromZero(float value)
{
    constexpr float kMinimum = 0.00001f;
    // The bounds are exclusive, so exactly 0.00001 passes through as it is. NaN fails both
    // comparisons and is returned unchanged.
    if (value > -kMinimum && value < kMinimum)
        return value < 0.0f ? -kMinimum : kMinimum;
    return value;
}

// Gives how many of a unit make one inch, which the physical size handler uses as a divisor for
// the dpi. No case returns 0, and an unknown unit counts as inches.
float ScalerUnitsPerInch(int32_t unit)
{
    switch (unit)
    {
    case kScalerCentimeters:
        return 2.54f;
    case kScalerMillimeters:
        return 25.4f;
    case kScalerInches:
        return 1.0f;
    case kScalerPoints:
        return 72.0f;
    case kScalerPicas:
        return 6.0f;
    default:
        return 1.0f;
    }
}

// Common route to the parameterless handlers. It dispatches through CallVirtual with the method's
// info, whereas SetScaleFactor and SetReferencePixelsPerUnit are called directly by their C++
// names.
void ScalerHandle(KorvaEngine_UI_CanvasScaler* self, const TarvicMethodInfo* handler)
{
    korva_api::CallVirtual<void>(self, handler);
}
} // namespace

// Assigns the defaults before running the base constructor. m_Canvas is not set here; OnEnable
// looks it up.
TV_BODY(KorvaEngine_UI_CanvasScaler_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasScaler_ctor);
    (void)method;
    self->m_UiScaleMode = kScalerConstantPixelSize;
    self->m_ReferencePixelsPerUnit = 100.0f;
    self->m_ScaleFactor = 1.0f;
    self->m_ReferenceResolution = KorvaEngine_Vector2{800.0f, 600.0f};
    self->m_ScreenMatchMode = kScalerMatchWidthOrHeight;
    self->m_MatchWidthOrHeight = 0.0f;
    self->m_PhysicalUnit = kScalerPoints;
    self->m_FallbackScreenDPI = 96.0f;
    self->m_DefaultSpriteDPI = 96.0f;
    self->m_DynamicPixelsPerUnit = 1.0f;
    // These two remember what was last pushed to the canvas. They start at the same 1 and 100 that
    // OnDisable restores, so a scaler that never applied anything has nothing to undo.
    self->m_PrevScaleFactor = 1.0f;
    self->m_PrevReferencePixelsPerUnit = 100.0f;
    KorvaEngine_EventSystems_UIBehaviour_ctor(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                              TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::.ctor()));
}

TV_BODY(KorvaEngine_UI_CanvasScaler_get_uiScaleMode)
{
    (void)method;
    return self->m_UiScaleMode;
}

// Only stores the mode. The canvas changes when Handle next runs, from Update or OnEnable; the
// other setters of this class work the same way.
TV_BODY(KorvaEngine_UI_CanvasScaler_set_uiScaleMode)
{
    (void)method;
    self->m_UiScaleMode = value;
}

TV_BODY(KorvaEngine_UI_CanvasScaler_get_referencePixelsPerUnit)
{
    (void)method;
    return self->m_ReferencePixelsPerUnit;
}

TV_BODY(KorvaEngine_UI_CanvasScaler_set_referencePixelsPerUnit)
{
    (void)method;
    self->m_ReferencePixelsPerUnit = value;
}

TV_BODY(KorvaEngine_UI_CanvasScaler_get_scaleFactor)
{
    (void)method;
    return self->m_ScaleFactor;
}

TV_BODY(KorvaEngine_UI_CanvasScaler_set_scaleFactor)
{
    (void)method;
    // The argument order matters for NaN: std::max returns its first argument when the comparison
    // is false, so NaN becomes 0.01, as do 0 and negative values.
    self->m_ScaleFactor = std::max(0.01f, value);
}

TV_BODY(KorvaEngine_UI_CanvasScaler_get_referenceResolution)
{
    (void)method;
    return self->m_ReferenceResolution;
}

TV_BODY(KorvaEngine_UI_CanvasScaler_set_referenceResolution)
{
    (void)method;
    // Each component is kept off zero by itself because both serve as divisors; (0, 600) is stored
    // as (0.00001, 600).
    self->m_ReferenceResolution = KorvaEngine_Vector2{ScalerAwayFromZero(value.x), ScalerAwayFromZero(value.y)};
}

TV_BODY(KorvaEngine_UI_CanvasScaler_get_screenMatchMode)
{
    (void)method;
    return self->m_ScreenMatchMode;
}

TV_BODY(KorvaEngine_UI_CanvasScaler_set_screenMatchMode)
{
    (void)method;
    self->m_ScreenMatchMode = value;
}

TV_BODY(KorvaEngine_UI_CanvasScaler_get_matchWidthOrHeight)
{
    (void)method;
    return self->m_MatchWidthOrHeight;
}

TV_BODY(KorvaEngine_UI_CanvasScaler_set_matchWidthOrHeight)
{
    (void)method;
    // Stored without clamping, so the getter returns exactly what was set. The range 0 to 1 is
    // enforced where the value is used.
    self->m_MatchWidthOrHeight = value;
}

TV_BODY(KorvaEngine_UI_CanvasScaler_get_physicalUnit)
{
    (void)method;
    return self->m_PhysicalUnit;
}

TV_BODY(KorvaEngine_UI_CanvasScaler_set_physicalUnit)
{
    (void)method;
    self->m_PhysicalUnit = value;
}

TV_BODY(KorvaEngine_UI_CanvasScaler_get_fallbackScreenDPI)
{
    (void)method;
    return self->m_FallbackScreenDPI;
}

TV_BODY(KorvaEngine_UI_CanvasScaler_set_fallbackScreenDPI)
{
    (void)method;
    // Takes effect only when the screen reports a dpi of exactly 0.
    self->m_FallbackScreenDPI = value;
}

TV_BODY(KorvaEngine_UI_CanvasScaler_get_defaultSpriteDPI)
{
    (void)method;
    return self->m_DefaultSpriteDPI;
}

TV_BODY(KorvaEngine_UI_CanvasScaler_set_defaultSpriteDPI)
{
    (void)method;
    // Keeps the divisor of the physical size formula at 1 or more; NaN also ends up as 1.
    self->m_DefaultSpriteDPI = std::max(1.0f, value);
}

TV_BODY(KorvaEngine_UI_CanvasScaler_get_dynamicPixelsPerUnit)
{
    (void)method;
    return self->m_DynamicPixelsPerUnit;
}

TV_BODY(KorvaEngine_UI_CanvasScaler_set_dynamicPixelsPerUnit)
{
    (void)method;
    // Read only for a world space canvas, where it takes the place of m_ScaleFactor.
    self->m_DynamicPixelsPerUnit = value;
}

TV_BODY(KorvaEngine_UI_CanvasScaler_OnEnable)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasScaler_OnEnable);
    (void)method;
    KorvaEngine_EventSystems_UIBehaviour_OnEnable(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                                  TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::OnEnable()));
    // Looked up again on each enable, and before Handle, which returns early without a canvas.
    self->m_Canvas = reinterpret_cast<KorvaEngine_Canvas*>(KorvaEngine_Component_GetComponent_Type(
        reinterpret_cast<KorvaEngine_Component*>(self), korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.Canvas)),
        TV_METHOD(KorvaEngine.Component::GetComponent(System.Type))));
    // Applies the scale at once instead of waiting for the first Update.
    ScalerHandle(self, TV_METHOD(KorvaEngine.UI.CanvasScaler::Handle()));
}

// Puts the canvas back to a scale of 1 and 100 pixels per unit. Both calls go through the cached
// comparison, so the canvas is not touched if those values are already in force.
TV_BODY(KorvaEngine_UI_CanvasScaler_OnDisable)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasScaler_OnDisable);
    (void)method;
    KorvaEngine_UI_CanvasScaler_SetScaleFactor(self, 1.0f, TV_METHOD(KorvaEngine.UI.CanvasScaler::SetScaleFactor(System.Single)));
    KorvaEngine_UI_CanvasScaler_SetReferencePixelsPerUnit(self, 100.0f,
                                                          TV_METHOD(KorvaEngine.UI.CanvasScaler::SetReferencePixelsPerUnit(System.Single)));
    KorvaEngine_EventSystems_UIBehaviour_OnDisable(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                                   TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::OnDisable()));
}

// Evaluates everything again on each call, which is how changes of screen size, dpi or settings
// are noticed. Unchanged results stop at the cached comparison in the two Set methods.
TV_BODY(KorvaEngine_UI_CanvasScaler_Update)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasScaler_Update);
    (void)method;
    ScalerHandle(self, TV_METHOD(KorvaEngine.UI.CanvasScaler::Handle()));
}

TV_BODY(KorvaEngine_UI_CanvasScaler_Handle)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasScaler_Handle);
    (void)method;
    // The null test uses the engine's equality operator rather than a pointer comparison, and it
    // must come first because the root check calls into the canvas. A nested canvas is left alone.
    if (KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(self->m_Canvas), nullptr,
                                       TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))) ||
        !KorvaEngine_Canvas_get_isRootCanvas(self->m_Canvas, TV_METHOD(KorvaEngine.Canvas::get_isRootCanvas())))
        return;
    // World space is decided before the switch, so m_UiScaleMode has no influence on such a
    // canvas.
    if (KorvaEngine_Canvas_get_renderMode(self->m_Canvas, TV_METHOD(KorvaEngine.Canvas::get_renderMode())) == kScalerWorldSpace)
    {
        ScalerHandle(self, TV_METHOD(KorvaEngine.UI.CanvasScaler::HandleWorldCanvas()));
        return;
    }
    switch (self->m_UiScaleMode)
    {
    case kScalerConstantPixelSize:
        ScalerHandle(self, TV_METHOD(KorvaEngine.UI.CanvasScaler::HandleConstantPixelSize()));
        break;
    case kScalerScaleWithScreenSize:
        ScalerHandle(self, TV_METHOD(KorvaEngine.UI.CanvasScaler::HandleScaleWithScreenSize()));
        break;
    case kScalerConstantPhysicalSize:
        ScalerHandle(self, TV_METHOD(KorvaEngine.UI.CanvasScaler::HandleConstantPhysicalSize()));
        break;
    // An unknown mode changes nothing; the canvas keeps the values applied last.
    default:
        break;
    }
}

TV_BODY(KorvaEngine_UI_CanvasScaler_HandleWorldCanvas)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasScaler_HandleWorldCanvas);
    (void)method;
    KorvaEngine_UI_CanvasScaler_SetScaleFactor(self, self->m_DynamicPixelsPerUnit,
                                               TV_METHOD(KorvaEngine.UI.CanvasScaler::SetScaleFactor(System.Single)));
    KorvaEngine_UI_CanvasScaler_SetReferencePixelsPerUnit(self, self->m_ReferencePixelsPerUnit,
                                                          TV_METHOD(KorvaEngine.UI.CanvasScaler::SetReferencePixelsPerUnit(System.Single)));
}

TV_BODY(KorvaEngine_UI_CanvasScaler_HandleConstantPixelSize)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasScaler_HandleConstantPixelSize);
    (void)method;
    KorvaEngine_UI_CanvasScaler_SetScaleFactor(self, self->m_ScaleFactor,
                                               TV_METHOD(KorvaEngine.UI.CanvasScaler::SetScaleFactor(System.Single)));
    KorvaEngine_UI_CanvasScaler_SetReferencePixelsPerUnit(self, self->m_ReferencePixelsPerUnit,
                                                          TV_METHOD(KorvaEngine.UI.CanvasScaler::SetReferencePixelsPerUnit(System.Single)));
}

// Display 0 is always the screen; another display in the list gives its
// rendering size.
TV_BODY(KorvaEngine_UI_CanvasScaler_HandleScaleWithScreenSize)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasScaler_HandleScaleWithScreenSize);
    (void)method;
    // Converted to float here so that the ratios below are not integer divisions. These values
    // stand unless another display supplies its own size.
    float screenX = static_cast<float>(KorvaEngine_Screen_get_width(TV_METHOD(KorvaEngine.Screen::get_width())));
    float screenY = static_cast<float>(KorvaEngine_Screen_get_height(TV_METHOD(KorvaEngine.Screen::get_height())));
    // Uses m_Canvas without a test, relying on Handle having checked it before dispatching.
    const int32_t display = KorvaEngine_Canvas_get_targetDisplay(self->m_Canvas, TV_METHOD(KorvaEngine.Canvas::get_targetDisplay()));
    if (display > 0)
    {
        TarvicClass* displayClass = TV_CLASS(KorvaEngine.Display);
        // The class must be initialised before its static fields are read, or the list might not
        // have been set up yet.
        tarvic::vm::Runtime::ClassInit(displayClass);
        TarvicArray* list = tarvic::codegen::StaticFieldsOf<KorvaEngine_Display_StaticFields>(displayClass)->list;
        // A missing list or an index past its end keeps the screen size read above.
        if (list != nullptr && static_cast<uint32_t>(display) < tarvic::vm::Array::GetLength(list))
        {
            // The array holds references, so the element address points to a pointer and is
            // dereferenced once to get the display.
            auto* target = *reinterpret_cast<KorvaEngine_Display**>(
                tarvic::vm::Array::GetElementAddress(list, sizeof(void*), static_cast<size_t>(display)));
            screenX = static_cast<float>(KorvaEngine_Display_get_renderWidth(target, TV_METHOD(KorvaEngine.Display::get_renderWidth())));
            screenY = static_cast<float>(KorvaEngine_Display_get_renderHeight(target, TV_METHOD(KorvaEngine.Display::get_renderHeight())));
        }
    }
    // Repeats the setter's rule because the field can also hold a value that never went through
    // the setter, and a zero would break the divisions.
    const float referenceX = ScalerAwayFromZero(self->m_ReferenceResolution.x);
    const float referenceY = ScalerAwayFromZero(self->m_ReferenceResolution.y);
    float scale = 0.0f;
    switch (self->m_ScreenMatchMode)
    {
    case kScalerMatchWidthOrHeight:
    {
        // Blends in log space so that doubling and halving cancel out. With a reference of
        // 800x600, a screen of 1600x300 and a match of 0.5, lw is 1 and lh is -1, giving 2^0 = 1;
        // a plain average of 2 and 0.5 would give 1.25. A negative reference component yields NaN,
        // which SetScaleFactor drops.
        const float lw = static_cast<float>(std::log2(static_cast<double>(screenX / referenceX)));
        const float lh = static_cast<float>(std::log2(static_cast<double>(screenY / referenceY)));
        const float t = std::clamp(self->m_MatchWidthOrHeight, 0.0f, 1.0f);
        scale = std::pow(2.0f, lw + (lh - lw) * t);
        break;
    }
    case kScalerExpand:
        // The smaller ratio leaves at least the reference area visible. A 1600x900 screen against
        // 800x600 has ratios 2 and 1.5, so the scale is 1.5 and the canvas measures about 1067x600
        // units.
        scale = std::min(screenX / referenceX, screenY / referenceY);
        break;
    case kScalerShrink:
        // The larger ratio keeps the canvas within the reference size: the same screen gets a
        // scale of 2 and 800x450 units.
        scale = std::max(screenX / referenceX, screenY / referenceY);
        break;
    default:
        break;
    }
    KorvaEngine_UI_CanvasScaler_SetScaleFactor(self, scale, TV_METHOD(KorvaEngine.UI.CanvasScaler::SetScaleFactor(System.Single)));
    KorvaEngine_UI_CanvasScaler_SetReferencePixelsPerUnit(self, self->m_ReferencePixelsPerUnit,
                                                          TV_METHOD(KorvaEngine.UI.CanvasScaler::SetReferencePixelsPerUnit(System.Single)));
}

TV_BODY(KorvaEngine_UI_CanvasScaler_HandleConstantPhysicalSize)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasScaler_HandleConstantPhysicalSize);
    (void)method;
    float dpi = KorvaEngine_Screen_get_dpi(TV_METHOD(KorvaEngine.Screen::get_dpi()));
    // A dpi of 0 is taken as unknown and would otherwise give a scale of 0.
    if (dpi == 0.0f)
        dpi = self->m_FallbackScreenDPI;
    const float targetDPI = ScalerUnitsPerInch(self->m_PhysicalUnit);
    // Pixels per physical unit: 96 dpi with points gives 96 / 72, about 1.33.
    KorvaEngine_UI_CanvasScaler_SetScaleFactor(self, dpi / targetDPI,
                                               TV_METHOD(KorvaEngine.UI.CanvasScaler::SetScaleFactor(System.Single)));
    // Compensates for the unit and the sprite dpi: points, 100 pixels per unit and a sprite dpi of
    // 96 give 72 * 100 / 96 = 75. The max guards the division when the field was filled without
    // the setter.
    KorvaEngine_UI_CanvasScaler_SetReferencePixelsPerUnit(
        self, targetDPI * self->m_ReferencePixelsPerUnit / std::max(1.0f, self->m_DefaultSpriteDPI),
        TV_METHOD(KorvaEngine.UI.CanvasScaler::SetReferencePixelsPerUnit(System.Single)));
}

TV_BODY(KorvaEngine_UI_CanvasScaler_SetScaleFactor)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasScaler_SetScaleFactor);
    (void)method;
    // Compares with the last value sent, not with the canvas itself, so a change made to the
    // canvas elsewhere goes unnoticed until the computed scale differs. NaN and infinity leave the
    // previous scale in place.
    if (scaleFactor == self->m_PrevScaleFactor || !std::isfinite(scaleFactor))
        return;
    KorvaEngine_Canvas_set_scaleFactor(self->m_Canvas, scaleFactor, TV_METHOD(KorvaEngine.Canvas::set_scaleFactor(System.Single)));
    self->m_PrevScaleFactor = scaleFactor;
}

TV_BODY(KorvaEngine_UI_CanvasScaler_SetReferencePixelsPerUnit)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasScaler_SetReferencePixelsPerUnit);
    (void)method;
    // Same guard as for the scale, with a cache of its own, so one value can change without the
    // other being sent again.
    if (referencePixelsPerUnit == self->m_PrevReferencePixelsPerUnit || !std::isfinite(referencePixelsPerUnit))
        return;
    KorvaEngine_Canvas_set_referencePixelsPerUnit(self->m_Canvas, referencePixelsPerUnit,
                                                  TV_METHOD(KorvaEngine.Canvas::set_referencePixelsPerUnit(System.Single)));
    self->m_PrevReferencePixelsPerUnit = referencePixelsPerUnit;
}
