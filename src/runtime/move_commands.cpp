// Moves of an instance by rule: snapping to a grid, wrapping round the room, heading for
// a point, sliding into contact or out of it, and bouncing off what blocks it.
#include "gamedata/sprite.h"
#include "runtime/angles.h"
#include "runtime/instance.h"
#include "runtime/instance_commands.h"
#include "runtime/live_room.h"
#include "runtime/run_state.h"
#include "script/builtin_args.h"

#include <cmath>

namespace {

// The free test of contact moves and bounces: nothing at all in the way with all, else
// nothing solid.
bool TestFree(CInstance* self, float x, float y, bool all)
{
    return all ? Command_IsEmpty(self, x, y) : Command_IsFree(self, x, y);
}

// Steps of a contact or outside move: a maximum of 0 or less means 1000.
int Steps(float maximum) { return maximum <= 0 ? 1000 : Round_Int32(maximum); }

// One axis of a wrap: leaving by the low edge enters by the high one and the other way.
float WrapAxis(float v, float speed, float size, float extent)
{
    if (speed < 0 && v < 0) v += size + extent;
    if (speed > 0 && v >= size) v -= size + extent;
    return v;
}

// (x + speed * cos a, y - speed * sin a) is free, a in degrees.
bool FreeAlong(CInstance* self, double degrees, bool all)
{
    const double a = Degrees_ToRadians(degrees);
    return TestFree(self, float(self->i_x + self->i_speed * std::cos(a)),
                    float(self->i_y - self->i_speed * std::sin(a)), all);
}

}  // namespace

void Command_Snap(CInstance* self, float hsnap, float vsnap)
{
    float x = self->i_x, y = self->i_y;
    if (hsnap > 0) x = float(std::nearbyint(double(x) / hsnap) * hsnap);
    if (vsnap > 0) y = float(std::nearbyint(double(y) / vsnap) * vsnap);
    self->SetPosition(x, y);
}

void Command_Wrap(CInstance* self, bool horizontal, bool vertical)
{
    if (g_Run.Run_Room == nullptr) return;
    const CSprite* sprite = Sprite_Data(self->i_sprite_index);
    const float w = sprite ? float(sprite->GetWidth()) * self->i_image_xscale : 0.0f;
    const float h = sprite ? float(sprite->GetHeight()) * self->i_image_yscale : 0.0f;
    float x = self->i_x, y = self->i_y;
    if (horizontal) x = WrapAxis(x, self->i_hspeed, float(g_Run.Run_Room->m_width), w);
    if (vertical) y = WrapAxis(y, self->i_vspeed, float(g_Run.Run_Room->m_height), h);
    self->SetPosition(x, y);
}

void Command_MoveTowards(CInstance* self, float x, float y, float speed)
{
    self->SetHspeed(x - self->i_x);
    self->SetVspeed(y - self->i_y);
    self->SetSpeed(speed);
}

void Command_MoveContact(CInstance* self, float direction, float maximum, bool all)
{
    const int steps = Steps(maximum);
    const float a = direction * 3.1415927f / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    if (!TestFree(self, self->i_x, self->i_y, all)) return;
    for (int i = 0; i < steps; ++i) {
        const float x = self->i_x + c, y = self->i_y - s;
        if (!TestFree(self, x, y, all)) return;
        self->SetPosition(x, y);
    }
}

void Command_MoveOutside(CInstance* self, float direction, float maximum, bool all)
{
    const int steps = Steps(maximum);
    const double a = Degrees_ToRadians(direction);
    const double c = std::cos(a), s = std::sin(a);
    if (TestFree(self, self->i_x, self->i_y, all)) return;
    for (int i = 0; i < steps; ++i) {
        self->SetPosition(float(self->i_x + c), float(self->i_y - s));
        if (TestFree(self, self->i_x, self->i_y, all)) return;
    }
}

void Command_Bounce(CInstance* self, bool advanced, bool all)
{
    bool collided = false;
    if (!TestFree(self, self->i_x, self->i_y, all)) {
        self->SetPosition(self->i_xprevious, self->i_yprevious);
        collided = true;
    }
    if (advanced) {
        // The nearest free headings on either side, in tens of degrees; the new heading
        // mirrors the old one about the middle of the blocked arc.
        const double d = std::nearbyint(self->i_direction / 10.0) * 10.0;
        double a1 = d, a2 = d;
        for (int i = 0; i < 35; ++i) {
            a1 -= 10;
            if (FreeAlong(self, a1, all)) break;
            collided = true;
        }
        for (int i = 0; i < 35; ++i) {
            a2 += 10;
            if (FreeAlong(self, a2, all)) break;
            collided = true;
        }
        if (collided) self->SetDirection(a1 + a2 + 180 - d);
        return;
    }
    const float x = self->i_x, y = self->i_y;
    const bool h = TestFree(self, x + self->i_hspeed, y, all);
    const bool v = TestFree(self, x, y + self->i_vspeed, all);
    const bool b = TestFree(self, x + self->i_hspeed, y + self->i_vspeed, all);
    if ((!h && !v) || (h && v && !b)) {
        self->SetHspeed(-self->i_hspeed);
        self->SetVspeed(-self->i_vspeed);
    } else if (!h) {
        self->SetHspeed(-self->i_hspeed);
    } else if (!v) {
        self->SetVspeed(-self->i_vspeed);
    }
}
