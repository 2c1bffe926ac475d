#pragma once

#include <functional>

// Stand-in for the platform's motion framework: an accelerometer that is
// available and whose samples the event script gives; no gyroscope and no
// device motion. The handler runs where the sample is given (the script's
// delivery between frames), as the one operation queue's only thread would.
// Main thread.

struct CMAcceleration
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

class CMMotionManager
{
public:
    using AccelerometerHandler = std::function<void(const CMAcceleration&, double timestamp)>;

    CMMotionManager();
    ~CMMotionManager();
    CMMotionManager(const CMMotionManager&) = delete;
    CMMotionManager& operator=(const CMMotionManager&) = delete;

    bool IsAccelerometerAvailable() const { return true; }
    bool IsGyroAvailable() const { return false; }
    bool IsDeviceMotionAvailable() const { return false; }

    void SetAccelerometerUpdateInterval(double seconds) { m_Interval = seconds; }
    double GetAccelerometerUpdateInterval() const { return m_Interval; }
    void StartAccelerometerUpdates(AccelerometerHandler handler);
    void StopAccelerometerUpdates();
    bool IsAccelerometerActive() const { return static_cast<bool>(m_Handler); }
    void StopGyroUpdates() {}
    void StopDeviceMotionUpdates() {}

    // The running manager, or null.
    static CMMotionManager* Current();
    // The system's side: one accelerometer sample (units of gravity) to the
    // running manager's handler; nothing while no updates run.
    static void DeliverAccelerometerSample(const CMAcceleration& acceleration, double timestamp);

private:
    AccelerometerHandler m_Handler;
    double m_Interval = 0.01;
};

// Stand-in for the location framework's one question the shell asks.
namespace CLLocationManager
{
// headingAvailable: there is no compass.
inline bool HeadingAvailable()
{
    return false;
}
} // namespace CLLocationManager
