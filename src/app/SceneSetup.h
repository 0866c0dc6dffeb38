#pragma once

// Starts the trial imports of the castle and the character (see GModelLoader).
void startModelTrials();

// Fills the scene with the demo's fixed content. Returns 0, or 999 when content
// the demo cannot run without is missing.
int setUpScene();
