// Room transitions: capturing the two rooms into surfaces, the 21 built-in kinds and
// playing them frame by frame, and the table of transitions defined by scripts.
#include "graphics/transition.h"

#include "graphics/draw_colour.h"
#include "graphics/render_device.h"
#include "graphics/surface.h"
#include "graphics/window.h"
#include "script/error.h"
#include "script/function_registry.h"

#include "foundation/console.h"

#include <cmath>

// A transition is played from two captured images. GR_Transition_Start creates both surfaces, lets
// the room painter fill the first and leaves the second as the target for what is drawn next.
// GR_Transition_Finish resets the target and shows frame 0, and GR_Transition_Frame shows one more
// frame per call until EndTransition frees the surfaces. g_Transitions carries the surface ids,
// kind, step count and frame between these calls; a negative frame means nothing is playing.
// TransBuiltinPerform turns the fraction played, 0 to 1, into a drawing.
TransitionState g_Transitions;

namespace {
RoomPainter g_RoomPainter = nullptr;
constexpr int kBuiltinKinds = 21;
constexpr int kMaxUserIndex = 999999;
constexpr uint32_t kWhite = 0xFFFFFF;

// Rounds to whole pixels, so edges do not fall between them; in the default rounding mode halves
// go to the even number, 2.5 to 2.
float R(float v) { return static_cast<float>(std::lrint(v)); }

// Resetting the id keeps later calls from using a surface that is gone.
void FreeSurface(int& id)
{
    GR_Surface_Free(id);
    id = -1;
}

// The size both images were captured at.
struct Region {
    int w, h;
};
// Read from the surface and not from the device, since the playback spans several ticks and must
// keep the size of the capture.
Region CapturedRegion()
{
    const int id = g_Transitions.surf1;
    return {GR_Surface_Get_Width(id), GR_Surface_Get_Height(id)};
}

void Whole(int id, float x, float y, float alpha = 1) { GR_Surface_Draw(id, x, y, 1, 1, 0, kWhite, alpha); }

// A rectangle of the new image, drawn where it lies.
void NewPart(float left, float top, float w, float h)
{
    GR_Surface_DrawPart(g_Transitions.surf2, left, top, w, h, left, top, 1, 1, kWhite, 1);
}

// The old image, and over it the part of the new one that grows from the side dx, dy
// point away from (an axis of direction 0 is shown whole).
void Reveal(Region r, int dx, int dy, float f)
{
    Whole(g_Transitions.surf1, 0, 0);
    const float w = float(r.w), h = float(r.h), pw = R(w * f), ph = R(h * f);
    // Growing from the right or bottom moves the origin as well: width 640, dx -1 and f 0.25 give
    // pw 160 and left 480.
    const float left = dx < 0 ? w - pw : 0, top = dy < 0 ? h - ph : 0;
    NewPart(left, top, dx != 0 ? pw : w, dy != 0 ? ph : h);
}

void RevealFromCentre(Region r, float f)
{
    Whole(g_Transitions.surf1, 0, 0);
    const float w = float(r.w), h = float(r.h);
    // The margin is halved to centre the part: width 640 at f 0.5 gives left 160 and width 320.
    NewPart(R((w - w * f) * 0.5f), R((h - f * h) * 0.5f), R(w * f), R(f * h));
}

// The new image slides in over a resting old one. With dx 1, width 640 and f 0.25 it lies at x =
// 160 - 640 = -480, entering from the left; at f 1 it reaches 0.
void Shift(Region r, int dx, int dy, float f)
{
    Whole(g_Transitions.surf1, 0, 0);
    const float w = float(r.w), h = float(r.h);
    Whole(g_Transitions.surf2, float(dx) * (R(w * f) - w), float(dy) * (R(h * f) - h));
}

// Both images move by the same rounded distance, so they stay exactly one region apart with no gap
// or overlap: at width 640, dx 1 and f 0.25 the old one is at 160 and the new one at -480.
void Push(Region r, int dx, int dy, float f)
{
    const float w = float(r.w), h = float(r.h);
    Whole(g_Transitions.surf1, R(w * f) * float(dx), R(h * f) * float(dy));
    Whole(g_Transitions.surf2, (R(w * f) - w) * float(dx), (R(h * f) - h) * float(dy));
}

// Strips of the new image, every other one, growing towards the side dx, dy point to;
// past half-way the revealed part grows under them.
void Transition_Create_Interlaced(Region r, int dx, int dy, int n, int e)
{
    // The last step shows the plain new image. This return also covers e = 1, where half is 0: n =
    // 1 leaves here and n = 0 fails the test below, so nothing is divided by zero.
    if (n == e) {
        Whole(g_Transitions.surf2, 0, 0);
        return;
    }
    const int half = e / 2;
    if (n > half)
        Reveal(r, dx, dy, float(n - half) / float(half));
    else
        Whole(g_Transitions.surf1, 0, 0);
    // With e 80 and width 640 a strip is 8 wide and strip i starts at 16 * i. At n 10 and dx 1
    // strips 0 to 10 show; with dx -1 it is 30 to 40. At n 50 all are out and Reveal has covered
    // (50 - 40) / 40 = 0.25.
    const float stripW = float(r.w) / float(e), stripH = float(r.h) / float(e);
    for (int i = 0; i <= half; ++i) {
        if ((dx > 0 && i <= n) || (dx < 0 && i >= half - n))
            NewPart(R(float(i) * 2 * stripW), 0, R(stripW), float(r.h));
        if ((dy > 0 && i <= n) || (dy < 0 && i >= half - n))
            NewPart(0, R(float(i) * 2 * stripH), float(r.w), R(stripH));
    }
}

// The new image scaled by f and turned about the region's centre, over the old one.
void Transition_Rotate(Region r, bool negate, float f)
{
    const float s = f;
    // The square root makes the turn run ahead of the growth: f 0.25 is already half a turn, and f
    // 1 is a full one, so the image ends upright.
    float theta = std::sqrt(s) * 6.2831855f;
    if (negate) theta = -theta;
    Whole(g_Transitions.surf1, 0, 0);
    const float w = float(r.w), h = float(r.h), cx = float(r.w / 2), cy = float(r.h / 2);
    // x and y are where the turned top-left corner must lie for the image's middle to stay on cx,
    // cy. For 640 by 480 at f 0.25 the angle is pi, which gives 320 + 80 = 400 and 240 + 60 = 300.
    const float x = cx - s * std::sin(theta) * h * 0.5f - std::cos(theta) * s * w * 0.5f;
    const float y = s * std::sin(theta) * w * 0.5f + cy - std::cos(theta) * s * h * 0.5f;
    GR_Surface_Draw(g_Transitions.surf2, x, y, s, s, theta * 180 / 3.1415927f, kWhite, 1);
}

// The direction of the kinds that come in fours: right, left, down, up.
void Direction(int kind, int first, int& dx, int& dy)
{
    static const int kDx[4] = {1, -1, 0, 0}, kDy[4] = {0, 0, 1, -1};
    dx = kDx[kind - first];
    dy = kDy[kind - first];
}

void EndTransition()
{
    log_csol->Output("TF: 3\n");
    FreeSurface(g_Transitions.surf1);
    log_csol->Output("TF: 4\n");
    FreeSurface(g_Transitions.surf2);
    log_csol->Output("TF: 5\n");
    // The negative frame is what makes GR_Transition_Playing false and later GR_Transition_Frame
    // calls return at once.
    g_Transitions.frame = -1;
}
}  // namespace

bool TransBuiltinExists(int kind) { return kind >= 1 && kind <= kBuiltinKinds; }

bool TransFunctionExists(int)
{
    log_csol->Output("TransFunctionExists()\n");
    return false;
}

void TransFunctionPerform(int, float)
{
    log_csol->Output("TransFunctionExists()\n");
    Error_Show("Transition Function does not exist.", false);
}

bool GR_Transition_Exists(int kind)
{
    if (TransBuiltinExists(kind)) return true;
    log_csol->Output("TransFunctionExists()\n");
    return false;
}

// A null name removes the entry and a known index is overwritten. An index outside 1 to
// kMaxUserIndex is ignored without a report.
void TransFunctionAdd(int index, const char* name, int function)
{
    if (index < 1 || index > kMaxUserIndex) return;
    if (name == nullptr) {
        g_Transitions.trans_functions.erase(index);
        return;
    }
    g_Transitions.trans_functions[index] = TransitionFunction{function, name};
}

// The result tells whether the function was found; a name that is not found leaves the table as it
// was.
bool GR_Transition_Define(int index, const char* name)
{
    int function = -1;
    if (!Code_Function_Find(name, &function)) return false;
    TransFunctionAdd(index, name, function);
    return true;
}

// At least one step, because the frame number is divided by this count.
void GR_Transition_SetSteps(int steps) { g_Transitions.trans_steps = steps < 1 ? 1 : steps; }

int GR_Transition_GetSteps() { return g_Transitions.trans_steps; }

// The tests run in ascending order and each relies on the ones before it, so a new kind must keep
// that order. Without both surfaces nothing is drawn.
void TransBuiltinPerform(int kind, float f)
{
    if (!TransBuiltinExists(kind) || !GR_Surface_Exists(g_Transitions.surf1) || !GR_Surface_Exists(g_Transitions.surf2))
        return;
    const Region r = CapturedRegion();
    int dx = 0, dy = 0;
    if (kind <= 4) {
        Direction(kind, 1, dx, dy);
        Reveal(r, dx, dy, f);
    } else if (kind == 5) {
        RevealFromCentre(r, f);
    } else if (kind <= 9) {
        Direction(kind, 6, dx, dy);
        Shift(r, dx, dy, f);
    } else if (kind <= 13) {
        Direction(kind, 10, dx, dy);
        const int steps = g_Transitions.trans_steps;
        // f came from frame / steps, so multiplying and rounding recovers the whole frame number
        // despite float error.
        Transition_Create_Interlaced(r, dx, dy, static_cast<int>(std::lrint(float(steps) * f)), steps);
    } else if (kind <= 17) {
        Direction(kind, 14, dx, dy);
        Push(r, dx, dy, f);
    } else if (kind <= 19) {
        Transition_Rotate(r, kind == 19, f);
    } else if (kind == 20) {
        Whole(g_Transitions.surf1, 0, 0);
        Whole(g_Transitions.surf2, 0, 0, f);
    } else {
        GR_Draw_Clear(0);
        // The old image fades out in the first half and the new one in during the second: f 0.25
        // and f 0.75 both draw at alpha 0.5, and f 0.5 leaves only the cleared background.
        if (f <= 0.5f)
            Whole(g_Transitions.surf1, 0, 0, 1 - 2 * f);
        else
            Whole(g_Transitions.surf2, 0, 0, 2 * f - 1);
    }
}

// The previous painter is returned so that a caller can put it back.
RoomPainter GR_Transition_SetRoomPainter(RoomPainter painter)
{
    RoomPainter previous = g_RoomPainter;
    g_RoomPainter = painter;
    return previous;
}

// The return value is true on every path; a failed surface shows in trans_kind, set to -1 so that
// GR_Transition_Finish just finishes an ordinary frame.
bool GR_Transition_Start(int kind)
{
    TransitionState& t = g_Transitions;
    t.trans_kind = kind;
    if (!TransBuiltinExists(kind)) {
        log_csol->Output("TransFunctionExists()\n");
        return true;
    }
    int w = 0, h = 0;
    GR_Device_Get_Region(w, h);
    FreeSurface(t.surf1);
    t.surf1 = GR_Surface_Create(w, h);
    if (t.surf1 < 0) {
        t.trans_kind = -1;
        return true;
    }
    GR_Surface_Set_Target(t.surf1);
    if (g_RoomPainter) g_RoomPainter();

    FreeSurface(t.surf2);
    t.surf2 = GR_Surface_Create(w, h);
    if (t.surf2 < 0) {
        t.trans_kind = -1;
        // surf1 is still the target here, so the target is reset before that surface is freed.
        GR_Surface_Reset_Target();
        FreeSurface(t.surf1);
        return true;
    }
    // Stays the target after the return, so the new room is captured until GR_Transition_Finish
    // resets it.
    GR_Surface_Set_Target(t.surf2);
    return true;
}

bool GR_Transition_Finish()
{
    TransitionState& t = g_Transitions;
    log_csol->Output("GR_Transition_Finish\n");
    if (!TransBuiltinExists(t.trans_kind)) {
        log_csol->Output("TransFunctionExists()\n");
        log_csol->Output("FALSE: GR_Device_Finish_Frame\n");
        const bool finished = GR_Device_Finish_Frame(true);
        log_csol->Output("return FALSE\n");
        return finished;
    }
    log_csol->Output("TF: 1\n");
    GR_Surface_Reset_Target();
    log_csol->Output("TF: 2  - %d\n", t.trans_steps);
    // Must be set before the call below, which returns at once on a negative frame.
    t.frame = 0;
    GR_Transition_Frame();
    return false;
}

bool GR_Transition_Playing() { return g_Transitions.frame >= 0; }

void GR_Transition_Frame()
{
    TransitionState& t = g_Transitions;
    if (t.frame < 0) return;
    // The surfaces went with a device reset: nothing is left to show.
    if (!GR_Surface_Exists(t.surf1) || !GR_Surface_Exists(t.surf2)) {
        EndTransition();
        return;
    }
    log_csol->Output("TF: 2.1\n");
    GR_Device_Start_Frame();
    log_csol->Output("TF: 2.2\n");
    log_csol->Output("TransFunctionExists()\n");
    log_csol->Output("TF: 2.3 -2\n");
    // The frames of a transition span several ticks: each draws the region over the
    // whole window, whatever the view was left as.
    const Region r = CapturedRegion();
    GR_Device_Set_View_Port(0, 0, GR_Window_Get_Width(), GR_Window_Get_Height());
    GR_Device_Set_View_Area(0, 0, float(r.w), float(r.h), 0);
    TransBuiltinPerform(t.trans_kind, float(t.frame) / float(t.trans_steps));
    log_csol->Output("TF: 2.4\n");
    GR_Device_Finish_Frame(true);
    // The end comes after the frame with f 1 has been shown: 4 steps play frames 0 to 4, five in
    // all.
    if (++t.frame > t.trans_steps) EndTransition();
}

// The surfaces are freed before the assignment overwrites their ids. The whole state is replaced,
// including the step count and the transitions defined by scripts.
void GR_Transition_Reset()
{
    GR_Surface_Free(g_Transitions.surf1);
    GR_Surface_Free(g_Transitions.surf2);
    g_Transitions = TransitionState{};
}
