#pragma once

#include <string>
#include <vector>

#include "models/Animation.h"

struct aiScene;

// Turns the scene's first animation into keyframes (one per distinct rotation-key
// time) and the steps between them; the first animation is named "base".
// One GAnimation per animation of the scene; only the first gets steps.
void importKeyframes(const aiScene* scene, int rootNodeIndex, const std::vector<std::string>& nodeNames,
                     std::vector<GAnimation>& animations, std::vector<GKeyframe>& keyframes);

// Position of the first time exactly equal to t, or -1.
int indexOfTime(const std::vector<double>& times, double t);
