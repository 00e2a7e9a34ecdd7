// The physics_* built-ins from game code: their exact error texts and check order,
// world settings, binding targets, overlap targets, joints through their ids.
#include "world_fixture.h"

#include "physics/physics_joint.h"
#include "runtime/run_state.h"

namespace {

using physicstest::Obj;

// The messages of the run-time errors in the output, in order (each the line after the
// report's head).
std::vector<std::string> Errors(const std::string& output)
{
    std::vector<std::string> messages;
    size_t at = 0;
    // The message follows the first run of three line breaks after the head. Skipping those three
    // puts begin at its first character, and leading blanks are kept, which is why one expected
    // text below starts with two spaces.
    while ((at = output.find("ERROR in\n", at)) != std::string::npos) {
        const size_t begin = output.find("\n\n\n", at) + 3;
        // Only the first line of the message is kept. If no line break follows, end is npos:
        // substr takes the rest, and the search from npos finds nothing, which ends the loop.
        const size_t end = output.find('\n', begin);
        messages.push_back(output.substr(begin, end - begin));
        at = end;
    }
    return messages;
}

// Objects: parent (0) with its child (1), and other (2); the room's first instance (the
// caller) is a parent at (100, 100).
class PhysicsBuiltins : public physicstest::World {
protected:
    void SetUp() override
    {
        // The order in this list gives the object indexes that the scripts below use as targets.
        Load({Obj("parent", {"parent"}), Obj("child", {}, "parent"), Obj("other", {"other"})});
        m_self = m_room->Add(0, 100, 100);
    }
    // Runs the code with the caller as self; the error messages it raised.
    std::vector<std::string> Run(const std::string& code, double* value = nullptr)
    {
        // A compile failure fails the test here, while run-time errors are only handed back, so
        // that a test can expect them.
        ScriptRun r = RunProgram(code, m_self);
        EXPECT_TRUE(r.compiled) << r.error;
        // Written even when the code raised an error: tests read the -1 or 0 that a failing
        // built-in returns.
        if (value) *value = r.real;
        return Errors(r.output);
    }
    CInstance* m_self = nullptr;
};

TEST_F(PhysicsBuiltins, ErrorTextsWithoutAWorld)
{
    m_room->room.m_pPhysicsWorld.reset();
    const std::string noWorld = "The current room does not have a physics world representation";
    struct Case {
        const char* code;
        std::string message;
    };
    // The rows also fix the order of checks. physics_joint_distance_create looks up its instances
    // before the world: 123456 is reported as a missing instance although there is no world
    // either, while -1, the caller, passes and gets the world message. physics_joint_delete asks
    // for the world first, but physics_joint_get_value reports the joint without asking for a
    // world.
    const Case cases[] = {
        {"physics_world_gravity(0, 1);", noWorld},
        {"physics_world_update_speed(60);", noWorld},
        {"physics_world_update_iterations(5);", noWorld},
        {"physics_world_draw_debug(1);", noWorld},
        {"physics_pause_enable(1);", "physics_pause_enable() " + noWorld},
        {"physics_fixture_set_circle_shape(physics_fixture_create(), 4);", noWorld},
        {"physics_fixture_add_point(physics_fixture_create(), 4, 4);", noWorld},
        {"physics_fixture_bind(physics_fixture_create(), -1);",
         "Cannot bind a fixture if no physics world exists for the current room"},
        {"physics_fixture_set_density(12345, 1);", "The physics fixture does not exist"},
        {"physics_apply_force(0, 0, 1, 1);", "The instance does not have an associated physics representation"},
        {"physics_apply_torque(1);", "The instance does not have an associated physics representation"},
        {"physics_joint_distance_create(-1, -1, 0, 0, 1, 1, 0);", noWorld},
        {"physics_joint_distance_create(123456, -1, 0, 0, 1, 1, 0);", "Unable to find instance: 123456"},
        {"physics_joint_delete(1);", noWorld},
        {"physics_joint_get_value(1, 0);", "A joint does not exist"},
    };
    // Comparing the whole list also proves that each call raises exactly one error and does not go
    // on to a second.
    for (const Case& c : cases) EXPECT_EQ(Run(c.code), std::vector<std::string>{c.message}) << c.code;
    // No running room at all.
    CRunRoom* running = g_Run.Run_Room;
    // g_Run is global, so the saved pointer has to be put back below before anything else relies
    // on the running room.
    g_Run.Run_Room = nullptr;
    for (const char* code : {"physics_world_create(0.1);", "physics_world_gravity(0, 1);"})
        EXPECT_EQ(Run(code), std::vector<std::string>{"No room is available to create a physics world for"}) << code;
    g_Run.Run_Room = running;
}

TEST_F(PhysicsBuiltins, ErrorTextsWithAWorld)
{
    struct Case {
        const char* code;
        std::string message;
    };
    // The first two rows create one fixture each, which makes the polygon after the loop number 3
    // in its expected message; a further row that calls physics_fixture_create would shift that
    // number. No fixture gets bound in these rows, so the joint creators stop at the instances'
    // missing bodies.
    const Case cases[] = {
        {"physics_fixture_add_point(physics_fixture_create(), 1, 1);",
         "The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points"},
        {"physics_fixture_bind(physics_fixture_create(), 199999);", "  is not valid."},
        {"physics_mass_properties(1, 0, 0, 1);", "The instance does not have an associated physics representation"},
        {"physics_test_overlap(0, 0, 0, -3);", "The instance does not have an associated physics representation"},
        {"physics_joint_revolute_create(-1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0);",
         "physics_joint_revolute_create: An instance does not have an associated physics representation"},
        {"physics_joint_prismatic_create(-1, -1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0);",
         "physics_joint_prismatic_create: An instance does not have an associated physics representation"},
        {"physics_joint_pulley_create(-1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0);",
         "physics_joint_pulley_create: An instance does not have an associated physics representation"},
        {"physics_joint_gear_create(-1, -1, 1, 2, 1);",
         "physics_joint_gear_create: An instance does not have an associated physics representation"},
        {"physics_joint_enable_motor(77, 1);", "A joint does not exist"},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(c.code), std::vector<std::string>{c.message}) << c.code;

    // A point that breaks the polygon: the template's own error, then the binding's.
    EXPECT_EQ(Run("var f; f = physics_fixture_create(); physics_fixture_set_polygon_shape(f);"
                  "physics_fixture_add_point(f, 0, 0); physics_fixture_add_point(f, 10, 10);"
                  "physics_fixture_add_point(f, 10, 0);"),
              (std::vector<std::string>{"ERROR: The polygon shape for fixture 3 is concave or ordered anti-clockwise",
                                        "The fixture must be a polygon shape, convex, ordered clockwise and have no "
                                        "more than 8 points"}));
}

TEST_F(PhysicsBuiltins, WorldCreateGivesANewWorldTheDefaultGravityAndLaterOnlyAScale)
{
    m_room->room.m_pPhysicsWorld.reset();
    m_room->room.m_gravityY = 3;  // the room's own settings are not used
    // The first create makes the world; the second finds it there and changes the scale to 0.25.
    // Gravity set in between survives as (2, 0), whereas the update speed of 120 reads 30 at the
    // end.
    EXPECT_TRUE(Run("physics_world_create(0.5); physics_world_update_speed(120); physics_world_gravity(2, 0);"
                    "physics_world_create(0.25);")
                    .empty());
    CPhysicsWorld* world = Physics();
    ASSERT_NE(world, nullptr);
    EXPECT_FLOAT_EQ(world->m_pixelToMetres, 0.25f);
    EXPECT_EQ(world->m_updateSpeed, 30);
    EXPECT_EQ(world->GetGravity(), b2Vec2(2, 0));
    // With the world gone the next create makes a new one, whose gravity is (0, 10) and not the 3
    // set on the room above.
    m_room->room.m_pPhysicsWorld.reset();
    Run("physics_world_create(0.1);");
    EXPECT_EQ(Physics()->GetGravity(), b2Vec2(0, 10));
    // Pausing takes values above 0.5 only.
    Run("physics_pause_enable(1);");
    EXPECT_TRUE(Physics()->m_paused);
    Run("physics_pause_enable(0.4);");
    EXPECT_FALSE(Physics()->m_paused);
}

TEST_F(PhysicsBuiltins, BindingTargetsNameEachInstanceOnce)
{
    CInstance* kid = m_room->Add(1, 200, 100);
    CInstance* stranger = m_room->Add(2, 300, 100);
    CInstance* gone = m_room->Add(0, 400, 100);
    // A marked instance must be passed over by each kind of target, so its count stays 0 to the
    // end.
    gone->i_marked = true;
    auto fixtures = [](CInstance* inst) {
        int n = 0;
        // An instance that nothing was bound to may have no physics object; it counts as 0.
        if (inst->m_pPhysicsObject)
            for (b2Fixture* f = inst->m_pPhysicsObject->m_pBody->GetFixtureList(); f; f = f->GetNext()) ++n;
        return n;
    };
    const char* shape = "var f; f = physics_fixture_create(); physics_fixture_set_circle_shape(f, 4);";
    EXPECT_TRUE(Run(std::string(shape) + "physics_fixture_bind(f, -2); physics_fixture_bind(f, 99);").empty());
    EXPECT_EQ(fixtures(m_self) + fixtures(kid) + fixtures(stranger), 0) << "-2 and a missing object bind nothing";
    // Counts add up from here, as each bind puts another fixture on the same body: object 0
    // reaches the caller and, through its parent, the child (1, 1, 0), then -3 adds one to each
    // active instance (2, 2, 1), and the stranger's id adds one to it alone.
    Run(std::string(shape) + "physics_fixture_bind(f, 0);");  // the parent with its child
    EXPECT_EQ(std::vector<int>({fixtures(m_self), fixtures(kid), fixtures(stranger), fixtures(gone)}),
              std::vector<int>({1, 1, 0, 0}));
    Run(std::string(shape) + "physics_fixture_bind(f, -3);");  // every active one, the caller too
    EXPECT_EQ(std::vector<int>({fixtures(m_self), fixtures(kid), fixtures(stranger), fixtures(gone)}),
              std::vector<int>({2, 2, 1, 0}));
    Run(std::string(shape) + "physics_fixture_bind(f, " + std::to_string(stranger->i_id) + ");");
    EXPECT_EQ(fixtures(stranger), 2);
}

TEST_F(PhysicsBuiltins, OverlapTargetsAndForces)
{
    // The box sizes are half widths: with 5 the caller's box spans 95 to 105 and this one 104 to
    // 114, an overlap of 1 pixel. Tested at x = 60 the caller spans 55 to 65 and misses it.
    CInstance* near = m_room->Add(2, 109, 100);
    const std::string bind =
        "var f; f = physics_fixture_create(); physics_fixture_set_box_shape(f, 5, 5); physics_fixture_bind(f, -3);";
    Run(bind);
    double hit = -1;
    struct Case {
        std::string code;
        double result;
    };
    const Case cases[] = {
        {"return physics_test_overlap(100, 100, 0, -3);", 1},  // the caller itself
        {"return physics_test_overlap(100, 100, 0, 2);", 1},
        {"return physics_test_overlap(60, 100, 0, 2);", 0},
        {"return physics_test_overlap(60, 100, 0, 77);", 0},  // no such object: silent
        {"return physics_test_overlap(100, 100, 0, " + std::to_string(near->i_id) + ");", 1},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Run(c.code, &hit).empty()) << c.code;
        EXPECT_EQ(hit, c.result) << c.code;
    }
    // An unknown object, as 77 above, simply yields 0, but an unknown instance id is an error. The
    // call still returns 0.
    EXPECT_EQ(Run("return physics_test_overlap(0, 0, 0, 199999);", &hit),
              std::vector<std::string>{"physics_test_overlap:   is not valid."});
    EXPECT_EQ(hit, 0);
    // The bodies are static (density 0): impulses do nothing and say nothing.
    EXPECT_TRUE(Run("physics_apply_impulse(100, 100, 50, 0); physics_apply_torque(5);").empty());
    EXPECT_EQ(m_self->m_pPhysicsObject->m_pBody->GetLinearVelocity(), b2Vec2(0, 0));
}

TEST_F(PhysicsBuiltins, JointsThroughTheirIds)
{
    CInstance* wheel = m_room->Add(2, 200, 100);
    CInstance* other = m_room->Add(2, 300, 100);
    // Density 1 makes wheel and other, both of object 2, dynamic. The caller's fixture g keeps
    // density 0, which leaves its body static.
    Run("var f; f = physics_fixture_create(); physics_fixture_set_circle_shape(f, 5); physics_fixture_set_density(f, "
        "1);"
        "physics_fixture_bind(f, 2);"
        "var g; g = physics_fixture_create(); physics_fixture_set_box_shape(g, 5, 5); physics_fixture_bind(g, -1);");
    ASSERT_NE(wheel->m_pPhysicsObject, nullptr);
    const std::string a = std::to_string(wheel->i_id), b = std::to_string(other->i_id);
    double id = 0;
    // The missing second instance stops the call before a joint is made, so no id is used up: the
    // next joints are 1 and 2, and the gear is 3.
    EXPECT_EQ(Run("return physics_joint_distance_create(-1, 199999, 0, 0, 1, 1, 0);", &id),
              std::vector<std::string>{"Unable to find instance: 199999"});
    EXPECT_EQ(id, -1);
    // Two revolute joints to the caller, geared together.
    EXPECT_TRUE(Run("global.j1 = physics_joint_revolute_create(-1, " + a +
                        ", 200, 100, -90, 90, 1, 10, 45, 1, 0);"
                        "global.j2 = physics_joint_revolute_create(-1, " +
                        b +
                        ", 300, 100, 0, 0, 0, 0, 0, 0, 0);"
                        "return physics_joint_gear_create(" +
                        a + ", " + b + ", global.j1, global.j2, 1);",
                    &id)
                    .empty());
    EXPECT_EQ(id, 3);
    // The anchor went into metres and the limits into radians, not negated.
    auto* revolute = static_cast<b2RevoluteJoint*>(CPhysicsJointFactory::FindJoint(1)->m_pJoint);
    // The scale is 0.1 metres per pixel, so 200 pixels become 20. The lower limit of -90 degrees
    // becomes -pi / 2 with its sign kept.
    EXPECT_NEAR(revolute->GetAnchorA().x, 20.0f, 1e-5);
    EXPECT_NEAR(revolute->GetLowerLimit(), -kPhysicsPi / 2, 1e-6);
    EXPECT_NEAR(revolute->GetMotorSpeed(), 45.0f, 1e-6) << "motor speeds pass unchanged";
    EXPECT_TRUE(revolute->IsMotorEnabled());
    Run("physics_joint_enable_motor(global.j1, 0.4);");  // rounds to 0: off
    EXPECT_FALSE(revolute->IsMotorEnabled());
    Run("physics_joint_set_value(global.j1, phy_joint_motor_speed, -2);");
    EXPECT_EQ(Run("return physics_joint_get_value(global.j1, phy_joint_motor_speed);", &id).size(), 0u);
    EXPECT_FLOAT_EQ(id, -2);
    // Deleting the first joint takes the gear; a deleted joint is reported and reads 0.
    EXPECT_TRUE(Run("physics_joint_delete(global.j1); physics_joint_delete(global.j1);").empty());
    // Joint 3 is the gear. In Box2D a gear refers to both of its joints, so it has to be destroyed
    // before either of them. The pointer revolute must not be used from here on, as its joint was
    // deleted too.
    EXPECT_EQ(Run("return physics_joint_get_value(3, 0);", &id), std::vector<std::string>{"A joint does not exist"});
    EXPECT_EQ(id, 0);
    // Both bodies exist, so this call comes as far as the joints. Without bodies it reports those
    // first, as the gear row in ErrorTextsWithAWorld shows.
    EXPECT_EQ(Run("return physics_joint_gear_create(" + a + ", " + b + ", global.j1, global.j2, 1);", &id),
              std::vector<std::string>{"A joint does not exist"});
    EXPECT_EQ(id, -1);
    Step(5);
}

// Arguments that Box2D would stop the program on are turned away or put in order.
TEST_F(PhysicsBuiltins, JointsAndBodiesBox2DCannotTakeStopNothing)
{
    CInstance* slider = m_room->Add(2, 200, 100);
    // Box2D asserts that damping is at least 0 when it creates a body, so negative values have to
    // be raised to 0 before that; the linear one is read back below.
    Run("var f; f = physics_fixture_create(); physics_fixture_set_box_shape(f, 5, 5);"
        "physics_fixture_set_density(f, 1); physics_fixture_set_linear_damping(f, -2);"
        "physics_fixture_set_angular_damping(f, -1); physics_fixture_bind(f, -3);");
    ASSERT_NE(slider->m_pPhysicsObject, nullptr);
    EXPECT_EQ(slider->m_pPhysicsObject->m_pBody->GetLinearDamping(), 0.0f);
    double id = 0;
    // Both -1 name the caller, and Box2D asserts that a joint's two bodies differ, so the call
    // must end before it reaches the library.
    EXPECT_EQ(
        Run("return physics_joint_distance_create(-1, -1, 0, 0, 10, 0, 0);", &id),
        std::vector<std::string>{"physics_joint_distance_create: A joint needs the bodies of two different instances"});
    EXPECT_EQ(id, -1);
    // The ratio is the 0 just before the two 50s. A pulley divides by it, and Box2D asserts that
    // it is not 0.
    EXPECT_EQ(Run("return physics_joint_pulley_create(-1, " + std::to_string(slider->i_id) +
                      ", 100, 0, 200, 0, 0, 0, 0, 0, 0, 50, 50, 0);",
                  &id),
              std::vector<std::string>{"physics_joint_pulley_create: The ratio must be greater than 0"});
    EXPECT_EQ(id, -1);
    // Translation limits given the wrong way round.
    EXPECT_TRUE(Run("return physics_joint_prismatic_create(-1, " + std::to_string(slider->i_id) +
                        ", 200, 100, 1, 0, 30, -30, 1, 10, 1, 1, 0);",
                    &id)
                    .empty());
    // The limits 30 and -30 are put in order before they reach Box2D, which asserts that lower is
    // not above upper; at 0.1 metres per pixel they read -3 and 3. The id comes back from the
    // script as a double, hence the cast.
    auto* prismatic = static_cast<b2PrismaticJoint*>(CPhysicsJointFactory::FindJoint(int(id))->m_pJoint);
    EXPECT_FLOAT_EQ(prismatic->GetLowerLimit(), -3.0f);
    EXPECT_FLOAT_EQ(prismatic->GetUpperLimit(), 3.0f);
    Step(5);
}

}  // namespace
