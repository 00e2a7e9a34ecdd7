// Display names of events, as run-time error reports show them.
#include <gtest/gtest.h>

#include <string>

#include "gamedata/event_context.h"
#include "gamedata/resource_lookup.h"

// Checks the long and short display names of events against a table of type and number pairs,
// including numbers that have no name. Collision events take their name from the object table, so
// the test first registers one object there and empties the table again at the end.
TEST(EventNames, LongAndShortNames)
{
    MinimalResource_Clear();
    // The first object added gets index 0, the number the collision row {4, 0} looks up; index 5
    // stays undefined.
    MinimalResource_Add(eMinimalResource::Object, "obj_wall");
    struct {
        // Some numbers are shifted in the name: other event 22 is User Defined 12 (22 - 10), and
        // 47 is Outside View 7 (47 - 40). The long step names start with a space and end in the
        // bare number, and are compared exactly so.
        int type, number;
        const char* longName;
        const char* shortName;
    } cases[] = {
        {0, 0, "Create Event", "Create"},
        {1, 0, "Destroy Event", "Destroy"},
        {2, 11, "Alarm Event for alarm 11", "Alarm 11"},
        {3, 0, " Step Event0", "Step"},
        {3, 1, " Step Event1", "BeginStep"},
        {3, 2, " Step Event2", "EndStep"},
        {4, 0, "obj_wall", "obj_wall"},
        {4, 5, "<undefined>", "<undefined>"},
        {5, 37, "Keyboard Event for <Left> Key", "<Left>"},
        {9, 65, "Key Press Event for A-key Key", "press A-key"},
        {10, 112, "Key Release Event for F1 Key", "release F1"},
        {5, 99, "Keyboard Event for Keypad-3 Key", "Keypad-3"},
        {5, 200, "Keyboard Event for <unknown> Key", "<unknown>"},
        {6, 0, "Mouse Event for Left Button", "Left Button"},
        {6, 12, "Mouse Event for <unknown>", "<unknown>"},
        {6, 28, "Mouse Event for Joystick 1 Button 8", "Joystick 1 Button 8"},
        {7, 22, "Other Event: User Defined 12", "User Defined 12"},
        {7, 47, "Other Event: Outside View 7", "Outside View 7"},
        {7, 62, "Web Event: HTTP", "HTTP"},
        {7, 64, "Web Event: <unknown>", "<unknown>"},
        {7, 35, "Other Event: <unknown>", "<unknown>"},
        {8, 64, "Draw Event", "Draw"},
        {11, 0, "<Unknown Event>", "<Unknown Event>"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(Get_Event_Name(c.type, c.number), c.longName) << c.type << "," << c.number;
        EXPECT_STREQ(Get_Event_Name_Short(c.type, c.number), c.shortName) << c.type << "," << c.number;
    }
    MinimalResource_Clear();
}
