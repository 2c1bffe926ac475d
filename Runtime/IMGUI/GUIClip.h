#pragma once

#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Math/Vector2.h"

class Matrix4x4f;
struct GUIClipState;
struct InputEvent;

// The clip stack and GUI matrix of one display's GUI state. The records live
// on the GUI page (Runtime/Services/IMGUI.h) since the internal calls read
// them; these are their operations. Every change of the top clip or the matrix
// re-expresses the event's mouse in the top clip's coordinates, and during a
// repaint sets up the device so points land on pixels and the clip texture
// cuts away what lies outside. Main thread.
namespace guiclip
{
// Start of a GUI call: identity matrix, the root clip alone on the stack.
void BeginOnGUI(GUIClipState& clip, InputEvent& event);
// End of a GUI call: reports an unbalanced stack, pops one entry and gives the
// event back its absolute mouse.
void EndOnGUI(GUIClipState& clip, InputEvent& event);
// Empties the stack, keeping its storage.
void Reset(GUIClipState& clip);
void Push(GUIClipState& clip, InputEvent& event, const Rectf& screenRect, Vector2f& scrollOffset, const Vector2f& renderOffset,
          bool resetOffset);
void Pop(GUIClipState& clip, InputEvent& event);
// A matrix that cannot be inverted is logged and changes nothing.
void SetMatrix(GUIClipState& clip, InputEvent& event, const Matrix4x4f& matrix);
Vector2f AbsoluteToClip(const GUIClipState& clip, const Vector2f& point);
// Makes the top entry current.
void Apply(GUIClipState& clip, InputEvent& event);
void UpdateMouse(GUIClipState& clip, InputEvent& event);
// The root clip every GUI call starts with.
Rectf RootRect();
} // namespace guiclip

// Device projection: rect's orthographic matrix times x, identity view.
void LoadGUIProjection(const Matrix4x4f& x, const Rectf& rect);
// The clip texture's matrix for a visible rectangle in clip coordinates.
void SetGUIClipTextureMatrix(const Rectf& rect);
// The matrix SetGUIClipTextureMatrix writes, for callers that only compute it.
void ComputeGUIClipTextureMatrix(const Rectf& rect, Matrix4x4f& out);
