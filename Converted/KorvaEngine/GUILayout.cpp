// Managed members of the GUI's automatic layout: items and containers, the
// width and then the height pass (children first), the two placing passes
// with their rounding, the scroll container, the layout kept per ID and the
// layout of windows. One routine serves both axes of each pass.

#include <cstring>
#include <string>
#include <type_traits>

#include "ApiSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
using LayoutItem = KorvaEngine_GUILayoutItem;
using LayoutContainer = KorvaEngine_GUILayoutContainer;

// A container's own fields start with the item's: the layout is flattened
// base first.
LayoutItem* LayoutAsItem(void* object)
{
    return static_cast<LayoutItem*>(object);
}

void LayoutCheck(const void* handle)
{
    if (handle == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
}

float LayoutMin(float a, float b)
{
    return a < b ? a : b;
}

float LayoutMax(float a, float b)
{
    return a > b ? a : b;
}

// The lower bound wins when the bounds cross.
float LayoutClamp(float value, float low, float high)
{
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

float LayoutClamp01(float value)
{
    return LayoutClamp(value, 0.0f, 1.0f);
}

float LayoutLerp(float a, float b, float t)
{
    return a + (b - a) * LayoutClamp01(t);
}

struct LayoutSides
{
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;

    int32_t Near(bool horizontal) const { return horizontal ? left : top; }
    int32_t Far(bool horizontal) const { return horizontal ? right : bottom; }
    int32_t Sum(bool horizontal) const
    {
        return horizontal ? int32_t(uint32_t(left) + uint32_t(right)) : int32_t(uint32_t(top) + uint32_t(bottom));
    }
};

// What the passes call, resolved once by the body that runs them.
struct LayoutCalls
{
    const TarvicMethodInfo* measureWidth;
    const TarvicMethodInfo* measureHeight;
    const TarvicMethodInfo* placeHorizontally;
    const TarvicMethodInfo* placeVertically;
    const TarvicMethodInfo* outerMargin;
    const TarvicMethodInfo* getPadding;
    const TarvicMethodInfo* getLeft;
    const TarvicMethodInfo* getRight;
    const TarvicMethodInfo* getTop;
    const TarvicMethodInfo* getBottom;
    const TarvicMethodInfo* setLeft;
    const TarvicMethodInfo* setRight;
    const TarvicMethodInfo* setTop;
    const TarvicMethodInfo* setBottom;
    const TarvicMethodInfo* fixedWidth;
    const TarvicMethodInfo* fixedHeight;
    const TarvicMethodInfo* stretchWidth;
    const TarvicMethodInfo* stretchHeight;
    const TarvicMethodInfo* round;
    // Set by each pass from the class-wide styles; never kept past it.
    KorvaEngine_GUIStyle* none;
    KorvaEngine_GUIStyle* gap;
};

// The method records, filled by the item constructor (every item runs it
// before any pass can reach the item); no managed reference is kept here.
LayoutCalls s_LayoutMethods{};
bool s_LayoutMethodsReady = false;

LayoutSides LayoutRead(KorvaEngine_RectOffset* offset, const LayoutCalls& calls)
{
    LayoutCheck(offset);
    return LayoutSides{KorvaEngine_RectOffset_get_left(offset, calls.getLeft), KorvaEngine_RectOffset_get_right(offset, calls.getRight),
                       KorvaEngine_RectOffset_get_top(offset, calls.getTop), KorvaEngine_RectOffset_get_bottom(offset, calls.getBottom)};
}

LayoutSides LayoutMarginOf(LayoutItem* child, const LayoutCalls& calls)
{
    return LayoutRead(korva_api::CallVirtual<KorvaEngine_RectOffset*>(child, calls.outerMargin), calls);
}

LayoutSides LayoutPaddingOf(KorvaEngine_GUIStyle* style, const LayoutCalls& calls)
{
    return LayoutRead(KorvaEngine_GUIStyle_get_padding(style, calls.getPadding), calls);
}

int32_t LayoutCount(LayoutContainer* container)
{
    LayoutCheck(container->children);
    return container->children->size;
}

LayoutItem* LayoutChild(LayoutContainer* container, int32_t index)
{
    return *reinterpret_cast<LayoutItem**>(
        tarvic::vm::Array::GetElementAddress(container->children->items, sizeof(void*), uint32_t(index)));
}

// The quantities of one axis.
struct LayoutAxis
{
    float LayoutItem::*min;
    float LayoutItem::*max;
    int32_t LayoutItem::*stretch;
    int32_t LayoutContainer::*stretchCount;
    float LayoutContainer::*contentMin;
    float LayoutContainer::*contentMax;
    // The width pass tests the flag of the height kinds, and the other way round.
    bool LayoutContainer::*crossConstraint;
    bool horizontal;
};

constexpr LayoutAxis kLayoutWidth{&LayoutItem::minWidth,
                                  &LayoutItem::maxWidth,
                                  &LayoutItem::stretchWidth,
                                  &LayoutContainer::stretchCountX,
                                  &LayoutContainer::contentMinWidth,
                                  &LayoutContainer::contentMaxWidth,
                                  &LayoutContainer::hasHeightConstraint,
                                  true};
constexpr LayoutAxis kLayoutHeight{&LayoutItem::minHeight,
                                   &LayoutItem::maxHeight,
                                   &LayoutItem::stretchHeight,
                                   &LayoutContainer::stretchCountY,
                                   &LayoutContainer::contentMinHeight,
                                   &LayoutContainer::contentMaxHeight,
                                   &LayoutContainer::hasWidthConstraint,
                                   false};

void LayoutSetMargin(LayoutContainer* self, bool horizontal, int32_t nearSide, int32_t farSide, const LayoutCalls& calls)
{
    KorvaEngine_RectOffset* own = self->ownMargin;
    LayoutCheck(own);
    if (horizontal)
    {
        KorvaEngine_RectOffset_set_left(own, nearSide, calls.setLeft);
        KorvaEngine_RectOffset_set_right(own, farSide, calls.setRight);
    }
    else
    {
        KorvaEngine_RectOffset_set_top(own, nearSide, calls.setTop);
        KorvaEngine_RectOffset_set_bottom(own, farSide, calls.setBottom);
    }
}

// The children are measured first; a container stacks them along its own
// direction and lays them side by side across it.
void LayoutMeasure(LayoutContainer* self, const LayoutAxis& axis, const LayoutCalls& calls)
{
    LayoutItem* item = LayoutAsItem(self);
    KorvaEngine_GUIStyle* style = item->m_Style;
    const LayoutSides padding = LayoutPaddingOf(style, calls);
    const bool horizontal = axis.horizontal;
    const int32_t count = LayoutCount(self);
    if (count == 0)
    {
        item->*axis.min = item->*axis.max = float(padding.Sum(horizontal));
        return;
    }
    float& contentMin = self->*axis.contentMin;
    float& contentMax = self->*axis.contentMax;
    int32_t& stretchCount = self->*axis.stretchCount;
    contentMin = 0.0f;
    contentMax = 0.0f;
    stretchCount = 0;
    int32_t nearMin = 0;
    int32_t farMin = 0;
    const TarvicMethodInfo* measure = horizontal ? calls.measureWidth : calls.measureHeight;
    const bool stacking = horizontal ? !self->vertical : self->vertical;
    if (!stacking)
    {
        bool first = true;
        for (int32_t i = 0; i < count; ++i)
        {
            LayoutItem* child = LayoutChild(self, i);
            korva_api::CallVirtual<void>(child, measure);
            const LayoutSides m = LayoutMarginOf(child, calls);
            if (child->m_Style != calls.gap)
            {
                if (first)
                {
                    nearMin = m.Near(horizontal);
                    farMin = m.Far(horizontal);
                    first = false;
                }
                else
                {
                    nearMin = m.Near(horizontal) < nearMin ? m.Near(horizontal) : nearMin;
                    farMin = m.Far(horizontal) < farMin ? m.Far(horizontal) : farMin;
                }
                // A row's heights are combined without the children's margins.
                const float across = horizontal ? float(m.Sum(true)) : 0.0f;
                contentMin = LayoutMax(child->*axis.min + across, contentMin);
                contentMax = LayoutMax(child->*axis.max + across, contentMax);
            }
            stretchCount += child->*axis.stretch;
        }
        if (horizontal)
        {
            contentMin -= float(nearMin + farMin);
            contentMax -= float(nearMin + farMin);
        }
    }
    else
    {
        int32_t lastFar = 0;
        bool first = true;
        for (int32_t i = 0; i < count; ++i)
        {
            LayoutItem* child = LayoutChild(self, i);
            korva_api::CallVirtual<void>(child, measure);
            const LayoutSides m = LayoutMarginOf(child, calls);
            if (child->m_Style == calls.gap)
            {
                contentMin += child->*axis.min;
                contentMax += child->*axis.max;
                stretchCount += child->*axis.stretch;
                continue;
            }
            const int32_t gap = first ? 0 : (lastFar > m.Near(horizontal) ? lastFar : m.Near(horizontal));
            first = false;
            contentMin += float(gap) + child->*axis.min + self->itemGap;
            contentMax += float(gap) + child->*axis.max + self->itemGap;
            lastFar = m.Far(horizontal);
            stretchCount += child->*axis.stretch;
        }
        contentMin -= self->itemGap;
        contentMax -= self->itemGap;
        nearMin = LayoutMarginOf(LayoutChild(self, 0), calls).Near(horizontal);
        farMin = lastFar;
    }
    int32_t insetNear = 0;
    int32_t insetFar = 0;
    if (style == calls.none && !(self->*axis.crossConstraint))
        LayoutSetMargin(self, horizontal, nearMin, farMin, calls);
    else
    {
        insetNear = nearMin > padding.Near(horizontal) ? nearMin : padding.Near(horizontal);
        insetFar = farMin > padding.Far(horizontal) ? farMin : padding.Far(horizontal);
    }
    const float insets = float(insetNear + insetFar);
    float& minimum = item->*axis.min;
    float& maximum = item->*axis.max;
    minimum = LayoutMax(minimum, contentMin + insets);
    if (maximum == 0.0f)
    {
        const bool styleStretches = horizontal ? KorvaEngine_GUIStyle_get_stretchWidth(style, calls.stretchWidth)
                                               : KorvaEngine_GUIStyle_get_stretchHeight(style, calls.stretchHeight);
        item->*axis.stretch += stretchCount + (styleStretches ? 1 : 0);
        maximum = contentMax + insets;
    }
    else
        item->*axis.stretch = 0;
    maximum = LayoutMax(maximum, minimum);
    const float fixed = horizontal ? KorvaEngine_GUIStyle_get_fixedWidth(style, calls.fixedWidth)
                                   : KorvaEngine_GUIStyle_get_fixedHeight(style, calls.fixedHeight);
    if (fixed != 0.0f)
    {
        minimum = maximum = fixed;
        item->*axis.stretch = 0;
    }
}

void LayoutPlaceChild(LayoutItem* child, bool horizontal, float position, float size, const LayoutCalls& calls)
{
    korva_api::CallVirtual<void>(child, horizontal ? calls.placeHorizontally : calls.placeVertically, position, size);
}

void LayoutPlace(LayoutContainer* self, const LayoutAxis& axis, float position, float size, const LayoutCalls& calls)
{
    LayoutItem* item = LayoutAsItem(self);
    const bool horizontal = axis.horizontal;
    if (horizontal)
    {
        item->rect.m_XMin = position;
        item->rect.m_Width = size;
    }
    else
    {
        item->rect.m_YMin = position;
        item->rect.m_Height = size;
    }
    const int32_t count = LayoutCount(self);
    if (count == 0)
        return;
    KorvaEngine_GUIStyle* style = item->m_Style;
    float origin = self->zeroOrigin ? 0.0f : position;
    const bool stacking = horizontal ? !self->vertical : self->vertical;
    if (!stacking)
    {
        if (style == calls.none)
        {
            const LayoutSides own = LayoutRead(self->ownMargin, calls);
            const float nearSide = float(own.Near(horizontal));
            const float both = float(own.Sum(horizontal));
            for (int32_t i = 0; i < count; ++i)
            {
                LayoutItem* child = LayoutChild(self, i);
                const LayoutSides m = LayoutMarginOf(child, calls);
                const float at = origin - nearSide + float(m.Near(horizontal));
                float extent = size + both - float(m.Sum(horizontal));
                if (child->*axis.stretch == 0)
                    extent = LayoutClamp(extent, child->*axis.min, child->*axis.max);
                LayoutPlaceChild(child, horizontal, at, extent, calls);
            }
        }
        else
        {
            const LayoutSides padding = LayoutPaddingOf(style, calls);
            for (int32_t i = 0; i < count; ++i)
            {
                LayoutItem* child = LayoutChild(self, i);
                const LayoutSides m = LayoutMarginOf(child, calls);
                const int32_t nearSide = m.Near(horizontal) > padding.Near(horizontal) ? m.Near(horizontal) : padding.Near(horizontal);
                const int32_t farSide = m.Far(horizontal) > padding.Far(horizontal) ? m.Far(horizontal) : padding.Far(horizontal);
                float extent = size - float(farSide) - float(nearSide);
                if (child->*axis.stretch == 0)
                    extent = LayoutClamp(extent, child->*axis.min, child->*axis.max);
                LayoutPlaceChild(child, horizontal, origin + float(nearSide), extent, calls);
            }
        }
        return;
    }
    if (style != calls.none)
    {
        const LayoutSides padding = LayoutPaddingOf(style, calls);
        int32_t insetNear = padding.Near(horizontal);
        int32_t insetFar = padding.Far(horizontal);
        const int32_t firstNear = LayoutMarginOf(LayoutChild(self, 0), calls).Near(horizontal);
        const int32_t lastFar = LayoutMarginOf(LayoutChild(self, count - 1), calls).Far(horizontal);
        insetNear = firstNear > insetNear ? firstNear : insetNear;
        insetFar = lastFar > insetFar ? lastFar : insetFar;
        origin += float(insetNear);
        size -= float(insetFar + insetNear);
    }
    const float contentMin = self->*axis.contentMin;
    const float contentMax = self->*axis.contentMax;
    const int32_t stretchCount = self->*axis.stretchCount;
    const float available = size - self->itemGap * float(count - 1);
    const float t = contentMin == contentMax ? 0.0f : LayoutClamp01((available - contentMin) / (contentMax - contentMin));
    const float extra = available > contentMax && stretchCount > 0 ? (available - contentMax) / float(stretchCount) : 0.0f;
    int32_t lastFar = 0;
    bool first = true;
    for (int32_t i = 0; i < count; ++i)
    {
        LayoutItem* child = LayoutChild(self, i);
        float extent = LayoutLerp(child->*axis.min, child->*axis.max, t);
        if (child->m_Style != calls.gap)
        {
            const LayoutSides m = LayoutMarginOf(child, calls);
            const int32_t nearSide = first ? 0 : m.Near(horizontal);
            origin += float(lastFar > nearSide ? lastFar : nearSide);
            lastFar = m.Far(horizontal);
            first = false;
        }
        extent += extra * float(child->*axis.stretch);
        LayoutPlaceChild(child, horizontal, KorvaEngine_Mathf_Round(origin, calls.round), KorvaEngine_Mathf_Round(extent, calls.round),
                         calls);
        origin += extent + self->itemGap;
    }
}

float LayoutUnboxFloat(System_Object* value, TarvicClass* single)
{
    auto* box = reinterpret_cast<TarvicObject*>(value);
    LayoutCheck(box);
    if (box->klass != single)
        tarvic::vm::Exception::Raise(
            tarvic::vm::Exception::GetInvalidCastException(tarvic::vm::Exception::FormatInvalidCastMessage(box->klass, single).c_str()));
    float result = 0.0f;
    std::memcpy(&result, tarvic::vm::Object::Unbox(box), sizeof(result));
    return result;
}

int32_t LayoutUnboxInt(System_Object* value, TarvicClass* int32)
{
    auto* box = reinterpret_cast<TarvicObject*>(value);
    LayoutCheck(box);
    if (box->klass != int32)
        tarvic::vm::Exception::Raise(
            tarvic::vm::Exception::GetInvalidCastException(tarvic::vm::Exception::FormatInvalidCastMessage(box->klass, int32).c_str()));
    int32_t result = 0;
    std::memcpy(&result, tarvic::vm::Object::Unbox(box), sizeof(result));
    return result;
}
} // namespace

namespace
{
LayoutCalls LayoutPassCalls(KorvaEngine_GUIStyle* none, KorvaEngine_GUIStyle* gap)
{
    LayoutCalls calls = s_LayoutMethods;
    calls.none = none;
    calls.gap = gap;
    return calls;
}

template <typename T> T* LayoutNew(TarvicClass* klass)
{
    return reinterpret_cast<T*>(tarvic::vm::Object::New(klass));
}
} // namespace

// ---- GUILayoutConstraint -------------------------------------------------------------------

TV_BODY(KorvaEngine_GUILayoutConstraint_ctor)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutConstraint_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->kind = kind;
    self->value = value;
}

TV_BODY(KorvaEngine_GUILayoutConstraint_MakeFixedWidth)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutConstraint_MakeFixedWidth);
    (void)method;
    auto* constraint = LayoutNew<KorvaEngine_GUILayoutConstraint>(TV_CLASS(KorvaEngine.GUILayoutConstraint));
    KorvaEngine_GUILayoutConstraint_ctor(constraint, 0,
                                         reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(TV_CLASS(System.Single), &width)),
                                         TV_METHOD(KorvaEngine.GUILayoutConstraint::.ctor(System.Int32, System.Object)));
    return constraint;
}

TV_BODY(KorvaEngine_GUILayoutConstraint_MakeFixedHeight)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutConstraint_MakeFixedHeight);
    (void)method;
    auto* constraint = LayoutNew<KorvaEngine_GUILayoutConstraint>(TV_CLASS(KorvaEngine.GUILayoutConstraint));
    KorvaEngine_GUILayoutConstraint_ctor(constraint, 1,
                                         reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(TV_CLASS(System.Single), &height)),
                                         TV_METHOD(KorvaEngine.GUILayoutConstraint::.ctor(System.Int32, System.Object)));
    return constraint;
}

// ---- GUILayoutItem ---------------------------------------------------------------------------

TV_BODY(KorvaEngine_GUILayoutItem_cctor)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutItem_cctor);
    (void)method;
    auto* statics =
        static_cast<KorvaEngine_GUILayoutItem_StaticFields*>(tarvic::vm::Class::GetStaticFieldData(TV_CLASS(KorvaEngine.GUILayoutItem)));
    statics->indent = 0;
    statics->kDummyRect = KorvaEngine_Rect{0.0f, 0.0f, 1.0f, 1.0f};
}

TV_BODY(KorvaEngine_GUILayoutItem_ctor)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutItem_ctor);
    (void)method;
    if (!s_LayoutMethodsReady)
    {
        s_LayoutMethods = LayoutCalls{TV_METHOD(KorvaEngine.GUILayoutItem::MeasureWidth()),
                                      TV_METHOD(KorvaEngine.GUILayoutItem::MeasureHeight()),
                                      TV_METHOD(KorvaEngine.GUILayoutItem::PlaceHorizontally(System.Single, System.Single)),
                                      TV_METHOD(KorvaEngine.GUILayoutItem::PlaceVertically(System.Single, System.Single)),
                                      TV_METHOD(KorvaEngine.GUILayoutItem::get_outerMargin()),
                                      TV_METHOD(KorvaEngine.GUIStyle::get_padding()),
                                      TV_METHOD(KorvaEngine.RectOffset::get_left()),
                                      TV_METHOD(KorvaEngine.RectOffset::get_right()),
                                      TV_METHOD(KorvaEngine.RectOffset::get_top()),
                                      TV_METHOD(KorvaEngine.RectOffset::get_bottom()),
                                      TV_METHOD(KorvaEngine.RectOffset::set_left(System.Int32)),
                                      TV_METHOD(KorvaEngine.RectOffset::set_right(System.Int32)),
                                      TV_METHOD(KorvaEngine.RectOffset::set_top(System.Int32)),
                                      TV_METHOD(KorvaEngine.RectOffset::set_bottom(System.Int32)),
                                      TV_METHOD(KorvaEngine.GUIStyle::get_fixedWidth()),
                                      TV_METHOD(KorvaEngine.GUIStyle::get_fixedHeight()),
                                      TV_METHOD(KorvaEngine.GUIStyle::get_stretchWidth()),
                                      TV_METHOD(KorvaEngine.GUIStyle::get_stretchHeight()),
                                      TV_METHOD(KorvaEngine.Mathf::Round(System.Single)),
                                      nullptr,
                                      nullptr};
        s_LayoutMethodsReady = true;
    }
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->rect = KorvaEngine_Rect{};
    self->minWidth = minWidth;
    self->maxWidth = maxWidth;
    self->minHeight = minHeight;
    self->maxHeight = maxHeight;
    if (style == nullptr)
        style = KorvaEngine_GUIStyle_get_none(TV_METHOD(KorvaEngine.GUIStyle::get_none()));
    self->m_Style = style;
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.GUILayoutItem::AdoptStyle(KorvaEngine.GUIStyle)), style);
}

TV_BODY(KorvaEngine_GUILayoutItem_get_style)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutItem_get_style);
    (void)method;
    return self->m_Style;
}

TV_BODY(KorvaEngine_GUILayoutItem_set_style)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutItem_set_style);
    (void)method;
    self->m_Style = value;
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.GUILayoutItem::AdoptStyle(KorvaEngine.GUIStyle)), value);
}

TV_BODY(KorvaEngine_GUILayoutItem_get_outerMargin)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutItem_get_outerMargin);
    (void)method;
    LayoutCheck(self->m_Style);
    return KorvaEngine_GUIStyle_get_margin(self->m_Style, TV_METHOD(KorvaEngine.GUIStyle::get_margin()));
}

TV_BODY(KorvaEngine_GUILayoutItem_MeasureWidth)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutItem_MeasureWidth);
    (void)method;
    (void)self;
}

TV_BODY(KorvaEngine_GUILayoutItem_MeasureHeight)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutItem_MeasureHeight);
    (void)method;
    (void)self;
}

TV_BODY(KorvaEngine_GUILayoutItem_PlaceHorizontally)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutItem_PlaceHorizontally);
    (void)method;
    self->rect.m_XMin = x;
    self->rect.m_Width = width;
}

TV_BODY(KorvaEngine_GUILayoutItem_PlaceVertically)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutItem_PlaceVertically);
    (void)method;
    self->rect.m_YMin = y;
    self->rect.m_Height = height;
}

TV_BODY(KorvaEngine_GUILayoutItem_AdoptStyle)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutItem_AdoptStyle);
    (void)method;
    LayoutCheck(style);
    self->stretchWidth = KorvaEngine_GUIStyle_get_fixedWidth(style, TV_METHOD(KorvaEngine.GUIStyle::get_fixedWidth())) == 0.0f &&
                                 KorvaEngine_GUIStyle_get_stretchWidth(style, TV_METHOD(KorvaEngine.GUIStyle::get_stretchWidth()))
                             ? 1
                             : 0;
    self->stretchHeight = KorvaEngine_GUIStyle_get_fixedHeight(style, TV_METHOD(KorvaEngine.GUIStyle::get_fixedHeight())) == 0.0f &&
                                  KorvaEngine_GUIStyle_get_stretchHeight(style, TV_METHOD(KorvaEngine.GUIStyle::get_stretchHeight()))
                              ? 1
                              : 0;
    self->m_Style = style;
}

TV_BODY(KorvaEngine_GUILayoutItem_ApplyConstraints)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutItem_ApplyConstraints);
    (void)method;
    if (constraints == nullptr)
        return;
    TarvicClass* single = TV_CLASS(System.Single);
    TarvicClass* int32 = TV_CLASS(System.Int32);
    const uint32_t count = tarvic::vm::Array::GetLength(constraints);
    for (uint32_t i = 0; i < count; ++i)
    {
        auto* constraint =
            *reinterpret_cast<KorvaEngine_GUILayoutConstraint**>(tarvic::vm::Array::GetElementAddress(constraints, sizeof(void*), i));
        LayoutCheck(constraint);
        switch (constraint->kind)
        {
        case 0:
            self->minWidth = self->maxWidth = LayoutUnboxFloat(constraint->value, single);
            self->stretchWidth = 0;
            break;
        case 1:
            self->minHeight = self->maxHeight = LayoutUnboxFloat(constraint->value, single);
            self->stretchHeight = 0;
            break;
        case 2:
            self->minWidth = LayoutUnboxFloat(constraint->value, single);
            if (self->maxWidth < self->minWidth)
                self->maxWidth = self->minWidth;
            break;
        case 3:
            self->maxWidth = LayoutUnboxFloat(constraint->value, single);
            if (self->minWidth > self->maxWidth)
                self->minWidth = self->maxWidth;
            self->stretchWidth = 0;
            break;
        case 4:
            self->minHeight = LayoutUnboxFloat(constraint->value, single);
            if (self->maxHeight < self->minHeight)
                self->maxHeight = self->minHeight;
            break;
        case 5:
            self->maxHeight = LayoutUnboxFloat(constraint->value, single);
            if (self->minHeight > self->maxHeight)
                self->minHeight = self->maxHeight;
            self->stretchHeight = 0;
            break;
        case 6:
            self->stretchWidth = LayoutUnboxInt(constraint->value, int32);
            break;
        case 7:
            self->stretchHeight = LayoutUnboxInt(constraint->value, int32);
            break;
        default:
            break;
        }
    }
    if (self->maxWidth != 0.0f && self->maxWidth < self->minWidth)
        self->maxWidth = self->minWidth;
    if (self->maxHeight != 0.0f && self->maxHeight < self->minHeight)
        self->maxHeight = self->minHeight;
}

// The style's name, the class, the edges and the limits with the stretch marks.
TV_BODY(KorvaEngine_GUILayoutItem_ToString)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutItem_ToString);
    (void)method;
    const int32_t depth =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_GUILayoutItem_StaticFields>(TV_CLASS(KorvaEngine.GUILayoutItem))->indent;
    TarvicClass* single = TV_CLASS(System.Single);
    float values[] = {self->rect.m_XMin, self->rect.m_XMin + self->rect.m_Width,
                      self->rect.m_YMin, self->rect.m_YMin + self->rect.m_Height,
                      self->minWidth,    self->maxWidth,
                      self->minHeight,   self->maxHeight};
    TarvicArray* arguments = tarvic::vm::Array::New(TV_CLASS(System.Object), 12);
    auto** slots = reinterpret_cast<System_Object**>(tarvic::vm::Array::GetElementAddress(arguments, sizeof(void*), 0));
    slots[0] = reinterpret_cast<System_Object*>(
        self->m_Style != nullptr ? KorvaEngine_GUIStyle_get_name(self->m_Style, TV_METHOD(KorvaEngine.GUIStyle::get_name()))
                                 : TV_STR("NULL"));
    slots[1] = reinterpret_cast<System_Object*>(
        System_Type_get_Name(korva_api::TypeObjectOf(reinterpret_cast<TarvicObject*>(self)->klass), TV_METHOD(System.Type::get_Name())));
    for (int32_t i = 0; i < 4; ++i)
        slots[2 + i] = reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(single, &values[i]));
    slots[6] = reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(single, &values[4]));
    slots[7] = reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(single, &values[5]));
    slots[8] = reinterpret_cast<System_Object*>(self->stretchWidth != 0 ? TV_STR("+") : TV_STR(""));
    slots[9] = reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(single, &values[6]));
    slots[10] = reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(single, &values[7]));
    slots[11] = reinterpret_cast<System_Object*>(self->stretchHeight != 0 ? TV_STR("+") : TV_STR(""));
    System_String* text =
        KorvaEngine_StringFormatting_Format(TV_STR("{0}-{1} ({2}, {3}, {4}, {5})   -   W: {6}-{7}{8}, H: {9}-{10}{11}"), arguments,
                                            TV_METHOD(KorvaEngine.StringFormatting::Format(System.String, System.Object[])));
    const std::string blanks(size_t(depth < 0 ? 0 : depth), ' ');
    auto* indentation = reinterpret_cast<System_String*>(tarvic::vm::String::NewLen(blanks.data(), uint32_t(blanks.size())));
    return System_String_Concat_String_String(indentation, text, TV_METHOD(System.String::Concat(System.String, System.String)));
}

// ---- GUILayoutContainer ----------------------------------------------------------------------

// The fields are set before the item constructor, whose style adoption
// writes the margin into ownMargin.
TV_BODY(KorvaEngine_GUILayoutContainer_ctor)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutContainer_ctor);
    (void)method;
    using Children = std::remove_pointer_t<decltype(self->children)>;
    auto* children = LayoutNew<Children>(TV_CLASS(System.Collections.Generic.List<KorvaEngine.GUILayoutItem>));
    System_Collections_Generic_List_Shared_ctor_0(reinterpret_cast<System_Collections_Generic_List_System_Object*>(children),
                                                  TV_METHOD(System.Collections.Generic.List<KorvaEngine.GUILayoutItem>::.ctor()));
    self->children = children;
    self->vertical = true;
    self->zeroOrigin = false;
    self->itemGap = 0.0f;
    self->equalSizes = true;
    self->windowRoot = false;
    self->windowId = -1;
    self->nextIndex = 0;
    self->stretchCountX = 100;
    self->stretchCountY = 100;
    self->hasHeightConstraint = false;
    self->hasWidthConstraint = false;
    self->contentMinWidth = 100.0f;
    self->contentMaxWidth = 100.0f;
    self->contentMinHeight = 100.0f;
    self->contentMaxHeight = 100.0f;
    auto* own = LayoutNew<KorvaEngine_RectOffset>(TV_CLASS(KorvaEngine.RectOffset));
    KorvaEngine_RectOffset_ctor_0(own, TV_METHOD(KorvaEngine.RectOffset::.ctor()));
    self->ownMargin = own;
    KorvaEngine_GUILayoutItem_ctor(
        reinterpret_cast<KorvaEngine_GUILayoutItem*>(self), 0.0f, 0.0f, 0.0f, 0.0f,
        KorvaEngine_GUIStyle_get_none(TV_METHOD(KorvaEngine.GUIStyle::get_none())),
        TV_METHOD(KorvaEngine.GUILayoutItem::.ctor(System.Single, System.Single, System.Single, System.Single, KorvaEngine.GUIStyle)));
}

TV_BODY(KorvaEngine_GUILayoutContainer_RewindReplay)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutContainer_RewindReplay);
    (void)method;
    self->nextIndex = 0;
}

TV_BODY(KorvaEngine_GUILayoutContainer_get_outerMargin)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutContainer_get_outerMargin);
    (void)method;
    return self->ownMargin;
}

TV_BODY(KorvaEngine_GUILayoutContainer_AdoptStyle)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutContainer_AdoptStyle);
    (void)method;
    KorvaEngine_GUILayoutItem_AdoptStyle(reinterpret_cast<KorvaEngine_GUILayoutItem*>(self), style,
                                         TV_METHOD(KorvaEngine.GUILayoutItem::AdoptStyle(KorvaEngine.GUIStyle)));
    KorvaEngine_RectOffset* margin = KorvaEngine_GUIStyle_get_margin(style, TV_METHOD(KorvaEngine.GUIStyle::get_margin()));
    KorvaEngine_RectOffset* own = self->ownMargin;
    LayoutCheck(own);
    KorvaEngine_RectOffset_set_left(own, KorvaEngine_RectOffset_get_left(margin, TV_METHOD(KorvaEngine.RectOffset::get_left())),
                                    TV_METHOD(KorvaEngine.RectOffset::set_left(System.Int32)));
    KorvaEngine_RectOffset_set_right(own, KorvaEngine_RectOffset_get_right(margin, TV_METHOD(KorvaEngine.RectOffset::get_right())),
                                     TV_METHOD(KorvaEngine.RectOffset::set_right(System.Int32)));
    KorvaEngine_RectOffset_set_top(own, KorvaEngine_RectOffset_get_top(margin, TV_METHOD(KorvaEngine.RectOffset::get_top())),
                                   TV_METHOD(KorvaEngine.RectOffset::set_top(System.Int32)));
    KorvaEngine_RectOffset_set_bottom(own, KorvaEngine_RectOffset_get_bottom(margin, TV_METHOD(KorvaEngine.RectOffset::get_bottom())),
                                      TV_METHOD(KorvaEngine.RectOffset::set_bottom(System.Int32)));
}

TV_BODY(KorvaEngine_GUILayoutContainer_ApplyConstraints)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutContainer_ApplyConstraints);
    (void)method;
    KorvaEngine_GUILayoutItem_ApplyConstraints(reinterpret_cast<KorvaEngine_GUILayoutItem*>(self), constraints,
                                               TV_METHOD(KorvaEngine.GUILayoutItem::ApplyConstraints(KorvaEngine.GUILayoutConstraint[])));
    if (constraints == nullptr)
        return;
    const uint32_t count = tarvic::vm::Array::GetLength(constraints);
    for (uint32_t i = 0; i < count; ++i)
    {
        auto* constraint =
            *reinterpret_cast<KorvaEngine_GUILayoutConstraint**>(tarvic::vm::Array::GetElementAddress(constraints, sizeof(void*), i));
        switch (constraint->kind)
        {
        case 0:
        case 2:
        case 3:
            self->hasWidthConstraint = true;
            break;
        case 1:
        case 4:
        case 5:
            self->hasHeightConstraint = true;
            break;
        case 13:
            self->itemGap = float(LayoutUnboxInt(constraint->value, TV_CLASS(System.Int32)));
            break;
        default:
            break;
        }
    }
}

TV_BODY(KorvaEngine_GUILayoutContainer_MeasureWidth)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutContainer_MeasureWidth);
    (void)method;
    const LayoutCalls calls =
        LayoutPassCalls(KorvaEngine_GUIStyle_get_none(TV_METHOD(KorvaEngine.GUIStyle::get_none())),
                        KorvaEngine_GUILayoutUtility_get_gapStyle(TV_METHOD(KorvaEngine.GUILayoutUtility::get_gapStyle())));
    LayoutMeasure(self, kLayoutWidth, calls);
}

TV_BODY(KorvaEngine_GUILayoutContainer_MeasureHeight)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutContainer_MeasureHeight);
    (void)method;
    const LayoutCalls calls =
        LayoutPassCalls(KorvaEngine_GUIStyle_get_none(TV_METHOD(KorvaEngine.GUIStyle::get_none())),
                        KorvaEngine_GUILayoutUtility_get_gapStyle(TV_METHOD(KorvaEngine.GUILayoutUtility::get_gapStyle())));
    LayoutMeasure(self, kLayoutHeight, calls);
}

TV_BODY(KorvaEngine_GUILayoutContainer_PlaceHorizontally)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutContainer_PlaceHorizontally);
    (void)method;
    const LayoutCalls calls =
        LayoutPassCalls(KorvaEngine_GUIStyle_get_none(TV_METHOD(KorvaEngine.GUIStyle::get_none())),
                        KorvaEngine_GUILayoutUtility_get_gapStyle(TV_METHOD(KorvaEngine.GUILayoutUtility::get_gapStyle())));
    LayoutPlace(self, kLayoutWidth, x, width, calls);
}

TV_BODY(KorvaEngine_GUILayoutContainer_PlaceVertically)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutContainer_PlaceVertically);
    (void)method;
    const LayoutCalls calls =
        LayoutPassCalls(KorvaEngine_GUIStyle_get_none(TV_METHOD(KorvaEngine.GUIStyle::get_none())),
                        KorvaEngine_GUILayoutUtility_get_gapStyle(TV_METHOD(KorvaEngine.GUILayoutUtility::get_gapStyle())));
    LayoutPlace(self, kLayoutHeight, y, height, calls);
}

// The item's text, the content's height and each child's text, indented by 4.
TV_BODY(KorvaEngine_GUILayoutContainer_ToString)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutContainer_ToString);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_GUILayoutItem_StaticFields>(TV_CLASS(KorvaEngine.GUILayoutItem));
    const TarvicMethodInfo* concat = TV_METHOD(System.String::Concat(System.String, System.String));
    const std::string blanks(size_t(statics->indent < 0 ? 0 : statics->indent), ' ');
    auto* indentation = reinterpret_cast<System_String*>(tarvic::vm::String::NewLen(blanks.data(), uint32_t(blanks.size())));
    System_String* text =
        System_String_Concat_String_String(indentation,
                                           KorvaEngine_GUILayoutItem_ToString(reinterpret_cast<KorvaEngine_GUILayoutItem*>(self),
                                                                              TV_METHOD(KorvaEngine.GUILayoutItem::ToString())),
                                           concat);
    float contentHeight = self->contentMinHeight;
    text = System_String_Concat_String_String(
        text,
        System_String_Concat_Object_Object(
            reinterpret_cast<System_Object*>(TV_STR(" Content height: ")),
            reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(TV_CLASS(System.Single), &contentHeight)),
            TV_METHOD(System.String::Concat(System.Object, System.Object))),
        concat);
    text = System_String_Concat_String_String(text, TV_STR(" {\n"), concat);
    statics->indent += 4;
    const int32_t count = LayoutCount(self);
    try
    {
        for (int32_t i = 0; i < count; ++i)
        {
            System_String* child = korva_api::CallVirtual<System_String*>(LayoutChild(self, i), TV_METHOD(System.Object::ToString()));
            text = System_String_Concat_String_String(text, System_String_Concat_String_String(child, TV_STR("\n"), concat), concat);
        }
    }
    catch (...)
    {
        statics->indent -= 4;
        throw;
    }
    text = System_String_Concat_String_String(text, System_String_Concat_String_String(indentation, TV_STR("}"), concat), concat);
    statics->indent -= 4;
    return text;
}

// ---- GUILayoutScrollContainer ------------------------------------------------------------------

TV_BODY(KorvaEngine_GUILayoutScrollContainer_ctor)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutScrollContainer_ctor);
    (void)method;
    KorvaEngine_GUILayoutContainer_ctor(reinterpret_cast<KorvaEngine_GUILayoutContainer*>(self),
                                        TV_METHOD(KorvaEngine.GUILayoutContainer::.ctor()));
    self->scrollsHorizontally = true;
    self->scrollsVertically = true;
    self->showsHorizontalBar = false;
    self->showsVerticalBar = false;
}

TV_BODY(KorvaEngine_GUILayoutScrollContainer_MeasureWidth)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutScrollContainer_MeasureWidth);
    (void)method;
    const float givenMin = self->minWidth;
    const float givenMax = self->maxWidth;
    if (self->scrollsHorizontally)
    {
        self->minWidth = 0.0f;
        self->maxWidth = 0.0f;
    }
    KorvaEngine_GUILayoutContainer_MeasureWidth(reinterpret_cast<KorvaEngine_GUILayoutContainer*>(self),
                                                TV_METHOD(KorvaEngine.GUILayoutContainer::MeasureWidth()));
    self->naturalMinWidth = self->minWidth;
    self->naturalMaxWidth = self->maxWidth;
    if (!self->scrollsHorizontally)
        return;
    if (givenMin != 0.0f || self->minWidth > 32.0f)
        self->minWidth = givenMin != 0.0f ? givenMin : 32.0f;
    if (givenMax != 0.0f)
    {
        self->maxWidth = givenMax;
        self->stretchWidth = 0;
    }
}

TV_BODY(KorvaEngine_GUILayoutScrollContainer_MeasureHeight)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutScrollContainer_MeasureHeight);
    (void)method;
    const float givenMin = self->minHeight;
    const float givenMax = self->maxHeight;
    if (self->scrollsVertically)
    {
        self->minHeight = 0.0f;
        self->maxHeight = 0.0f;
    }
    KorvaEngine_GUILayoutContainer_MeasureHeight(reinterpret_cast<KorvaEngine_GUILayoutContainer*>(self),
                                                 TV_METHOD(KorvaEngine.GUILayoutContainer::MeasureHeight()));
    if (self->showsHorizontalBar)
    {
        LayoutCheck(self->horizontalBarStyle);
        const float bar =
            KorvaEngine_GUIStyle_get_fixedHeight(self->horizontalBarStyle, TV_METHOD(KorvaEngine.GUIStyle::get_fixedHeight())) +
            float(KorvaEngine_RectOffset_get_top(
                KorvaEngine_GUIStyle_get_margin(self->horizontalBarStyle, TV_METHOD(KorvaEngine.GUIStyle::get_margin())),
                TV_METHOD(KorvaEngine.RectOffset::get_top())));
        self->minHeight += bar;
        self->maxHeight += bar;
    }
    self->naturalMinHeight = self->minHeight;
    self->naturalMaxHeight = self->maxHeight;
    if (!self->scrollsVertically)
        return;
    if (givenMin != 0.0f || self->minHeight > 32.0f)
        self->minHeight = givenMin != 0.0f ? givenMin : 32.0f;
    if (givenMax != 0.0f)
    {
        self->maxHeight = givenMax;
        self->stretchHeight = 0;
    }
}

TV_BODY(KorvaEngine_GUILayoutScrollContainer_PlaceHorizontally)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutScrollContainer_PlaceHorizontally);
    (void)method;
    const TarvicMethodInfo* basePlace = TV_METHOD(KorvaEngine.GUILayoutContainer::PlaceHorizontally(System.Single, System.Single));
    auto* container = reinterpret_cast<KorvaEngine_GUILayoutContainer*>(self);
    float clientWidth = width;
    if (self->showsVerticalBar)
    {
        LayoutCheck(self->verticalBarStyle);
        clientWidth -= KorvaEngine_GUIStyle_get_fixedWidth(self->verticalBarStyle, TV_METHOD(KorvaEngine.GUIStyle::get_fixedWidth())) +
                       float(KorvaEngine_RectOffset_get_left(
                           KorvaEngine_GUIStyle_get_margin(self->verticalBarStyle, TV_METHOD(KorvaEngine.GUIStyle::get_margin())),
                           TV_METHOD(KorvaEngine.RectOffset::get_left())));
    }
    if (self->scrollsHorizontally && clientWidth < self->naturalMinWidth)
    {
        self->showsHorizontalBar = true;
        self->minWidth = self->naturalMinWidth;
        self->maxWidth = self->naturalMaxWidth;
        KorvaEngine_GUILayoutContainer_PlaceHorizontally(container, x, self->naturalMinWidth, basePlace);
        self->rect.m_Width = width;
        self->clientWidth = self->naturalMinWidth;
        return;
    }
    self->showsHorizontalBar = false;
    if (self->scrollsHorizontally)
    {
        self->minWidth = self->naturalMinWidth;
        self->maxWidth = self->naturalMaxWidth;
    }
    KorvaEngine_GUILayoutContainer_PlaceHorizontally(container, x, clientWidth, basePlace);
    self->rect.m_Width = width;
    self->clientWidth = clientWidth;
}

TV_BODY(KorvaEngine_GUILayoutScrollContainer_PlaceVertically)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutScrollContainer_PlaceVertically);
    (void)method;
    const TarvicMethodInfo* basePlace = TV_METHOD(KorvaEngine.GUILayoutContainer::PlaceVertically(System.Single, System.Single));
    auto* container = reinterpret_cast<KorvaEngine_GUILayoutContainer*>(self);
    float clientHeight = height;
    if (self->showsHorizontalBar)
    {
        LayoutCheck(self->horizontalBarStyle);
        clientHeight -= KorvaEngine_GUIStyle_get_fixedHeight(self->horizontalBarStyle, TV_METHOD(KorvaEngine.GUIStyle::get_fixedHeight())) +
                        float(KorvaEngine_RectOffset_get_top(
                            KorvaEngine_GUIStyle_get_margin(self->horizontalBarStyle, TV_METHOD(KorvaEngine.GUIStyle::get_margin())),
                            TV_METHOD(KorvaEngine.RectOffset::get_top())));
    }
    if (self->scrollsVertically && clientHeight < self->naturalMinHeight)
    {
        if (!self->showsHorizontalBar && !self->showsVerticalBar)
        {
            LayoutCheck(self->verticalBarStyle);
            self->clientWidth =
                self->rect.m_Width -
                KorvaEngine_GUIStyle_get_fixedWidth(self->verticalBarStyle, TV_METHOD(KorvaEngine.GUIStyle::get_fixedWidth())) -
                float(KorvaEngine_RectOffset_get_left(
                    KorvaEngine_GUIStyle_get_margin(self->verticalBarStyle, TV_METHOD(KorvaEngine.GUIStyle::get_margin())),
                    TV_METHOD(KorvaEngine.RectOffset::get_left())));
            if (self->clientWidth < self->naturalMinWidth)
                self->clientWidth = self->naturalMinWidth;
            const float width = self->rect.m_Width;
            korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.GUILayoutItem::PlaceHorizontally(System.Single, System.Single)),
                                         self->rect.m_XMin, self->clientWidth);
            korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.GUILayoutItem::MeasureHeight()));
            self->rect.m_Width = width;
        }
        const float keptMin = self->minHeight;
        const float keptMax = self->maxHeight;
        self->minHeight = self->naturalMinHeight;
        self->maxHeight = self->naturalMaxHeight;
        KorvaEngine_GUILayoutContainer_PlaceVertically(container, y, self->naturalMinHeight, basePlace);
        self->minHeight = keptMin;
        self->maxHeight = keptMax;
        self->rect.m_Height = height;
        self->clientHeight = self->naturalMinHeight;
        return;
    }
    if (self->scrollsVertically)
    {
        self->minHeight = self->naturalMinHeight;
        self->maxHeight = self->naturalMaxHeight;
    }
    KorvaEngine_GUILayoutContainer_PlaceVertically(container, y, clientHeight, basePlace);
    self->rect.m_Height = height;
    self->clientHeight = clientHeight;
}

// ---- GUILayoutState and GUILayoutUtility ---------------------------------------------------------

TV_BODY(KorvaEngine_GUILayoutState_ctor)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutState_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    const TarvicMethodInfo* construct = TV_METHOD(KorvaEngine.GUILayoutContainer::.ctor());
    auto* root = LayoutNew<KorvaEngine_GUILayoutContainer>(TV_CLASS(KorvaEngine.GUILayoutContainer));
    KorvaEngine_GUILayoutContainer_ctor(root, construct);
    self->root = root;
    auto* stack = LayoutNew<System_Collections_Stack>(TV_CLASS(System.Collections.Stack));
    System_Collections_Stack_ctor_0(stack, TV_METHOD(System.Collections.Stack::.ctor()));
    self->containerStack = stack;
    auto* windows = LayoutNew<KorvaEngine_GUILayoutContainer>(TV_CLASS(KorvaEngine.GUILayoutContainer));
    KorvaEngine_GUILayoutContainer_ctor(windows, construct);
    self->windowsRoot = windows;
    korva_api::CallVirtual<void>(stack, TV_METHOD(System.Collections.Stack::Push(System.Object)), reinterpret_cast<System_Object*>(root));
}

TV_BODY(KorvaEngine_GUILayoutUtility_cctor)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutUtility_cctor);
    (void)method;
    auto* statics = static_cast<KorvaEngine_GUILayoutUtility_StaticFields*>(
        tarvic::vm::Class::GetStaticFieldData(TV_CLASS(KorvaEngine.GUILayoutUtility)));
    using Layouts = std::remove_pointer_t<decltype(statics->layoutsById)>;
    TarvicClass* dictionary = TV_CLASS(System.Collections.Generic.Dictionary<System.Int32, KorvaEngine.GUILayoutState>);
    const TarvicMethodInfo* construct = TV_METHOD(System.Collections.Generic.Dictionary<System.Int32, KorvaEngine.GUILayoutState>::.ctor());
    for (Layouts** slot : {&statics->layoutsById, &statics->windowLayoutsById})
    {
        auto* layouts = LayoutNew<Layouts>(dictionary);
        System_Collections_Generic_Dictionary_System_Int32_Shared_ctor_0(
            reinterpret_cast<System_Collections_Generic_Dictionary_System_Int32_System_Object*>(layouts), construct);
        *slot = layouts;
    }
    auto* current = LayoutNew<KorvaEngine_GUILayoutState>(TV_CLASS(KorvaEngine.GUILayoutState));
    KorvaEngine_GUILayoutState_ctor(current, TV_METHOD(KorvaEngine.GUILayoutState::.ctor()));
    statics->currentState = current;
    statics->kDummyRect = KorvaEngine_Rect{0.0f, 0.0f, 1.0f, 1.0f};
    statics->s_GapStyle = nullptr;
}

TV_BODY(KorvaEngine_GUILayoutUtility_get_gapStyle)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutUtility_get_gapStyle);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_GUILayoutUtility_StaticFields>(TV_CLASS(KorvaEngine.GUILayoutUtility));
    if (statics->s_GapStyle == nullptr)
    {
        auto* gap = LayoutNew<KorvaEngine_GUIStyle>(TV_CLASS(KorvaEngine.GUIStyle));
        KorvaEngine_GUIStyle_ctor_0(gap, TV_METHOD(KorvaEngine.GUIStyle::.ctor()));
        KorvaEngine_GUIStyle_set_stretchWidth(gap, false, TV_METHOD(KorvaEngine.GUIStyle::set_stretchWidth(System.Boolean)));
        statics->s_GapStyle = gap;
    }
    return statics->s_GapStyle;
}

TV_BODY(KorvaEngine_GUILayoutUtility_SelectLayoutState)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutUtility_SelectLayoutState);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_GUILayoutUtility_StaticFields>(TV_CLASS(KorvaEngine.GUILayoutUtility));
    auto* layouts = reinterpret_cast<System_Collections_Generic_Dictionary_System_Int32_System_Object*>(
        isWindow ? statics->windowLayoutsById : statics->layoutsById);
    System_Object* found = nullptr;
    KorvaEngine_GUILayoutState* state = nullptr;
    if (System_Collections_Generic_Dictionary_System_Int32_Shared_TryGetValue(
            layouts, instanceID, &found,
            TV_METHOD(System.Collections.Generic.Dictionary<System.Int32, KorvaEngine.GUILayoutState>::TryGetValue(
                System.Int32, KorvaEngine.GUILayoutState&))))
        state = reinterpret_cast<KorvaEngine_GUILayoutState*>(found);
    else
    {
        state = LayoutNew<KorvaEngine_GUILayoutState>(TV_CLASS(KorvaEngine.GUILayoutState));
        KorvaEngine_GUILayoutState_ctor(state, TV_METHOD(KorvaEngine.GUILayoutState::.ctor()));
        System_Collections_Generic_Dictionary_System_Int32_Shared_Add(
            layouts, instanceID, reinterpret_cast<System_Object*>(state),
            TV_METHOD(System.Collections.Generic.Dictionary<System.Int32, KorvaEngine.GUILayoutState>::Add(System.Int32,
                                                                                                           KorvaEngine.GUILayoutState)));
    }
    KorvaEngine_GUILayoutState* current = statics->currentState;
    current->root = state->root;
    current->containerStack = state->containerStack;
    current->windowsRoot = state->windowsRoot;
    return state;
}

namespace
{
// The layout event begins a fresh root, the only container on the stack,
// and a fresh windows root; other events replay the last ones.
template <typename Prepare>
void LayoutBegin(KorvaEngine_GUILayoutState* state, KorvaEngine_GUILayoutState* current, bool layoutEvent, TarvicClass* containerClass,
                 const TarvicMethodInfo* construct, const TarvicMethodInfo* clear, const TarvicMethodInfo* push, Prepare prepare)
{
    if (!layoutEvent)
    {
        current->root = state->root;
        current->containerStack = state->containerStack;
        current->windowsRoot = state->windowsRoot;
        return;
    }
    auto* root = LayoutNew<KorvaEngine_GUILayoutContainer>(containerClass);
    KorvaEngine_GUILayoutContainer_ctor(root, construct);
    current->root = root;
    state->root = root;
    prepare(root);
    korva_api::CallVirtual<void>(current->containerStack, clear);
    korva_api::CallVirtual<void>(current->containerStack, push, reinterpret_cast<System_Object*>(root));
    auto* windows = LayoutNew<KorvaEngine_GUILayoutContainer>(containerClass);
    KorvaEngine_GUILayoutContainer_ctor(windows, construct);
    current->windowsRoot = windows;
    state->windowsRoot = windows;
}
} // namespace

TV_BODY(KorvaEngine_GUILayoutUtility_BeginLayout)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutUtility_BeginLayout);
    (void)method;
    KorvaEngine_GUILayoutState* state = KorvaEngine_GUILayoutUtility_SelectLayoutState(
        instanceID, false, TV_METHOD(KorvaEngine.GUILayoutUtility::SelectLayoutState(System.Int32, System.Boolean)));
    KorvaEngine_Event* current = KorvaEngine_Event_get_current(TV_METHOD(KorvaEngine.Event::get_current()));
    LayoutCheck(current);
    const bool layoutEvent = KorvaEngine_Event_get_type(current, TV_METHOD(KorvaEngine.Event::get_type())) == 8;
    LayoutBegin(
        state,
        tarvic::codegen::StaticFieldsOf<KorvaEngine_GUILayoutUtility_StaticFields>(TV_CLASS(KorvaEngine.GUILayoutUtility))->currentState,
        layoutEvent, TV_CLASS(KorvaEngine.GUILayoutContainer), TV_METHOD(KorvaEngine.GUILayoutContainer::.ctor()),
        TV_METHOD(System.Collections.Stack::Clear()), TV_METHOD(System.Collections.Stack::Push(System.Object)),
        [](KorvaEngine_GUILayoutContainer*) {});
}

TV_BODY(KorvaEngine_GUILayoutUtility_BeginWindowLayout)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutUtility_BeginWindowLayout);
    (void)method;
    KorvaEngine_GUILayoutState* state = KorvaEngine_GUILayoutUtility_SelectLayoutState(
        windowID, true, TV_METHOD(KorvaEngine.GUILayoutUtility::SelectLayoutState(System.Int32, System.Boolean)));
    KorvaEngine_Event* current = KorvaEngine_Event_get_current(TV_METHOD(KorvaEngine.Event::get_current()));
    LayoutCheck(current);
    const bool layoutEvent = KorvaEngine_Event_get_type(current, TV_METHOD(KorvaEngine.Event::get_type())) == 8;
    const TarvicMethodInfo* setStyle = TV_METHOD(KorvaEngine.GUILayoutItem::set_style(KorvaEngine.GUIStyle));
    const TarvicMethodInfo* apply = TV_METHOD(KorvaEngine.GUILayoutItem::ApplyConstraints(KorvaEngine.GUILayoutConstraint[]));
    LayoutBegin(
        state,
        tarvic::codegen::StaticFieldsOf<KorvaEngine_GUILayoutUtility_StaticFields>(TV_CLASS(KorvaEngine.GUILayoutUtility))->currentState,
        layoutEvent, TV_CLASS(KorvaEngine.GUILayoutContainer), TV_METHOD(KorvaEngine.GUILayoutContainer::.ctor()),
        TV_METHOD(System.Collections.Stack::Clear()), TV_METHOD(System.Collections.Stack::Push(System.Object)),
        [&](KorvaEngine_GUILayoutContainer* root)
        {
            KorvaEngine_GUILayoutItem_set_style(reinterpret_cast<KorvaEngine_GUILayoutItem*>(root), style, setStyle);
            root->windowId = windowID;
            if (options != nullptr)
                korva_api::CallVirtual<void>(root, apply, options);
        });
}

namespace
{
void LayoutWholeScreen(KorvaEngine_GUILayoutContainer* root, float screenWidth, float screenHeight, bool limitToRoot,
                       const LayoutCalls& calls)
{
    korva_api::CallVirtual<void>(root, calls.measureWidth);
    korva_api::CallVirtual<void>(root, calls.placeHorizontally, 0.0f, limitToRoot ? LayoutMin(screenWidth, root->maxWidth) : screenWidth);
    korva_api::CallVirtual<void>(root, calls.measureHeight);
    korva_api::CallVirtual<void>(root, calls.placeVertically, 0.0f, limitToRoot ? LayoutMin(screenHeight, root->maxHeight) : screenHeight);
}
} // namespace

TV_BODY(KorvaEngine_GUILayoutUtility_LayoutRoot)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutUtility_LayoutRoot);
    (void)method;
    KorvaEngine_GUILayoutState* current =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_GUILayoutUtility_StaticFields>(TV_CLASS(KorvaEngine.GUILayoutUtility))->currentState;
    KorvaEngine_GUILayoutContainer* root = current->root;
    LayoutCheck(root);
    if (root->windowId == -1)
    {
        const float perPoint = KorvaEngine_GUIUtility_get_pixelsPerPoint(TV_METHOD(KorvaEngine.GUIUtility::get_pixelsPerPoint()));
        const float width = float(KorvaEngine_Screen_get_width(TV_METHOD(KorvaEngine.Screen::get_width()))) / perPoint;
        const float height = float(KorvaEngine_Screen_get_height(TV_METHOD(KorvaEngine.Screen::get_height()))) / perPoint;
        const LayoutCalls calls = LayoutPassCalls(nullptr, nullptr);
        LayoutWholeScreen(root, width, height, true, calls);
    }
    else
        KorvaEngine_GUILayoutUtility_LayoutContainer(
            root, TV_METHOD(KorvaEngine.GUILayoutUtility::LayoutContainer(KorvaEngine.GUILayoutContainer)));
    KorvaEngine_GUILayoutUtility_LayoutWindows(current->windowsRoot,
                                               TV_METHOD(KorvaEngine.GUILayoutUtility::LayoutWindows(KorvaEngine.GUILayoutContainer)));
}

TV_BODY(KorvaEngine_GUILayoutUtility_LayoutToScreen)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutUtility_LayoutToScreen);
    (void)method;
    KorvaEngine_GUILayoutState* current =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_GUILayoutUtility_StaticFields>(TV_CLASS(KorvaEngine.GUILayoutUtility))->currentState;
    LayoutCheck(current->root);
    const float perPoint = KorvaEngine_GUIUtility_get_pixelsPerPoint(TV_METHOD(KorvaEngine.GUIUtility::get_pixelsPerPoint()));
    const float width = float(KorvaEngine_Screen_get_width(TV_METHOD(KorvaEngine.Screen::get_width()))) / perPoint;
    const float height = float(KorvaEngine_Screen_get_height(TV_METHOD(KorvaEngine.Screen::get_height()))) / perPoint;
    LayoutWholeScreen(current->root, width, height, false, LayoutPassCalls(nullptr, nullptr));
    KorvaEngine_GUILayoutUtility_LayoutWindows(current->windowsRoot,
                                               TV_METHOD(KorvaEngine.GUILayoutUtility::LayoutWindows(KorvaEngine.GUILayoutContainer)));
}

// Every entry must be a container; the first that is not stops the rest.
TV_BODY(KorvaEngine_GUILayoutUtility_LayoutWindows)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutUtility_LayoutWindows);
    (void)method;
    LayoutCheck(windowsRoot);
    TarvicClass* containerClass = TV_CLASS(KorvaEngine.GUILayoutContainer);
    const TarvicMethodInfo* layout = TV_METHOD(KorvaEngine.GUILayoutUtility::LayoutContainer(KorvaEngine.GUILayoutContainer));
    const int32_t count = LayoutCount(windowsRoot);
    for (int32_t i = 0; i < count; ++i)
    {
        auto* box = reinterpret_cast<KorvaEngine_GUILayoutContainer*>(korva_api::CastTo(LayoutChild(windowsRoot, i), containerClass));
        KorvaEngine_GUILayoutUtility_LayoutContainer(box, layout);
    }
    KorvaEngine_GUILayoutContainer_RewindReplay(windowsRoot, TV_METHOD(KorvaEngine.GUILayoutContainer::RewindReplay()));
}

TV_BODY(KorvaEngine_GUILayoutUtility_LayoutContainer)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutUtility_LayoutContainer);
    (void)method;
    LayoutCheck(box);
    const LayoutCalls calls = LayoutPassCalls(nullptr, nullptr);
    if (!box->windowRoot)
    {
        const float w0 = box->minWidth;
        const float w1 = box->maxWidth;
        korva_api::CallVirtual<void>(box, calls.measureWidth);
        korva_api::CallVirtual<void>(box, calls.placeHorizontally, box->rect.m_XMin, LayoutClamp(box->maxWidth, w0, w1));
        const float h0 = box->minHeight;
        const float h1 = box->maxHeight;
        korva_api::CallVirtual<void>(box, calls.measureHeight);
        korva_api::CallVirtual<void>(box, calls.placeVertically, box->rect.m_YMin, LayoutClamp(box->maxHeight, h0, h1));
        return;
    }
    korva_api::CallVirtual<void>(box, calls.measureWidth);
    const KorvaEngine_Rect window =
        KorvaEngine_GUILayoutUtility_ReadWindowRect(box->windowId, TV_METHOD(KorvaEngine.GUILayoutUtility::ReadWindowRect(System.Int32)));
    korva_api::CallVirtual<void>(box, calls.placeHorizontally, window.m_XMin, LayoutClamp(window.m_Width, box->minWidth, box->maxWidth));
    korva_api::CallVirtual<void>(box, calls.measureHeight);
    korva_api::CallVirtual<void>(box, calls.placeVertically, window.m_YMin, LayoutClamp(window.m_Height, box->minHeight, box->maxHeight));
    KorvaEngine_GUILayoutUtility_StoreWindowRect(box->windowId, box->rect,
                                                 TV_METHOD(KorvaEngine.GUILayoutUtility::StoreWindowRect(System.Int32, KorvaEngine.Rect)));
}

TV_BODY(KorvaEngine_GUILayoutUtility_ReadWindowRect)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutUtility_ReadWindowRect);
    (void)method;
    KorvaEngine_Rect value{};
    KorvaEngine_GUILayoutUtility_INTERNAL_CALL_Internal_GetWindowRect(
        windowID, &value, TV_METHOD(KorvaEngine.GUILayoutUtility::INTERNAL_CALL_Internal_GetWindowRect(System.Int32, KorvaEngine.Rect&)));
    return value;
}

TV_BODY(KorvaEngine_GUILayoutUtility_StoreWindowRect)
{
    TV_METHOD_INIT(KorvaEngine_GUILayoutUtility_StoreWindowRect);
    (void)method;
    KorvaEngine_GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow(
        windowID, &r, TV_METHOD(KorvaEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow(System.Int32, KorvaEngine.Rect&)));
}
