// PNG in and out: a screenshot reads back pixel for pixel with its alpha, a content picture
// reads at its size, and files that are not whole PNGs are refused naming the file.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/Png.hpp"

namespace app {
namespace {

namespace fs = std::filesystem;

const std::string kPictures = std::string(BIJAK_SOURCE_DIR) + "/content/pictures/";

class PngTest : public ::testing::Test {
protected:
    PngTest() : dir(fs::temp_directory_path() / ("bijak-png-" + std::to_string(getpid()))) {
        fs::create_directories(dir);
    }
    ~PngTest() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(PngTest, ASavedSurfaceReadsBackPixelForPixel) {
    // A surface laid out as the screenshots are (ARGB), each pixel different, alpha included.
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, 7, 5, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(shot, nullptr);
    for (int y = 0; y < shot->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(shot->pixels) + y * shot->pitch);
        for (int x = 0; x < shot->w; ++x) {
            row[x] = SDL_MapRGBA(shot->format, static_cast<Uint8>(x * 36), static_cast<Uint8>(y * 60),
                                 static_cast<Uint8>(200 - x * y), static_cast<Uint8>(255 - x * 30));
        }
    }
    std::string file = (dir / "shot.png").string(), error;
    ASSERT_TRUE(SavePng(shot, file, error)) << error;
    SDL_Surface* back = LoadPng(file, error);
    ASSERT_NE(back, nullptr) << error;
    ASSERT_EQ(back->w, 7);
    ASSERT_EQ(back->h, 5);
    for (int y = 0; y < shot->h; ++y) {
        for (int x = 0; x < shot->w; ++x) {
            Uint8 r, g, b, a, r2, g2, b2, a2;
            SDL_GetRGBA(static_cast<Uint32*>(shot->pixels)[y * shot->pitch / 4 + x], shot->format, &r, &g, &b, &a);
            SDL_GetRGBA(static_cast<Uint32*>(back->pixels)[y * back->pitch / 4 + x], back->format, &r2, &g2, &b2, &a2);
            EXPECT_EQ((std::array{r, g, b, a}), (std::array{r2, g2, b2, a2})) << x << "," << y;
        }
    }
    SDL_FreeSurface(back);
    SDL_FreeSurface(shot);
    EXPECT_FALSE(SavePng(shot = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_ARGB8888),
                         (dir / "missing" / "x.png").string(), error));
    EXPECT_NE(error.find("missing/x.png"), std::string::npos) << error;
    SDL_FreeSurface(shot);
}

TEST_F(PngTest, AContentPictureReadsAtItsSizeWithItsTransparency) {
    std::string error;
    SDL_Surface* picture = LoadPng(kPictures + "UI/bunyi.png", error);
    ASSERT_NE(picture, nullptr) << error;
    EXPECT_EQ(picture->w, 128);
    EXPECT_EQ(picture->h, 128);
    EXPECT_EQ(picture->format->format, SDL_PIXELFORMAT_RGBA32);
    Uint8 r, g, b, corner, middle;
    SDL_GetRGBA(static_cast<Uint32*>(picture->pixels)[0], picture->format, &r, &g, &b, &corner);
    SDL_GetRGBA(static_cast<Uint32*>(picture->pixels)[64 * picture->pitch / 4 + 64], picture->format, &r, &g, &b,
                &middle);
    EXPECT_EQ(corner, 0) << "the round icon's corner is transparent";
    EXPECT_EQ(middle, 255);
    SDL_FreeSurface(picture);
}

TEST_F(PngTest, FilesThatAreNotWholePngsAreRefusedNamingTheFile) {
    std::ifstream in(kPictures + "UI/bunyi.png", std::ios::binary);
    std::string whole{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GT(whole.size(), 200u);
    struct Case {
        const char* name;
        std::string bytes;
        bool write;
    } cases[] = {
        {"missing.png", "", false},
        {"empty.png", "", true},
        {"sound.png", "RIFF\x24\0\0\0WAVEfmt ", true},
        {"header-only.png", whole.substr(0, 8), true},
        {"cut.png", whole.substr(0, whole.size() / 2), true},
    };
    for (const auto& c : cases) {
        fs::path file = dir / c.name;
        if (c.write) std::ofstream(file, std::ios::binary) << c.bytes;
        std::string error;
        SDL_Surface* s = LoadPng(file.string(), error);
        EXPECT_EQ(s, nullptr) << c.name;
        if (s) SDL_FreeSurface(s);
        EXPECT_EQ(error.rfind("\"" + file.string() + "\": ", 0), 0u) << c.name << ": " << error;
        EXPECT_GT(error.size(), file.string().size() + 4) << c.name << ": no reason given";
    }
}

}  // namespace
}  // namespace app
