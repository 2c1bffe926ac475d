/*
 * Passes accelerometer samples to the motion manager constructed last, provided it has a handler
 * and still exists.
 */
#include "Platform/CoreMotion/CoreMotion.h"

#include <utility>

namespace
{
CMMotionManager* s_CurrentMotionManager = nullptr;
}

CMMotionManager::CMMotionManager()
{
    s_CurrentMotionManager = this;
}

CMMotionManager::~CMMotionManager()
{
    // An older manager destroyed after a newer one was made must not unregister the newer one.
    if (s_CurrentMotionManager == this)
        s_CurrentMotionManager = nullptr;
}

void CMMotionManager::StartAccelerometerUpdates(AccelerometerHandler handler)
{
    m_Handler = std::move(handler);
}

void CMMotionManager::StopAccelerometerUpdates()
{
    m_Handler = nullptr;
}

CMMotionManager* CMMotionManager::Current()
{
    return s_CurrentMotionManager;
}

void CMMotionManager::DeliverAccelerometerSample(const CMAcceleration& acceleration, double timestamp)
{
    // Calling an empty std::function would throw, so a stopped manager drops the sample.
    if (s_CurrentMotionManager != nullptr && s_CurrentMotionManager->m_Handler)
        s_CurrentMotionManager->m_Handler(acceleration, timestamp);
}
