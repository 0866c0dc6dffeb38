/*
 * Writes and reads files that hold an image's whole mipmap chain as raw four-byte pixels. A header
 * ties each file to its image by size, hash and read flags. Writing ends in keepLevelFile, which
 * hashes the image and stores what encodeLevelFile lays out; LevelFile::open checks all of that
 * again before it reads any pixels. The two sides share one byte layout and must change together.
 */
#include "platform/LevelFile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/PathUtil.h"
#include "platform/RegularFiles.h"
#include "platform/WholeFile.h"

namespace fs = std::filesystem;

namespace {

constexpr char MAGIC[8] = {'M', 'O', 'A', 'T', 'M', 'I', 'P', 'S'};
// 40 bytes: the magic, four 32-bit fields (flags, width, height, level count) and two 64-bit ones
// (image size and hash).
constexpr std::size_t HEADER_SIZE = 8 + 4 * 4 + 8 * 2;
constexpr int LARGEST_SIDE = 16384;
// FNV-1a, 64 bits: a level file names its image by this hash of its bytes,
// and a kept one is named by this hash of its image's path.
constexpr std::uint64_t FNV_OFFSET_BASIS = 14695981039346656037ull;
constexpr std::uint64_t FNV_PRIME = 1099511628211ull;

// Lowest byte first on any machine: 0x01020304 is stored as 04 03 02 01.
void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xffu));
}
void putU64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xffu));
}
std::uint64_t getLittleEndian(const std::uint8_t* bytes, int count) {
    std::uint64_t v = 0;
    for (int i = count - 1; i >= 0; --i) v = (v << 8) | bytes[i];
    return v;
}

}  // namespace

// Images that differ only in their extension share one level file name.
std::string levelFileFor(const std::string& imagePath) {
    return textOf(pathFromText(imagePath).replace_extension(".mips"));
}

std::string cachedLevelFileFor(const std::string& cacheFolder, const std::string& imagePath) {
    std::error_code ec;
    // Made absolute and normalised, so different spellings of one path give one name. The hash
    // keeps images of the same name in different folders apart.
    const fs::path image = fs::absolute(pathFromText(imagePath), ec).lexically_normal();
    std::uint64_t hash = FNV_OFFSET_BASIS;
    for (const char c : textOf(image)) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= FNV_PRIME;
    }
    // Sixteen hex digits and the closing zero.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return textOf(pathFromText(cacheFolder) / pathFromText(textOf(image.stem()) + "-" + hex + ".mips"));
}

bool hashFile(const std::string& path, std::uint64_t& size, std::uint64_t& hash, std::string& why) {
    // Only a regular file: a FIFO in an image's place must not hold the start.
    const int fd = openRegularFile(path, why);
    if (fd < 0) return false;
    hash = FNV_OFFSET_BASIS;
    size = 0;
    std::vector<char> block(1 << 16);
    for (;;) {
        const long n = readFromFile(fd, block.data(), block.size(), why);
        if (n < 0) {
            closeFile(fd);
            return false;
        }
        if (n == 0) break;
        const auto got = static_cast<std::size_t>(n);
        // Eight bytes a step (little-endian words), the last few one by one: a
        // start hashes each sky face, so the hash runs at the speed of reading.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(block.data());
        std::size_t i = 0;
        // A block of 20 bytes takes two steps of eight and then four single ones. Changing these
        // steps changes the hashes, and existing level files would be refused as made from another
        // image.
        for (; i + 8 <= got; i += 8) {
            hash ^= getLittleEndian(bytes + i, 8);
            hash *= FNV_PRIME;
        }
        for (; i < got; ++i) {
            hash ^= bytes[i];
            hash *= FNV_PRIME;
        }
        size += got;
    }
    closeFile(fd);
    return true;
}

std::string encodeLevelFile(std::uint64_t imageSize, std::uint64_t imageHash, int readFlags, const ImageData& top,
                            const std::vector<MipLevel>& smaller) {
    // The order of the fields fixes the offsets that open reads them at: 8, 12, 16, 20, 24 and 32.
    std::string out(MAGIC, sizeof MAGIC);
    putU32(out, static_cast<std::uint32_t>(readFlags));
    putU32(out, static_cast<std::uint32_t>(top.width));
    putU32(out, static_cast<std::uint32_t>(top.height));
    putU32(out, static_cast<std::uint32_t>(smaller.size() + 1));
    putU64(out, imageSize);
    putU64(out, imageHash);
    out.append(reinterpret_cast<const char*>(top.pixels.data()), top.pixels.size());
    for (const MipLevel& level : smaller) {
        out.append(reinterpret_cast<const char*>(level.pixels.data()), level.pixels.size());
    }
    return out;
}

bool writeLevelFile(const std::string& imagePath, int readFlags, std::string& why) {
    ImageData image;
    if (!readImage(imagePath, readFlags, image)) {
        why = image.error;
        return false;
    }
    widenToFourBytes(image);
    const std::vector<MipLevel> smaller = halvedLevels(image);
    if (smaller.empty() || image.bytesPerPixel != 4) {
        why = "the image has no mipmap chain to keep";
        return false;
    }
    return keepLevelFile(levelFileFor(imagePath), imagePath, readFlags, image, smaller, why);
}

bool keepLevelFile(const std::string& levelPath, const std::string& imagePath, int readFlags, const ImageData& top,
                   const std::vector<MipLevel>& smaller, std::string& why) {
    std::uint64_t size = 0, hash = 0;
    if (!hashFile(imagePath, size, hash, why)) return false;
    std::error_code ec;
    fs::create_directories(pathFromText(levelPath).parent_path(), ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    return writeWholeFile(levelPath, encodeLevelFile(size, hash, readFlags, top, smaller), why);
}

LevelFile::~LevelFile() { close(); }

// Used by open both at its start and on failure, so a refused file leaves no levels behind and the
// object can be used again.
void LevelFile::close() {
    bytes.reset();
    first = 0;
    levels.clear();
}

LevelFile::Opened LevelFile::open(const std::string& levelPath, const std::string& imagePath, int readFlags,
                                  std::string& why, int largestSide) {
    close();
    // Missing is kept apart from Unusable because the texture cache turns to its own folder only
    // for Missing.
    if (!pathExists(levelPath)) {
        why = std::strerror(ENOENT);
        return Opened::Missing;
    }
    const int fd = openRegularFile(levelPath, why);
    if (fd < 0) return Opened::Unusable;
    // Taken before reading and compared after it, to notice a file rewritten in between.
    FileVersion before;
    std::uint8_t header[HEADER_SIZE];
    if (!fileVersionOf(fd, before) || before.size < HEADER_SIZE || !readFileAt(fd, header, HEADER_SIZE, 0)) {
        closeFile(fd);
        why = "not a level file";
        return Opened::Unusable;
    }
    const std::uint64_t fileSize = before.size;
    // Refusals from here on go through this, which closes the descriptor and drops levels already
    // listed.
    const auto fail = [this, fd, &why](const std::string& reason) {
        closeFile(fd);
        close();
        why = reason;
        return Opened::Unusable;
    };
    if (std::memcmp(header, MAGIC, sizeof MAGIC) != 0) return fail("not a level file");
    const std::uint64_t flags = getLittleEndian(header + 8, 4);
    const std::uint64_t width = getLittleEndian(header + 12, 4);
    const std::uint64_t height = getLittleEndian(header + 16, 4);
    const std::uint64_t count = getLittleEndian(header + 20, 4);
    const std::uint64_t imageSize = getLittleEndian(header + 24, 8);
    const std::uint64_t imageHash = getLittleEndian(header + 32, 8);
    // Zero is no power of two, so empty sides are refused here too. The upper limit keeps the
    // sizes below within int and the largest level at 1 GiB.
    if (!std::has_single_bit(width) || !std::has_single_bit(height) || width > LARGEST_SIDE || height > LARGEST_SIDE) {
        return fail("not a level file");
    }
    // The whole chain, halving down to 1 x 1, laid out one level after another.
    std::uint64_t end = HEADER_SIZE;
    // A 4 x 2 image has levels at offsets 40, 72 and 80 and ends at 84; a side that reaches 1
    // stays there while the other goes on halving.
    for (std::uint64_t w = width, h = height;; w = std::max<std::uint64_t>(w / 2, 1),
                       h = std::max<std::uint64_t>(h / 2, 1)) {
        levels.push_back({static_cast<int>(w), static_cast<int>(h), static_cast<std::size_t>(end)});
        end += w * h * 4;
        if (w == 1 && h == 1) break;
    }
    if (count != levels.size()) return fail("not a level file");
    if (fileSize < end) return fail("cut short");
    if (fileSize > end) return fail("not a level file");
    if (flags != static_cast<std::uint32_t>(readFlags)) return fail("made for other read flags");
    std::uint64_t sourceSize = 0, sourceHash = 0;
    std::string problem;
    // Reads the whole image file, so it comes after the checks that need only the header and the
    // file size.
    if (!hashFile(imagePath, sourceSize, sourceHash, problem)) return fail("its image cannot be read: " + problem);
    if (sourceSize != imageSize || sourceHash != imageHash) return fail("made from another " + imagePath);
    const auto larger = [this](int level) {
        return std::max(levels[static_cast<std::size_t>(level)].width, levels[static_cast<std::size_t>(level)].height);
    };
    while (largestSide > 0 && first + 1 < levelCount() && larger(first) > largestSide) ++first;
    // Levels above `first` are never read: for a 4096 x 4096 image and a largestSide of 1024 that
    // saves 80 MiB. The last level is kept whatever the limit.
    const std::size_t from = levels[static_cast<std::size_t>(first)].offset;
    // Left uninitialised: every byte is read over at once.
    const std::size_t length = static_cast<std::size_t>(end) - from;
    bytes.reset(new std::uint8_t[length]);
    FileVersion after;
    if (!readFileAt(fd, bytes.get(), length, from) || !fileVersionOf(fd, after) || after != before) {
        return fail("it changed while it was read");
    }
    closeFile(fd);
    return Opened::Yes;
}
