/*
 * Keeps input events in arrival order for the immediate-mode GUI, in one instance that the
 * registry's callbacks create and destroy. Events join at the back and leave from the front or by
 * index.
 */
#include "Runtime/Input/GUIEventManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
GUIEventManager* s_GUIEventManager = nullptr;

void CreateGUIEventManager(void*)
{
    s_GUIEventManager = KORVA_NEW(GUIEventManager, MemLabel::Input);
}

void DestroyGUIEventManager(void*)
{
    KORVA_DELETE(s_GUIEventManager, MemLabel::Input);
    s_GUIEventManager = nullptr;
}

const InitCleanupRegistration s_Registration(&CreateGUIEventManager, &DestroyGUIEventManager, 0);
} // namespace

GUIEventManager& GetGUIEventManager()
{
    // Valid only between the registry's create and destroy callbacks, as the pointer is not
    // checked.
    return *s_GUIEventManager;
}

void GUIEventManager::QueueEvent(const InputEvent& event)
{
    m_Events.push_back(event);
}

bool GUIEventManager::PopEvent(InputEvent& out)
{
    if (m_Events.empty())
        return false;
    out = std::move(m_Events.front());
    m_Events.pop_front();
    return true;
}

const InputEvent* GUIEventManager::GetEvent(size_t index) const
{
    return index < m_Events.size() ? &m_Events[index] : nullptr;
}

void GUIEventManager::RemoveEvent(size_t index)
{
    // Later events move down by one, so a caller walking by index must look at the same index
    // again after a removal.
    if (index < m_Events.size())
        m_Events.erase(m_Events.begin() + static_cast<std::ptrdiff_t>(index));
}

const InputEvent* GUIEventManager::FindLastEventForDisplay(int32_t displayIndex) const
{
    for (auto it = m_Events.rbegin(); it != m_Events.rend(); ++it)
    {
        if (it->displayIndex == displayIndex)
            return &*it;
    }
    return nullptr;
}

void GUIEventManager::Clear()
{
    m_Events.clear();
}
