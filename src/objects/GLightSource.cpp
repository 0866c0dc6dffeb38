#include "objects/GLightSource.h"

GLightSource::~GLightSource() { delete camera; }

int GLightSource::render(double, double, const GMatrix16*, const GMatrix16*, int) { return 0; }

int GLightSource::renderSprites(double, double, const GMatrix16*, const GMatrix16*, int) { return 0; }

int GLightSource::createCamera() {
    // A second call replaces the pointer but keeps the old camera alive: the
    // scene's camera list may still hold it.
    camera = new GCamera();
    camera->setPosition(position);
    camera->setPerspective(15, 1, 2000, 2800);
    camera->updateFrustum();
    return 0;
}
