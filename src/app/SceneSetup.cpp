#include "app/SceneSetup.h"

#include "objects/GCamera.h"
#include "render/GScene.h"
#include "render/GViewpoint.h"

int setUpScene() {
    GScene& scene = GScene::instance();
    scene.setViewpoints(loadViewpoints());
    scene.pathPosition = 0.0;
    scene.currentViewpoint = 0;

    if (GCamera* camera = scene.getCurrentCamera()) camera->setPosition(GVec4f(0, 0, 400, 1));
    return 0;
}
