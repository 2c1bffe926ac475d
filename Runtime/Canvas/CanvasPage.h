/*
 * Declares the overrides through which callers holding a CanvasServices reference work on
 * canvases, groups and renderers they know only as Object. The calls come in four runs: those on a
 * canvas, those on a group, those on a renderer, and last the rectangle and pixel helpers, which
 * take a transform directly. The class declares no data members, so what a setter changes has to
 * live outside the page.
 */
#pragma once

#include "Runtime/Services/Canvas.h"

// The canvas page of the UI services over the real canvases, groups,
// renderers and rect-transform utilities; an object of another kind (a
// stand-in) gets the default answer. Main thread.
class CanvasPage : public CanvasServices
{
public:
    int32_t GetRenderMode(Object& canvas) override;
    InstanceID GetWorldCamera(Object& canvas) override;
    void SetScaleFactor(Object& canvas, float value) override;
    void SetReferencePixelsPerUnit(Object& canvas, float value) override;
    bool GetPixelPerfect(Object& canvas) override;
    void SetOverrideSorting(Object& canvas, bool value) override;
    // The 16-bit type limits an order to -32768 through 32767.
    void SetSortingOrder(Object& canvas, int16_t order) override;
    int32_t GetTargetDisplay(Object& canvas) override;
    int32_t GetSortingLayerID(Object& canvas) override;
    void SetSortingLayerID(Object& canvas, int32_t id) override;
    Object* GetDefaultCanvasMaterial() override;
    Object* GetETC1SupportedCanvasMaterial() override;
    Object* GetParentCanvas(Object& canvas) override;
    bool GetOverrideSorting(Object& canvas) override;
    int16_t GetSortingOrder(Object& canvas) override;
    float GetScaleFactor(Object& canvas) override;
    float GetReferencePixelsPerUnit(Object& canvas) override;
    int32_t GetRenderOrder(Object& canvas) override;

    void SetAlpha(Object& group, float alpha) override;
    float GetAlpha(Object& group) override;
    bool GetInteractable(Object& group) override;
    bool GetBlocksRaycasts(Object& group) override;
    bool GetIgnoreParentGroups(Object& group) override;

    void SetColor(Object& renderer, const ColorRGBAf& color) override;
    ColorRGBAf GetColor(Object& renderer) override;
    // CanvasRenderer ignores a repeat of the rectangle it already clips to, so setting it again
    // does not mark it dirty.
    void EnableRectClipping(Object& renderer, const Rectf& rect) override;
    void DisableRectClipping(Object& renderer) override;
    void SetHasPopInstruction(Object& renderer, bool value) override;
    // The count goes before the slots, because CanvasRenderer refuses an index at or above it:
    // after a count of 2, only 0 and 1 are accepted.
    void SetMaterialCount(Object& renderer, int32_t count) override;
    void SetMaterial(Object& renderer, Object* material, int32_t index) override;
    void SetPopMaterialCount(Object& renderer, int32_t count) override;
    void SetPopMaterial(Object& renderer, Object* material, int32_t index) override;
    void SetTexture(Object& renderer, Object* texture) override;
    void SetAlphaTexture(Object& renderer, Object* texture) override;
    void SetMesh(Object& renderer, Object* mesh) override;
    void Clear(Object& renderer) override;
    void SetCull(Object& renderer, bool cull) override;
    int32_t GetMaterialCount(Object& renderer) override;
    bool GetCull(Object& renderer) override;
    Object* GetCanvas(Object& renderer) override;
    // A CanvasRenderer whose main link is in no list reports -1.
    int32_t GetAbsoluteDepth(Object& renderer) override;
    uint16_t GetChangeFlags(Object& renderer) override;

    bool RectangleContainsScreenPoint(UI::RectTransform* rectTransform, const Vector2f& screenPoint, Object* camera) override;
    Vector2f PixelAdjustPoint(const Vector2f& point, Transform* transform, Object* canvas) override;
    Rectf PixelAdjustRect(UI::RectTransform* rectTransform, Object* canvas) override;
};

// Returned by reference, so the caller does not own the page.
CanvasPage& GetCanvasPage();
