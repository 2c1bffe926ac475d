#pragma once

#include <cstdint>

namespace tarvic::os
{
class Socket;

// Nothing in this system creates sockets; tests enter theirs here. The entry
// starts with one reference; false when the handle is 0 or already taken.
bool InsertSocketHandle(uint32_t handle, Socket* socket);
} // namespace tarvic::os
