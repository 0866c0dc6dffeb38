#pragma once

class GApplication;

// What a run reads from each finished frame, just before its swap: the last
// frame of --screenshot and every frame of --record. The application saves
// the screenshot key's picture first, then calls the one capture it is given.
class FrameCapture {
public:
    virtual ~FrameCapture() = default;
    virtual void captureFinishedFrame(GApplication& app) = 0;
};
