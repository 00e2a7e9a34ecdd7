// Instances following paths: starting a path and one step along it with the end actions.
#include "runtime/instance.h"

#include "gamedata/path.h"
#include "runtime/angles.h"

#include <algorithm>
#include <cmath>

namespace {

// A path that can be followed: it exists and has a length.
const CPath* FollowablePath(int index)
{
    if (index < 0) return nullptr;
    const CPath* path = Path_Data(index);
    return path && path->GetPathLength() > 0 ? path : nullptr;
}

}  // namespace

void CInstance::Assign_Path(int path, float speed, float scale, float orientation, bool relative, int endAction)
{
    i_path_index = path;
    if (path < 0) return;
    const CPath* p = FollowablePath(path);
    if (!p) {
        i_path_index = -1;
        return;
    }
    i_path_speed = speed;
    i_path_position = i_path_positionprevious = speed >= 0 ? 0.0f : 1.0f;
    i_path_scale = scale;
    if (scale < 0) {
        i_path_index = -1;
        return;
    }
    i_path_orientation = orientation;
    i_path_endaction = endAction;
    if (relative) {
        i_path_xstart = i_x;
        i_path_ystart = i_y;
        return;
    }
    // The instance goes to the end it starts from; the anchor is the path's first point
    // either way, so that a path run backwards is followed where it is drawn.
    float x, y, s;
    p->GetPosition(speed >= 0 ? 0.0f : 1.0f, x, y, s);
    SetPosition(x, y);
    p->GetPosition(0.0f, x, y, s);
    i_path_xstart = x;
    i_path_ystart = y;
}

void CInstance::SetPathPosition(float v) { i_path_position = std::clamp(v, 0.0f, 1.0f); }

void CInstance::SetPathPositionPrevious(float v) { i_path_positionprevious = std::clamp(v, 0.0f, 1.0f); }

bool CInstance::FollowPath()
{
    const CPath* path = FollowablePath(i_path_index);
    if (!path) return false;
    const double theta = Degrees_ToRadians(i_path_orientation);
    const double c = std::cos(theta), s = std::sin(theta);
    const float length = path->GetPathLength();

    float px, py, ps;
    path->GetPosition(i_path_position, px, py, ps);
    float p = i_path_position + float((ps / (i_path_scale * 100.0f)) * i_path_speed / length);
    i_path_position = p;

    bool ended = false;
    if (p >= 1 || p <= 0) {
        ended = i_path_speed != 0;
        // Arriving at exactly 0 is the start when running backwards.
        const bool pastStart = p < 0 || (p == 0 && i_path_speed < 0);
        switch (i_path_endaction) {
        case PATH_END_STOP:
            if (i_path_speed != 0) {
                i_path_position = 1;
                i_path_index = -1;
            }
            break;
        case PATH_END_RESTART: i_path_position = pastStart ? p + 1 : p - 1; break;
        case PATH_END_CONTINUE: {
            const double dx = path->XPosition(1) - path->XPosition(0);
            const double dy = path->YPosition(1) - path->YPosition(0);
            const float mx = float((dx * c + dy * s) * i_path_scale);
            const float my = float((dy * c - dx * s) * i_path_scale);
            if (pastStart) {
                i_path_xstart -= mx;
                i_path_ystart -= my;
                i_path_position = p + 1;
            } else {
                i_path_xstart += mx;
                i_path_ystart += my;
                i_path_position = p - 1;
            }
            break;
        }
        case PATH_END_REVERSE:
            if (pastStart) {
                i_path_position = -p;
                i_path_speed = std::fabs(i_path_speed);
            } else {
                i_path_position = 2 - p;
                i_path_speed = -std::fabs(i_path_speed);
            }
            break;
        default:
            i_path_position = 1;
            i_path_index = -1;
            break;
        }
    }

    float qx, qy, qs;
    path->GetPosition(i_path_position, qx, qy, qs);
    const double dx = qx - path->XPosition(0), dy = qy - path->YPosition(0);
    const float nx = float((dx * c + dy * s) * i_path_scale + i_path_xstart);
    const float ny = float((dy * c - dx * s) * i_path_scale + i_path_ystart);

    // The step's motion shows in the direction; the speeds end at 0, so the movement
    // phase's own displacement adds nothing.
    if (i_hspeed != nx - i_x) {
        i_hspeed = nx - i_x;
        Compute_Speed1();
    }
    if (i_vspeed != ny - i_y) {
        i_vspeed = ny - i_y;
        Compute_Speed1();
    }
    if (i_speed != 0) {
        i_speed = 0;
        Compute_Speed2();
    }
    SetPosition(nx, ny);
    return ended;
}
