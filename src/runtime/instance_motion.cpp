// The motion arithmetic of instances: direction and speed kept consistent with hspeed
// and vspeed, and one step of friction and gravity.
#include "runtime/instance.h"

#include "runtime/angles.h"

#include <cmath>

namespace {

constexpr double kSnap = 0.0001;

// A derived value within 0.0001 of a whole number becomes that number.
double Snap(double v)
{
    const double whole = std::round(v);
    return std::fabs(v - whole) < kSnap ? whole : v;
}

// Degrees into 0 up to 360 in one step, as adding or subtracting whole turns would
// give: every whole turn is exact, only the last step into range may round (an angle
// just below 0 rounds up to 360, which becomes 0). Infinities and NaN give NaN.
double NormaliseDegrees(double d)
{
    double r = std::fmod(d, 360.0);
    if (r < 0) r += 360.0;
    return std::fmod(r, 360.0);
}

}  // namespace

void CInstance::Compute_Speed1()
{
    const double h = i_hspeed, v = i_vspeed;
    double direction;
    if (h != 0) {
        const double a = Radians_ToDegrees(std::atan2(v, h));
        direction = a > 0 ? 360.0 - a : -a;
    } else {
        direction = v > 0 ? 270.0 : v < 0 ? 90.0 : 0.0;
    }
    i_direction = float(std::fmod(Snap(direction), 360.0));
    i_speed = float(Snap(std::sqrt(h * h + v * v)));
    MarkBoxDirty();
}

void CInstance::Compute_Speed2()
{
    const double a = Degrees_ToRadians(i_direction);
    i_hspeed = float(Snap(i_speed * std::cos(a)));
    i_vspeed = float(Snap(-i_speed * std::sin(a)));
    MarkBoxDirty();
}

void CInstance::SetDirection(double degrees)
{
    i_direction = float(NormaliseDegrees(degrees));
    Compute_Speed2();
}

void CInstance::SetSpeed(float v)
{
    if (v == i_speed) return;
    i_speed = v;
    Compute_Speed2();
}

void CInstance::SetHspeed(float v)
{
    if (v == i_hspeed) return;
    i_hspeed = v;
    Compute_Speed1();
}

void CInstance::SetVspeed(float v)
{
    if (v == i_vspeed) return;
    i_vspeed = v;
    Compute_Speed1();
}

void CInstance::AddTo_Speed(double degrees, double amount)
{
    const double a = Degrees_ToRadians(degrees);
    i_hspeed = float(i_hspeed + amount * std::cos(a));
    i_vspeed = float(i_vspeed - amount * std::sin(a));
    Compute_Speed1();
}

void CInstance::ApplyFrictionAndGravity()
{
    if (i_friction != 0) {
        const float speed = i_speed;
        const float n = speed > 0 ? speed - i_friction : speed + i_friction;
        if ((speed > 0 && n < 0) || (speed < 0 && n > 0)) {
            i_speed = 0;
            Compute_Speed2();
        } else if (speed != 0 && n != speed) {
            i_speed = n;
            Compute_Speed2();
        }
    }
    if (i_gravity != 0) {
        const double a = Degrees_ToRadians(i_gravity_direction);
        i_hspeed = float(i_hspeed + i_gravity * std::cos(a));
        i_vspeed = float(i_vspeed - i_gravity * std::sin(a));
        Compute_Speed1();
    }
}
