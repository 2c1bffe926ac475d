#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"

class Object;
struct MessageIdentifier;

// The objects that use an animation asset (a controller, a clip), so that its
// change reaches them: a user links itself when it binds and unlinks when it
// tears down. Main thread.
class AnimationUserList
{
public:
    void Add(Object& user);
    void Remove(Object& user);
    const dynamic_array<Object*>& Get() const { return m_Users; }
    // Sends the message, which takes no argument, to every user that handles
    // it; a user may unlink while it handles it.
    void Notify(const MessageIdentifier& message) const;
    void Clear() { m_Users.clear(); }

private:
    dynamic_array<Object*> m_Users{MemLabel::DynamicArray};
};
