#include "pdf/logo_image.h"

#include <gtest/gtest.h>

namespace kps::pdf {
namespace {

TEST(LogoImage, CarriedLogoIsA600By149RgbaPngWithTransparency) {
    const auto png = sep_logo_png();
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    EXPECT_EQ(png[25], 6) << "colour type RGBA";
    EXPECT_EQ(png[24], 8) << "bit depth";
    const auto image = decode_png(png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 600);
    EXPECT_EQ(image->height, 149);
    int transparent = 0, partial = 0;
    for (std::size_t i = 3; i < image->pixels.size(); i += 4) {
        transparent += image->pixels[i] == 0;
        partial += image->pixels[i] > 0 && image->pixels[i] < 255;
    }
    EXPECT_GT(transparent, 0);
    EXPECT_GT(partial, 0);
}

TEST(LogoImage, FlatteningLaysEachPixelOnWhite) {
    struct Case {
        std::array<std::uint8_t, 4> rgba;
        std::array<std::uint8_t, 3> rgb;
    };
    const Case cases[] = {
        {{10, 20, 30, 255}, {10, 20, 30}},
        {{10, 20, 30, 0}, {255, 255, 255}},
        {{0, 0, 0, 128}, {126, 126, 126}},  // (1 - 128/255) * 255 = 126.99: truncated, not rounded
        {{200, 100, 0, 51}, {244, 224, 204}},
    };
    for (const auto& c : cases) {
        RgbaImage one{1, 1, {c.rgba.begin(), c.rgba.end()}};
        const RgbImage flat = flatten_on_white(one);
        EXPECT_EQ(flat.pixels, std::vector<std::uint8_t>(c.rgb.begin(), c.rgb.end()))
            << "alpha " << int(c.rgba[3]);
    }
}

TEST(LogoImage, PreparedLogoKeepsItsSizeAndLosesItsTransparency) {
    const auto logo = prepare_logo(sep_logo_png());
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->width, 600);
    EXPECT_EQ(logo->height, 149);
    ASSERT_EQ(logo->pixels.size(), 600u * 149u * 3u);
    // The top-left corner is transparent in the PNG: white after flattening and JPEG.
    EXPECT_GE(logo->pixels[0], 250);
    EXPECT_GE(logo->pixels[1], 250);
    EXPECT_GE(logo->pixels[2], 250);
}

TEST(LogoImage, JpegRoundTripIsLossyButClose) {
    RgbImage gradient{64, 32, {}};
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            gradient.pixels.push_back(static_cast<std::uint8_t>(x * 4));
            gradient.pixels.push_back(static_cast<std::uint8_t>(y * 8));
            gradient.pixels.push_back(128);
        }
    }
    const auto jpeg = encode_jpeg(gradient, 75);
    ASSERT_TRUE(jpeg);
    EXPECT_EQ((*jpeg)[0], 0xFF);
    EXPECT_EQ((*jpeg)[1], 0xD8);
    const auto back = decode_jpeg(*jpeg);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->pixels.size(), gradient.pixels.size());
    for (std::size_t i = 0; i < gradient.pixels.size(); ++i) {
        EXPECT_NEAR(back->pixels[i], gradient.pixels[i], 12) << "byte " << i;
    }
}

TEST(LogoImage, BrokenInputGivesNoImage) {
    const std::vector<std::uint8_t> garbage = {0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_FALSE(decode_png(garbage));
    EXPECT_FALSE(prepare_logo(garbage));
    EXPECT_FALSE(decode_jpeg(garbage));
    auto truncated = sep_logo_png();
    EXPECT_FALSE(prepare_logo(truncated.first(truncated.size() / 2)));
    EXPECT_FALSE(encode_jpeg(RgbImage{2, 2, {1, 2, 3}}, 75));
}

}  // namespace
}  // namespace kps::pdf
