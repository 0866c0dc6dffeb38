// The texture cache with real files: one texture per path string, -1 for what
// cannot be read, power-of-two rescaling, origin handling and anisotropy.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdint>
#include <fstream>

#include "Image.h"
#include "TgaWriter.h"
#include "objects/GTextureCache.h"
#include "platform/ImageReader.h"
#include "platform/LevelFile.h"
#include "platform/MipChain.h"
#include "support/GlTestContext.h"

namespace {

Image picture(int w, int h) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.at(x, y) = Color{static_cast<float>(x) / static_cast<float>(w), static_cast<float>(y) / static_cast<float>(h), 0.5f, 1};
    return image;
}

std::vector<std::uint8_t> textureRows(int texture, int w, int h) {
    std::vector<std::uint8_t> pixels(static_cast<size_t>(w * h * 4));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Every pixel of one mipmap level, RGBA; empty past the last level.
std::vector<std::uint8_t> levelPixels(int texture, int level) {
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    GLint w = 0, h = 0, last = 1000;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &last);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
    if (w == 0 || h == 0 || level > last) return {};
    std::vector<std::uint8_t> pixels(static_cast<size_t>(w * h * 4));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

ImageData plainLevel(int side, std::uint8_t shade) {
    ImageData level;
    level.width = level.height = side;
    level.bytesPerPixel = 4;
    level.pixels.assign(static_cast<size_t>(side * side * 4), shade);
    return level;
}

// A level file at levelPath for the 16 x 16 image at imagePath (its hash put
// off by hashOffset to make it stale) whose levels are each one plain shade:
// 10 at 16 x 16, 20 at 8 x 8, and 10 more at each level down.
void writePlainLevels(const std::string& levelPath, const std::string& imagePath, std::uint64_t hashOffset) {
    std::uint64_t size = 0, hash = 0;
    std::string why;
    ASSERT_TRUE(hashFile(imagePath, size, hash, why)) << why;
    std::vector<MipLevel> smaller;
    for (int side = 8, shade = 2; side >= 1; side /= 2, ++shade) {
        smaller.push_back({side, side, plainLevel(side, static_cast<std::uint8_t>(10 * shade)).pixels});
    }
    std::ofstream(levelPath, std::ios::binary)
        << encodeLevelFile(size, hash + hashOffset, READ_BUILD_MIPMAPS, plainLevel(16, 10), smaller);
}

}  // namespace

class TextureCache : public ::testing::Test {
protected:
    void SetUp() override { ensureGlContext(); }
    GTextureCache& cache = *GTextureCache::instance();
    TempDir dir;
};

TEST_F(TextureCache, OneTexturePerPathString) {
    const std::string path = dir.path("face.tga");
    writeTga(path, picture(8, 8));
    const int first = cache.loadTexture(path, READ_BUILD_MIPMAPS);
    EXPECT_GT(first, 0);
    EXPECT_EQ(cache.loadTexture(path, READ_ORIGIN_UL), first);
    // Another spelling of the same file (its last separator the other slash,
    // which either system opens) is another key and another texture.
    std::string backslashed = path;
    const std::size_t separator = backslashed.find_last_of("/\\");
    backslashed[separator] = backslashed[separator] == '/' ? '\\' : '/';
    const int second = cache.loadTexture(backslashed, READ_BUILD_MIPMAPS);
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(cache.textures.count(backslashed), 1u);

    // Forgotten, a file's texture is gone from the GL as well as from the
    // cache (a preset switch forgets the sky's faces: they must not leak),
    // and the next request reads the file again; the other spelling stays.
    cache.forget({path});
    EXPECT_EQ(glIsTexture(static_cast<GLuint>(first)), GL_FALSE);
    EXPECT_EQ(cache.textures.count(path), 0u);
    EXPECT_EQ(glIsTexture(static_cast<GLuint>(second)), GL_TRUE);
    EXPECT_GT(cache.loadTexture(path, READ_BUILD_MIPMAPS), 0);
    cache.forget({path, backslashed});
}

TEST_F(TextureCache, MissingFileGivesMinusOneAndIsTriedAgain) {
    const std::string path = dir.path("later.tga");
    testing::internal::CaptureStderr();
    EXPECT_EQ(cache.loadTexture(path, 6), -1);
    EXPECT_EQ(cache.loadTexture(path, 6), -1);
    EXPECT_EQ(cache.loadTexture("", 6), -1);  // no name, nothing to name
    // The missing file is named once, however often it is asked for.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: cannot read the image " + path + " (no such file); drawn without it.\n");
    EXPECT_EQ(cache.textures.count(path), 0u);
    writeTga(path, picture(4, 4));
    EXPECT_GT(cache.loadTexture(path, 6), 0);  // each request reads again
}

TEST_F(TextureCache, RescalesToPowersOfTwoWithMipmapsAndAnisotropy) {
    const std::string path = dir.path("odd.tga");
    writeTga(path, picture(3, 5));
    const int texture = cache.loadTexture(path, 6);
    ASSERT_GT(texture, 0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    GLint w = 0, h = 0, levels = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 8);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &levels);
    EXPECT_EQ(levels, 1);  // the mipmap chain reaches 1 x 1
    GLfloat maximum = 0, set = 0;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maximum);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &set);
    EXPECT_EQ(set, maximum);
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
}

TEST_F(TextureCache, RowOrderFollowsTheFlagNotTheFile) {
    const Image image = picture(8, 4);
    writeTga(dir.path("bottom.tga"), image, {24, TgaOrigin::BottomLeft, false});
    writeTga(dir.path("top.tga"), image, {32, TgaOrigin::TopLeft, true});
    const int bottom = cache.loadTexture(dir.path("bottom.tga"), 6);
    const int top = cache.loadTexture(dir.path("top.tga"), 6);
    const auto a = textureRows(bottom, 8, 4), b = textureRows(top, 8, 4);
    EXPECT_EQ(a, b);
    // With the top-left flag the picture's first row is the texture's first row.
    const std::vector<std::uint8_t> want = image.rgba8();
    for (int x = 0; x < 8; ++x) EXPECT_EQ(a[static_cast<size_t>(4 * x)], want[static_cast<size_t>(4 * x)]);
    // Without it the first row is the picture's bottom row.
    const int flipped = cache.loadTexture(dir.path("./bottom.tga"), READ_BUILD_MIPMAPS);
    const auto c = textureRows(flipped, 8, 4);
    EXPECT_EQ(c[1], want[static_cast<size_t>(4 * 8 * 3 + 1)]);
}

TEST_F(TextureCache, ReaderFormats) {
    ImageData image;
    Image grey(4, 2);
    writeTga(dir.path("rgb.tga"), grey, {24, TgaOrigin::BottomLeft, true});
    ASSERT_TRUE(readImage(dir.path("rgb.tga"), READ_NO_RESCALE, image));
    EXPECT_EQ(image.format, static_cast<GLenum>(GL_RGB));
    EXPECT_EQ(image.bytesPerPixel, 3);
    writeTga(dir.path("rgba.tga"), grey, {32, TgaOrigin::TopLeft, true});
    ASSERT_TRUE(readImage(dir.path("rgba.tga"), 0, image));
    EXPECT_EQ(image.format, static_cast<GLenum>(GL_RGBA));
    EXPECT_FALSE(readImage(dir.path("none.tga"), 0, image));
}

// A picture wider than the GL allows is refused before any texture is made,
// instead of a handle to an empty texture after a GL error.
TEST_F(TextureCache, ImageBeyondTheGlLimitIsRefused) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    ASSERT_GT(maxSize, 0);
    ASSERT_LT(maxSize, 65535) << "a TGA side cannot pass this GL's limit";
    const std::string path = dir.path("wide.tga");
    writeTga(path, Image(maxSize + 1, 1), {24, TgaOrigin::TopLeft, false});
    while (glGetError() != GL_NO_ERROR) {
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(cache.loadTexture(path, READ_NO_RESCALE), -1);
    const std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_NE(warning.find("larger than the " + std::to_string(maxSize)), std::string::npos) << warning;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Several files loaded at once (decoded on several threads) give each file the
// texture and pixels that loading it alone gives, and fail like it.
TEST_F(TextureCache, LoadingSeveralAtOnceMatchesLoadingEachAlone) {
    std::vector<std::string> files;
    for (int i = 0; i < 7; ++i) {
        files.push_back(dir.path("batch" + std::to_string(i) + ".tga"));
        writeTga(files.back(), picture(8 + 8 * i, 8));
    }
    const std::string missing = dir.path("batch-missing.tga");
    const int early = cache.loadTexture(files[2], READ_BUILD_MIPMAPS);  // already in the cache
    std::vector<std::string> batch = files;
    batch.push_back(files[4]);  // asked for twice
    batch.push_back(missing);
    testing::internal::CaptureStderr();
    cache.loadTextures(batch, READ_BUILD_MIPMAPS);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: cannot read the image " + missing + " (no such file); drawn without it.\n");
    EXPECT_EQ(cache.loadTexture(files[2], READ_BUILD_MIPMAPS), early);
    EXPECT_EQ(cache.textures.count(missing), 0u);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(files[static_cast<size_t>(i)]);
        const int texture = cache.loadTexture(files[static_cast<size_t>(i)], READ_BUILD_MIPMAPS);
        ASSERT_GT(texture, 0);
        // The same file under another spelling is another key, read alone.
        std::string alone = files[static_cast<size_t>(i)];
        alone[alone.rfind('/')] = '\\';
        const int single = cache.loadTexture(alone, READ_BUILD_MIPMAPS);
        ASSERT_GT(single, 0);
        EXPECT_EQ(levelPixels(texture, 0), levelPixels(single, 0));
        EXPECT_EQ(levelPixels(texture, 0)[2], 128);  // blue 0.5 everywhere: real pixels, not a blank
        // The smaller levels, halved on the CPU here, match the GL's own within rounding,
        // down to 1 x 1 through the levels one pixel high.
        for (int level = 1;; ++level) {
            const std::vector<std::uint8_t> halved = levelPixels(texture, level), own = levelPixels(single, level);
            ASSERT_EQ(halved.size(), own.size()) << "level " << level;
            if (own.empty()) break;
            for (size_t k = 0; k < own.size(); ++k) ASSERT_NEAR(halved[k], own[k], 1) << "level " << level << " byte " << k;
        }
    }
}

// A limit on the largest side starts a larger image at the first level of its
// chain that fits: the same pixels as that level of the whole chain, one
// level for each halving down to 1 x 1; images that fit are as they were.
TEST_F(TextureCache, ALimitLeavesOutTheLevelsAboveIt) {
    const std::string large = dir.path("limit-large.tga"), small = dir.path("limit-small.tga");
    writeTga(large, picture(64, 32));
    writeTga(small, picture(16, 16));
    const int whole = cache.loadTexture(large, READ_BUILD_MIPMAPS);
    cache.textures.erase(large);
    cache.loadTextures({large, small}, READ_BUILD_MIPMAPS, 16);
    const int limited = cache.loadTexture(large, READ_BUILD_MIPMAPS);
    ASSERT_GT(limited, 0);
    ASSERT_NE(limited, whole);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(limited));
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 8);
    for (int level = 0; level <= 4; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        EXPECT_EQ(levelPixels(limited, level), levelPixels(whole, level + 2));
    }
    EXPECT_TRUE(levelPixels(limited, 5).empty());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(cache.loadTexture(small, READ_BUILD_MIPMAPS)));
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 16);
}

// With READ_PREMADE_LEVELS a batch uploads each image's level file instead of
// decoding the image: a file whose levels are each one plain colour shows those
// colours, from the first level within the limit. A level file made from
// another image, and a missing one, are named and the image is decoded.
TEST_F(TextureCache, PremadeLevelsAreUploadedOnlyForTheImageTheyWereMadeFrom) {
    const std::string premade = dir.path("premade.tga"), stale = dir.path("stale.tga"), bare = dir.path("bare.tga");
    for (const std::string& path : {premade, stale, bare}) writeTga(path, picture(16, 16));
    writePlainLevels(levelFileFor(premade), premade, 0);
    writePlainLevels(levelFileFor(stale), stale, 1);

    testing::internal::CaptureStderr();
    cache.loadTextures({premade, stale, bare}, READ_BUILD_MIPMAPS | READ_PREMADE_LEVELS, 8);
    const std::string said = testing::internal::GetCapturedStderr();

    const int fromFile = cache.loadTexture(premade, READ_BUILD_MIPMAPS);
    for (int level = 0; level <= 3; ++level) {
        const int side = 8 >> level;
        const auto shade = static_cast<std::uint8_t>(20 + 10 * level);
        EXPECT_EQ(levelPixels(fromFile, level), std::vector<std::uint8_t>(static_cast<size_t>(side * side * 4), shade))
            << "level " << level;
    }
    EXPECT_TRUE(levelPixels(fromFile, 4).empty());

    // The stale and the missing level files leave their images decoded as a plain batch decodes them.
    const int decodedStale = cache.loadTexture(stale, READ_BUILD_MIPMAPS);
    const int decodedBare = cache.loadTexture(bare, READ_BUILD_MIPMAPS);
    cache.textures.erase(bare);
    cache.loadTextures({bare}, READ_BUILD_MIPMAPS, 8);
    const int reference = cache.loadTexture(bare, READ_BUILD_MIPMAPS);
    for (int level = 0; level <= 3; ++level) {
        EXPECT_EQ(levelPixels(decodedStale, level), levelPixels(reference, level)) << "level " << level;
        EXPECT_EQ(levelPixels(decodedBare, level), levelPixels(reference, level)) << "level " << level;
    }
    EXPECT_NE(said.find("Warning: the level file " + levelFileFor(stale) + " is left unused (made from another " +
                        stale + "); the mipmap chain of " + stale + " is made at start-up"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Note: no level file " + levelFileFor(bare) + "; the mipmap chain of " + bare +
                        " is made at start-up"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find(premade), std::string::npos) << said;
}

// With a level cache, an image with no level file beside it (an installed
// data folder) gets one made in the cache from its decoded chain, whole
// though the batch leaves the larger levels out, and said so; the next load
// uploads the cached file's levels without a word; one made from another
// image is said to be stale and made anew.
TEST_F(TextureCache, LevelFilesMissingBesideTheImageAreMadeIntoTheCache) {
    const std::string image = dir.path("cached.tga"), folder = dir.path("cache/levels");
    writeTga(image, picture(16, 16));
    cache.levelCache = folder;
    const std::string kept = cachedLevelFileFor(folder, image);
    EXPECT_EQ(std::filesystem::path(kept).parent_path().string(), folder);
    EXPECT_EQ(std::filesystem::path(kept).filename().string().rfind("cached-", 0), 0u) << kept;
    EXPECT_NE(cachedLevelFileFor(folder, dir.path("other/cached.tga")), kept) << "one file per image path";
    const auto load = [&] {
        cache.forget({image});
        testing::internal::CaptureStderr();
        cache.loadTextures({image}, READ_BUILD_MIPMAPS | READ_PREMADE_LEVELS, 8);
        return testing::internal::GetCapturedStderr();
    };
    const auto fileMatchesImage = [&] {
        ImageData decoded;
        ASSERT_TRUE(readImage(image, READ_BUILD_MIPMAPS, decoded));
        widenToFourBytes(decoded);
        const std::vector<MipLevel> halved = halvedLevels(decoded);
        LevelFile file;
        std::string why;
        ASSERT_EQ(file.open(kept, image, READ_BUILD_MIPMAPS, why), LevelFile::Opened::Yes) << why;
        ASSERT_EQ(file.levelCount(), 5);
        EXPECT_EQ(file.width(0), 16);
        EXPECT_TRUE(std::equal(decoded.pixels.begin(), decoded.pixels.end(), file.pixels(0)));
        EXPECT_TRUE(std::equal(halved[0].pixels.begin(), halved[0].pixels.end(), file.pixels(1)));
    };

    std::string said = load();
    EXPECT_NE(said.find("Note: the mipmap chain of " + image + " is made at this start and kept in " + kept +
                        " for the next"),
              std::string::npos)
        << said;
    fileMatchesImage();

    writePlainLevels(kept, image, 0);
    said = load();
    EXPECT_EQ(said.find(image), std::string::npos) << said;
    const int fromCache = cache.loadTexture(image, READ_BUILD_MIPMAPS);
    EXPECT_EQ(levelPixels(fromCache, 0), std::vector<std::uint8_t>(8 * 8 * 4, 20)) << "the cached levels from 8 x 8";

    Image changed = picture(16, 16);
    changed.at(3, 3) = Color{1, 1, 1, 1};
    writeTga(image, changed);
    said = load();
    EXPECT_NE(said.find("Warning: the level file " + kept + " is left unused (made from another " + image +
                        "); the mipmap chain of " + image + " is made at start-up and kept there anew"),
              std::string::npos)
        << said;
    fileMatchesImage();

    // A level file beside the image that was made from another one is the
    // user's own folder's business: said so, and the cache is not used for it.
    const std::string beside = dir.path("beside.tga");
    writeTga(beside, picture(16, 16));
    writePlainLevels(levelFileFor(beside), beside, 1);
    testing::internal::CaptureStderr();
    cache.loadTextures({beside}, READ_BUILD_MIPMAPS | READ_PREMADE_LEVELS, 8);
    said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Warning: the level file " + levelFileFor(beside) + " is left unused (made from another " +
                        beside + "); the mipmap chain of " + beside + " is made at start-up"),
              std::string::npos)
        << said;
    EXPECT_FALSE(std::filesystem::exists(cachedLevelFileFor(folder, beside)));

    // A cache that cannot be made (a file where its folder would be) is named
    // with the reason; the image is still drawn, decoded as every start will.
    std::ofstream(dir.path("not-a-folder")) << "x";
    cache.levelCache = dir.path("not-a-folder/levels");
    const std::string unkept = cachedLevelFileFor(cache.levelCache, image);
    testing::internal::CaptureStderr();
    cache.forget({image});
    cache.loadTextures({image}, READ_BUILD_MIPMAPS | READ_PREMADE_LEVELS, 8);
    said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Warning: cannot keep the level file " + unkept + " ("), std::string::npos) << said;
    EXPECT_NE(said.find("); the mipmap chain of " + image + " is made at every start"), std::string::npos) << said;
    EXPECT_GT(cache.loadTexture(image, READ_BUILD_MIPMAPS), 0);
    cache.forget({image, beside});
    cache.levelCache.clear();
}
