/*
 * Delivers posts by name, synchronously: Post returns after each matching observer's selector has
 * run on the calling thread. Observers are held as plain pointers, so each must call
 * RemoveObserver before it is destroyed.
 */
#include "Platform/Foundation/NotificationCenter.h"

#include <algorithm>

#include "Platform/Foundation/ObjCRuntime.h"

NSNotificationCenter& NSNotificationCenter::Default()
{
    static NSNotificationCenter center;
    return center;
}

void NSNotificationCenter::AddObserver(ObjCObject* observer, const char* selector, const char* name, const void* object)
{
    if (observer == nullptr || selector == nullptr || name == nullptr)
        return;
    // Duplicates are kept: an observer registered twice for a name is told twice, and
    // RemoveObserver drops both entries.
    m_Observers.push_back({observer, selector, name, object});
}

void NSNotificationCenter::RemoveObserver(ObjCObject* observer)
{
    m_Observers.erase(
        std::remove_if(m_Observers.begin(), m_Observers.end(), [observer](const Observer& entry) { return entry.observer == observer; }),
        m_Observers.end());
}

void NSNotificationCenter::Post(const char* name, const void* object, std::any userInfo)
{
    NSNotification notification;
    notification.name = name != nullptr ? name : "";
    notification.object = object;
    notification.userInfo = std::move(userInfo);
    // A copy: an observer may add or remove observers while it is told.
    const std::vector<Observer> observers = m_Observers;
    // Because the loop runs over the copy, an observer added during a post first hears the next
    // one.
    for (const Observer& entry : observers)
    {
        if (entry.name == notification.name && (entry.object == nullptr || entry.object == object))
            entry.observer->PerformSelector(entry.selector.c_str(), &notification);
    }
}
