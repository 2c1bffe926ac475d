#include "Runtime/UI/RectTransformServices.h"

namespace UI
{
namespace
{
RectTransformSpriteSource* s_SpriteSource = nullptr;
RectTransformScriptingCalls* s_ScriptingCalls = nullptr;
} // namespace

void SetRectTransformSpriteSource(RectTransformSpriteSource* source)
{
    s_SpriteSource = source;
}

RectTransformSpriteSource* GetRectTransformSpriteSource()
{
    return s_SpriteSource;
}

void SetRectTransformScriptingCalls(RectTransformScriptingCalls* calls)
{
    s_ScriptingCalls = calls;
}

RectTransformScriptingCalls* GetRectTransformScriptingCalls()
{
    return s_ScriptingCalls;
}
} // namespace UI
