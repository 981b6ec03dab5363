#pragma once
// JPEG encoding of an RGB picture (libjpeg-turbo), for the report's pictures.
#include "platform/Exception.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace cvp {

CVP_DECLARE_EXCEPTION(EJpegError, Exception);

// Rows top to bottom, 3 bytes a pixel.
struct TRgbImage {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Pixels;
};

// JFIF bytes at the quality (1..100) and 96 dpi.
std::string EncodeJpeg(const TRgbImage& image, int quality);
// Written beside the target and renamed over it.
void WriteJpeg(const std::filesystem::path& file, const TRgbImage& image, int quality);

}  // namespace cvp
