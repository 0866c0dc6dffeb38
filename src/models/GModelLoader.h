#pragma once

#include <string>

class GMesh;
class GModelLayout;

// Turns model files into layouts: Assimp-importable files through loadModel,
// Wavefront OBJ through loadObjMesh.
class GModelLoader {
public:
    // aiProcessPreset_TargetRealtime_Quality.
    static constexpr unsigned IMPORT_FLAGS = 0x79ACB;

    static GModelLoader* instance();

    // Starts the trial import that loadModel makes of path (in a child process,
    // so that a parser crash cannot end the demo), to run while the caller
    // does other work; loadModel collects it.
    void startTrialImport(const std::string& path);
    // Imports the files of the trials started so far on a thread of its own,
    // one after another, each as soon as its trial has read it; loadModel then
    // collects the import instead of making it. The caller's thread meanwhile
    // does what needs no model (open the window, say).
    void importStartedTrials();
    // Waits for the imports started ahead that no loadModel collected (the
    // start failed before it) and frees them: before the program ends, as a
    // thread still running while the program's statics go makes Windows' exit
    // wait for ever.
    void releaseStartedImports();
    // A new layout, or null (with a message) when the file cannot be imported.
    GModelLayout* loadModel(const std::string& path, float scale, int rootNodeIndex);
    GMesh* loadObjMesh(const std::string& path);

    // Meshes imported so far; the sixth of every hundred is hidden.
    int importedMeshCount = 0;

private:
    GModelLoader() = default;
};
