// Internal calls of KorvaEngine.RectTransform and KorvaEngine.RectTransformUtility,
// and the managed call through which rect transforms ask for their driven
// properties to be reapplied. Values cross by address in the engine's layout
// (two floats; four floats x, y, width, height).

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBindings/RectTransformScriptingCalls.h"
#include "Runtime/Services/Canvas.h"
#include "Runtime/ScriptingBindings/UIBindingsCommon.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/RectTransformServices.h"

// Connects rect transforms with scripts in both directions. Calls from scripts resolve the wrapper
// to its native rect transform, or pass optional objects to the canvas services, and copy values
// through the addresses the script supplies. In the other direction, an object installed in the UI
// module invokes a managed method when a rect transform asks for its driven properties to be
// reapplied. That object has to be installed before such requests can reach scripts, and removed
// when the scripting side goes away.
struct KorvaEngine_Camera;
struct KorvaEngine_Canvas;
struct KorvaEngine_Rect;
struct KorvaEngine_RectTransform;
struct KorvaEngine_Transform;
struct KorvaEngine_Vector2;

namespace
{
// "SendReapplyDrivenProperties" of the managed RectTransform, with the rect
// transform's wrapper; an exception it raises is logged against the rect
// transform.
class ManagedRectTransformScriptingCalls : public UI::RectTransformScriptingCalls
{
public:
    // Does nothing when the managed method was not found or the rect transform has no wrapper, so
    // a request without a script side to receive it is dropped silently.
    void SendReapplyDrivenProperties(UI::RectTransform& rectTransform) override
    {
        const ScriptingMethodPtr method = GetCommonScriptingClasses().sendReapplyDrivenProperties;
        if (method.IsNull())
            return;
        ScriptingObjectPtr wrapper = ScriptingWrapperFor(&rectTransform);
        if (wrapper == nullptr)
            return;
        ScriptingInvocation invocation(method);
        // The wrapper is the only argument; the managed method is static and learns from it which
        // rect transform is meant.
        invocation.AddObject(wrapper);
        invocation.SetInstanceID(rectTransform.GetInstanceID());
        // Receives what the script raises. It is not examined afterwards, so the caller gets no
        // sign that the managed method failed.
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
    }
};

// Has static storage because the UI module keeps only a pointer to it between install and remove.
// It holds no state, so one object serves all rect transforms.
ManagedRectTransformScriptingCalls s_ManagedRectTransformScriptingCalls;
} // namespace

void InstallRectTransformScriptingCalls()
{
    // Replaces whatever was installed before; installing twice leaves the same pointer in place.
    UI::SetRectTransformScriptingCalls(&s_ManagedRectTransformScriptingCalls);
}

void RemoveRectTransformScriptingCalls()
{
    // The comparison keeps an implementation that someone else installed later from being dropped
    // by this removal.
    if (UI::GetRectTransformScriptingCalls() == &s_ManagedRectTransformScriptingCalls)
        UI::SetRectTransformScriptingCalls(nullptr);
}

namespace korva::icalls::KorvaEngine::RectTransform
{
void INTERNAL_get_rect(KorvaEngine_RectTransform* self, KorvaEngine_Rect* value)
{
    // Resolving yields a reference, so this accessor and those below have no null case of their
    // own, unlike the utility calls further down, which take optional pointers.
    bindings::WriteValue(value, bindings::ResolveNativeObject<::UI::RectTransform>(self).GetRect());
}

void INTERNAL_get_anchorMin(KorvaEngine_RectTransform* self, KorvaEngine_Vector2* value)
{
    bindings::WriteValue(value, bindings::ResolveNativeObject<::UI::RectTransform>(self).GetAnchorMin());
}

void INTERNAL_set_anchorMin(KorvaEngine_RectTransform* self, KorvaEngine_Vector2* value)
{
    // The two floats are copied out of the script's memory before the setter runs, so the address
    // is needed only during the call.
    bindings::ResolveNativeObject<::UI::RectTransform>(self).SetAnchorMin(bindings::ReadValue<Vector2f>(value));
}

void INTERNAL_get_anchorMax(KorvaEngine_RectTransform* self, KorvaEngine_Vector2* value)
{
    bindings::WriteValue(value, bindings::ResolveNativeObject<::UI::RectTransform>(self).GetAnchorMax());
}

void INTERNAL_set_anchorMax(KorvaEngine_RectTransform* self, KorvaEngine_Vector2* value)
{
    bindings::ResolveNativeObject<::UI::RectTransform>(self).SetAnchorMax(bindings::ReadValue<Vector2f>(value));
}

void INTERNAL_get_anchoredPosition(KorvaEngine_RectTransform* self, KorvaEngine_Vector2* value)
{
    bindings::WriteValue(value, bindings::ResolveNativeObject<::UI::RectTransform>(self).GetAnchoredPosition());
}

void INTERNAL_set_anchoredPosition(KorvaEngine_RectTransform* self, KorvaEngine_Vector2* value)
{
    bindings::ResolveNativeObject<::UI::RectTransform>(self).SetAnchoredPosition(bindings::ReadValue<Vector2f>(value));
}

void INTERNAL_get_sizeDelta(KorvaEngine_RectTransform* self, KorvaEngine_Vector2* value)
{
    bindings::WriteValue(value, bindings::ResolveNativeObject<::UI::RectTransform>(self).GetSizeDelta());
}

void INTERNAL_set_sizeDelta(KorvaEngine_RectTransform* self, KorvaEngine_Vector2* value)
{
    bindings::ResolveNativeObject<::UI::RectTransform>(self).SetSizeDelta(bindings::ReadValue<Vector2f>(value));
}

void INTERNAL_get_pivot(KorvaEngine_RectTransform* self, KorvaEngine_Vector2* value)
{
    bindings::WriteValue(value, bindings::ResolveNativeObject<::UI::RectTransform>(self).GetPivot());
}

void INTERNAL_set_pivot(KorvaEngine_RectTransform* self, KorvaEngine_Vector2* value)
{
    bindings::ResolveNativeObject<::UI::RectTransform>(self).SetPivot(bindings::ReadValue<Vector2f>(value));
}
} // namespace korva::icalls::KorvaEngine::RectTransform

namespace korva::icalls::KorvaEngine::RectTransformUtility
{
// The rect transform and the camera may both be absent and then reach the canvas services as null
// pointers, which decide what that means. The camera is passed as a plain Object, so this code
// needs no camera type.
int32_t INTERNAL_CALL_RectangleContainsScreenPoint(KorvaEngine_RectTransform* rect, KorvaEngine_Vector2* screenPoint,
                                                   KorvaEngine_Camera* cam)
{
    return bindings::BooleanResult(GetCanvasServices().RectangleContainsScreenPoint(
        bindings::ReadOptionalNativeObject<::UI::RectTransform>(rect), bindings::ReadValue<Vector2f>(screenPoint),
        bindings::ReadOptionalNativeObject<::Object>(cam)));
}

void INTERNAL_CALL_PixelAdjustPoint(KorvaEngine_Vector2* point, KorvaEngine_Transform* elementTransform, KorvaEngine_Canvas* canvas,
                                    KorvaEngine_Vector2* value)
{
    // The adjusted point is computed before anything is written, so point and value may be the
    // same address.
    bindings::WriteValue(value, GetCanvasServices().PixelAdjustPoint(bindings::ReadValue<Vector2f>(point),
                                                                     bindings::ReadOptionalNativeObject<::Transform>(elementTransform),
                                                                     bindings::ReadOptionalNativeObject<::Object>(canvas)));
}

void INTERNAL_CALL_PixelAdjustRect(KorvaEngine_RectTransform* rectTransform, KorvaEngine_Canvas* canvas, KorvaEngine_Rect* value)
{
    // Only the rect transform and canvas go in; the rectangle to adjust is not an argument, so the
    // service has to take it from the rect transform.
    bindings::WriteValue(value, GetCanvasServices().PixelAdjustRect(bindings::ReadOptionalNativeObject<::UI::RectTransform>(rectTransform),
                                                                    bindings::ReadOptionalNativeObject<::Object>(canvas)));
}
} // namespace korva::icalls::KorvaEngine::RectTransformUtility
