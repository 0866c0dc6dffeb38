/*
 * Reads source text through readRegularFile, with MAX_SOURCE_BYTES as the limit.
 */
#include "fx/SourceFiles.h"

#include "platform/RegularFiles.h"

namespace fx {

bool readSourceFile(const std::string& path, std::string& text, std::string& why) {
    return readRegularFile(path, MAX_SOURCE_BYTES, text, why);
}

}  // namespace fx
