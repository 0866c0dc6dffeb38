#include "render/QualitySettings.h"

bool QualitySettings::byName(const std::string& name, QualitySettings& settings) {
    QualitySettings chosen;
    if (name == "high") {
        // The defaults above.
    } else if (name == "medium") {
        chosen.shadowMapSize = 4096;
        chosen.waterImageSize = 256;
    } else if (name == "low") {
        chosen.shadowMapSize = 1024;
        chosen.waterImageSize = 128;
        chosen.blurImageSize = 128;
        chosen.sceneImageDivisor = 2;
        // A face spans some 900 pixels of the half-size scene image: its
        // 2048-texel level is never read there, only the levels below it.
        chosen.skyFaceSize = 1024;
        chosen.anisotropicFiltering = false;
        chosen.softShadows = false;
        chosen.bumpMapping = false;
        chosen.detailGrain = false;
        chosen.antiAliasing = false;  // the stretch onto the window smooths the edges already
        chosen.waterImagesPerFrame = 1;
        chosen.shadowMapEveryOtherFrame = true;
        chosen.movingModelsDepthFirst = false;
        chosen.characterBackFaces = false;
    } else {
        return false;
    }
    chosen.name = name;
    settings = chosen;
    return true;
}
