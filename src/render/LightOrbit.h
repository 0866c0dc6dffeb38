#pragma once

// The light's orbit around the castle: its angle grows with the demo's time.
// The control panel may pause it, change its speed or set its angle; the
// orbit then goes on from where it is, without a jump.
class LightOrbit {
public:
    static constexpr double SPEED = 0.05;  // radians a second, as the demo was made

    // Untouched, the angle is SPEED times the time itself.
    double angleAt(double time) const { return paused ? heldAngle : offset + speed * time; }
    double radiansPerSecond() const { return speed; }
    bool isPaused() const { return paused; }

    void setSpeed(double radiansEachSecond, double time) {
        const double now = angleAt(time);
        speed = radiansEachSecond;
        setAngle(now, time);
    }
    void setAngle(double angle, double time) {
        if (paused) {
            heldAngle = angle;
        } else {
            offset = angle - speed * time;
        }
    }
    // Back to the demo's own orbit: its speed, and its angle at every time.
    void asMade() { *this = LightOrbit{}; }
    void setPaused(bool pause, double time) {
        if (pause == paused) return;
        const double now = angleAt(time);
        paused = pause;
        setAngle(now, time);
    }

private:
    double speed = SPEED;
    double offset = 0.0;
    double heldAngle = 0.0;
    bool paused = false;
};
