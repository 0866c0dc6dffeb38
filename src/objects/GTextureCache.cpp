/*
 * Turns image files into mipmapped GL textures and remembers each by its file name. One file goes
 * from readImage straight to makeTexture. A group first tries ready-made level files through
 * loadPremadeLevels; what is left is decoded in batches on several threads and then uploaded by
 * makeTexture on the calling thread. All GL calls stay on that thread, so the context must be
 * current there. The textures map is the shared state: both upload paths fill it, forget empties
 * it by name, and applyAnisotropy walks it.
 */
#include "objects/GTextureCache.h"

#include <GL/glew.h>

#include <algorithm>
#include <iostream>
#include <thread>
#include <utility>

#include "platform/ImageReader.h"
#include "platform/LevelFile.h"
#include "platform/MipChain.h"

namespace {

// An anisotropy of 1 means none. The variable starts there, so the result is still 1 if the query
// writes nothing.
GLfloat anisotropyLevel(bool on) {
    GLfloat anisotropy = 1.0f;
    if (on) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
    return anisotropy;
}

// The GL's own limit on a texture's side.
int maxImageSize() {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // A query that leaves the value at 0 falls back to the reader's default limit of 16384.
    return maxSize > 0 ? maxSize : DEFAULT_MAX_IMAGE_SIZE;
}

// The filtering every texture of the cache gets once its levels are in place.
void setFiltering(bool anisotropic) {
    // Acts on whichever texture is bound to GL_TEXTURE_2D, so callers bind theirs first.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLfloat>(GL_LINEAR));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLfloat>(GL_LINEAR_MIPMAP_LINEAR));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropyLevel(anisotropic));
}

}  // namespace

GTextureCache* GTextureCache::instance() {
    // Made on the first call and never deleted, so no destructor runs at program exit.
    static GTextureCache* cache = new GTextureCache();
    return cache;
}

// The key is the name alone: a second request with other readFlags gets the texture made by the
// first. A failed read leaves no entry in the map, which is why a later request reads the file
// again.
int GTextureCache::loadTexture(const std::string& fileName, int readFlags) {
    const auto found = textures.find(fileName);
    if (found != textures.end()) return static_cast<int>(found->second);
    ImageData image;
    const bool read = readImage(fileName, readFlags, image, maxImageSize());
    return makeTexture(fileName, read, image, {});
}

void GTextureCache::loadTextures(const std::vector<std::string>& fileNames, int readFlags, int largest) {
    // Names already loaded or listed twice are dropped here, since a second upload of a name would
    // overwrite its map entry and leave the first GL texture without an owner.
    std::vector<std::string> pending;
    for (const std::string& name : fileNames) {
        if (!textures.contains(name) && std::find(pending.begin(), pending.end(), name) == pending.end()) {
            pending.push_back(name);
        }
    }
    // As many images at a time as there are cores, so that the decoded pixels
    // waiting for their upload never take more memory than that.
    const size_t batch = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    // Asked for here because the reader threads have no GL context to ask.
    const int maxSize = maxImageSize();
    // Levels made here need storage allocated whole (GL 4.2); older GLs make their own.
    const bool ownLevels = GLEW_VERSION_4_2 || GLEW_ARB_texture_storage;
    // The level file each decoded image's chain is kept in, by name.
    std::map<std::string, std::string> toKeep;
    if ((readFlags & READ_PREMADE_LEVELS) != 0 && ownLevels) {
        // For example, largest 2048 under a GL limit of 16384 gives 2048, and largest 0 gives
        // 16384.
        const int fits = largest > 0 ? std::min(largest, maxSize) : maxSize;
        // Uploaded names leave the list; the others stay to be decoded below, some with a path in
        // toKeep where their new chain is to be written.
        std::erase_if(pending, [&](const std::string& name) {
            std::string keep;
            const bool uploaded = loadPremadeLevels(name, readFlags & ~READ_PREMADE_LEVELS, fits, keep);
            if (!keep.empty()) toKeep[name] = keep;
            return uploaded;
        });
    }
    // A level file records its read flags and is refused when they differ. Files are opened with
    // this flag removed, so they must be written without it too.
    readFlags &= ~READ_PREMADE_LEVELS;
    // With 20 files and batches of 8 this runs three times, for 8, 8 and 4 images; each batch's
    // pixels are freed before the next is read.
    for (size_t first = 0; first < pending.size(); first += batch) {
        const size_t count = std::min(batch, pending.size() - first);
        std::vector<ImageData> images(count);
        std::vector<std::vector<MipLevel>> levels(count);
        // One char per image rather than vector<bool>, whose packed bits could not be written by
        // several threads at once.
        std::vector<char> read(count, 0);
        std::vector<std::string> notKept(count);
        // Each reader also widens its image to four bytes a pixel and halves it
        // down to 1 x 1: a software renderer would do both on this one thread.
        // The whole chain is kept before the larger levels are left out.
        auto readOne = [&](size_t i) {
            // Each reader writes only to slot i of the vectors and only looks things up in toKeep
            // and pending, so no lock is needed.
            read[i] = readImage(pending[first + i], readFlags, images[i], maxSize);
            if (read[i]) {
                widenToFourBytes(images[i]);
                if (ownLevels) levels[i] = halvedLevels(images[i]);
                ImageData& image = images[i];
                std::vector<MipLevel>& chain = levels[i];
                if (const auto keep = toKeep.find(pending[first + i]); keep != toKeep.end() && !chain.empty()) {
                    if (std::string why; !keepLevelFile(keep->second, keep->first, readFlags, image, chain, why))
                        notKept[i] = why;
                }
                // Each round makes the next smaller level the image itself. With largest 1024, a
                // 4096 x 4096 image takes two rounds, by way of 2048, and its chain shrinks from
                // 12 smaller levels to 10. Without a chain the image keeps its full size.
                while (largest > 0 && std::max(image.width, image.height) > largest && !chain.empty()) {
                    image.width = chain.front().width;
                    image.height = chain.front().height;
                    image.pixels = std::move(chain.front().pixels);
                    chain.erase(chain.begin());
                }
            }
        };
        std::vector<std::thread> readers;
        // This thread does the first image itself, so a batch of 8 starts 7 threads. All are
        // joined before any result is looked at.
        for (size_t i = 1; i < count; ++i) readers.emplace_back(readOne, i);
        readOne(0);
        for (std::thread& reader : readers) reader.join();
        // Reported after the join, so that the readers' messages cannot mix within a line.
        for (size_t i = 0; i < count; ++i) {
            if (notKept[i].empty()) continue;
            std::cerr << "Warning: cannot keep the level file " << toKeep[pending[first + i]] << " (" << notKept[i]
                      << "); the mipmap chain of " << pending[first + i] << " is made at every start" << std::endl;
        }
        // Failed reads are passed on as well: makeTexture is what warns about them.
        for (size_t i = 0; i < count; ++i) makeTexture(pending[first + i], read[i] != 0, images[i], levels[i]);
    }
}

bool GTextureCache::loadPremadeLevels(const std::string& fileName, int readFlags, int fits, std::string& keep) {
    std::string levelPath = levelFileFor(fileName);
    LevelFile file;
    std::string why;
    LevelFile::Opened opened = file.open(levelPath, fileName, readFlags, why, fits);
    // Only a missing file leads to the cache. One that is there but unusable falls through to the
    // warning below with `keep` empty, so the chain is made for this run and not written.
    if (opened == LevelFile::Opened::Missing && !levelCache.empty()) {
        // Nothing beside the image (an installed data folder): the user's cache,
        // where a chain missing or stale is made at this start for the next.
        levelPath = cachedLevelFileFor(levelCache, fileName);
        opened = file.open(levelPath, fileName, readFlags, why, fits);
        if (opened != LevelFile::Opened::Yes) {
            if (opened == LevelFile::Opened::Missing) {
                std::cerr << "Note: the mipmap chain of " << fileName << " is made at this start and kept in "
                          << levelPath << " for the next" << std::endl;
            } else {
                std::cerr << "Warning: the level file " << levelPath << " is left unused (" << why
                          << "); the mipmap chain of " << fileName << " is made at start-up and kept there anew"
                          << std::endl;
            }
            // Set for a missing and for a stale cache file alike; the caller writes the new chain
            // to this path.
            keep = levelPath;
            return false;
        }
    }
    if (opened != LevelFile::Opened::Yes) {
        if (opened == LevelFile::Opened::Missing) {
            std::cerr << "Note: no level file " << levelPath << "; the mipmap chain of " << fileName
                      << " is made at start-up" << std::endl;
        } else {
            std::cerr << "Warning: the level file " << levelPath << " is left unused (" << why
                      << "); the mipmap chain of " << fileName << " is made at start-up" << std::endl;
        }
        return false;
    }
    // Level `first` of the file becomes level 0 of the texture. A 4096 x 4096 file has 13 levels;
    // with fits 1024, first is 2 and the texture gets 11.
    const int first = file.firstRead();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, file.levelCount() - first, GL_RGBA8, file.width(first), file.height(first));
    // The unpack alignment is context-wide state, so the old value is put back after the uploads.
    // Rows of four-byte pixels are always 4-aligned, so 4 matches the tightly packed levels.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (int level = first; level < file.levelCount(); ++level) {
        glTexSubImage2D(GL_TEXTURE_2D, level - first, 0, 0, file.width(level), file.height(level), GL_RGBA,
                        GL_UNSIGNED_BYTE, file.pixels(level));
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    setFiltering(anisotropicFiltering);
    textures[fileName] = texture;
    return true;
}

int GTextureCache::makeTexture(const std::string& fileName, bool read, const ImageData& image,
                               const std::vector<MipLevel>& levels) {
    if (!read) {
        // Named once per file, however often it is asked for; drawing goes on without it.
        if (!fileName.empty() && unreadable.insert(fileName).second) {
            std::cerr << "Warning: cannot read the image " << fileName << " (" << image.error << "); drawn without it."
                      << std::endl;
        }
        return -1;
    }

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // rows of 3-byte pixels are not 4-aligned
    // Without given levels only the base is specified here, and the GL derives the others further
    // down, once the base has its pixels.
    if (levels.empty()) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, image.format, GL_UNSIGNED_BYTE,
                     image.pixels.data());
    } else {
        // All levels allocated at once, then filled: specifying them one by one
        // makes some drivers move the whole texture at every new level.
        glTexStorage2D(GL_TEXTURE_2D, static_cast<GLsizei>(levels.size() + 1), GL_RGBA8, image.width, image.height);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, image.format, GL_UNSIGNED_BYTE,
                        image.pixels.data());
        for (size_t i = 0; i < levels.size(); ++i) {
            // The smaller levels share the base image's format, so they must have its bytes per
            // pixel.
            glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(i + 1), 0, 0, levels[i].width, levels[i].height,
                            image.format, GL_UNSIGNED_BYTE, levels[i].pixels.data());
        }
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    setFiltering(anisotropicFiltering);
    if (levels.empty()) glGenerateMipmap(GL_TEXTURE_2D);

    textures[fileName] = texture;
    return static_cast<int>(texture);
}

// Stores the choice for textures made later, which setFiltering reads, then changes those already
// made.
void GTextureCache::setAnisotropicFiltering(bool on) {
    anisotropicFiltering = on;
    applyAnisotropy(on);
}

// GL names handed out earlier for these files are invalid afterwards, so holders must load them
// again. Names not in the map are skipped, and the record of unreadable files stays.
void GTextureCache::forget(const std::vector<std::string>& fileNames) {
    for (const std::string& name : fileNames) {
        const auto found = textures.find(name);
        if (found == textures.end()) continue;
        glDeleteTextures(1, &found->second);
        textures.erase(found);
    }
}

void GTextureCache::applyAnisotropy(bool on) {
    // Changing a parameter means binding each texture in turn, so the caller's binding on the
    // active unit is saved here and restored at the end.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    const GLfloat level = anisotropyLevel(on);
    for (const auto& [file, texture] : textures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, level);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}
