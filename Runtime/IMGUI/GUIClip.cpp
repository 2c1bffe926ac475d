/*
 * Keeps the nested clip rectangles and the GUI matrix, and derives from them the event's local
 * mouse, the visible rectangle and the device projection. BeginOnGUI saves the absolute mouse and
 * seeds the stack with the root; Push, Pop and SetMatrix change that state and end in Apply, which
 * refreshes the mouse first and touches the device only on a repaint. Local mouse values are
 * computed afresh from the saved absolute ones, so nested changes do not add up errors, and
 * EndOnGUI can hand the original values back.
 */
#include "Runtime/IMGUI/GUIClip.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BuiltinShaderParams/BuiltinShaderParams.h"
#include "Runtime/Camera/RenderLoops/DeviceMatrices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/InputEvent/InputEvent.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Services/IMGUI.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
constexpr int32_t kGUIClipEventScrollWheel = 6;
constexpr int32_t kGUIClipEventRepaint = 7;
// The clip-texture matrix's index among the device's built-in matrices.
constexpr int32_t kGUIClipTextureMatrixIndex = 14;

// Treats p as lying at z 0, which is why the third column is not read, and divides by w so that
// perspective matrices work too. A w close to zero has no usable quotient and gives the origin
// instead.
Vector2f GUIClipProject(const Matrix4x4f& m, const Vector2f& p)
{
    const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3);
    const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3);
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 3);
    if (std::fabs(w) > 1e-7f)
        return Vector2f(x / w, y / w);
    return Vector2f(0.0f, 0.0f);
}

// The scroll offset cancels the rectangle's negative origin, so under the identity matrix root
// coordinates equal absolute ones: 50 - (-10000) - 10000 = 50.
GUIClip MakeRootClip()
{
    GUIClip root;
    root.physicalRect = guiclip::RootRect();
    root.screenRect = root.physicalRect;
    root.scrollOffset = Vector2f(10000.0f, 10000.0f);
    return root;
}

bool GUIClipIsDeviceReady()
{
    return IsGfxDevice();
}
} // namespace

namespace guiclip
{
Rectf RootRect()
{
    return Rectf{-10000.0f, -10000.0f, 40000.0f, 40000.0f};
}

void BeginOnGUI(GUIClipState& clip, InputEvent& event)
{
    clip.absoluteMouse = event.mousePosition;
    // The previous position is rebuilt from the delta, so a mouse at 100 with delta 5 gives 95.
    // EndOnGUI subtracts the two again to restore the delta, which also brings back a scroll
    // wheel's amount.
    clip.absolutePreviousMouse = Vector2f(event.mousePosition.x - event.delta.x, event.mousePosition.y - event.delta.y);
    clip.matrix = Matrix4x4f::identity;
    clip.inverseMatrix = Matrix4x4f::identity;
    clip.stack.clear();
    clip.stack.push_back(MakeRootClip());
    Apply(clip, event);
}

void EndOnGUI(GUIClipState& clip, InputEvent& event)
{
    // A balanced call arrives here with just the root left. Events already used or ignored skip
    // the check, and an empty stack then still gets its mouse restored below.
    if (event.type != InputEvent::kIgnore && event.type != InputEvent::kUsed)
    {
        if (clip.stack.size() >= 2)
            ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
        else if (clip.stack.empty())
        {
            ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
            return;
        }
    }
    if (!clip.stack.empty())
        clip.stack.pop_back();
    event.mousePosition = clip.absoluteMouse;
    event.delta = Vector2f(clip.absoluteMouse.x - clip.absolutePreviousMouse.x, clip.absoluteMouse.y - clip.absolutePreviousMouse.y);
}

void Reset(GUIClipState& clip)
{
    clip.stack.clear();
}

// r is in the top clip's local coordinates. scroll is both input and output: the caller gets back
// the offset the new clip really uses.
void Push(GUIClipState& clip, InputEvent& event, const Rectf& r, Vector2f& scroll, const Vector2f& renderOffset, bool resetOffset)
{
    if (clip.stack.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    const GUIClip top = clip.stack.back();
    // Brings r into the space of the physical rectangles. With a top clip of 0 to 100 and no
    // scroll, r.x -20 and width 50 give left -20 and right 30; left is then cut to 0, scroll.x
    // drops by 20 and the width becomes 30.
    float left = r.x + top.physicalRect.x + top.scrollOffset.x;
    float upper = r.y + top.physicalRect.y + top.scrollOffset.y;
    float right = top.physicalRect.x + r.x + r.width + top.scrollOffset.x;
    float bottom = top.physicalRect.y + r.y + r.height + top.scrollOffset.y;
    // What is cut away on the left or top moves into the scroll offset, so
    // the content keeps its place.
    if (left < top.physicalRect.x)
    {
        scroll.x += left - top.physicalRect.x;
        left = top.physicalRect.x;
    }
    if (upper < top.physicalRect.y)
    {
        scroll.y += upper - top.physicalRect.y;
        upper = top.physicalRect.y;
    }
    // The outer max keeps the size from going negative when r lies wholly outside: left 120 with
    // right cut to 100 gives right 120, width 0.
    right = std::max(std::min(right, top.physicalRect.x + top.physicalRect.width), left);
    bottom = std::max(std::min(bottom, top.physicalRect.y + top.physicalRect.height), upper);
    const float width = right - left;
    const float height = bottom - upper;

    GUIClip added;
    added.screenRect = r;
    if (!resetOffset)
    {
        added.physicalRect = Rectf{left, upper, width, height};
        added.scrollOffset = scroll;
        added.globalScrollOffset = Vector2f(top.globalScrollOffset.x + scroll.x, top.globalScrollOffset.y + scroll.y);
        added.renderOffset = Vector2f(top.renderOffset.x + renderOffset.x, top.renderOffset.y + renderOffset.y);
    }
    else
    {
        // Shrinks the rectangle about its centre by the matrix scale: scale 2, left 0 and width
        // 100 give about left 25 and width 50. The small term avoids a division by zero at scale
        // 0.
        const float sx = 1.0f / (clip.matrix.Get(0, 0) + 1e-6f);
        const float sy = 1.0f / (clip.matrix.Get(1, 1) + 1e-6f);
        added.physicalRect = Rectf{left + width * (1.0f - sx) * 0.5f, upper + height * (1.0f - sy) * 0.5f, width * sx, height * sy};
        // The offset now comes from the matrix translation alone, replacing the caller's value and
        // whatever the cuts above added to it.
        scroll = Vector2f(clip.matrix.Get(0, 3) * sx, clip.matrix.Get(1, 3) * sy);
        added.scrollOffset = scroll;
        added.globalScrollOffset = Vector2f(top.globalScrollOffset.x + scroll.x, top.globalScrollOffset.y + scroll.y);
        added.renderOffset = Vector2f(renderOffset.x + scroll.x + added.physicalRect.x, renderOffset.y + scroll.y + added.physicalRect.y);
    }
    clip.stack.push_back(added);
    Apply(clip, event);
}

void Pop(GUIClipState& clip, InputEvent& event)
{
    // The root has to stay, because Apply and Push work from the top entry; only EndOnGUI or a
    // clear removes it.
    if (clip.stack.size() <= 1)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    clip.stack.pop_back();
    Apply(clip, event);
}

void SetMatrix(GUIClipState& clip, InputEvent& event, const Matrix4x4f& m)
{
    Matrix4x4f inverse;
    if (!InvertMatrix4x4_Full(m, inverse))
    {
        ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?");
        return;
    }
    // Both matrices change together: the mouse goes through the inverse while drawing uses the
    // forward one, so a mismatch would separate clicks from pixels.
    clip.matrix = m;
    clip.inverseMatrix = inverse;
    if (!clip.stack.empty())
        Apply(clip, event);
}

Vector2f AbsoluteToClip(const GUIClipState& clip, const Vector2f& p)
{
    if (clip.stack.empty())
        return Vector2f(0.0f, 0.0f);
    // The matrix is undone first, since physical rectangles live in the space before it. With
    // scale 2, origin 10 and scroll 5, an absolute 60 becomes 30 and then 15.
    const Vector2f q = GUIClipProject(clip.inverseMatrix, p);
    const GUIClip& top = clip.stack.back();
    return Vector2f(q.x - top.physicalRect.x - top.scrollOffset.x, q.y - top.physicalRect.y - top.scrollOffset.y);
}

void UpdateMouse(GUIClipState& clip, InputEvent& event)
{
    if (clip.stack.empty())
        return;
    event.mousePosition = AbsoluteToClip(clip, clip.absoluteMouse);
    const Vector2f m = GUIClipProject(clip.inverseMatrix, clip.absoluteMouse);
    const Rectf& r = clip.stack.back().physicalRect;
    // Tested against the physical rectangle, so the point has the matrix undone but no clip offset
    // removed. The right and bottom edges are excluded, so touching clips do not both hold the
    // mouse.
    clip.mouseInside = (r.x <= m.x && m.x < r.x + r.width && r.y <= m.y && m.y < r.y + r.height) ? -1 : 0;
    // A scroll wheel's delta is a scroll amount, not a movement.
    if (event.type != kGUIClipEventScrollWheel)
    {
        // Converting both ends cancels the clip offsets and leaves the matrix scale: at scale 2,
        // an absolute movement of 10 becomes 5.
        const Vector2f previous = AbsoluteToClip(clip, clip.absolutePreviousMouse);
        event.delta = Vector2f(event.mousePosition.x - previous.x, event.mousePosition.y - previous.y);
    }
}

void Apply(GUIClipState& clip, InputEvent& event)
{
    UpdateMouse(clip, event);
    if (clip.stack.empty())
        return;
    const GUIClip& top = clip.stack.back();
    // Local zero sits at the physical origin plus the scroll, so the left edge in local
    // coordinates is the negated scroll: a scroll of -20 makes the visible area start at 20.
    clip.visibleRect = Rectf{-top.scrollOffset.x, -top.scrollOffset.y, top.physicalRect.width, top.physicalRect.height};
    if (event.type != kGUIClipEventRepaint || !GUIClipIsDeviceReady())
        return;

    const float w = std::max(top.physicalRect.width, 0.0f);
    const float h = std::max(top.physicalRect.height, 0.0f);
    const Vector2f p =
        GUIClipProject(clip.matrix, Vector2f(top.physicalRect.x - top.renderOffset.x, top.physicalRect.y - top.renderOffset.y));
    float tw = 0.0f;
    float th = 0.0f;
    if (RenderTexture* active = RenderTexture::GetActive(0))
    {
        tw = float(active->GetWidth());
        th = float(active->GetHeight());
    }
    else
    {
        tw = float(GetScreenManager().GetWidth());
        th = float(GetScreenManager().GetHeight());
    }
    if (tw <= 0.0f || th <= 0.0f)
        return;
    // The viewport covers the whole target while the projection spans only the clip, so content is
    // shrunk by their ratio. A clip of 200 on a target of 800 gives 0.25: 800 units shrink to 200
    // and fill the viewport, one unit per pixel. At 2 pixels per point the span is halved and each
    // unit covers two.
    const Vector3f s(w / tw, h / th, 1.0f);
    Matrix4x4f m;
    m.SetTRS(Vector3f(s.x * p.x, s.y * p.y, 0.0f), Quaternionf::identity(), s);
    SetViewportFromRect(Rectf{0.0f, 0.0f, tw, th});
    const Vector2f q = GUIClipProject(clip.matrix, Vector2f(-top.scrollOffset.x, -top.scrollOffset.y));
    const float left = s.x * q.x;
    const float upper = s.y * q.y;
    GUIState* current = GetIMGUIServices().GetCurrentGUIState();
    const float ppp = current != nullptr && current->pixelsPerPoint > 0.0f ? current->pixelsPerPoint : 1.0f;
    Matrix4x4f x = m;
    x *= clip.matrix;
    // Starting at the lower edge with a negative height flips the vertical axis, so y grows
    // downwards.
    LoadGUIProjection(x, Rectf{left, upper + top.physicalRect.height / ppp, top.physicalRect.width / ppp, -top.physicalRect.height / ppp});
    SetGUIClipTextureMatrix(clip.visibleRect);
}
} // namespace guiclip

void LoadGUIProjection(const Matrix4x4f& x, const Rectf& rect)
{
    Matrix4x4f projection;
    RectToOrthoMatrix(rect, projection);
    projection *= x;
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
}

void ComputeGUIClipTextureMatrix(const Rectf& r, Matrix4x4f& m)
{
    m = Matrix4x4f::identity;
    // A zero extent maps that axis onto the transparent border: scale 0,
    // translation -1 (an infinite scale would give NaN at 0 and clip nothing).
    const auto axis = [&m](int row, float origin, float extent)
    {
        // Maps the rectangle onto 1/16 to 15/16 of the texture, inside its one-texel transparent
        // border. Origin 100 and extent 200 give scale 0.004375 and translation -0.375, so 100
        // lands on 0.0625 and 300 on 0.9375.
        m.Get(row, row) = extent > 0.0f ? 0.875f / extent : 0.0f;
        m.Get(row, 3) = extent > 0.0f ? 0.0625f - origin * m.Get(row, row) : -1.0f;
    };
    axis(0, r.x, r.width);
    axis(1, r.y, r.height);
    // The third output is 1 whatever the z of the input.
    m.Get(2, 2) = 0.0f;
    m.Get(2, 3) = 1.0f;
}

// The matrix stays in force for later draws, so code that narrows it has to put the visible
// rectangle back afterwards. Without a device this does nothing.
void SetGUIClipTextureMatrix(const Rectf& r)
{
    if (!IsGfxDevice())
        return;
    ComputeGUIClipTextureMatrix(r, GetGfxDevice().GetBuiltinMatrix(kGUIClipTextureMatrixIndex));
}
