#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

struct ImageData;
struct MipLevel;

// Loads every image file once into a mipmapped, anisotropically filtered GL
// texture, keyed by the file name exactly as given.
class GTextureCache {
public:
    static GTextureCache* instance();

    // The texture for fileName, loading it on the first request; -1 when the
    // file cannot be read (a later request tries again).
    int loadTexture(const std::string& fileName, int readFlags);

    // Loads several files at once: their images are decoded side by side on
    // the machine's cores, then made into textures one after another on this
    // thread, which holds the GL context. Later loadTexture calls find them.
    // With `largest`, an image with a longer side starts at the first level of
    // its mipmap chain that fits: the larger levels are left out. With
    // READ_PREMADE_LEVELS in readFlags an image whose level file (LevelFile.h)
    // was made from it is not decoded: the file's levels are uploaded. Where
    // no level file is beside the image and levelCache names a folder, the
    // level file kept there is used, and made there from the decoded image
    // when it is missing or stale.
    void loadTextures(const std::vector<std::string>& fileNames, int readFlags, int largest = 0);

    // Sets the filtering of every texture loaded so far and of those to come:
    // the GL's largest anisotropy, or none.
    void setAnisotropicFiltering(bool on);
    // Deletes the textures of these files: the next load reads them again.
    void forget(const std::vector<std::string>& fileNames);
    // Anisotropic taps on or off for the textures loaded so far, leaving the
    // setting that textures loaded later follow as it is.
    void applyAnisotropy(bool on);

    std::map<std::string, unsigned int> textures;
    std::set<std::string> unreadable;  // files already named as unreadable
    bool anisotropicFiltering = true;
    // Where the level files of images without one beside them are kept (the
    // user's cache, for an installed data folder); empty: beside only.
    std::string levelCache;

private:
    GTextureCache() = default;
    // The texture from the image's level file, if it has one made from it;
    // false, with a line saying why, otherwise. Starts at the first level whose
    // longer side is at most `fits`.
    // With levelCache, an image that has neither gets the path of the level
    // file to make in `keep`.
    bool loadPremadeLevels(const std::string& fileName, int readFlags, int fits, std::string& keep);
    // The texture for a read image, or -1 with a warning when reading failed.
    // Its smaller levels are uploaded when given, otherwise the GL makes them.
    int makeTexture(const std::string& fileName, bool read, const ImageData& image,
                    const std::vector<MipLevel>& levels);
};
