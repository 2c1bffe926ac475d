// Bodies of the layout element and the fitters, written as converted code
// calls its callees.

#include <cmath>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
// Shared setter for the layout element and both fitters: stores a value and notifies only on a
// real change. The field and the value must have the same type, since both deduce T. NaN never
// equals itself, so setting it notifies each time.
template <typename T, typename S>
void ElementSet(S* self, T& field, T value, void (*setDirty)(S*, const TarvicMethodInfo*), const TarvicMethodInfo* dirty)
{
    if (field == value)
        return;
    // Stored before the callback runs, because the callback may use the new value at once; the
    // aspect ratio fitter computes its rectangle inside it.
    field = value;
    setDirty(self, dirty);
}

// Axis 0 is the width and any other axis the height, the same convention that the size calls below
// follow.
float ParentAxis(KorvaEngine_Rect rect, int32_t axis)
{
    return axis == 0 ? rect.m_Width : rect.m_Height;
}
} // namespace

TV_BODY(KorvaEngine_UI_LayoutElement_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutElement_ctor);
    (void)method;
    // Starting at -1 rather than 0 keeps an untouched size distinct from a size of 0 set by a
    // caller. The getters return the -1 as it is.
    self->m_MinWidth = self->m_MinHeight = self->m_PreferredWidth = self->m_PreferredHeight = self->m_FlexibleWidth =
        self->m_FlexibleHeight = -1.0f;
    KorvaEngine_EventSystems_UIBehaviour_ctor(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                              TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::.ctor()));
}

TV_BODY(KorvaEngine_UI_LayoutElement_get_ignoreLayout)
{
    (void)method;
    return korva_api::StoredBool(self->m_IgnoreLayout);
}

TV_BODY(KorvaEngine_UI_LayoutElement_set_ignoreLayout)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutElement_set_ignoreLayout);
    (void)method;
    // SetDirty is passed as a plain function pointer together with its method info, so ElementSet
    // calls this exact body without virtual dispatch.
    ElementSet(self, self->m_IgnoreLayout, value, KorvaEngine_UI_LayoutElement_SetDirty,
               TV_METHOD(KorvaEngine.UI.LayoutElement::SetDirty()));
}

// Nothing to compute in either calculation pass: the sizes are plain stored fields that the
// getters return directly.
TV_BODY(KorvaEngine_UI_LayoutElement_CalculateLayoutInputHorizontal)
{
    (void)method;
    (void)self;
}

TV_BODY(KorvaEngine_UI_LayoutElement_CalculateLayoutInputVertical)
{
    (void)method;
    (void)self;
}

TV_BODY(KorvaEngine_UI_LayoutElement_get_minWidth)
{
    (void)method;
    return self->m_MinWidth;
}

TV_BODY(KorvaEngine_UI_LayoutElement_set_minWidth)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutElement_set_minWidth);
    (void)method;
    // Negative values are accepted and stored, so a caller can return a size to its initial -1.
    ElementSet(self, self->m_MinWidth, value, KorvaEngine_UI_LayoutElement_SetDirty, TV_METHOD(KorvaEngine.UI.LayoutElement::SetDirty()));
}

TV_BODY(KorvaEngine_UI_LayoutElement_get_minHeight)
{
    (void)method;
    return self->m_MinHeight;
}

TV_BODY(KorvaEngine_UI_LayoutElement_set_minHeight)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutElement_set_minHeight);
    (void)method;
    ElementSet(self, self->m_MinHeight, value, KorvaEngine_UI_LayoutElement_SetDirty, TV_METHOD(KorvaEngine.UI.LayoutElement::SetDirty()));
}

TV_BODY(KorvaEngine_UI_LayoutElement_get_preferredWidth)
{
    (void)method;
    return self->m_PreferredWidth;
}

TV_BODY(KorvaEngine_UI_LayoutElement_set_preferredWidth)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutElement_set_preferredWidth);
    (void)method;
    // No check is made against the minimum; each of the six sizes is stored independently of the
    // others.
    ElementSet(self, self->m_PreferredWidth, value, KorvaEngine_UI_LayoutElement_SetDirty,
               TV_METHOD(KorvaEngine.UI.LayoutElement::SetDirty()));
}

TV_BODY(KorvaEngine_UI_LayoutElement_get_preferredHeight)
{
    (void)method;
    return self->m_PreferredHeight;
}

TV_BODY(KorvaEngine_UI_LayoutElement_set_preferredHeight)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutElement_set_preferredHeight);
    (void)method;
    ElementSet(self, self->m_PreferredHeight, value, KorvaEngine_UI_LayoutElement_SetDirty,
               TV_METHOD(KorvaEngine.UI.LayoutElement::SetDirty()));
}

TV_BODY(KorvaEngine_UI_LayoutElement_get_flexibleWidth)
{
    (void)method;
    return self->m_FlexibleWidth;
}

TV_BODY(KorvaEngine_UI_LayoutElement_set_flexibleWidth)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutElement_set_flexibleWidth);
    (void)method;
    ElementSet(self, self->m_FlexibleWidth, value, KorvaEngine_UI_LayoutElement_SetDirty,
               TV_METHOD(KorvaEngine.UI.LayoutElement::SetDirty()));
}

TV_BODY(KorvaEngine_UI_LayoutElement_get_flexibleHeight)
{
    (void)method;
    return self->m_FlexibleHeight;
}

TV_BODY(KorvaEngine_UI_LayoutElement_set_flexibleHeight)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutElement_set_flexibleHeight);
    (void)method;
    ElementSet(self, self->m_FlexibleHeight, value, KorvaEngine_UI_LayoutElement_SetDirty,
               TV_METHOD(KorvaEngine.UI.LayoutElement::SetDirty()));
}

TV_BODY(KorvaEngine_UI_LayoutElement_get_layoutPriority)
{
    (void)method;
    (void)self;
    // A fixed priority, with no field behind it and no setter.
    return 1;
}

TV_BODY(KorvaEngine_UI_LayoutElement_OnEnable)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutElement_OnEnable);
    (void)method;
    // Enabling can change the layout even though no size was assigned, so the rebuild is requested
    // without comparing values.
    KorvaEngine_UI_LayoutElement_SetDirty(self, TV_METHOD(KorvaEngine.UI.LayoutElement::SetDirty()));
}

TV_BODY(KorvaEngine_UI_LayoutElement_OnTransformParentChanged)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutElement_OnTransformParentChanged);
    (void)method;
    // Runs after the move, so the request is made with the new parent in place.
    KorvaEngine_UI_LayoutElement_SetDirty(self, TV_METHOD(KorvaEngine.UI.LayoutElement::SetDirty()));
}

TV_BODY(KorvaEngine_UI_LayoutElement_OnDisable)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutElement_OnDisable);
    (void)method;
    // Uses the guarded path, unlike the two fitters, which request the rebuild directly when they
    // are disabled.
    KorvaEngine_UI_LayoutElement_SetDirty(self, TV_METHOD(KorvaEngine.UI.LayoutElement::SetDirty()));
}

TV_BODY(KorvaEngine_UI_LayoutElement_OnDidApplyAnimationProperties)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutElement_OnDidApplyAnimationProperties);
    (void)method;
    // Animation can write the fields without going through the setters, so the comparison in
    // ElementSet never sees the change and the rebuild is requested unconditionally.
    KorvaEngine_UI_LayoutElement_SetDirty(self, TV_METHOD(KorvaEngine.UI.LayoutElement::SetDirty()));
}

TV_BODY(KorvaEngine_UI_LayoutElement_OnBeforeTransformParentChanged)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutElement_OnBeforeTransformParentChanged);
    (void)method;
    // Counterpart of OnTransformParentChanged: the request is made while the old parent is still
    // attached, so the layout being left can be updated too.
    KorvaEngine_UI_LayoutElement_SetDirty(self, TV_METHOD(KorvaEngine.UI.LayoutElement::SetDirty()));
}

// Inactive while being disabled, so disabling marks nothing.
TV_BODY(KorvaEngine_UI_LayoutElement_SetDirty)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutElement_SetDirty);
    (void)method;
    // Every property change and event of the layout element ends up here, so this one check keeps
    // an inactive element from causing rebuilds.
    if (!korva_api::CallVirtual<bool>(self, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())))
        return;
    auto* transform = KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                                          TV_METHOD(KorvaEngine.Component::get_transform()));
    // The type test has to come before the cast below, since reinterpret_cast checks nothing and
    // the rebuilder takes a RectTransform.
    if (!korva_api::IsInstance(transform, TV_CLASS(KorvaEngine.RectTransform)))
        return;
    KorvaEngine_UI_LayoutRebuilder_MarkLayoutForRebuild(
        reinterpret_cast<KorvaEngine_RectTransform*>(transform),
        TV_METHOD(KorvaEngine.UI.LayoutRebuilder::MarkLayoutForRebuild(KorvaEngine.RectTransform)));
}

TV_BODY(KorvaEngine_UI_ContentSizeFitter_get_rectTransform)
{
    TV_METHOD_INIT(KorvaEngine_UI_ContentSizeFitter_get_rectTransform);
    (void)method;
    // Looked up on first use and then kept, so later calls skip the component query. The cast is
    // unchecked and relies on the object's transform being a RectTransform.
    if (self->m_Rect == nullptr)
        self->m_Rect = reinterpret_cast<KorvaEngine_RectTransform*>(KorvaEngine_Component_get_transform(
            reinterpret_cast<KorvaEngine_Component*>(self), TV_METHOD(KorvaEngine.Component::get_transform())));
    return self->m_Rect;
}

TV_BODY(KorvaEngine_UI_ContentSizeFitter_OnDisable)
{
    TV_METHOD_INIT(KorvaEngine_UI_ContentSizeFitter_OnDisable);
    (void)method;
    // Requests the rebuild directly instead of through SetDirty, whose IsActive check would
    // swallow it while the component is being disabled. The layout can then settle without this
    // fitter.
    KorvaEngine_UI_LayoutRebuilder_MarkLayoutForRebuild(
        KorvaEngine_UI_ContentSizeFitter_get_rectTransform(self, TV_METHOD(KorvaEngine.UI.ContentSizeFitter::get_rectTransform())),
        TV_METHOD(KorvaEngine.UI.LayoutRebuilder::MarkLayoutForRebuild(KorvaEngine.RectTransform)));
}

TV_BODY(KorvaEngine_UI_ContentSizeFitter_OnEnable)
{
    TV_METHOD_INIT(KorvaEngine_UI_ContentSizeFitter_OnEnable);
    (void)method;
    KorvaEngine_UI_ContentSizeFitter_SetDirty(self, TV_METHOD(KorvaEngine.UI.ContentSizeFitter::SetDirty()));
}

TV_BODY(KorvaEngine_UI_ContentSizeFitter_OnRectTransformDimensionsChange)
{
    TV_METHOD_INIT(KorvaEngine_UI_ContentSizeFitter_OnRectTransformDimensionsChange);
    (void)method;
    // A size change from outside may override the fitted size, so the fit is requested again.
    KorvaEngine_UI_ContentSizeFitter_SetDirty(self, TV_METHOD(KorvaEngine.UI.ContentSizeFitter::SetDirty()));
}

TV_BODY(KorvaEngine_UI_AspectRatioFitter_get_rectTransform)
{
    TV_METHOD_INIT(KorvaEngine_UI_AspectRatioFitter_get_rectTransform);
    (void)method;
    // Same lazy lookup as in the content size fitter, with the same reliance on the transform
    // being a RectTransform.
    if (self->m_Rect == nullptr)
        self->m_Rect = reinterpret_cast<KorvaEngine_RectTransform*>(KorvaEngine_Component_get_transform(
            reinterpret_cast<KorvaEngine_Component*>(self), TV_METHOD(KorvaEngine.Component::get_transform())));
    return self->m_Rect;
}

TV_BODY(KorvaEngine_UI_AspectRatioFitter_OnDisable)
{
    TV_METHOD_INIT(KorvaEngine_UI_AspectRatioFitter_OnDisable);
    (void)method;
    // SetDirty of this class recomputes the rectangle instead of requesting a rebuild, so the
    // rebuild has to be asked for here by a direct call.
    KorvaEngine_UI_LayoutRebuilder_MarkLayoutForRebuild(
        KorvaEngine_UI_AspectRatioFitter_get_rectTransform(self, TV_METHOD(KorvaEngine.UI.AspectRatioFitter::get_rectTransform())),
        TV_METHOD(KorvaEngine.UI.LayoutRebuilder::MarkLayoutForRebuild(KorvaEngine.RectTransform)));
}

TV_BODY(KorvaEngine_UI_AspectRatioFitter_OnEnable)
{
    TV_METHOD_INIT(KorvaEngine_UI_AspectRatioFitter_OnEnable);
    (void)method;
    // Takes effect immediately: SetDirty runs UpdateRect within this call.
    KorvaEngine_UI_AspectRatioFitter_SetDirty(self, TV_METHOD(KorvaEngine.UI.AspectRatioFitter::SetDirty()));
}

TV_BODY(KorvaEngine_UI_AspectRatioFitter_OnRectTransformDimensionsChange)
{
    TV_METHOD_INIT(KorvaEngine_UI_AspectRatioFitter_OnRectTransformDimensionsChange);
    (void)method;
    // Repeating the work after the fitter's own resize is harmless in modes 1 and 2, since the
    // side that is read is not the side that is written and the result comes out the same.
    KorvaEngine_UI_AspectRatioFitter_SetDirty(self, TV_METHOD(KorvaEngine.UI.AspectRatioFitter::SetDirty()));
}

TV_BODY(KorvaEngine_UI_ContentSizeFitter_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_ContentSizeFitter_ctor);
    (void)method;
    // Neither fit mode is assigned here; only the base constructor runs.
    KorvaEngine_EventSystems_UIBehaviour_ctor(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                              TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::.ctor()));
}

TV_BODY(KorvaEngine_UI_ContentSizeFitter_get_horizontalFit)
{
    (void)method;
    return self->m_HorizontalFit;
}

TV_BODY(KorvaEngine_UI_ContentSizeFitter_set_horizontalFit)
{
    TV_METHOD_INIT(KorvaEngine_UI_ContentSizeFitter_set_horizontalFit);
    (void)method;
    // A new mode does not resize anything by itself. It requests a rebuild, and the size is set in
    // the SetLayout calls.
    ElementSet(self, self->m_HorizontalFit, value, KorvaEngine_UI_ContentSizeFitter_SetDirty,
               TV_METHOD(KorvaEngine.UI.ContentSizeFitter::SetDirty()));
}

TV_BODY(KorvaEngine_UI_ContentSizeFitter_get_verticalFit)
{
    (void)method;
    return self->m_VerticalFit;
}

TV_BODY(KorvaEngine_UI_ContentSizeFitter_set_verticalFit)
{
    TV_METHOD_INIT(KorvaEngine_UI_ContentSizeFitter_set_verticalFit);
    (void)method;
    ElementSet(self, self->m_VerticalFit, value, KorvaEngine_UI_ContentSizeFitter_SetDirty,
               TV_METHOD(KorvaEngine.UI.ContentSizeFitter::SetDirty()));
}

// Unconstrained leaves the axis; MinSize fits the minimum; any other mode the
// preferred size, keeping the anchors.
TV_BODY(KorvaEngine_UI_ContentSizeFitter_HandleSelfFittingAlongAxis)
{
    TV_METHOD_INIT(KorvaEngine_UI_ContentSizeFitter_HandleSelfFittingAlongAxis);
    (void)method;
    // Each axis follows its own mode, so the width can be fitted while the height stays free.
    const int32_t mode = static_cast<int32_t>(axis == 0 ? self->m_HorizontalFit : self->m_VerticalFit);
    // Leaves before the rectangle is looked up, so an unconstrained axis keeps whatever size
    // something else gave it.
    if (mode == 0)
        return;
    KorvaEngine_RectTransform* rect =
        KorvaEngine_UI_ContentSizeFitter_get_rectTransform(self, TV_METHOD(KorvaEngine.UI.ContentSizeFitter::get_rectTransform()));
    // Only the chosen query runs. The size comes from LayoutUtility for the fitter's own
    // rectangle, not from its parent.
    const float size =
        mode == 1 ? KorvaEngine_UI_LayoutUtility_GetMinSize(
                        rect, axis, TV_METHOD(KorvaEngine.UI.LayoutUtility::GetMinSize(KorvaEngine.RectTransform, System.Int32)))
                  : KorvaEngine_UI_LayoutUtility_GetPreferredSize(
                        rect, axis, TV_METHOD(KorvaEngine.UI.LayoutUtility::GetPreferredSize(KorvaEngine.RectTransform, System.Int32)));
    KorvaEngine_RectTransform_SetSizeKeepingAnchors(
        rect, axis, size, TV_METHOD(KorvaEngine.RectTransform::SetSizeKeepingAnchors(System.Int32, System.Single)));
}

TV_BODY(KorvaEngine_UI_ContentSizeFitter_SetLayoutHorizontal)
{
    TV_METHOD_INIT(KorvaEngine_UI_ContentSizeFitter_SetLayoutHorizontal);
    (void)method;
    // Axis 0 selects m_HorizontalFit; the height is not touched in this pass.
    KorvaEngine_UI_ContentSizeFitter_HandleSelfFittingAlongAxis(
        self, 0, TV_METHOD(KorvaEngine.UI.ContentSizeFitter::HandleSelfFittingAlongAxis(System.Int32)));
}

TV_BODY(KorvaEngine_UI_ContentSizeFitter_SetLayoutVertical)
{
    TV_METHOD_INIT(KorvaEngine_UI_ContentSizeFitter_SetLayoutVertical);
    (void)method;
    // Axis 1 selects m_VerticalFit; the width stays as the horizontal pass left it.
    KorvaEngine_UI_ContentSizeFitter_HandleSelfFittingAlongAxis(
        self, 1, TV_METHOD(KorvaEngine.UI.ContentSizeFitter::HandleSelfFittingAlongAxis(System.Int32)));
}

TV_BODY(KorvaEngine_UI_ContentSizeFitter_SetDirty)
{
    TV_METHOD_INIT(KorvaEngine_UI_ContentSizeFitter_SetDirty);
    (void)method;
    // Checked here because the setters, OnEnable and the dimension event all come through this
    // method. Only OnDisable goes round it.
    if (!korva_api::CallVirtual<bool>(self, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())))
        return;
    KorvaEngine_UI_LayoutRebuilder_MarkLayoutForRebuild(
        KorvaEngine_UI_ContentSizeFitter_get_rectTransform(self, TV_METHOD(KorvaEngine.UI.ContentSizeFitter::get_rectTransform())),
        TV_METHOD(KorvaEngine.UI.LayoutRebuilder::MarkLayoutForRebuild(KorvaEngine.RectTransform)));
}

TV_BODY(KorvaEngine_UI_AspectRatioFitter_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_AspectRatioFitter_ctor);
    (void)method;
    // A ratio is width divided by height, so 1 means a square. The aspect mode is not assigned
    // here.
    self->m_AspectRatio = 1.0f;
    KorvaEngine_EventSystems_UIBehaviour_ctor(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                              TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::.ctor()));
}

TV_BODY(KorvaEngine_UI_AspectRatioFitter_get_aspectMode)
{
    (void)method;
    return self->m_AspectMode;
}

TV_BODY(KorvaEngine_UI_AspectRatioFitter_set_aspectMode)
{
    TV_METHOD_INIT(KorvaEngine_UI_AspectRatioFitter_set_aspectMode);
    (void)method;
    // The new mode is applied before the setter returns, since SetDirty leads straight to
    // UpdateRect.
    ElementSet(self, self->m_AspectMode, value, KorvaEngine_UI_AspectRatioFitter_SetDirty,
               TV_METHOD(KorvaEngine.UI.AspectRatioFitter::SetDirty()));
}

TV_BODY(KorvaEngine_UI_AspectRatioFitter_get_aspectRatio)
{
    (void)method;
    return self->m_AspectRatio;
}

TV_BODY(KorvaEngine_UI_AspectRatioFitter_set_aspectRatio)
{
    TV_METHOD_INIT(KorvaEngine_UI_AspectRatioFitter_set_aspectRatio);
    (void)method;
    // Any value is stored, including 0, negative numbers and NaN; UpdateRect ignores those and
    // leaves the rectangle as it was.
    ElementSet(self, self->m_AspectRatio, value, KorvaEngine_UI_AspectRatioFitter_SetDirty,
               TV_METHOD(KorvaEngine.UI.AspectRatioFitter::SetDirty()));
}

// Computes the rectangle from the ratio in one of four ways. Mode 1 derives the height from the
// width, mode 2 the width from the height, mode 3 fits inside the parent and mode 4 covers it. Any
// other mode changes nothing.
TV_BODY(KorvaEngine_UI_AspectRatioFitter_UpdateRect)
{
    TV_METHOD_INIT(KorvaEngine_UI_AspectRatioFitter_UpdateRect);
    (void)method;
    if (!korva_api::CallVirtual<bool>(self, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())))
        return;
    const float ratio = self->m_AspectRatio;
    // The ratio is used both as a factor and as a divisor, so zero, negative and non-finite values
    // must be stopped before any branch.
    if (!std::isfinite(ratio) || ratio <= 0.0f)
        return;
    KorvaEngine_RectTransform* rect =
        KorvaEngine_UI_AspectRatioFitter_get_rectTransform(self, TV_METHOD(KorvaEngine.UI.AspectRatioFitter::get_rectTransform()));
    const KorvaEngine_Rect own = KorvaEngine_RectTransform_get_rect(rect, TV_METHOD(KorvaEngine.RectTransform::get_rect()));
    const TarvicMethodInfo* keeping = TV_METHOD(KorvaEngine.RectTransform::SetSizeKeepingAnchors(System.Int32, System.Single));
    const int32_t mode = static_cast<int32_t>(self->m_AspectMode);
    // With a ratio of 2, mode 1 turns a width of 200 into a height of 100, and mode 2 turns a
    // height of 100 into a width of 200. The other side is left alone.
    if (mode == 1)
        KorvaEngine_RectTransform_SetSizeKeepingAnchors(rect, 1, own.m_Width / ratio, keeping);
    else if (mode == 2)
        KorvaEngine_RectTransform_SetSizeKeepingAnchors(rect, 0, own.m_Height * ratio, keeping);
    // Also the exit for modes 1 and 2, which are finished; their anchors and position must not be
    // reset by the steps below.
    if (mode != 3 && mode != 4)
        return;
    // With both anchors stretched over the parent the delta is the size less the parent's.
    KorvaEngine_Vector2 zero{0.0f, 0.0f};
    // The anchors are set before the size delta because the delta computed below is only right for
    // a rectangle stretched over its whole parent.
    KorvaEngine_RectTransform_set_anchorMin(rect, zero, TV_METHOD(KorvaEngine.RectTransform::set_anchorMin(KorvaEngine.Vector2)));
    KorvaEngine_RectTransform_set_anchorMax(rect, KorvaEngine_Vector2{1.0f, 1.0f},
                                            TV_METHOD(KorvaEngine.RectTransform::set_anchorMax(KorvaEngine.Vector2)));
    KorvaEngine_RectTransform_set_anchoredPosition(rect, zero,
                                                   TV_METHOD(KorvaEngine.RectTransform::set_anchoredPosition(KorvaEngine.Vector2)));
    // Starts as an empty rectangle. Without a usable parent both sizes stay 0 and the delta works
    // out to 0 in either mode.
    KorvaEngine_Rect parent{};
    auto* parentTransform =
        KorvaEngine_Transform_get_parent(reinterpret_cast<KorvaEngine_Transform*>(rect), TV_METHOD(KorvaEngine.Transform::get_parent()));
    // The type test guards the cast, and the engine's equality operator then rejects a parent that
    // it reports as null.
    if (korva_api::IsInstance(parentTransform, TV_CLASS(KorvaEngine.RectTransform)) &&
        !KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(parentTransform), nullptr,
                                        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        parent = KorvaEngine_RectTransform_get_rect(reinterpret_cast<KorvaEngine_RectTransform*>(parentTransform),
                                                    TV_METHOD(KorvaEngine.RectTransform::get_rect()));
    KorvaEngine_Vector2 delta = zero;
    // Picks the side to adjust. For a 400x100 parent and a ratio of 2, 100 * 2 is less than 400.
    // Mode 3 then takes the else branch, with delta.x = 200 - 400 = -200, so the result is 200x100
    // inside the parent. Mode 4 takes the first branch, with delta.y = 200 - 100 = 100, so the
    // result is 400x200 and covers it.
    if ((parent.m_Height * ratio < parent.m_Width) != (mode == 3))
        delta.y = parent.m_Width / ratio - ParentAxis(parent, 1);
    else
        delta.x = parent.m_Height * ratio - ParentAxis(parent, 0);
    // One component is still 0, so that side matches the parent exactly and only the other one is
    // shortened or extended.
    KorvaEngine_RectTransform_set_sizeDelta(rect, delta, TV_METHOD(KorvaEngine.RectTransform::set_sizeDelta(KorvaEngine.Vector2)));
}

// Empty in both layout passes because the rectangle is already set by UpdateRect, which runs on
// property changes, on enabling and on dimension changes.
TV_BODY(KorvaEngine_UI_AspectRatioFitter_SetLayoutHorizontal)
{
    (void)method;
    (void)self;
}

TV_BODY(KorvaEngine_UI_AspectRatioFitter_SetLayoutVertical)
{
    (void)method;
    (void)self;
}

// Despite the name, nothing is deferred: the rectangle is recomputed now. The active check is left
// to UpdateRect.
TV_BODY(KorvaEngine_UI_AspectRatioFitter_SetDirty)
{
    TV_METHOD_INIT(KorvaEngine_UI_AspectRatioFitter_SetDirty);
    (void)method;
    KorvaEngine_UI_AspectRatioFitter_UpdateRect(self, TV_METHOD(KorvaEngine.UI.AspectRatioFitter::UpdateRect()));
}
