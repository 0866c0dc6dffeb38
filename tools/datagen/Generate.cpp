/*
 * Fills an output folder with the demo's content: textures, castle and character models, sky,
 * font, music, icon and camera flight. One function makes the folders, then calls one writer after
 * another. The writers share no data in memory and are tied together by file names, so a texture
 * written under one name must be the one its model refers to. Files go to paths under the output
 * folder, while references inside them start at "Data/", which resolves only with that folder as
 * the working directory.
 */
#include "Generate.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "CameraPath.h"
#include "Castle.h"
#include "Dwarf.h"
#include "Font.h"
#include "Icon.h"
#include "Music.h"
#include "Sky.h"
#include "Textures.h"
#include "TgaWriter.h"
#include "platform/ImageReader.h"
#include "platform/LevelFile.h"

namespace fs = std::filesystem;

void generateDemoContent(const std::string& outputFolder, const std::string& fontPath) {
    const fs::path out = outputFolder;
    const fs::path data = out / "Data";
    const fs::path castleDir = data / "Models" / "castle";
    const fs::path characterDir = data / "Models" / "Characters";
    const fs::path musicDir = data / "music";
    // Parents are created too and existing folders are accepted, so a rerun works. These three
    // also bring Data and Data/Models into being, which later writes need.
    for (const auto& d : {castleDir, characterDir, musicDir}) fs::create_directories(d);

    // Castle textures: 24-bit, stored bottom-up, run-length packed where it pays.
    const TgaOptions plain{24, TgaOrigin::BottomLeft, true};
    writeTga((castleDir / "stone.tga").string(), textures::stone(512), plain);
    writeTga((castleDir / "stone_height.tga").string(), textures::stoneHeight(512), plain);
    writeTga((castleDir / "grass.tga").string(), textures::grass(512), plain);
    writeTga((castleDir / "cobbles.tga").string(), textures::cobbles(512), plain);
    writeTga((castleDir / "roof.tga").string(), textures::roofTiles(256), plain);
    writeTga((castleDir / "wood.tga").string(), textures::wood(256), plain);
    writeTga((castleDir / "hull.tga").string(), textures::hullWarning(64), plain);
    // Unlike the other castle textures, this one is stored top-down and unpacked.
    writeTga((castleDir / "waterbump.tga").string(), textures::waterNormals(256), {24, TgaOrigin::TopLeft, false});
    writeTga((data / "Models" / "detail.tga").string(), textures::detail(256), plain);
    // writeCastle appends fixed names such as "/stone.tga" to this folder, so renaming a texture
    // above means renaming it there.
    writeCastle((castleDir / "castle_tex_f.DAE").string(), "Data/Models/castle");

    dwarf::writeTextures(characterDir.string());
    dwarf::writeModel((characterDir / "Dwarf.x").string(), "Data/Models/Characters");

    for (int slot = 0; slot < sky::FACE_COUNT; ++slot) {
        const std::string face = (data / (std::string("alpine_") + sky::faceName(slot) + ".tga")).string();
        // Must come before writeLevelFile, which is handed only the path, not the pixels.
        writeTga(face, sky::face(slot, sky::FACE_SIZE), plain);
        // The demo uploads the face's mipmap chain from here instead of making it at every start.
        if (std::string why; !writeLevelFile(face, READ_BUILD_MIPMAPS, why)) {
            throw std::runtime_error("cannot write the level file of " + face + ": " + why);
        }
    }
    sky::writeObj((data / "skybox.obj").string(), "Data/skybox.mtl", (data / "skybox.mtl").string(), 500.0f);

    writeBitmapFont(fontPath, (data / "fonttexture.tga").string(), (data / "fontsux.data").string());

    writeMusicLoop((musicDir / "epic.wav").string());
    writeProgramIcon((out / PROGRAM_ICON_FILE).string(), PROGRAM_ICON_SIDE);
    std::ofstream(musicDir / "sounds.ini") << "Data/music/epic.wav true\n";

    const std::string cameraFile = (out / "camera.dat").string();
    // A kept file is no error: with one viewpoint appended, camera.dat matches neither the new
    // flight nor the recorded one, and the run just reports it.
    if (writeCameraFile(cameraFile) == CameraFileOutcome::KeptTheUsers) {
        std::cout << "Keeping " << cameraFile << ": it holds viewpoints that were not generated (Enter adds them); "
                  << "the generated flight is in " << cameraFile << GENERATED_SUFFIX
                  << " (copy it over camera.dat to fly it)" << std::endl;
    }
}

