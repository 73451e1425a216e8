#pragma once
// The file a simulated flash keeps its whole image in between runs of a simulator program.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qxsim {

// Reads the image; false, with the image unchanged, unless the file holds exactly size bytes.
bool LoadImageFile(const std::string& path, size_t size, std::vector<uint8_t>* image);
// Replaces the file with the image (a temporary file in the same directory, synced, renamed).
bool SaveImageFile(const std::string& path, const std::vector<uint8_t>& image);

}  // namespace qxsim
