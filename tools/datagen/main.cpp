// Generates everything the demo reads: the Data folder and camera.dat.
#include <clocale>
#include <exception>
#include <iostream>
#include <string>

#include "Generate.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");  // decimal points in every number written
    if (argc < 2 || argc > 3 || std::string(argv[1]) == "--help") {
        std::cerr << "usage: moatlight-datagen OUTPUT_FOLDER [FONT.ttf]\n"
                     "Writes OUTPUT_FOLDER/Data, OUTPUT_FOLDER/camera.dat and the icon OUTPUT_FOLDER/moatlight.png.\n";
        return 2;
    }
    try {
        generateDemoContent(argv[1], argc == 3 ? argv[2] : DEFAULT_FONT);
    } catch (const std::exception& e) {
        std::cerr << "moatlight-datagen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
