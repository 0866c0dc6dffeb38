#pragma once

#include <map>
#include <set>
#include <string>

// Loads every image file once into a mipmapped, anisotropically filtered GL
// texture, keyed by the file name exactly as given.
class GTextureCache {
public:
    static GTextureCache* instance();

    // The texture for fileName, loading it on the first request; -1 when the
    // file cannot be read (a later request tries again).
    int loadTexture(const std::string& fileName, int readFlags);

    // Sets the filtering of every texture loaded so far and of those to come:
    // the GL's largest anisotropy, or none.
    void setAnisotropicFiltering(bool on);

    std::map<std::string, unsigned int> textures;
    std::set<std::string> unreadable;  // files already named as unreadable
    bool anisotropicFiltering = true;

private:
    GTextureCache() = default;
};
