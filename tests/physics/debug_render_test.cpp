// Debug drawing in the real device: one body's outlines turned with the body, its
// circle around the body origin and a revolute joint's small cross, in the drawing
// colour; the world's own walk with only the layers that Box2D has.
#include "world_fixture.h"

#include "graphics/draw_colour.h"
#include "physics/physics_debug_render.h"
#include "support/graphics_device.h"

namespace {

using physicstest::Obj;

// The box around every pixel that is not black.
struct Extent {
    // Starts inside out, so the first lit pixel sets all four edges through min and max, and right
    // stays at -1 when nothing was lit, which is what Empty tests.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    // Both edges count: columns 80 to 120 give 41, so an outline measures one pixel more than the
    // shape's size.
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    bool Empty() const { return right < 0; }
};

Extent Drawn()
{
    // Pixels come row by row. Only the low 24 bits are compared below, so a pixel that differs
    // from black in its top byte alone counts as undrawn.
    const std::vector<uint32_t> pixels = testgfx::Pixels(0, 0, testgfx::kWidth, testgfx::kHeight);
    Extent e;
    for (int y = 0; y < testgfx::kHeight; ++y)
        for (int x = 0; x < testgfx::kWidth; ++x)
            if ((pixels[size_t(y * testgfx::kWidth + x)] & 0xFFFFFF) != 0) {
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
            }
    return e;
}

class PhysicsDebugDrawing : public physicstest::World {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testgfx::OpenDevice()) << testgfx::Failure();
        Load({Obj("thing", {})});
        Physics()->SetGravity(0, 0);
    }
    // Draws in a fresh frame; the box of what was drawn.
    template <class Draw>
    Extent Frame(Draw draw)
    {
        testgfx::ResetSettings();
        testgfx::BeginFrame();
        // Set after the reset and far from black, since Drawn cannot tell a black outline from an
        // empty frame.
        GR_Draw_Set_Color(0xFFFFFF);
        draw();
        const Extent e = Drawn();
        testgfx::EndFrame();
        return e;
    }
};

TEST_F(PhysicsDebugDrawing, ABodyDrawsItsOutlinesTurnedWithIt)
{
    CInstance* box = Body(0, 100, 100, 20, 5, 1);  // 40 x 10 pixels
    // At the fixture's scale of 0.1 this is 10 pixels to the metre.
    const float toPixels = 1 / Physics()->m_pixelToMetres;
    const Extent flat = Frame([&] { box->m_pPhysicsObject->DebugRender(toPixels); });
    EXPECT_NEAR(flat.Width(), 41, 2);
    EXPECT_NEAR(flat.Height(), 11, 2);
    // The body's angle runs against the image angle, hence 90 here and -90 for the body, which is
    // turned directly because no step is run.
    box->SetImageAngle(90);
    box->m_pPhysicsObject->SetRotation(-90);
    const Extent turned = Frame([&] { box->m_pPhysicsObject->DebugRender(toPixels); });
    EXPECT_NEAR(turned.Width(), 11, 2);
    EXPECT_NEAR(turned.Height(), 41, 2);
    EXPECT_NEAR((turned.top + turned.bottom) / 2.0, 100, 1.5);

    // A half height of 0 makes Body bind a circle, here of radius 12: 24 pixels across, 25 with
    // both edges.
    CInstance* ball = Body(0, 200, 60, 12, 0, 1);
    const Extent circle = Frame([&] { ball->m_pPhysicsObject->DebugRender(toPixels); });
    EXPECT_NEAR(circle.Width(), 25, 2);
    EXPECT_NEAR((circle.left + circle.right) / 2.0, 200, 1.5);
    EXPECT_NEAR((circle.top + circle.bottom) / 2.0, 60, 1.5);
}

TEST_F(PhysicsDebugDrawing, ARevoluteJointIsASmallCrossAtItsAnchorAtAnyScale)
{
    for (float scale : {0.1f, 0.02f}) {
        // Set before the bodies are made, because Body converts its sizes with it. The joint's
        // anchor is in metres: at 0.02, 150 pixels become 3 m, and drawing at 50 pixels to the
        // metre brings them back to 150.
        Physics()->m_pixelToMetres = scale;
        CInstance* hub = m_room->Add(0, 150, 120);
        CPhysicsFixture* none = CPhysicsFixtureFactory::CreateFixture();
        none->SetCircleShape(0);  // an outline of no size
        Physics()->CreateBody(none, hub);
        // Only the hub is drawn below, so the wheel's own outline near (40, 40) does not widen the
        // measured box.
        CInstance* wheel = Body(0, 40, 40, 1, 1, 1);
        const int joint = Physics()->CreateRevoluteJoint(hub->m_pPhysicsObject, wheel->m_pPhysicsObject, 150 * scale,
                                                         120 * scale, 0, 0, false, 0, 0, false, false);
        const Extent cross = Frame([&] { hub->m_pPhysicsObject->DebugRender(1 / scale); });
        EXPECT_LE(cross.Width(), 6) << scale;
        // The lower bound also catches an empty frame, whose width is hugely negative and would
        // pass the upper one.
        EXPECT_GE(cross.Width(), 4) << scale;
        EXPECT_NEAR((cross.left + cross.right) / 2.0, 150, 1.5) << scale;
        Physics()->DeleteJoint(joint);
    }
}

TEST_F(PhysicsDebugDrawing, TheWorldDrawsOnlyTheLayersAsked)
{
    Body(0, 100, 100, 20, 20, 0);
    // Neither flag has a Box2D layer to turn on, so the frame stays black even with a body
    // present.
    EXPECT_TRUE(Frame([&] { Physics()->DebugRender(PHY_DEBUG_RENDER_OBB | PHY_DEBUG_RENDER_CORE_SHAPES); }).Empty());
    const Extent shapes = Frame([&] { Physics()->DebugRender(PHY_DEBUG_RENDER_SHAPES); });
    EXPECT_NEAR(shapes.Width(), 41, 2);
    // Box2D's static colour (0.5, 0.9, 0.5) times 256.
    EXPECT_EQ(PhysicsDebugColour(b2Color(0.5f, 0.9f, 0.5f)), GR_Draw_Create_Color(128, 230, 128));
    // Times 256 a full component would be 256, one more than a byte holds, so it has to stop at
    // 255.
    EXPECT_EQ(PhysicsDebugColour(b2Color(1, 1, 1)), 0xFFFFFFu) << "a full component stays full";
    // Nothing else draws the world afterwards.
    EXPECT_TRUE(Frame([&] { Physics()->Box2D()->DebugDraw(); }).Empty());
    // Seven bits go in and five layers come out; bits without a Box2D counterpart are dropped.
    EXPECT_EQ(PhysicsDebugFlags(127), uint32_t(b2Draw::e_shapeBit | b2Draw::e_jointBit | b2Draw::e_centerOfMassBit |
                                               b2Draw::e_aabbBit | b2Draw::e_pairBit));
}

}  // namespace
