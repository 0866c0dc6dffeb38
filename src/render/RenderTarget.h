#pragma once

// An off-screen image a pass draws into: a framebuffer and the textures
// attached to it, all of one size. The pass that draws into it owns it.
struct RenderTarget {
    unsigned int framebuffer = 0;
    unsigned int colour = 0;   // the first colour image, or 0
    unsigned int colour2 = 0;  // a second colour image (a ping-pong pair), or 0
    unsigned int depth = 0;    // the depth image, or 0
    unsigned int width = 0, height = 0;

    // Deletes the framebuffer and its textures; every name is 0 afterwards.
    void release();
};

// What a target's texture is: its formats, wrap mode and minifying filter.
struct TextureSetup {
    unsigned int internalFormat;
    unsigned int format;
    int wrap;
    int minFilter;
};

// A texture of the given size for a target, without data; border, when given,
// is its border colour (four floats).
unsigned int createTargetTexture(int width, int height, const TextureSetup& setup, const float* border = nullptr);

// Checks the bound framebuffer (a message when it is incomplete) and unbinds
// it and the texture: 0 when complete, otherwise 1.
int finishTarget();

// The largest side of a target this GL can make and draw into (its largest
// texture, renderbuffer and viewport).
int largestTargetSide();
// wanted, or the largest side the GL makes when wanted is more; a clamped
// size is said once on standard error, naming what (for example "the shadow map").
int fittedSide(int wanted, const char* what);
