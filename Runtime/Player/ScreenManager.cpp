/*
 * Holds the process's one screen manager and the default behaviour that a screen from the
 * installed factory may override. A resolution request is only recorded when made; the new size
 * shows once ApplyPendingResolutionRequest runs. The blit texture is created on demand and checked
 * by identifier before it is reused or destroyed, as other code may have destroyed it.
 */
#include "Runtime/Player/ScreenManager.h"

#include "Runtime/Logging/Assert.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Textures/LowerResBlitTexture.h"

namespace
{
ScreenManagerFactory s_Factory = nullptr;
ScreenManager* s_ScreenManager = nullptr;
} // namespace

ScreenManager::~ScreenManager()
{
    if (OwnsLowerResBlitTexture())
        DestroySingleObject(m_LowerResBlitTexture);
}

bool ScreenManager::OwnsLowerResBlitTexture() const
{
    // Compares addresses only and never dereferences the stored pointer, which may dangle once the
    // object has been destroyed elsewhere.
    return m_LowerResBlitTexture != nullptr && Object::IDToPointer(m_LowerResBlitTextureID) == m_LowerResBlitTexture;
}

LowerResBlitTexture* ScreenManager::GetLowerResBlitTexture()
{
    if (!OwnsLowerResBlitTexture())
    {
        constexpr uint32_t kHiddenAndKept = 61;
        m_LowerResBlitTexture = LowerResBlitTexture::Create(kInstantiateOrCreateFromCode, MemLabel::BaseObject);
        m_LowerResBlitTextureID = 0;
        if (m_LowerResBlitTexture != nullptr)
        {
            m_LowerResBlitTexture->SetHideFlags(kHiddenAndKept);
            m_LowerResBlitTextureID = m_LowerResBlitTexture->GetInstanceID();
        }
    }
    return m_LowerResBlitTexture;
}

bool ScreenManager::SetResolutionImmediate(int32_t, int32_t, bool, int32_t)
{
    return false;
}

void ScreenManager::RequestResolution(int32_t width, int32_t height)
{
    // A later request overwrites one still pending, so only the last takes effect.
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestPending = true;
}

bool ScreenManager::ApplyPendingResolutionRequest()
{
    if (!m_RequestPending)
        return false;
    m_RequestPending = false;
    // A screen has at least one pixel each way.
    m_Width = m_RequestedWidth > 0 ? m_RequestedWidth : 1;
    m_Height = m_RequestedHeight > 0 ? m_RequestedHeight : 1;
    return true;
}

void SetScreenManagerFactory(ScreenManagerFactory factory)
{
    s_Factory = factory;
}

void CreateScreenManager()
{
    KORVA_ASSERT(s_ScreenManager == nullptr);
    if (s_ScreenManager != nullptr)
        return;
    // The factory is consulted only here, so installing one later leaves an existing screen in
    // place; a factory that returns null also ends in the headless screen.
    s_ScreenManager = s_Factory != nullptr ? s_Factory() : nullptr;
    if (s_ScreenManager == nullptr)
        s_ScreenManager = new ScreenManager();
}

void DestroyScreenManager()
{
    delete s_ScreenManager;
    s_ScreenManager = nullptr;
}

ScreenManager* GetScreenManagerPtr()
{
    return s_ScreenManager;
}

ScreenManager& GetScreenManager()
{
    KORVA_ASSERT(s_ScreenManager != nullptr);
    return *s_ScreenManager;
}
