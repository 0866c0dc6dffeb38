#pragma once

class GApplication;

// What is read from a finished frame, just before its swap: the screenshot
// key's picture, the last frame of --screenshot and every frame of --record.
// The application calls the one capture it is given; the back buffer is read
// in this one place.
class FrameCapture {
public:
    virtual ~FrameCapture() = default;
    virtual void captureFinishedFrame(GApplication& app) = 0;
};
