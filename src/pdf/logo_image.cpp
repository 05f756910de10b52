#include "pdf/logo_image.h"

// clang-format off
#include <cstdio>  // before jpeglib.h, which uses FILE without including it
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>

namespace kps::pdf {
namespace {

// libjpeg reports errors by calling error_exit, which must not return: it jumps back to the
// function that started the work. Those functions keep no C++ objects of their own alive
// across the jump.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jump_back(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void stay_quiet(j_common_ptr) {}

void install(JpegError& error, jpeg_error_mgr*& slot) {
    slot = jpeg_std_error(&error.manager);
    error.manager.error_exit = jump_back;
    error.manager.output_message = stay_quiet;
}

// Leaves a malloc'd buffer in *out (also on failure, when one was started); the caller frees it.
bool compress_rgb(const RgbImage& image, int quality, unsigned char** out, unsigned long* size) {
    jpeg_compress_struct info;
    JpegError error;
    install(error, info.err);
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const std::size_t stride = static_cast<std::size_t>(image.width) * 3;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.pixels.data() + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

bool decompress_rgb(std::span<const std::uint8_t> jpeg, RgbImage* image) {
    jpeg_decompress_struct info;
    JpegError error;
    install(error, info.err);
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image->width = static_cast<int>(info.output_width);
    image->height = static_cast<int>(info.output_height);
    const std::size_t stride = static_cast<std::size_t>(info.output_width) * 3;
    image->pixels.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image->pixels.data() + info.output_scanline * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

std::optional<RgbaImage> decode_png(std::span<const std::uint8_t> png) {
    png_image header{};
    header.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&header, png.data(), png.size())) return std::nullopt;
    header.format = PNG_FORMAT_RGBA;
    RgbaImage image{static_cast<int>(header.width), static_cast<int>(header.height), {}};
    image.pixels.resize(PNG_IMAGE_SIZE(header));
    if (!png_image_finish_read(&header, nullptr, image.pixels.data(), 0, nullptr)) {
        return std::nullopt;
    }
    return image;
}

RgbImage flatten_on_white(const RgbaImage& image) {
    RgbImage flat{image.width, image.height, {}};
    const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
    flat.pixels.resize(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* in = &image.pixels[i * 4];
        const float a = static_cast<float>(in[3]) / 255.0f;
        for (int c = 0; c < 3; ++c) {
            const float value = static_cast<float>(in[c]) * a + (1.0f - a) * 255.0f;
            flat.pixels[i * 3 + c] = static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
        }
    }
    return flat;
}

std::optional<std::vector<std::uint8_t>> encode_jpeg(const RgbImage& image, int quality) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 3) {
        return std::nullopt;
    }
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool done = compress_rgb(image, quality, &buffer, &size);
    std::optional<std::vector<std::uint8_t>> jpeg;
    if (done) jpeg.emplace(buffer, buffer + size);
    std::free(buffer);
    return jpeg;
}

std::optional<RgbImage> decode_jpeg(std::span<const std::uint8_t> jpeg) {
    RgbImage image;
    if (!decompress_rgb(jpeg, &image)) return std::nullopt;
    return image;
}

std::optional<RgbImage> prepare_logo(std::span<const std::uint8_t> png) {
    const std::optional<RgbaImage> rgba = decode_png(png);
    if (!rgba) return std::nullopt;
    const std::optional<std::vector<std::uint8_t>> jpeg = encode_jpeg(flatten_on_white(*rgba), 75);
    if (!jpeg) return std::nullopt;
    return decode_jpeg(*jpeg);
}

}  // namespace kps::pdf
