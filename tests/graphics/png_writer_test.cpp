// The PNG writer: files that independent readers open as 8-bit RGBA of the right size.
#include "graphics/png_file.h"
#include "graphics/png_writer.h"

#include "support/script_harness.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
// Google Test builds a new fixture object for each test, so each test writes into a fresh
// temporary save area that is deleted when the fixture goes.
class PNGWriter : public ::testing::Test {
    TemporarySaveArea m_area;
};

// Red sits in the lowest byte: Pixel(1, 2, 3, 4) is 0x04030201, which a little-endian machine
// stores as the bytes 1, 2, 3, 4.
constexpr uint32_t Pixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

// The pipe carries standard output alone, so a caller that wants error text adds 2>&1. A pipe that
// can't be opened gives an empty string.
std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    pclose(pipe);
    return output;
}

TEST_F(PNGWriter, WritesRowsTopDownAsRGBA)
{
    // Six different pixels make a swapped row or channel show, and the blue one with alpha 0 must
    // keep its colour.
    std::vector<uint32_t> pixels = {Pixel(255, 0, 0, 255), Pixel(0, 255, 0, 128), Pixel(0, 0, 255, 0),
                                    Pixel(1, 2, 3, 4),     Pixel(9, 8, 7, 6),     Pixel(255, 255, 255, 255)};
    ASSERT_TRUE(WritePNG32("written/three_by_two.png", pixels.data(), 3, 2));
    PNGFile file = ReadPNG(SavePath("written/three_by_two.png"));
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(file.width, 3);
    EXPECT_EQ(file.height, 2);
    EXPECT_EQ(file.bitDepth, 8);
    EXPECT_EQ(file.colourType, PNG_COLOR_TYPE_RGBA);
    EXPECT_EQ(file.pixels, pixels);
}

TEST_F(PNGWriter, AnIndependentReaderSeesEightBitRGBA)
{
    std::vector<uint32_t> pixels(17 * 5, Pixel(10, 20, 30, 40));
    ASSERT_TRUE(WritePNG32("identify.png", pixels.data(), 17, 5));
    std::string description =
        RunCommand("identify -format '%w %h %[channels] %z %m' '" + SavePath("identify.png") + "' 2>&1");
    // If the command can't run, the shell's message lands in the description and is printed with
    // the failure.
    EXPECT_EQ(description, "17 5 srgba 8 PNG") << description;
}

TEST_F(PNGWriter, FailuresAnswerFalseQuietly)
{
    uint32_t pixel = 0;
    ConsoleCapture capture;
    // Outside the save area, or a folder where the file would go.
    EXPECT_FALSE(WritePNG32("../../outside.png", &pixel, 1, 1));
    // This write must succeed, as it creates the directory whose name the next write tries to use
    // for a file.
    ASSERT_TRUE(WritePNG32("folder/inside.png", &pixel, 1, 1));
    EXPECT_FALSE(WritePNG32("folder", &pixel, 1, 1));
    EXPECT_FALSE(WritePNG32("empty.png", &pixel, 0, 1));
    EXPECT_FALSE(WritePNG32(nullptr, &pixel, 1, 1));
    EXPECT_EQ(capture.Text(), "");
}

}  // namespace
