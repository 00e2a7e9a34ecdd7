// Screenshot tests: source text of the script language draws on a cleared screen, the
// screen is saved with screen_save and the PNG file is read back with libpng.
#pragma once

#include "graphics/device_fixture.h"
#include "graphics/png_file.h"

#include "support/script_harness.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct Probe {
    int x, y;
    uint32_t expected;  // bytes R, G, B, A
    int tolerance = 0;  // per channel, for interpolated colours
};

inline ::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8) {
        int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure()
                   << testgfx::Hex(actual) << " is not " << testgfx::Hex(expected) << " within " << tolerance;
    }
    return ::testing::AssertionSuccess();
}

class ScreenshotTest : public DeviceTest {
protected:
    // Runs the source after clearing to opaque black with white as the colour, saves the
    // screen and reads the file back (the file is removed afterwards).
    PNGFile Shoot(const std::string& source)
    {
        std::string program = "draw_clear(c_black); draw_set_color(c_white); draw_set_alpha(1);\n" + source +
                              "\nscreen_save(\"shot.png\"); draw_set_color(c_black); return 0;";
        ScriptRun run = RunProgram(program);
        EXPECT_TRUE(run.compiled) << run.error;
        PNGFile file = ReadPNG(SavePath("shot.png"));
        EXPECT_TRUE(file.ok);
        EXPECT_EQ(file.width, testgfx::kWidth);
        EXPECT_EQ(file.height, testgfx::kHeight);
        std::remove(SavePath("shot.png").c_str());
        return file;
    }

    void ExpectProbes(const char* name, const std::string& source, const std::vector<Probe>& probes)
    {
        PNGFile file = Shoot(source);
        if (!file.ok || file.pixels.empty()) return;
        for (const Probe& p : probes)
            EXPECT_TRUE(Near(file.At(p.x, p.y), p.expected, p.tolerance))
                << name << " at (" << p.x << ", " << p.y << ")";
    }

    TemporarySaveArea m_area;
};
