// Bodies of the layout groups, written as converted code calls its callees.
// The helpers call through records filled once by the base's static
// initialisation.

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "Converted/KorvaEngine.UI/core/ComponentRoom.h"
#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Runtime.h"
#include "tarvic-program.h"

namespace
{
using GroupList = System_Collections_Generic_List_System_Object;

struct GroupShared
{
    const TarvicMethodInfo* equality = nullptr;
    const TarvicMethodInfo* componentsGet = nullptr;
    const TarvicMethodInfo* componentsOf = nullptr;
    const TarvicMethodInfo* componentsRelease = nullptr;
    const TarvicMethodInfo* childCount = nullptr;
    const TarvicMethodInfo* childAt = nullptr;
    const TarvicMethodInfo* gameObjectOf = nullptr;
    const TarvicMethodInfo* activeInHierarchy = nullptr;
    const TarvicMethodInfo* ignoreLayout = nullptr;
    const TarvicMethodInfo* getRect = nullptr;
    const TarvicMethodInfo* getSizeDelta = nullptr;
    const TarvicMethodInfo* getAnchorMin = nullptr;
    const TarvicMethodInfo* setAnchorMin = nullptr;
    const TarvicMethodInfo* getAnchorMax = nullptr;
    const TarvicMethodInfo* setAnchorMax = nullptr;
    const TarvicMethodInfo* getAnchored = nullptr;
    const TarvicMethodInfo* setAnchored = nullptr;
    const TarvicMethodInfo* setSizeDelta = nullptr;
    const TarvicMethodInfo* getPivot = nullptr;
    const TarvicMethodInfo* getLeft = nullptr;
    const TarvicMethodInfo* getTop = nullptr;
    const TarvicMethodInfo* getHorizontal = nullptr;
    const TarvicMethodInfo* getVertical = nullptr;
    const TarvicMethodInfo* minSize = nullptr;
    const TarvicMethodInfo* preferredSize = nullptr;
    const TarvicMethodInfo* flexibleSize = nullptr;
    const TarvicMethodInfo* getRectTransform = nullptr;
    const TarvicMethodInfo* setDirty = nullptr;
    TarvicClass* rectClass = nullptr;
    TarvicClass* ignorerClass = nullptr;
    TarvicClass* childListClass = nullptr;
    const TarvicMethodInfo* childListClear = nullptr;
    const TarvicMethodInfo* childListAdd = nullptr;
    ui_core::ComponentRoomCalls room{};
};

GroupShared& G()
{
    static GroupShared records{};
    return records;
}

TarvicObject* GroupListItem(GroupList* list, int32_t index)
{
    return reinterpret_cast<TarvicObject**>(tarvic::vm::Array::GetFirstElementAddress(list->items))[index];
}

float GroupAxis(KorvaEngine_Vector2 value, int32_t axis)
{
    return axis == 0 ? value.x : value.y;
}

KorvaEngine_Vector2 GroupSize(KorvaEngine_RectTransform* rect)
{
    const KorvaEngine_Rect r = KorvaEngine_RectTransform_get_rect(rect, G().getRect);
    return KorvaEngine_Vector2{r.m_Width, r.m_Height};
}

KorvaEngine_Vector2 GroupSizeDelta(KorvaEngine_RectTransform* rect)
{
    return KorvaEngine_RectTransform_get_sizeDelta(rect, G().getSizeDelta);
}

KorvaEngine_RectTransform* GroupRect(KorvaEngine_UI_LayoutGroup* group)
{
    return KorvaEngine_UI_LayoutGroup_get_rectTransform(group, G().getRectTransform);
}

int32_t GroupPadding(KorvaEngine_UI_LayoutGroup* group, int32_t axis)
{
    return axis == 0 ? KorvaEngine_RectOffset_get_horizontal(group->m_Padding, G().getHorizontal)
                     : KorvaEngine_RectOffset_get_vertical(group->m_Padding, G().getVertical);
}

// Axis 0: (a mod 3) / 2 from the left; axis 1: (a div 3) / 2 from the top.
float GroupAlignment(KorvaEngine_UI_LayoutGroup* group, int32_t axis)
{
    const int32_t alignment = static_cast<int32_t>(group->m_ChildAlignment);
    return axis == 0 ? static_cast<float>(alignment % 3) * 0.5f : static_cast<float>(alignment / 3) * 0.5f;
}

// A rect's setter stores a value within a few units in the last place of the
// held one as no change, with no mark and no message; the value it holds
// exactly is not written at all. The read raises for a destroyed rect as the
// write would.
bool GroupHolds(KorvaEngine_Vector2 held, KorvaEngine_Vector2 value)
{
    return held.x == value.x && held.y == value.y;
}

void GroupSetAnchorMin(KorvaEngine_RectTransform* rect, KorvaEngine_Vector2 value)
{
    if (!GroupHolds(KorvaEngine_RectTransform_get_anchorMin(rect, G().getAnchorMin), value))
        KorvaEngine_RectTransform_set_anchorMin(rect, value, G().setAnchorMin);
}

void GroupSetAnchorMax(KorvaEngine_RectTransform* rect, KorvaEngine_Vector2 value)
{
    if (!GroupHolds(KorvaEngine_RectTransform_get_anchorMax(rect, G().getAnchorMax), value))
        KorvaEngine_RectTransform_set_anchorMax(rect, value, G().setAnchorMax);
}

void GroupSetSizeDelta(KorvaEngine_RectTransform* rect, KorvaEngine_Vector2 value)
{
    if (!GroupHolds(KorvaEngine_RectTransform_get_sizeDelta(rect, G().getSizeDelta), value))
        KorvaEngine_RectTransform_set_sizeDelta(rect, value, G().setSizeDelta);
}

KorvaEngine_Vector2 GroupWith(KorvaEngine_Vector2 value, int32_t axis, float component)
{
    (axis == 0 ? value.x : value.y) = component;
    return value;
}

// SetInsetAndSizeFromParentEdge from the left (axis 0) or the top edge
// (axis 1): the same reads and writes in the same order, each write left out
// where the rect holds its value, since a setter may run listeners that
// change what the next read sees.
void GroupPlaceFromEdge(KorvaEngine_RectTransform* rect, int32_t axis, float inset, float size)
{
    const bool top = axis != 0;
    const float anchor = top ? 1.0f : 0.0f;
    const KorvaEngine_Vector2 anchorMin = KorvaEngine_RectTransform_get_anchorMin(rect, G().getAnchorMin);
    if (!(GroupAxis(anchorMin, axis) == anchor))
        KorvaEngine_RectTransform_set_anchorMin(rect, GroupWith(anchorMin, axis, anchor), G().setAnchorMin);
    const KorvaEngine_Vector2 anchorMax = KorvaEngine_RectTransform_get_anchorMax(rect, G().getAnchorMax);
    if (!(GroupAxis(anchorMax, axis) == anchor))
        KorvaEngine_RectTransform_set_anchorMax(rect, GroupWith(anchorMax, axis, anchor), G().setAnchorMax);
    const KorvaEngine_Vector2 sizeDelta = KorvaEngine_RectTransform_get_sizeDelta(rect, G().getSizeDelta);
    if (!(GroupAxis(sizeDelta, axis) == size))
        KorvaEngine_RectTransform_set_sizeDelta(rect, GroupWith(sizeDelta, axis, size), G().setSizeDelta);
    const float pivot = GroupAxis(KorvaEngine_RectTransform_get_pivot(rect, G().getPivot), axis);
    const float position = top ? -inset - size * (1.0f - pivot) : pivot * size + inset;
    const KorvaEngine_Vector2 anchored = KorvaEngine_RectTransform_get_anchoredPosition(rect, G().getAnchored);
    if (!(GroupAxis(anchored, axis) == position))
        KorvaEngine_RectTransform_set_anchoredPosition(rect, GroupWith(anchored, axis, position), G().setAnchored);
}

GroupList* GroupChildren(KorvaEngine_UI_LayoutGroup* group)
{
    return reinterpret_cast<GroupList*>(group->m_RectChildren);
}

struct ChildSizes
{
    float min;
    float preferred;
    float flexible;
};

ChildSizes GroupChildSizes(KorvaEngine_RectTransform* child, int32_t axis, bool controlSize, bool forceExpand)
{
    ChildSizes sizes{};
    if (controlSize)
    {
        sizes.min = KorvaEngine_UI_LayoutUtility_GetMinSize(child, axis, G().minSize);
        sizes.preferred = KorvaEngine_UI_LayoutUtility_GetPreferredSize(child, axis, G().preferredSize);
        sizes.flexible = KorvaEngine_UI_LayoutUtility_GetFlexibleSize(child, axis, G().flexibleSize);
    }
    else
    {
        sizes.min = sizes.preferred = GroupAxis(GroupSizeDelta(child), axis);
        sizes.flexible = 0.0f;
    }
    if (forceExpand)
        sizes.flexible = std::max(sizes.flexible, 1.0f);
    return sizes;
}
} // namespace

TV_BODY(KorvaEngine_UI_LayoutGroup_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutGroup_ctor);
    (void)method;
    tarvic::vm::Runtime::ClassInit(TV_CLASS(KorvaEngine.UI.LayoutGroup));
    auto* padding = reinterpret_cast<KorvaEngine_RectOffset*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.RectOffset)));
    KorvaEngine_RectOffset_ctor_0(padding, TV_METHOD(KorvaEngine.RectOffset::.ctor()));
    self->m_Padding = padding;
    TarvicObject* children = tarvic::vm::Object::New(G().childListClass);
    System_Collections_Generic_List_Shared_ctor_0(reinterpret_cast<GroupList*>(children),
                                                  TV_METHOD(System.Collections.Generic.List<KorvaEngine.RectTransform>::.ctor()));
    self->m_RectChildren = reinterpret_cast<decltype(self->m_RectChildren)>(children);
    KorvaEngine_EventSystems_UIBehaviour_ctor(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                              TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::.ctor()));
    if (self->m_Padding == nullptr)
    {
        padding = reinterpret_cast<KorvaEngine_RectOffset*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.RectOffset)));
        KorvaEngine_RectOffset_ctor_0(padding, TV_METHOD(KorvaEngine.RectOffset::.ctor()));
        self->m_Padding = padding;
    }
}

TV_BODY(KorvaEngine_UI_LayoutGroup_cctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutGroup_cctor);
    (void)method;
    GroupShared& records = G();
    records.equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    records.componentsGet = TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get());
    records.componentsOf = TV_METHOD(KorvaEngine.Component::GetComponents(System.Type, System.Object));
    records.componentsRelease =
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>));
    records.childCount = TV_METHOD(KorvaEngine.Transform::get_childCount());
    records.childAt = TV_METHOD(KorvaEngine.Transform::GetChild(System.Int32));
    records.gameObjectOf = TV_METHOD(KorvaEngine.Component::get_gameObject());
    records.activeInHierarchy = TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy());
    records.ignoreLayout = TV_METHOD(KorvaEngine.UI.ILayoutIgnorer::get_ignoreLayout());
    records.getRect = TV_METHOD(KorvaEngine.RectTransform::get_rect());
    records.getSizeDelta = TV_METHOD(KorvaEngine.RectTransform::get_sizeDelta());
    records.getAnchorMin = TV_METHOD(KorvaEngine.RectTransform::get_anchorMin());
    records.setAnchorMin = TV_METHOD(KorvaEngine.RectTransform::set_anchorMin(KorvaEngine.Vector2));
    records.getAnchorMax = TV_METHOD(KorvaEngine.RectTransform::get_anchorMax());
    records.setAnchorMax = TV_METHOD(KorvaEngine.RectTransform::set_anchorMax(KorvaEngine.Vector2));
    records.getAnchored = TV_METHOD(KorvaEngine.RectTransform::get_anchoredPosition());
    records.setAnchored = TV_METHOD(KorvaEngine.RectTransform::set_anchoredPosition(KorvaEngine.Vector2));
    records.setSizeDelta = TV_METHOD(KorvaEngine.RectTransform::set_sizeDelta(KorvaEngine.Vector2));
    records.getPivot = TV_METHOD(KorvaEngine.RectTransform::get_pivot());
    records.getLeft = TV_METHOD(KorvaEngine.RectOffset::get_left());
    records.getTop = TV_METHOD(KorvaEngine.RectOffset::get_top());
    records.getHorizontal = TV_METHOD(KorvaEngine.RectOffset::get_horizontal());
    records.getVertical = TV_METHOD(KorvaEngine.RectOffset::get_vertical());
    records.minSize = TV_METHOD(KorvaEngine.UI.LayoutUtility::GetMinSize(KorvaEngine.RectTransform, System.Int32));
    records.preferredSize = TV_METHOD(KorvaEngine.UI.LayoutUtility::GetPreferredSize(KorvaEngine.RectTransform, System.Int32));
    records.flexibleSize = TV_METHOD(KorvaEngine.UI.LayoutUtility::GetFlexibleSize(KorvaEngine.RectTransform, System.Int32));
    records.getRectTransform = TV_METHOD(KorvaEngine.UI.LayoutGroup::get_rectTransform());
    records.setDirty = TV_METHOD(KorvaEngine.UI.LayoutGroup::SetDirty());
    records.rectClass = TV_CLASS(KorvaEngine.RectTransform);
    records.ignorerClass = TV_CLASS(KorvaEngine.UI.ILayoutIgnorer);
    records.childListClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.RectTransform>);
    records.childListClear = TV_METHOD(System.Collections.Generic.List<KorvaEngine.RectTransform>::Clear());
    records.childListAdd = TV_METHOD(System.Collections.Generic.List<KorvaEngine.RectTransform>::Add(KorvaEngine.RectTransform));
    records.room = {TV_METHOD(KorvaEngine.GameObject::Internal_CollectComponents(System.IntPtr, System.Int32)),
                    TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()), TV_CLASS(KorvaEngine.Behaviour)};
}

TV_BODY(KorvaEngine_UI_LayoutGroup_get_padding)
{
    (void)method;
    return self->m_Padding;
}

TV_BODY(KorvaEngine_UI_LayoutGroup_set_padding)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutGroup_set_padding);
    (void)method;
    KorvaEngine_UI_LayoutGroup_SetProperty_Object(
        self, reinterpret_cast<System_Object**>(&self->m_Padding), reinterpret_cast<System_Object*>(value),
        TV_METHOD(KorvaEngine.UI.LayoutGroup::SetProperty<System.Object>(System.Object&, System.Object)));
}

TV_BODY(KorvaEngine_UI_LayoutGroup_get_childAlignment)
{
    (void)method;
    return self->m_ChildAlignment;
}

TV_BODY(KorvaEngine_UI_LayoutGroup_set_childAlignment)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutGroup_set_childAlignment);
    (void)method;
    KorvaEngine_UI_LayoutGroup_SetProperty_TextAnchor(self, &self->m_ChildAlignment, value, nullptr);
}

TV_BODY(KorvaEngine_UI_LayoutGroup_get_rectTransform)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutGroup_get_rectTransform);
    (void)method;
    if (self->m_Rect == nullptr)
        self->m_Rect = reinterpret_cast<KorvaEngine_RectTransform*>(KorvaEngine_Component_get_transform(
            reinterpret_cast<KorvaEngine_Component*>(self), TV_METHOD(KorvaEngine.Component::get_transform())));
    return self->m_Rect;
}

TV_BODY(KorvaEngine_UI_LayoutGroup_get_rectChildren)
{
    (void)method;
    return self->m_RectChildren;
}

// The active rect-transform children, but those whose ignorers all say so.
TV_BODY(KorvaEngine_UI_LayoutGroup_CalculateLayoutInputHorizontal)
{
    (void)method;
    GroupList* children = GroupChildren(self);
    System_Collections_Generic_List_Shared_Clear(children, G().childListClear);
    KorvaEngine_RectTransform* rect = GroupRect(self);
    // A child of more components than the room asks through a pooled list.
    ui_core::ComponentRoom room;
    GroupList* ignorers = nullptr;
    const int32_t count = KorvaEngine_Transform_get_childCount(reinterpret_cast<KorvaEngine_Transform*>(rect), G().childCount);
    for (int32_t i = 0; i < count; ++i)
    {
        auto* child = KorvaEngine_Transform_GetChild(reinterpret_cast<KorvaEngine_Transform*>(rect), i, G().childAt);
        if (!korva_api::IsInstance(child, G().rectClass))
            continue;
        KorvaEngine_GameObject* gameObject =
            KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(child), G().gameObjectOf);
        if (!KorvaEngine_GameObject_get_activeInHierarchy(gameObject, G().activeInHierarchy))
            continue;
        int32_t found = ui_core::CollectComponentsOfKind(gameObject, G().ignorerClass, false, G().room, room);
        const bool inList = found < 0;
        if (inList)
        {
            if (ignorers == nullptr)
                ignorers = KorvaEngine_UI_ListPool_Shared_Get(G().componentsGet);
            KorvaEngine_Component_GetComponents_Type_Object(reinterpret_cast<KorvaEngine_Component*>(child),
                                                            korva_api::TypeObjectOf(G().ignorerClass),
                                                            reinterpret_cast<System_Object*>(ignorers), G().componentsOf);
            found = ignorers->size;
        }
        bool take = found == 0;
        for (int32_t j = 0; j < found && !take; ++j)
            take = !korva_api::CallVirtual<bool>(inList ? GroupListItem(ignorers, j) : room[size_t(j)], G().ignoreLayout);
        if (take)
            System_Collections_Generic_List_Shared_Add(children, reinterpret_cast<System_Object*>(child), G().childListAdd);
    }
    if (ignorers != nullptr)
        KorvaEngine_UI_ListPool_Shared_Release(ignorers, G().componentsRelease);
}

TV_BODY(KorvaEngine_UI_LayoutGroup_get_minWidth)
{
    (void)method;
    return self->m_TotalMinSize.x;
}

TV_BODY(KorvaEngine_UI_LayoutGroup_get_preferredWidth)
{
    (void)method;
    return self->m_TotalPreferredSize.x;
}

TV_BODY(KorvaEngine_UI_LayoutGroup_get_flexibleWidth)
{
    (void)method;
    return self->m_TotalFlexibleSize.x;
}

TV_BODY(KorvaEngine_UI_LayoutGroup_get_minHeight)
{
    (void)method;
    return self->m_TotalMinSize.y;
}

TV_BODY(KorvaEngine_UI_LayoutGroup_get_preferredHeight)
{
    (void)method;
    return self->m_TotalPreferredSize.y;
}

TV_BODY(KorvaEngine_UI_LayoutGroup_get_flexibleHeight)
{
    (void)method;
    return self->m_TotalFlexibleSize.y;
}

TV_BODY(KorvaEngine_UI_LayoutGroup_get_layoutPriority)
{
    (void)method;
    (void)self;
    return 0;
}

TV_BODY(KorvaEngine_UI_LayoutGroup_OnEnable)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutGroup_OnEnable);
    (void)method;
    KorvaEngine_UI_LayoutGroup_SetDirty(self, TV_METHOD(KorvaEngine.UI.LayoutGroup::SetDirty()));
}

TV_BODY(KorvaEngine_UI_LayoutGroup_OnDisable)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutGroup_OnDisable);
    (void)method;
    KorvaEngine_UI_LayoutRebuilder_MarkLayoutForRebuild(
        GroupRect(self), TV_METHOD(KorvaEngine.UI.LayoutRebuilder::MarkLayoutForRebuild(KorvaEngine.RectTransform)));
}

TV_BODY(KorvaEngine_UI_LayoutGroup_OnDidApplyAnimationProperties)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutGroup_OnDidApplyAnimationProperties);
    (void)method;
    KorvaEngine_UI_LayoutGroup_SetDirty(self, TV_METHOD(KorvaEngine.UI.LayoutGroup::SetDirty()));
}

TV_BODY(KorvaEngine_UI_LayoutGroup_GetTotalMinSize)
{
    (void)method;
    return GroupAxis(self->m_TotalMinSize, axis);
}

TV_BODY(KorvaEngine_UI_LayoutGroup_GetTotalPreferredSize)
{
    (void)method;
    return GroupAxis(self->m_TotalPreferredSize, axis);
}

TV_BODY(KorvaEngine_UI_LayoutGroup_GetTotalFlexibleSize)
{
    (void)method;
    return GroupAxis(self->m_TotalFlexibleSize, axis);
}

TV_BODY(KorvaEngine_UI_LayoutGroup_GetStartOffset)
{
    (void)method;
    const float required = requiredSpaceWithoutPadding + static_cast<float>(GroupPadding(self, axis));
    const float surplus = GroupAxis(GroupSize(GroupRect(self)), axis) - required;
    const int32_t lead = axis == 0 ? KorvaEngine_RectOffset_get_left(self->m_Padding, G().getLeft)
                                   : KorvaEngine_RectOffset_get_top(self->m_Padding, G().getTop);
    return static_cast<float>(lead) + surplus * GroupAlignment(self, axis);
}

TV_BODY(KorvaEngine_UI_LayoutGroup_SetLayoutInputForAxis)
{
    (void)method;
    (axis == 0 ? self->m_TotalMinSize.x : self->m_TotalMinSize.y) = totalMin;
    (axis == 0 ? self->m_TotalPreferredSize.x : self->m_TotalPreferredSize.y) = totalPreferred;
    (axis == 0 ? self->m_TotalFlexibleSize.x : self->m_TotalFlexibleSize.y) = totalFlexible;
}

// From the left edge (axis 0) or the top edge (axis 1).
TV_BODY(KorvaEngine_UI_LayoutGroup_SetChildAlongAxis_RectTransform_Int32_Single_Single)
{
    (void)method;
    (void)self;
    if (rect == nullptr)
        return;
    GroupPlaceFromEdge(rect, axis, pos, size);
}

TV_BODY(KorvaEngine_UI_LayoutGroup_SetChildAlongAxis_RectTransform_Int32_Single)
{
    (void)method;
    (void)self;
    if (rect == nullptr)
        return;
    GroupPlaceFromEdge(rect, axis, pos, GroupAxis(GroupSizeDelta(rect), axis));
}

TV_BODY(KorvaEngine_UI_LayoutGroup_get_isRootLayoutGroup)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutGroup_get_isRootLayoutGroup);
    (void)method;
    auto* parent = KorvaEngine_Transform_get_parent(reinterpret_cast<KorvaEngine_Transform*>(GroupRect(self)),
                                                    TV_METHOD(KorvaEngine.Transform::get_parent()));
    if (KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(parent), nullptr, G().equality))
        return true;
    return KorvaEngine_Component_GetComponent_Type(reinterpret_cast<KorvaEngine_Component*>(parent),
                                                   korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.UI.ILayoutGroup)),
                                                   TV_METHOD(KorvaEngine.Component::GetComponent(System.Type))) == nullptr;
}

TV_BODY(KorvaEngine_UI_LayoutGroup_OnRectTransformDimensionsChange)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutGroup_OnRectTransformDimensionsChange);
    (void)method;
    if (KorvaEngine_UI_LayoutGroup_get_isRootLayoutGroup(self, TV_METHOD(KorvaEngine.UI.LayoutGroup::get_isRootLayoutGroup())))
        KorvaEngine_UI_LayoutGroup_SetDirty(self, TV_METHOD(KorvaEngine.UI.LayoutGroup::SetDirty()));
}

TV_BODY(KorvaEngine_UI_LayoutGroup_OnTransformChildrenChanged)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutGroup_OnTransformChildrenChanged);
    (void)method;
    KorvaEngine_UI_LayoutGroup_SetDirty(self, TV_METHOD(KorvaEngine.UI.LayoutGroup::SetDirty()));
}

namespace
{
template <typename V> bool GroupValueEqual(V a, V b)
{
    if constexpr (std::is_floating_point_v<V>)
        return a == b || (a != a && b != b);
    else
        return a == b;
}

template <typename V> void GroupSetValue(KorvaEngine_UI_LayoutGroup* group, V* currentValue, V newValue)
{
    if (GroupValueEqual(*currentValue, newValue))
        return;
    *currentValue = newValue;
    KorvaEngine_UI_LayoutGroup_SetDirty(group, G().setDirty);
}
} // namespace

TV_BODY(KorvaEngine_UI_LayoutGroup_SetProperty_Boolean)
{
    (void)method;
    GroupSetValue(self, currentValue, newValue);
}

TV_BODY(KorvaEngine_UI_LayoutGroup_SetProperty_Int32)
{
    (void)method;
    GroupSetValue(self, currentValue, newValue);
}

TV_BODY(KorvaEngine_UI_LayoutGroup_SetProperty_Single)
{
    (void)method;
    GroupSetValue(self, currentValue, newValue);
}

// Vector2's Equals compares its components as floats do.
TV_BODY(KorvaEngine_UI_LayoutGroup_SetProperty_Vector2)
{
    (void)method;
    if (GroupValueEqual(currentValue->x, newValue.x) && GroupValueEqual(currentValue->y, newValue.y))
        return;
    *currentValue = newValue;
    KorvaEngine_UI_LayoutGroup_SetDirty(self, G().setDirty);
}

TV_BODY(KorvaEngine_UI_LayoutGroup_SetProperty_TextAnchor)
{
    (void)method;
    GroupSetValue(self, currentValue, newValue);
}

TV_BODY(KorvaEngine_UI_LayoutGroup_SetProperty_Corner)
{
    (void)method;
    GroupSetValue(self, currentValue, newValue);
}

TV_BODY(KorvaEngine_UI_LayoutGroup_SetProperty_Axis)
{
    (void)method;
    GroupSetValue(self, currentValue, newValue);
}

TV_BODY(KorvaEngine_UI_LayoutGroup_SetProperty_Constraint)
{
    (void)method;
    GroupSetValue(self, currentValue, newValue);
}

// if ((currentValue == null && newValue == null) || (currentValue != null && currentValue.Equals(newValue))) return;
TV_BODY(KorvaEngine_UI_LayoutGroup_SetProperty_Object)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutGroup_SetProperty_Object);
    (void)method;
    if (*currentValue == nullptr && newValue == nullptr)
        return;
    if (*currentValue != nullptr && korva_api::CallVirtual<bool>(*currentValue, TV_METHOD(System.Object::Equals(System.Object)), newValue))
        return;
    *currentValue = newValue;
    KorvaEngine_UI_LayoutGroup_SetDirty(self, G().setDirty);
}

TV_BODY(KorvaEngine_UI_LayoutGroup_SetDirty)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutGroup_SetDirty);
    (void)method;
    if (!korva_api::CallVirtual<bool>(self, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())))
        return;
    if (!KorvaEngine_UI_CanvasUpdateRegistry_IsRebuildingLayout(TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::IsRebuildingLayout())))
    {
        KorvaEngine_UI_LayoutRebuilder_MarkLayoutForRebuild(
            GroupRect(self), TV_METHOD(KorvaEngine.UI.LayoutRebuilder::MarkLayoutForRebuild(KorvaEngine.RectTransform)));
        return;
    }
    auto* routine = KorvaEngine_UI_LayoutGroup_DelayedSetDirty(
        GroupRect(self), TV_METHOD(KorvaEngine.UI.LayoutGroup::DelayedSetDirty(KorvaEngine.RectTransform)));
    KorvaEngine_MonoBehaviour_StartCoroutine_IEnumerator(
        reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), routine,
        TV_METHOD(KorvaEngine.MonoBehaviour::StartCoroutine(System.Collections.IEnumerator)));
}

TV_BODY(KorvaEngine_UI_LayoutGroup_DelayedSetDirty)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutGroup_DelayedSetDirty);
    (void)method;
    auto* routine = reinterpret_cast<KorvaEngine_UI_LayoutGroupDelayedSetDirty*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.LayoutGroupDelayedSetDirty)));
    KorvaEngine_UI_LayoutGroupDelayedSetDirty_ctor(routine, rectTransform,
                                                   TV_METHOD(KorvaEngine.UI.LayoutGroupDelayedSetDirty::.ctor(KorvaEngine.RectTransform)));
    return reinterpret_cast<System_Object*>(routine);
}

TV_BODY(KorvaEngine_UI_LayoutGroupDelayedSetDirty_ctor)
{
    (void)method;
    self->m_RectTransform = rectTransform;
    self->m_State = 0;
}

// State 0 yields the frame; 1 marks and finishes; -1 once done.
TV_BODY(KorvaEngine_UI_LayoutGroupDelayedSetDirty_MoveNext)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutGroupDelayedSetDirty_MoveNext);
    (void)method;
    if (self->m_State == 0)
    {
        self->m_Current = nullptr;
        self->m_State = 1;
        return true;
    }
    if (self->m_State != 1)
        return false;
    self->m_State = -1;
    KorvaEngine_UI_LayoutRebuilder_MarkLayoutForRebuild(
        self->m_RectTransform, TV_METHOD(KorvaEngine.UI.LayoutRebuilder::MarkLayoutForRebuild(KorvaEngine.RectTransform)));
    return false;
}

TV_BODY(KorvaEngine_UI_LayoutGroupDelayedSetDirty_get_Current)
{
    (void)method;
    return self->m_Current;
}

TV_BODY(KorvaEngine_UI_LayoutGroupDelayedSetDirty_Reset)
{
    (void)self;
    (void)method;
    tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetNotSupportedException("A delayed layout marking cannot be reset."));
}

TV_BODY(KorvaEngine_UI_LayoutGroupDelayedSetDirty_Dispose)
{
    (void)method;
    self->m_State = -1;
}

TV_BODY(KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_ctor);
    (void)method;
    self->m_ChildForceExpandWidth = true;
    self->m_ChildForceExpandHeight = true;
    self->m_ChildControlWidth = true;
    self->m_ChildControlHeight = true;
    KorvaEngine_UI_LayoutGroup_ctor(reinterpret_cast<KorvaEngine_UI_LayoutGroup*>(self), TV_METHOD(KorvaEngine.UI.LayoutGroup::.ctor()));
}

namespace
{
void GroupSet(KorvaEngine_UI_HorizontalOrVerticalLayoutGroup* group, float& field, float value)
{
    KorvaEngine_UI_LayoutGroup_SetProperty_Single(reinterpret_cast<KorvaEngine_UI_LayoutGroup*>(group), &field, value, nullptr);
}

void GroupSet(KorvaEngine_UI_HorizontalOrVerticalLayoutGroup* group, bool& field, bool value)
{
    KorvaEngine_UI_LayoutGroup_SetProperty_Boolean(reinterpret_cast<KorvaEngine_UI_LayoutGroup*>(group), &field, value, nullptr);
}
} // namespace

TV_BODY(KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_get_spacing)
{
    (void)method;
    return self->m_Spacing;
}

TV_BODY(KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_set_spacing)
{
    TV_METHOD_INIT(KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_set_spacing);
    (void)method;
    GroupSet(self, self->m_Spacing, value);
}

TV_BODY(KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_get_childForceExpandWidth)
{
    (void)method;
    return korva_api::StoredBool(self->m_ChildForceExpandWidth);
}

TV_BODY(KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_set_childForceExpandWidth)
{
    TV_METHOD_INIT(KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_set_childForceExpandWidth);
    (void)method;
    GroupSet(self, self->m_ChildForceExpandWidth, value);
}

TV_BODY(KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_get_childForceExpandHeight)
{
    (void)method;
    return korva_api::StoredBool(self->m_ChildForceExpandHeight);
}

TV_BODY(KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_set_childForceExpandHeight)
{
    TV_METHOD_INIT(KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_set_childForceExpandHeight);
    (void)method;
    GroupSet(self, self->m_ChildForceExpandHeight, value);
}

TV_BODY(KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_get_childControlWidth)
{
    (void)method;
    return korva_api::StoredBool(self->m_ChildControlWidth);
}

TV_BODY(KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_set_childControlWidth)
{
    TV_METHOD_INIT(KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_set_childControlWidth);
    (void)method;
    GroupSet(self, self->m_ChildControlWidth, value);
}

TV_BODY(KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_get_childControlHeight)
{
    (void)method;
    return korva_api::StoredBool(self->m_ChildControlHeight);
}

TV_BODY(KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_set_childControlHeight)
{
    TV_METHOD_INIT(KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_set_childControlHeight);
    (void)method;
    GroupSet(self, self->m_ChildControlHeight, value);
}

namespace
{
struct RowSettings
{
    float pad;
    bool controlSize;
    bool forceExpand;
    bool across;
};

RowSettings GroupRow(KorvaEngine_UI_HorizontalOrVerticalLayoutGroup* group, int32_t axis, bool isVertical)
{
    auto* base = reinterpret_cast<KorvaEngine_UI_LayoutGroup*>(group);
    return RowSettings{static_cast<float>(GroupPadding(base, axis)), axis == 0 ? group->m_ChildControlWidth : group->m_ChildControlHeight,
                       axis == 0 ? group->m_ChildForceExpandWidth : group->m_ChildForceExpandHeight, isVertical != (axis == 1)};
}
} // namespace

TV_BODY(KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_CalcAlongAxis)
{
    (void)method;
    auto* base = reinterpret_cast<KorvaEngine_UI_LayoutGroup*>(self);
    const RowSettings row = GroupRow(self, axis, isVertical);
    float totalMin = row.pad;
    float totalPreferred = row.pad;
    float totalFlexible = 0.0f;
    GroupList* children = GroupChildren(base);
    for (int32_t i = 0; i < children->size; ++i)
    {
        const ChildSizes sizes = GroupChildSizes(reinterpret_cast<KorvaEngine_RectTransform*>(GroupListItem(children, i)), axis,
                                                 row.controlSize, row.forceExpand);
        if (row.across)
        {
            totalMin = std::max(sizes.min + row.pad, totalMin);
            totalPreferred = std::max(sizes.preferred + row.pad, totalPreferred);
            totalFlexible = std::max(sizes.flexible, totalFlexible);
        }
        else
        {
            totalMin += sizes.min + self->m_Spacing;
            totalPreferred += sizes.preferred + self->m_Spacing;
            totalFlexible += sizes.flexible;
        }
    }
    if (!row.across && children->size > 0)
    {
        totalMin -= self->m_Spacing;
        totalPreferred -= self->m_Spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    KorvaEngine_UI_LayoutGroup_SetLayoutInputForAxis(base, totalMin, totalPreferred, totalFlexible, axis, nullptr);
}

// Between the minimum and the preferred sizes the children grow together by
// one fraction; beyond the preferred size the surplus goes by flexibility;
// without flexible children the row aligns inside the surplus.
TV_BODY(KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_SetChildrenAlongAxis)
{
    (void)method;
    auto* base = reinterpret_cast<KorvaEngine_UI_LayoutGroup*>(self);
    const RowSettings row = GroupRow(self, axis, isVertical);
    const float size = GroupAxis(GroupSize(GroupRect(base)), axis);
    const float alignment = GroupAlignment(base, axis);
    GroupList* children = GroupChildren(base);
    auto place = [&](KorvaEngine_RectTransform* child, float pos, float childSize)
    {
        if (row.controlSize)
            KorvaEngine_UI_LayoutGroup_SetChildAlongAxis_RectTransform_Int32_Single_Single(base, child, axis, pos, childSize, nullptr);
        else
            KorvaEngine_UI_LayoutGroup_SetChildAlongAxis_RectTransform_Int32_Single(
                base, child, axis, pos + (childSize - GroupAxis(GroupSizeDelta(child), axis)) * alignment, nullptr);
    };
    if (row.across)
    {
        const float inner = size - row.pad;
        for (int32_t i = 0; i < children->size; ++i)
        {
            auto* child = reinterpret_cast<KorvaEngine_RectTransform*>(GroupListItem(children, i));
            const ChildSizes sizes = GroupChildSizes(child, axis, row.controlSize, row.forceExpand);
            float required = std::max(inner, sizes.min);
            required = std::min(required, sizes.flexible > 0.0f ? size : sizes.preferred);
            const float start = KorvaEngine_UI_LayoutGroup_GetStartOffset(base, axis, required, nullptr);
            if (row.controlSize)
                place(child, start, required);
            else
                KorvaEngine_UI_LayoutGroup_SetChildAlongAxis_RectTransform_Int32_Single(
                    base, child, axis, start + (required - GroupAxis(GroupSizeDelta(child), axis)) * alignment, nullptr);
        }
        return;
    }
    const float totalMin = GroupAxis(base->m_TotalMinSize, axis);
    const float totalPreferred = GroupAxis(base->m_TotalPreferredSize, axis);
    const float totalFlexible = GroupAxis(base->m_TotalFlexibleSize, axis);
    float pos = static_cast<float>(axis == 0 ? KorvaEngine_RectOffset_get_left(base->m_Padding, G().getLeft)
                                             : KorvaEngine_RectOffset_get_top(base->m_Padding, G().getTop));
    if (totalFlexible == 0.0f && totalPreferred < size)
        pos = KorvaEngine_UI_LayoutGroup_GetStartOffset(base, axis, totalPreferred - row.pad, nullptr);
    float t = 0.0f;
    if (totalMin != totalPreferred)
        t = std::clamp((size - totalMin) / (totalPreferred - totalMin), 0.0f, 1.0f);
    float per = 0.0f;
    if (size > totalPreferred && totalFlexible > 0.0f)
        per = (size - totalPreferred) / totalFlexible;
    for (int32_t i = 0; i < children->size; ++i)
    {
        auto* child = reinterpret_cast<KorvaEngine_RectTransform*>(GroupListItem(children, i));
        const ChildSizes sizes = GroupChildSizes(child, axis, row.controlSize, row.forceExpand);
        const float childSize = sizes.min + (sizes.preferred - sizes.min) * t + sizes.flexible * per;
        place(child, pos, childSize);
        pos += childSize + self->m_Spacing;
    }
}

TV_BODY(KorvaEngine_UI_HorizontalLayoutGroup_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_HorizontalLayoutGroup_ctor);
    (void)method;
    KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_ctor(reinterpret_cast<KorvaEngine_UI_HorizontalOrVerticalLayoutGroup*>(self),
                                                        TV_METHOD(KorvaEngine.UI.HorizontalOrVerticalLayoutGroup::.ctor()));
}

TV_BODY(KorvaEngine_UI_HorizontalLayoutGroup_CalculateLayoutInputHorizontal)
{
    (void)method;
    KorvaEngine_UI_LayoutGroup_CalculateLayoutInputHorizontal(reinterpret_cast<KorvaEngine_UI_LayoutGroup*>(self), nullptr);
    KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_CalcAlongAxis(reinterpret_cast<KorvaEngine_UI_HorizontalOrVerticalLayoutGroup*>(self), 0,
                                                                 false, nullptr);
}

TV_BODY(KorvaEngine_UI_HorizontalLayoutGroup_CalculateLayoutInputVertical)
{
    (void)method;
    KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_CalcAlongAxis(reinterpret_cast<KorvaEngine_UI_HorizontalOrVerticalLayoutGroup*>(self), 1,
                                                                 false, nullptr);
}

TV_BODY(KorvaEngine_UI_HorizontalLayoutGroup_SetLayoutHorizontal)
{
    (void)method;
    KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_SetChildrenAlongAxis(
        reinterpret_cast<KorvaEngine_UI_HorizontalOrVerticalLayoutGroup*>(self), 0, false, nullptr);
}

TV_BODY(KorvaEngine_UI_HorizontalLayoutGroup_SetLayoutVertical)
{
    (void)method;
    KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_SetChildrenAlongAxis(
        reinterpret_cast<KorvaEngine_UI_HorizontalOrVerticalLayoutGroup*>(self), 1, false, nullptr);
}

TV_BODY(KorvaEngine_UI_VerticalLayoutGroup_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_VerticalLayoutGroup_ctor);
    (void)method;
    KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_ctor(reinterpret_cast<KorvaEngine_UI_HorizontalOrVerticalLayoutGroup*>(self),
                                                        TV_METHOD(KorvaEngine.UI.HorizontalOrVerticalLayoutGroup::.ctor()));
}

TV_BODY(KorvaEngine_UI_VerticalLayoutGroup_CalculateLayoutInputHorizontal)
{
    (void)method;
    KorvaEngine_UI_LayoutGroup_CalculateLayoutInputHorizontal(reinterpret_cast<KorvaEngine_UI_LayoutGroup*>(self), nullptr);
    KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_CalcAlongAxis(reinterpret_cast<KorvaEngine_UI_HorizontalOrVerticalLayoutGroup*>(self), 0,
                                                                 true, nullptr);
}

TV_BODY(KorvaEngine_UI_VerticalLayoutGroup_CalculateLayoutInputVertical)
{
    (void)method;
    KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_CalcAlongAxis(reinterpret_cast<KorvaEngine_UI_HorizontalOrVerticalLayoutGroup*>(self), 1,
                                                                 true, nullptr);
}

TV_BODY(KorvaEngine_UI_VerticalLayoutGroup_SetLayoutHorizontal)
{
    (void)method;
    KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_SetChildrenAlongAxis(
        reinterpret_cast<KorvaEngine_UI_HorizontalOrVerticalLayoutGroup*>(self), 0, true, nullptr);
}

TV_BODY(KorvaEngine_UI_VerticalLayoutGroup_SetLayoutVertical)
{
    (void)method;
    KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_SetChildrenAlongAxis(
        reinterpret_cast<KorvaEngine_UI_HorizontalOrVerticalLayoutGroup*>(self), 1, true, nullptr);
}

TV_BODY(KorvaEngine_UI_GridLayoutGroup_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_GridLayoutGroup_ctor);
    (void)method;
    self->m_CellSize = KorvaEngine_Vector2{100.0f, 100.0f};
    self->m_ConstraintCount = 2;
    KorvaEngine_UI_LayoutGroup_ctor(reinterpret_cast<KorvaEngine_UI_LayoutGroup*>(self), TV_METHOD(KorvaEngine.UI.LayoutGroup::.ctor()));
}

namespace
{
constexpr int32_t kGridFixedColumnCount = 1;
constexpr int32_t kGridFixedRowCount = 2;
constexpr int32_t kGridHorizontal = 0;

KorvaEngine_UI_LayoutGroup* GridBase(KorvaEngine_UI_GridLayoutGroup* grid)
{
    return reinterpret_cast<KorvaEngine_UI_LayoutGroup*>(grid);
}

// A stored count below 1 lays out as 1, as the setter would store it.
int32_t GridCount(const KorvaEngine_UI_GridLayoutGroup* grid)
{
    return std::max(1, grid->m_ConstraintCount);
}

// ceiling(n / count - 0.001) in single precision.
int32_t GridCeilCount(int32_t n, int32_t count)
{
    return static_cast<int32_t>(std::ceil(static_cast<float>(n) / static_cast<float>(count) - 0.001f));
}

int32_t GridCeilDiv(int32_t n, int32_t d)
{
    return static_cast<int32_t>(std::ceil(static_cast<float>(n) / static_cast<float>(d)));
}

// How many cells fit along an axis of the given length; unbounded for a
// cell-plus-spacing that is not positive.
int32_t GridFit(float length, float padding, float cell, float spacing)
{
    if (cell + spacing <= 0.0f)
        return std::numeric_limits<int32_t>::max();
    const float fit = std::floor((length - padding + spacing + 0.001f) / (cell + spacing));
    if (!(fit >= 1.0f))
        return 1;
    return fit >= 2147483520.0f ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(fit);
}

int32_t GridClamp(int32_t value, int32_t low, int32_t high)
{
    if (value < low)
        return low;
    return value > high ? high : value;
}
} // namespace

TV_BODY(KorvaEngine_UI_GridLayoutGroup_get_startCorner)
{
    (void)method;
    return self->m_StartCorner;
}

TV_BODY(KorvaEngine_UI_GridLayoutGroup_set_startCorner)
{
    (void)method;
    KorvaEngine_UI_LayoutGroup_SetProperty_Corner(GridBase(self), &self->m_StartCorner, value, nullptr);
}

TV_BODY(KorvaEngine_UI_GridLayoutGroup_get_startAxis)
{
    (void)method;
    return self->m_StartAxis;
}

TV_BODY(KorvaEngine_UI_GridLayoutGroup_set_startAxis)
{
    (void)method;
    KorvaEngine_UI_LayoutGroup_SetProperty_Axis(GridBase(self), &self->m_StartAxis, value, nullptr);
}

TV_BODY(KorvaEngine_UI_GridLayoutGroup_get_cellSize)
{
    (void)method;
    return self->m_CellSize;
}

TV_BODY(KorvaEngine_UI_GridLayoutGroup_set_cellSize)
{
    (void)method;
    KorvaEngine_UI_LayoutGroup_SetProperty_Vector2(GridBase(self), &self->m_CellSize, value, nullptr);
}

TV_BODY(KorvaEngine_UI_GridLayoutGroup_get_spacing)
{
    (void)method;
    return self->m_Spacing;
}

TV_BODY(KorvaEngine_UI_GridLayoutGroup_set_spacing)
{
    (void)method;
    KorvaEngine_UI_LayoutGroup_SetProperty_Vector2(GridBase(self), &self->m_Spacing, value, nullptr);
}

TV_BODY(KorvaEngine_UI_GridLayoutGroup_get_constraint)
{
    (void)method;
    return self->m_Constraint;
}

TV_BODY(KorvaEngine_UI_GridLayoutGroup_set_constraint)
{
    (void)method;
    KorvaEngine_UI_LayoutGroup_SetProperty_Constraint(GridBase(self), &self->m_Constraint, value, nullptr);
}

TV_BODY(KorvaEngine_UI_GridLayoutGroup_get_constraintCount)
{
    (void)method;
    return self->m_ConstraintCount;
}

TV_BODY(KorvaEngine_UI_GridLayoutGroup_set_constraintCount)
{
    (void)method;
    KorvaEngine_UI_LayoutGroup_SetProperty_Int32(GridBase(self), &self->m_ConstraintCount, std::max(1, value), nullptr);
}

TV_BODY(KorvaEngine_UI_GridLayoutGroup_CalculateLayoutInputHorizontal)
{
    (void)method;
    KorvaEngine_UI_LayoutGroup* base = GridBase(self);
    KorvaEngine_UI_LayoutGroup_CalculateLayoutInputHorizontal(base, nullptr);
    const int32_t n = GroupChildren(base)->size;
    int32_t minColumns = 1;
    int32_t preferredColumns = 1;
    if (self->m_Constraint == kGridFixedColumnCount)
        minColumns = preferredColumns = GridCount(self);
    else if (self->m_Constraint == kGridFixedRowCount)
        minColumns = preferredColumns = GridCeilCount(n, GridCount(self));
    else
        preferredColumns = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<float>(n))));
    const float padding = static_cast<float>(GroupPadding(base, 0));
    const float step = self->m_CellSize.x + self->m_Spacing.x;
    KorvaEngine_UI_LayoutGroup_SetLayoutInputForAxis(base, padding + step * static_cast<float>(minColumns) - self->m_Spacing.x,
                                                     padding + step * static_cast<float>(preferredColumns) - self->m_Spacing.x, -1.0f, 0,
                                                     nullptr);
}

TV_BODY(KorvaEngine_UI_GridLayoutGroup_CalculateLayoutInputVertical)
{
    (void)method;
    KorvaEngine_UI_LayoutGroup* base = GridBase(self);
    const int32_t n = GroupChildren(base)->size;
    int32_t rows = 0;
    if (self->m_Constraint == kGridFixedColumnCount)
        rows = GridCeilCount(n, GridCount(self));
    else if (self->m_Constraint == kGridFixedRowCount)
        rows = GridCount(self);
    else
    {
        const float width = GroupSize(GroupRect(base)).x;
        const float fit = std::floor((width - static_cast<float>(GroupPadding(base, 0)) + self->m_Spacing.x + 0.001f) /
                                     (self->m_CellSize.x + self->m_Spacing.x));
        const int32_t columns = fit >= 1.0f ? (fit >= 2147483520.0f ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(fit)) : 1;
        rows = GridCeilDiv(n, columns);
    }
    const float total =
        static_cast<float>(GroupPadding(base, 1)) + (self->m_CellSize.y + self->m_Spacing.y) * static_cast<float>(rows) - self->m_Spacing.y;
    KorvaEngine_UI_LayoutGroup_SetLayoutInputForAxis(base, total, total, -1.0f, 1, nullptr);
}

TV_BODY(KorvaEngine_UI_GridLayoutGroup_SetLayoutHorizontal)
{
    (void)method;
    KorvaEngine_UI_GridLayoutGroup_SetCellsAlongAxis(self, 0, nullptr);
}

TV_BODY(KorvaEngine_UI_GridLayoutGroup_SetLayoutVertical)
{
    (void)method;
    KorvaEngine_UI_GridLayoutGroup_SetCellsAlongAxis(self, 1, nullptr);
}

TV_BODY(KorvaEngine_UI_GridLayoutGroup_SetCellsAlongAxis)
{
    (void)method;
    KorvaEngine_UI_LayoutGroup* base = GridBase(self);
    GroupList* children = GroupChildren(base);
    const int32_t n = children->size;
    if (axis == 0)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            auto* child = reinterpret_cast<KorvaEngine_RectTransform*>(GroupListItem(children, i));
            GroupSetAnchorMin(child, KorvaEngine_Vector2{0.0f, 1.0f});
            GroupSetAnchorMax(child, KorvaEngine_Vector2{0.0f, 1.0f});
            GroupSetSizeDelta(child, self->m_CellSize);
        }
        return;
    }
    const KorvaEngine_Vector2 size = GroupSize(GroupRect(base));
    const float padX = static_cast<float>(GroupPadding(base, 0));
    const float padY = static_cast<float>(GroupPadding(base, 1));
    int32_t cellsX = 1;
    int32_t cellsY = 1;
    if (self->m_Constraint == kGridFixedColumnCount)
    {
        cellsX = GridCount(self);
        cellsY = GridCeilCount(n, cellsX);
    }
    else if (self->m_Constraint == kGridFixedRowCount)
    {
        cellsY = GridCount(self);
        cellsX = GridCeilCount(n, cellsY);
    }
    else
    {
        cellsX = GridFit(size.x, padX, self->m_CellSize.x, self->m_Spacing.x);
        cellsY = GridFit(size.y, padY, self->m_CellSize.y, self->m_Spacing.y);
    }
    const bool horizontal = self->m_StartAxis == kGridHorizontal;
    const int32_t perMain = std::max(1, horizontal ? cellsX : cellsY);
    int32_t actualX = 0;
    int32_t actualY = 0;
    if (horizontal)
    {
        actualX = GridClamp(cellsX, 1, n);
        actualY = GridClamp(cellsY, 1, GridCeilDiv(n, perMain));
    }
    else
    {
        actualY = GridClamp(cellsY, 1, n);
        actualX = GridClamp(cellsX, 1, GridCeilDiv(n, perMain));
    }
    const float requiredX = static_cast<float>(actualX) * self->m_CellSize.x + static_cast<float>(actualX - 1) * self->m_Spacing.x;
    const float requiredY = static_cast<float>(actualY) * self->m_CellSize.y + static_cast<float>(actualY - 1) * self->m_Spacing.y;
    const float startX = KorvaEngine_UI_LayoutGroup_GetStartOffset(base, 0, requiredX, nullptr);
    const float startY = KorvaEngine_UI_LayoutGroup_GetStartOffset(base, 1, requiredY, nullptr);
    const int32_t corner = static_cast<int32_t>(self->m_StartCorner);
    for (int32_t i = 0; i < n; ++i)
    {
        int32_t px = horizontal ? i % perMain : i / perMain;
        int32_t py = horizontal ? i / perMain : i % perMain;
        if (corner % 2 == 1)
            px = actualX - 1 - px;
        if (corner / 2 == 1)
            py = actualY - 1 - py;
        auto* child = reinterpret_cast<KorvaEngine_RectTransform*>(GroupListItem(children, i));
        KorvaEngine_UI_LayoutGroup_SetChildAlongAxis_RectTransform_Int32_Single_Single(
            base, child, 0, startX + (self->m_CellSize.x + self->m_Spacing.x) * static_cast<float>(px), self->m_CellSize.x, nullptr);
        KorvaEngine_UI_LayoutGroup_SetChildAlongAxis_RectTransform_Int32_Single_Single(
            base, child, 1, startY + (self->m_CellSize.y + self->m_Spacing.y) * static_cast<float>(py), self->m_CellSize.y, nullptr);
    }
}
