#pragma once

#include <cstdint>

class LowerResBlitTexture;

// The application shell's screen: its size in pixels, a pending resolution
// request, whether the pointer is inside the window and the cursor lock. The
// engine creates it at start-up through the factory the shell installs; without
// one it is the headless screen of this class, which has a fixed size and
// applies a request at the next frame. Main thread only.
class ScreenManager
{
public:
    static constexpr int32_t kHeadlessWidth = 1024;
    static constexpr int32_t kHeadlessHeight = 768;

    // Destroys the blit texture it made.
    virtual ~ScreenManager();

    virtual int32_t GetWidth() const { return m_Width; }
    virtual int32_t GetHeight() const { return m_Height; }
    // Takes effect when the frame applies pending requests.
    virtual void RequestResolution(int32_t width, int32_t height);
    // A headless screen has no full-screen mode or refresh rate to ask for.
    virtual void RequestResolution(int32_t width, int32_t height, int32_t /*fullScreen*/, int32_t /*refreshRate*/)
    {
        RequestResolution(width, height);
    }
    // True when a pending request was applied.
    virtual bool ApplyPendingResolutionRequest();

    bool IsCursorInsideWindow() const { return m_CursorInside; }
    void SetCursorInsideWindow(bool inside) { m_CursorInside = inside; }
    bool GetAllowCursorLock() const { return m_AllowCursorLock; }
    void SetAllowCursorLock(bool allow) { m_AllowCursorLock = allow; }
    bool IsCursorLocked() const { return m_CursorLocked; }
    void SetCursorLocked(bool locked) { m_CursorLocked = locked; }
    // Unlocks and shows the cursor: the player is quitting.
    void ReleaseCursorState() { m_CursorLocked = false; }

    // The texture of the display's lower-resolution surface, made on the first
    // request (hidden and kept, hide flags 61) and kept as long as the screen.
    LowerResBlitTexture* GetLowerResBlitTexture();

    // What a platform screen replaces; a headless screen has no mode to set,
    // no sleep timer and no known density.
    virtual bool SetResolutionImmediate(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate);
    virtual int32_t GetSleepTimeout() const { return -1; }
    virtual void SetSleepTimeout(int32_t) {}
    virtual float GetDPI() const { return 0.0f; }
    // The orientation asked for, applied by the platform screen at the next frame.
    virtual void RequestOrientation(int32_t orientation) { m_RequestedOrientation = orientation; }
    virtual int32_t GetScreenOrientation() const { return m_ScreenOrientation; }
    // The current orientation; the request is left alone.
    virtual void SetScreenOrientation(int32_t orientation) { m_ScreenOrientation = orientation; }
    int32_t GetRequestedOrientation() const { return m_RequestedOrientation; }

protected:
    int32_t m_Width = kHeadlessWidth;
    int32_t m_Height = kHeadlessHeight;
    int32_t m_RequestedWidth = 0;
    int32_t m_RequestedHeight = 0;
    bool m_RequestPending = false;
    bool m_CursorInside = true;
    bool m_AllowCursorLock = true;
    bool m_CursorLocked = false;
    int32_t m_RequestedOrientation = 0;
    int32_t m_ScreenOrientation = 0;
    LowerResBlitTexture* m_LowerResBlitTexture = nullptr;
    // The engine's clean-up may destroy every object before the screen goes:
    // the texture is the screen's only while its identifier still names it.
    int32_t m_LowerResBlitTextureID = 0;

    bool OwnsLowerResBlitTexture() const;
};

// The shell's own screen; null restores the headless one.
using ScreenManagerFactory = ScreenManager* (*)();
void SetScreenManagerFactory(ScreenManagerFactory factory);

// Engine start-up creates the screen manager, engine clean-up destroys it.
void CreateScreenManager();
void DestroyScreenManager();
// Null before creation and after destruction.
ScreenManager* GetScreenManagerPtr();
ScreenManager& GetScreenManager();
