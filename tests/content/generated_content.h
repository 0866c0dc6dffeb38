#pragma once

#include <filesystem>
#include <string>

// The tree the content tests generate once for all of them, and a file of it read whole.
const std::filesystem::path& generatedContentRoot();
std::string readGeneratedFile(const std::filesystem::path& path);
