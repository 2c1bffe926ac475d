#pragma once

#include "Runtime/Math/Vector2.h"

class GameObject;

namespace UI
{
class RectTransform;

// What a rect transform's reset reads of a sprite renderer on its game object:
// the sprite's rectangle in pixels, its pixels per unit and the lower-left
// corner of its bounds (no offset, no flip).
struct SpriteLayoutInfo
{
    bool hasSprite = false;
    Vector2f rectSize;
    float pixelsToUnits = 0.0f;
    Vector2f boundsMin;
};

// The sprite renderers' side, installed by the renderer module; without it a
// game object has no sprite renderer.
class RectTransformSpriteSource
{
public:
    virtual ~RectTransformSpriteSource() = default;
    // False when the game object has no sprite renderer.
    virtual bool GetSpriteLayout(const GameObject& gameObject, SpriteLayoutInfo& out) = 0;
};

// The scripting runtime's side: the managed static method
// "SendReapplyDrivenProperties" of the managed class "RectTransform", called
// with the rect transform's managed wrapper. Installed by the scripting runtime.
class RectTransformScriptingCalls
{
public:
    virtual ~RectTransformScriptingCalls() = default;
    virtual void SendReapplyDrivenProperties(RectTransform& rectTransform) = 0;
};

// Set and cleared on the main thread by the modules that implement them; null
// means the feature is absent.
void SetRectTransformSpriteSource(RectTransformSpriteSource* source);
RectTransformSpriteSource* GetRectTransformSpriteSource();
void SetRectTransformScriptingCalls(RectTransformScriptingCalls* calls);
RectTransformScriptingCalls* GetRectTransformScriptingCalls();
} // namespace UI
