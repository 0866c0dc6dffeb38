#pragma once

#include <iosfwd>
#include <vector>


class GModelInstance;

// The scripted part of every frame: the characters start one after another,
// the block of characters jumps at certain viewpoints, the opening flight plays once.
class FrameDriver {
public:
    static constexpr double CHARACTER_START_INTERVAL = 0.3;

    // Takes the scene's instances (the castle first, then the characters) and
    // switches the sky box and the grids on.
    // antiAliasing: the preset's; without it F5's switch starts on.
    explicit FrameDriver(bool antiAliasing);
    void advance(double frameTime);
    // Puts the block where the flight would have left it on reaching the viewpoint.
    void placeBlockAsOf(int viewpoint);
    // The flight from that viewpoint on, with the camera on it and the block
    // where the flight leaves it there; false for a viewpoint the flight lacks
    // (the last one ends it).
    bool jumpTo(int viewpoint);
    // The last viewpoint a flight can start from: the one before the last,
    // which ends it; -1 for a flight of fewer than two.
    static int lastJumpViewpoint();

    std::vector<GModelInstance*> instanceList;
    double startTimer = 0.0;
    unsigned int nextCharacter = 1;
    bool pathActive = true;
    int previousViewpoint = -1;
    double elapsed = 0.0;
    std::ostream* trace = nullptr;  // scripted events are printed here when set
    // The control panel's hold on the flight: paused, the camera stays where
    // the path has it (a step moves it on by one frame); the pace is a factor
    // on the path's own speeds.
    bool flightPaused = false;
    bool stepFlight = false;
    bool flightHeldLastFrame = false;  // the last advance left the flight where it was
    double flightPace = 1.0;
};
