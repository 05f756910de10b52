// The logo at the top left of the SEP page. The program carries it as an RGBA PNG; each page
// lays it on white and passes it through JPEG at quality 75, so the placed pixels are what a
// JPEG copy of the logo shows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kps::pdf {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // 4 bytes a pixel, rows from the top
};

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // 3 bytes a pixel, rows from the top
};

// The PNG file the program carries (600 x 149 pixels, 8-bit RGBA).
std::span<const std::uint8_t> sep_logo_png();

std::optional<RgbaImage> decode_png(std::span<const std::uint8_t> png);

// Each colour becomes c * a + (1 - a) * 255 with a = alpha / 255, truncated.
RgbImage flatten_on_white(const RgbaImage& image);

std::optional<std::vector<std::uint8_t>> encode_jpeg(const RgbImage& image, int quality);

std::optional<RgbImage> decode_jpeg(std::span<const std::uint8_t> jpeg);

// The whole chain: PNG, laid on white, JPEG at quality 75, decoded again. Empty when any
// step fails; the page is then drawn without a logo.
std::optional<RgbImage> prepare_logo(std::span<const std::uint8_t> png);

}  // namespace kps::pdf
