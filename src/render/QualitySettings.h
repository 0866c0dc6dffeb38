#pragma once

#include <string>

// How much work a frame may take: the sizes of the off-screen images and the
// filtering of textures. "high" is the demo as designed; "medium" and "low"
// trade detail for speed on slow or software renderers.
struct QualitySettings {
    std::string name = "high";
    unsigned int shadowMapSize = 8192;   // the light's depth map, square
    unsigned int waterImageSize = 512;   // each water surface's reflection and refraction images
    unsigned int blurImageSize = 512;    // the blurred highlights
    int sceneImageDivisor = 1;           // the scene image is the window size divided by this
    int skyFaceSize = 0;                 // the sky's faces at most this many texels a side; 0: as made
    bool anisotropicFiltering = true;    // textures filtered at the GL's largest anisotropy
    bool softShadows = true;             // four filtered shadow-map taps per point, or one
    bool bumpMapping = true;             // relief from the height maps
    bool detailGrain = true;             // the fine grain over surfaces close up
    bool antiAliasing = true;            // the final pass's edge filter (F5 switches it at run time)
    int waterImagesPerFrame = 0;         // water images drawn in turns, this many a frame, the oldest first; 0: all
    bool movingModelsDepthFirst = true;  // the characters too in the scene image's depth-first pass
    bool characterBackFaces = true;      // the faces a character turns away drawn too
    bool shadowMapEveryOtherFrame = false;  // the light moves slowly: its depth image may be a frame old

    // "low", "medium" or "high"; false for any other name.
    static bool byName(const std::string& name, QualitySettings& settings);
};
