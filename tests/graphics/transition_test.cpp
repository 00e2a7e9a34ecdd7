// Room transitions on the real device: every built-in kind's frame at chosen fractions
// between a red old image and a blue new one (each with a corner marker that shows how it
// moved), the capture of the two rooms and the frames played, and the steps and the
// table of defined transitions.
#include "graphics/device_fixture.h"

#include "graphics/builtin_calls.h"
#include "graphics/draw_colour.h"
#include "graphics/render_device.h"
#include "graphics/surface.h"
#include "graphics/transition.h"
#include "runtime/live_room.h"
#include "runtime/room_draw.h"
#include "runtime/run_state.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {
using testgfx::Hex;
using testgfx::RGBA;

// Colours are packed with red in the lowest byte, the order SameColour walks through and the one
// m_colour uses in the capture test below.
constexpr uint32_t kRed = RGBA(255, 0, 0), kBlue = RGBA(0, 0, 255), kWhite = RGBA(255, 255, 255),
                   kGreen = RGBA(0, 255, 0), kBlack = RGBA(0, 0, 0);
// Each picture has a body and a marker colour. The body tells which picture covers a pixel, and
// the marker tells whether that picture moved or was uncovered in place.
constexpr uint32_t kOld = kRed, kNew = kBlue, kOldMark = kWhite, kNewMark = kGreen;

// True when red, green and blue each differ by at most the tolerance. With tolerance 2, a blend
// that gives 128 where 127 is expected passes, but 130 fails.
bool SameColour(uint32_t actual, uint32_t expected, int tolerance)
{
    // The shift takes the values 0, 8 and 16, so the top byte, alpha, is not compared. Both
    // channels become int before the subtraction, because an unsigned difference would wrap
    // instead of going negative.
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

// A region-sized surface of one colour with a 10 x 10 marker in its top-left corner.
int Picture(uint32_t colour, uint32_t mark)
{
    // The caller owns the returned surface id. Drawing here goes through the global surface
    // target, so no other target may be in use when this is called.
    int w = 0, h = 0;
    GR_Device_Get_Region(w, h);
    const int id = GR_Surface_Create(w, h);
    GR_Surface_Set_Target(id);
    // Opaque alpha is forced in, so the picture covers what is below it when a transition draws
    // it.
    GR_Draw_Clear(colour | 0xFF000000u);
    GR_Surface_Reset_Target();
    const int marker = GR_Surface_Create(10, 10);
    GR_Surface_Set_Target(marker);
    GR_Draw_Clear(mark | 0xFF000000u);
    GR_Surface_Reset_Target();
    // The marker fills pixels 0 to 9 on both axes. A probe at (5, 5) therefore finds it in an
    // unmoved picture, and one at (165, 5) finds it after a move of 160 to the right.
    GR_Surface_Copy(id, 0, 0, marker, 0, 0, 10, 10);
    GR_Surface_Free(marker);
    return id;
}

// The tests share the global transition and surface state, so both are reset on either side of
// each test. The base SetUp runs first and the base TearDown last, which keeps the device open
// around those resets.
class TransitionTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        GR_Surface_Reset();
        GR_Transition_Reset();
        int w = 0, h = 0;
        GR_Device_Get_Region(w, h);
        // The probe positions are written out for this region size. A failed assertion in SetUp
        // keeps the test body from running with positions that would mean nothing.
        ASSERT_EQ(w, testgfx::kWidth);
        ASSERT_EQ(h, testgfx::kHeight);
    }
    void TearDown() override
    {
        GR_Transition_Reset();
        GR_Surface_Reset();
        // The capture test points this at a room on its own stack, which is gone by now. It must
        // be cleared before anything else can follow it.
        g_Run.Run_Room = nullptr;
        DeviceTest::TearDown();
    }
};

// Probes sit in pairs on either side of an edge: half of 320 puts it between x = 159 and 160, and
// a quarter of 240 from the bottom between y = 179 and 180. At (165, 5), a shift (kind 6) leaves
// plain old red because the old picture stays put, while a push (kind 14) has carried the old
// marker there.
TEST_F(TransitionTest, EveryBuiltInKindDrawsItsFrame)
{
    // One pixel to read after the frame, with the colour it must have. Tolerance stays 0, an exact
    // match, except where colours are mixed and rounding may differ by a step.
    struct Probe {
        int x, y;
        uint32_t colour;
        int tolerance = 0;
    };
    // One kind at one fraction. Interlaces need a case in each half: at 0.5 kind 10 has filled x =
    // 40 and 200 but not 100 and 300, and by 0.75 it has reached 100 but not 250. Kind 11 reaches
    // 250 before 100.
    struct Case {
        const char* what;
        int kind;
        float f;
        std::vector<Probe> probes;
    };
    // 320 x 240, 4 steps.
    const Case cases[] = {
        {"reveal from the left", 1, 0.5f, {{159, 120, kNew}, {160, 120, kOld}, {5, 5, kNewMark}}},
        {"reveal from the right", 2, 0.5f, {{159, 120, kOld}, {160, 120, kNew}, {5, 5, kOldMark}}},
        {"reveal from the top", 3, 0.5f, {{100, 119, kNew}, {100, 120, kOld}}},
        {"reveal from the bottom", 4, 0.25f, {{100, 179, kOld}, {100, 180, kNew}}},
        {"reveal from the centre",
         5,
         0.5f,
         {{80, 60, kNew}, {79, 60, kOld}, {239, 179, kNew}, {240, 179, kOld}, {80, 59, kOld}}},
        {"shift in from the left", 6, 0.5f, {{159, 20, kNew}, {160, 20, kOld}, {165, 5, kOld}, {5, 5, kNew}}},
        {"shift in from the right", 7, 0.5f, {{159, 20, kOld}, {160, 20, kNew}, {165, 5, kNewMark}, {5, 5, kOldMark}}},
        {"shift in from the top", 8, 0.5f, {{20, 119, kNew}, {20, 120, kOld}}},
        {"shift in from the bottom", 9, 0.5f, {{20, 119, kOld}, {20, 120, kNew}, {5, 125, kNewMark}}},
        {"interlace, left to right, first half",
         10,
         0.5f,
         {{40, 100, kNew}, {100, 100, kOld}, {200, 100, kNew}, {300, 100, kOld}}},
        {"interlace, left to right, second half",
         10,
         0.75f,
         {{40, 100, kNew}, {100, 100, kNew}, {200, 100, kNew}, {250, 100, kOld}}},
        {"interlace, right to left, second half",
         11,
         0.75f,
         {{40, 100, kNew}, {100, 100, kOld}, {200, 100, kNew}, {250, 100, kNew}}},
        {"interlace, top to bottom", 12, 0.5f, {{100, 30, kNew}, {100, 90, kOld}, {100, 150, kNew}, {100, 210, kOld}}},
        {"interlace, bottom to top, second half", 13, 0.75f, {{100, 30, kNew}, {100, 90, kOld}, {100, 200, kNew}}},
        {"interlace, the last frame", 10, 1.0f, {{100, 100, kNew}, {300, 100, kNew}}},
        {"push from the left", 14, 0.5f, {{159, 20, kNew}, {160, 20, kOld}, {165, 5, kOldMark}}},
        {"push from the right", 15, 0.5f, {{159, 20, kOld}, {165, 5, kNewMark}, {5, 5, kOld}}},
        {"push from the top", 16, 0.5f, {{20, 119, kNew}, {5, 125, kOldMark}, {20, 125, kOld}}},
        {"push from the bottom", 17, 0.5f, {{20, 119, kOld}, {5, 125, kNewMark}}},
        {"rotate",
         18,
         0.5f,
         {{160, 120, kNew}, {160, 170, kNew}, {2, 2, kOldMark}, {300, 230, kOld}, {236, 60, kNewMark}}},
        {"rotate the other way",
         19,
         0.5f,
         {{160, 120, kNew}, {2, 2, kOldMark}, {300, 230, kOld}, {125, 210, kNewMark}}},
        {"rotate: the first frame shows nothing new", 18, 0.0f, {{160, 120, kOld}}},
        {"blend", 20, 0.5f, {{100, 100, RGBA(127, 0, 128), 2}}},
        {"fade out", 21, 0.25f, {{100, 100, RGBA(127, 0, 0), 2}}},
        {"fade: black half-way", 21, 0.5f, {{100, 100, kBlack}}},
        {"fade in", 21, 0.75f, {{100, 100, RGBA(0, 0, 127), 2}}},
    };
    // The two surfaces are set by hand instead of through GR_Transition_Start, so that one frame
    // can be drawn at any fraction without playing the rest.
    g_Transitions.surf1 = Picture(kOld, kOldMark);
    g_Transitions.surf2 = Picture(kNew, kNewMark);
    GR_Transition_SetSteps(4);
    for (const Case& c : cases) {
        // No probe expects this grey. A pixel the transition fails to draw shows up as an error
        // instead of passing on what the previous case left there.
        GR_Draw_Clear(0xFF808080u);
        TransBuiltinPerform(c.kind, c.f);
        for (const Probe& p : c.probes) {
            const uint32_t actual = testgfx::Pixel(p.x, p.y);
            EXPECT_TRUE(SameColour(actual, p.colour, p.tolerance))
                << c.what << " (" << c.kind << " at " << c.f << ") at (" << p.x << ", " << p.y << "): " << Hex(actual)
                << " is not " << Hex(p.colour);
        }
    }
}

// Follows the order a room change needs: Start captures the old room, the next room is drawn,
// Finish shows the first frame, and GR_Transition_Frame is called until nothing is playing.
TEST_F(TransitionTest, TheTwoRoomsAreCapturedAndEveryFrameIsPlayed)
{
    CRunRoom room;
    room.m_width = testgfx::kWidth;
    room.m_height = testgfx::kHeight;
    room.m_colour = 0x0000FF;  // red
    g_Run.Run_Room = &room;
    g_Run.New_Room = 3;
    GR_Transition_SetSteps(4);
    std::string printed = ConsoleOutput([] { GR_Transition_Start(20); });
    EXPECT_EQ(g_Run.New_Room, 3) << "the pending change survives the capture";
    EXPECT_EQ(g_Surfaces.currenttarget, g_Transitions.surf2) << "the next room draws into the second surface";
    room.m_colour = 0xFF0000;  // the next room: blue
    // Start left the second surface as the target, so this ordinary room drawing becomes the new
    // image.
    Draw_Room();
    int frames = 0;
    printed += ConsoleOutput([&] {
        GR_Transition_Finish();  // shows the first frame at once
        // Counting starts at 1 because Finish has already shown fraction 0. The four passes draw
        // 1/4, 1/2, 3/4 and 1, and the last increment leaves 5.
        for (frames = 1; GR_Transition_Playing(); ++frames) {
            GR_Transition_Frame();
            // The counter has not yet moved on for the frame just drawn. In the second pass it is
            // 2, and the third frame, fraction 1/2, is on the screen.
            if (frames + 1 == 3) {
                // Half-way: the two rooms blended.
                EXPECT_TRUE(SameColour(testgfx::Pixel(100, 100), RGBA(127, 0, 128), 2))
                    << Hex(testgfx::Pixel(100, 100));
            }
        }
    });
    EXPECT_EQ(frames, 5) << "4 steps: fractions 0, 1/4, 1/2, 3/4 and 1";
    EXPECT_EQ(g_Surfaces.currenttarget, -1);
    EXPECT_FALSE(GR_Surface_Exists(g_Transitions.surf1));
    EXPECT_EQ(g_Transitions.surf1, -1);
    EXPECT_EQ(g_Transitions.surf2, -1);
    EXPECT_TRUE(SameColour(testgfx::Pixel(100, 100), kBlue, 0)) << "the last frame is the new room";
    // Each line only has to occur somewhere in the joined output of Start and Finish; neither
    // order nor number is checked.
    for (const char* line : {"GR_Transition_Finish\n", "TF: 1\n", "TF: 2  - 4\n", "TF: 2.3 -2\n", "TF: 5\n"})
        EXPECT_NE(printed.find(line), std::string::npos) << line;
}

// Kind 22 is one past the last built-in. Start and Finish must still be callable as a pair,
// leaving no target set and no surface held.
TEST_F(TransitionTest, AKindThatIsNotBuiltInPlaysNothing)
{
    const std::string printed = ConsoleOutput([] {
        GR_Transition_Start(22);
        GR_Transition_Finish();
    });
    EXPECT_FALSE(GR_Transition_Playing());
    EXPECT_EQ(g_Surfaces.currenttarget, -1);
    EXPECT_EQ(g_Transitions.surf1, -1);
    EXPECT_NE(printed.find("TransFunctionExists()\n"), std::string::npos);
    EXPECT_NE(printed.find("FALSE: GR_Device_Finish_Frame\nreturn FALSE\n"), std::string::npos);
}

TEST_F(TransitionTest, StepsAndDefinedTransitions)
{
    // The count after a reset is 80. Zero and negative counts are raised to 1, so there is at
    // least one step to divide by.
    EXPECT_EQ(GR_Transition_GetSteps(), 80);
    GR_Transition_SetSteps(0);
    EXPECT_EQ(GR_Transition_GetSteps(), 1);
    GR_Transition_SetSteps(-5);
    EXPECT_EQ(GR_Transition_GetSteps(), 1);
    EXPECT_TRUE(GR_Transition_Exists(1));
    EXPECT_TRUE(GR_Transition_Exists(21));
    for (int kind : {0, 22, -1}) {
        // Starts as true so that the false checked below must come from the call.
        bool exists = true;
        EXPECT_EQ(ConsoleOutput([&] { exists = GR_Transition_Exists(kind); }), "TransFunctionExists()\n") << kind;
        EXPECT_FALSE(exists) << kind;
    }
    DefineScripts({{"scr_wipe", "return 0;"}});
    EXPECT_FALSE(GR_Transition_Define(30, "no_such_script"));
    EXPECT_TRUE(g_Transitions.trans_functions.empty());
    EXPECT_TRUE(GR_Transition_Define(30, "scr_wipe"));
    // This has to stop the test on failure, because operator[] on the next line would insert an
    // empty entry for a missing key.
    ASSERT_EQ(g_Transitions.trans_functions.count(30), 1u);
    EXPECT_EQ(g_Transitions.trans_functions[30].name, "scr_wipe");
    EXPECT_TRUE(GR_Transition_Define(31, "draw_clear")) << "a built-in function counts too";
    // The result only tells whether the name was found. It does not mean that the transition was
    // stored, as the count of 0 below shows.
    EXPECT_TRUE(GR_Transition_Define(1000000, "scr_wipe")) << "found, though the index is out of range";
    EXPECT_EQ(g_Transitions.trans_functions.count(1000000), 0u);
    // Defined transitions are recorded, never played.
    EXPECT_FALSE(GR_Transition_Exists(30));
    // Takes scr_wipe away again so that later tests do not find it.
    DefineScripts({});
}

}  // namespace
