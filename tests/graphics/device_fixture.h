// A test that draws one frame on the real device (into the window, or the primary render
// target where frames cannot go straight to the window).
#pragma once

#include "support/graphics_device.h"

#include <gtest/gtest.h>

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testgfx::OpenDevice()) << testgfx::Failure();
        testgfx::ResetSettings();
        testgfx::BeginFrame();
    }
    void TearDown() override
    {
        if (testgfx::OpenDevice()) testgfx::EndFrame();
    }
};

// Captures what the debug console prints while the statement runs.
template <typename F>
std::string ConsoleOutput(F&& statement)
{
    ::testing::internal::CaptureStdout();
    statement();
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}
