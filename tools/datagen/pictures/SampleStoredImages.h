// Three stored images as the library writes them: a base name with a date,
// the picture and its 96 x 96 thumbnail as 24-bit BMP files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SampleStoredImage {
    std::string base;                 // "img" + YYYYMMDDhhmmss
    std::vector<std::uint8_t> body;   // base + ".img"
    std::vector<std::uint8_t> thumb;  // base + ".ims"
};

std::vector<SampleStoredImage> SampleStoredImages();
