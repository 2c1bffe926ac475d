#pragma once

// The scripting side of rect transforms (Runtime/UI/RectTransformServices.h):
// the managed static "SendReapplyDrivenProperties" of "RectTransform", called
// with the rect transform's wrapper. The scripting runtime's start installs
// it and its shutdown removes it; main thread.
void InstallRectTransformScriptingCalls();
// Removes it only when it is the one installed.
void RemoveRectTransformScriptingCalls();
