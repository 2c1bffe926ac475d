#pragma once

#include <cstdint>

#include "Runtime/Curves/Color.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Objects/Object.h"

class Transform;

namespace UI
{
class RectTransform;
}

// What the internal calls of canvases, canvas groups, canvas renderers and the
// rect-transform utilities need of the canvas UI module. The module installs
// its own at start-up; the defaults stand for a player without it: no
// canvases, nothing drawn. Engine objects of classes not built yet come as
// Object. Main thread.
class CanvasServices
{
public:
    virtual ~CanvasServices() = default;

    // ---- Canvases ------------------------------------------------------------------

    virtual int32_t GetRenderMode(Object& /*canvas*/) { return 0; }
    // The camera reference kept at the root canvas; 0 for none.
    virtual InstanceID GetWorldCamera(Object& /*canvas*/) { return 0; }
    virtual void SetScaleFactor(Object& /*canvas*/, float /*value*/) {}
    virtual void SetReferencePixelsPerUnit(Object& /*canvas*/, float /*value*/) {}
    virtual bool GetPixelPerfect(Object& /*canvas*/) { return false; }
    virtual void SetOverrideSorting(Object& /*canvas*/, bool /*value*/) {}
    virtual void SetSortingOrder(Object& /*canvas*/, int16_t /*order*/) {}
    virtual int32_t GetTargetDisplay(Object& /*canvas*/) { return 0; }
    virtual int32_t GetSortingLayerID(Object& /*canvas*/) { return 0; }
    virtual void SetSortingLayerID(Object& /*canvas*/, int32_t /*id*/) {}
    virtual Object* GetDefaultCanvasMaterial() { return nullptr; }
    virtual Object* GetETC1SupportedCanvasMaterial() { return nullptr; }
    // The canvas's own fields.
    virtual Object* GetParentCanvas(Object& /*canvas*/) { return nullptr; }
    virtual bool GetOverrideSorting(Object& /*canvas*/) { return false; }
    virtual int16_t GetSortingOrder(Object& /*canvas*/) { return 0; }
    virtual float GetScaleFactor(Object& /*canvas*/) { return 0.0f; }
    virtual float GetReferencePixelsPerUnit(Object& /*canvas*/) { return 0.0f; }
    // The canvas's position in the canvas manager's list.
    virtual int32_t GetRenderOrder(Object& /*canvas*/) { return 0; }

    // ---- Canvas groups ---------------------------------------------------------------

    virtual void SetAlpha(Object& /*group*/, float /*alpha*/) {}
    // The group's own fields.
    virtual float GetAlpha(Object& /*group*/) { return 0.0f; }
    virtual bool GetInteractable(Object& /*group*/) { return false; }
    virtual bool GetBlocksRaycasts(Object& /*group*/) { return false; }
    virtual bool GetIgnoreParentGroups(Object& /*group*/) { return false; }

    // ---- Canvas renderers ------------------------------------------------------------

    virtual void SetColor(Object& /*renderer*/, const ColorRGBAf& /*color*/) {}
    virtual ColorRGBAf GetColor(Object& /*renderer*/) { return {}; }
    virtual void EnableRectClipping(Object& /*renderer*/, const Rectf& /*rect*/) {}
    virtual void DisableRectClipping(Object& /*renderer*/) {}
    // Marks the canvas batch dirty when the value changes.
    virtual void SetHasPopInstruction(Object& /*renderer*/, bool /*value*/) {}
    virtual void SetMaterialCount(Object& /*renderer*/, int32_t /*count*/) {}
    // Material, texture and mesh arguments are null for none.
    virtual void SetMaterial(Object& /*renderer*/, Object* /*material*/, int32_t /*index*/) {}
    virtual void SetPopMaterialCount(Object& /*renderer*/, int32_t /*count*/) {}
    virtual void SetPopMaterial(Object& /*renderer*/, Object* /*material*/, int32_t /*index*/) {}
    virtual void SetTexture(Object& /*renderer*/, Object* /*texture*/) {}
    virtual void SetAlphaTexture(Object& /*renderer*/, Object* /*texture*/) {}
    virtual void SetMesh(Object& /*renderer*/, Object* /*mesh*/) {}
    virtual void Clear(Object& /*renderer*/) {}
    virtual void SetCull(Object& /*renderer*/, bool /*cull*/) {}
    // The renderer's own fields.
    virtual int32_t GetMaterialCount(Object& /*renderer*/) { return 0; }
    virtual bool GetCull(Object& /*renderer*/) { return false; }
    // The canvas the renderer belongs to, or null.
    virtual Object* GetCanvas(Object& /*renderer*/) { return nullptr; }
    virtual int32_t GetAbsoluteDepth(Object& /*renderer*/) { return 0; }
    virtual uint16_t GetChangeFlags(Object& /*renderer*/) { return 0; }

    // ---- Rect-transform utilities (every object may be null) ---------------------------

    virtual bool RectangleContainsScreenPoint(UI::RectTransform* /*rectTransform*/, const Vector2f& /*screenPoint*/, Object* /*camera*/)
    {
        return false;
    }
    virtual Vector2f PixelAdjustPoint(const Vector2f& /*point*/, Transform* /*transform*/, Object* /*canvas*/) { return {}; }
    virtual Rectf PixelAdjustRect(UI::RectTransform* /*rectTransform*/, Object* /*canvas*/) { return {}; }
};

// The installed CanvasServices or the default; null restores the default; the
// default answers as an engine without the provider. Main thread.
CanvasServices& GetCanvasServices();
void SetCanvasServices(CanvasServices* services);
bool IsDefaultCanvasServices();
