// Step planning: a straight stepper and a potential-field stepper that move an instance
// by at most one step towards a goal around other instances, and the paths they would
// take, written without moving the instance.
#include "runtime/motion_planning.h"

#include "gamedata/path.h"
#include "runtime/angles.h"
#include "runtime/instance.h"
#include "runtime/instance_commands.h"

#include <cmath>

namespace {

// Nothing that the stepper avoids stands in the way of self at (x, y).
bool Free(CInstance* self, float x, float y, int obj, bool all)
{
    if (obj == INSTANCE_ALL) return all ? Command_IsEmpty(self, x, y) : Command_IsFree(self, x, y);
    return !Command_IsMeeting(self, obj, x, y);
}

double DistanceTo(const CInstance* self, float x, float y)
{
    const double dx = double(x) - self->i_x, dy = double(y) - self->i_y;
    return std::sqrt(dx * dx + dy * dy);
}

// What the path planners change of self, put back when they are done.
class SavedPlace {
public:
    explicit SavedPlace(CInstance* self) : m_self(self), m_x(self->i_x), m_y(self->i_y), m_direction(self->i_direction)
    {}
    ~SavedPlace()
    {
        m_self->SetPosition(m_x, m_y);
        m_self->SetDirection(m_direction);
    }
    SavedPlace(const SavedPlace&) = delete;
    SavedPlace& operator=(const SavedPlace&) = delete;

private:
    CInstance* m_self;
    float m_x, m_y, m_direction;
};

// A fresh straight, open path.
void StartPath(CPath* path)
{
    path->Clear();
    path->SetKind(0);
    path->SetClosed(false);
}

// One try of the potential stepper along direction a: within the largest turn, with the
// look-ahead and the next point free; then self heads that way and moves.
bool TryDirection(CInstance* self, double a, float step, int obj, bool all)
{
    const Motion_Potential& settings = g_MotionPlanning.potential;
    if (Motion_Difference(a, self->i_direction) > settings.Pot_Maxrot) return false;
    const float r = float(Degrees_ToRadians(a));
    const float ahead = settings.Pot_Ahead * step;
    if (!Free(self, self->i_x + ahead * std::cos(r), self->i_y - ahead * std::sin(r), obj, all)) return false;
    const double rad = Degrees_ToRadians(a);
    const float nx = float(self->i_x + step * std::cos(rad)), ny = float(self->i_y - step * std::sin(rad));
    if (!Free(self, nx, ny, obj, all)) return false;
    self->SetDirection(a);
    self->SetPosition(nx, ny);
    return true;
}

}  // namespace

double Motion_Direction(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1, dy = y2 - y1;
    if (dx == 0) return dy > 0 ? 270.0 : dy < 0 ? 90.0 : 0.0;
    const double a = Radians_ToDegrees(std::atan2(dy, dx));
    return a > 0 ? 360.0 - a : -a;
}

double Motion_Difference(double a, double b)
{
    // Into 0 up to 360 by whole turns (a NaN stays NaN and ends each loop at once).
    if (std::isfinite(a)) {
        a = std::fmod(a, 360.0);
        if (a <= 0) a += 360.0;
        if (a >= 360.0) a -= 360.0;
    }
    if (std::isfinite(b)) {
        b = std::fmod(b, 360.0);
        if (b < 0) b += 360.0;
        if (b >= 360.0) b -= 360.0;
    }
    const double d = std::fabs(b - a);
    return d > 180 ? 360 - d : d;
}

bool Motion_Linear_Step(CInstance* self, float xgoal, float ygoal, float stepsize, int obj, bool all)
{
    const double d = DistanceTo(self, xgoal, ygoal);
    if (self->i_x == xgoal && self->i_y == ygoal) return true;
    float tx = xgoal, ty = ygoal;
    if (stepsize < d) {
        tx = float(self->i_x + stepsize * (xgoal - self->i_x) / d);
        ty = float(self->i_y + stepsize * (ygoal - self->i_y) / d);
    }
    if (Free(self, tx, ty, obj, all)) {
        self->SetDirection(Motion_Direction(self->i_x, self->i_y, tx, ty));
        self->SetPosition(tx, ty);
    }
    return stepsize >= d;
}

bool Motion_Linear_Path(CInstance* self, CPath* path, float xgoal, float ygoal, float stepsize, int obj, bool all)
{
    if (path == nullptr || !(stepsize > 0)) return false;
    const SavedPlace saved(self);
    StartPath(path);
    for (;;) {
        path->AddPoint(self->i_x, self->i_y, 100);
        const float x = self->i_x, y = self->i_y;
        if (Motion_Linear_Step(self, xgoal, ygoal, stepsize, obj, all)) {
            path->AddPoint(xgoal, ygoal, 100);
            return true;
        }
        // Every step that moves comes closer to the goal; one that does not ends the route.
        if (self->i_x == x && self->i_y == y) return false;
    }
}

void Motion_Potential_Settings(float maxrot, float rotstep, float ahead, bool onspot)
{
    Motion_Potential& settings = g_MotionPlanning.potential;
    settings.Pot_Maxrot = maxrot < 1 ? 1 : maxrot;
    settings.Pot_Step = rotstep < 1 ? 1 : rotstep;
    settings.Pot_Ahead = ahead < 1 ? 1 : ahead;
    settings.Pot_OnSpot = onspot;
}

bool Motion_Potential_Step(CInstance* self, float xgoal, float ygoal, float stepsize, int obj, bool all)
{
    if (self->i_x == xgoal && self->i_y == ygoal) return true;
    const Motion_Potential& settings = g_MotionPlanning.potential;
    if (DistanceTo(self, xgoal, ygoal) > stepsize) {
        const double g = Motion_Direction(self->i_x, self->i_y, xgoal, ygoal);
        for (double k = 0; k < 180; k += settings.Pot_Step)
            if (TryDirection(self, g - k, stepsize, obj, all) || TryDirection(self, g + k, stepsize, obj, all))
                return false;
        if (settings.Pot_OnSpot) self->SetDirection(self->i_direction + settings.Pot_Maxrot);
        return false;
    }
    if (Free(self, xgoal, ygoal, obj, all)) {
        self->SetDirection(Motion_Direction(self->i_x, self->i_y, xgoal, ygoal));
        self->SetPosition(xgoal, ygoal);
    }
    return true;
}

bool Motion_Potential_Path(CInstance* self, CPath* path, float xgoal, float ygoal, float stepsize, float factor,
                           int obj, bool all)
{
    if (!(factor >= 1) || path == nullptr || !(stepsize > 0)) return false;
    const SavedPlace saved(self);
    StartPath(path);
    path->AddPoint(self->i_x, self->i_y, 100);
    const double limit = double(factor) * DistanceTo(self, xgoal, ygoal);
    // A step that does not move adds no length, so the length alone may never end the
    // route. Standing still with the same heading repeats itself exactly; turning on the
    // spot has tried every heading once it has turned a whole circle.
    const Motion_Potential& settings = g_MotionPlanning.potential;
    const double turns = std::ceil(360.0 / settings.Pot_Maxrot);
    const int stillLimit = !settings.Pot_OnSpot ? 1 : turns >= 1 && turns <= 360 ? int(turns) + 1 : 361;
    int still = 0;
    for (;;) {
        const float x = self->i_x, y = self->i_y;
        if (Motion_Potential_Step(self, xgoal, ygoal, stepsize, obj, all)) {
            path->AddPoint(xgoal, ygoal, 100);
            return true;
        }
        path->AddPoint(self->i_x, self->i_y, 100);
        if (path->GetPathLength() > limit) return false;
        still = self->i_x == x && self->i_y == y ? still + 1 : 0;
        if (still >= stillLimit) return false;
    }
}
