// Room drawing: views, the background and foreground layers, the depth-merged tiles,
// instances and particle systems, the GUI layer and the cursor sprite.
#include "runtime/room_draw.h"

#include "gamedata/background.h"
#include "gamedata/object.h"
#include "gamedata/sprite.h"
#include "graphics/display.h"
#include "graphics/draw_colour.h"
#include "graphics/graphics.h"
#include "graphics/graphics_3d.h"
#include "graphics/render_device.h"
#include "graphics/surface.h"
#include "graphics/texture_table.h"
#include "graphics/transition.h"
#include "graphics/window.h"
#include "particles/particle_system.h"
#include "runtime/event_dispatch.h"
#include "runtime/events.h"
#include "runtime/input.h"
#include "runtime/instance.h"
#include "runtime/live_room.h"
#include "runtime/run_state.h"
#include "runtime/view_mapping.h"

#include <algorithm>
#include <cmath>

// A negative value lets the GUI layer take the device's size on that axis; Draw_Room decides width
// and height separately.
int g_GUI_Width = -1, g_GUI_Height = -1;

namespace {

// Larger depths lie further back. Items are capped at 11000 so that they stay in front of the
// background layers at 12000; there is no matching cap towards the foreground, so an item below
// -12000 keeps its own depth.
constexpr float kBackgroundDepth = 12000, kForegroundDepth = -12000, kAfterDepth = -13000, kItemDepthMax = 11000;

// The instance to follow: the first usable one of the object (and its descendants), or
// the instance with that id.
CInstance* FollowedInstance(int object)
{
    // Numbers below INSTANCE_ID_BASE name objects, all others a single instance.
    if (object < INSTANCE_ID_BASE) {
        const CObjectTS* data = Object_Data(object);
        if (data == nullptr) return nullptr;
        for (auto* node = data->m_InstancesRecursive.GetFirst(); node != nullptr; node = node->next)
            if (!node->item->i_marked && !node->item->i_deactivated) return node->item;
        return nullptr;
    }
    CInstance* inst = Instance_Find(object);
    return inst == nullptr || inst->i_marked || inst->i_deactivated ? nullptr : inst;
}

// The wanted left (or top) edge of a view that keeps position p within its border.
int Follow(int p, int border, int start, int size)
{
    // With borders that together fill the view there is no free middle to move in, so the view
    // centres on p. Otherwise it shifts just enough: with start 100, size 320 and border 32, p =
    // 120 gives 88, p = 400 gives 112, and anything from 132 to 388 leaves 100.
    if (2 * border >= size) return p - size / 2;
    if (p - border < start) return p - border;
    if (p + border > start + size) return p + border - size;
    return start;
}

int ClampToRoom(int wanted, int size, int roomSize)
{
    // The far edge is checked last and wins. A view larger than the room therefore gets a negative
    // edge: size 800 in a room of 600 gives -200.
    if (wanted < 0) wanted = 0;
    if (wanted + size > roomSize) wanted = roomSize - size;
    return wanted;
}

int LimitMove(int wanted, int current, int speed)
{
    // A negative speed means no limit and 0 holds the view still. With current 100 and speed 4, a
    // wanted 150 becomes 104.
    return speed >= 0 ? std::clamp(wanted, current - speed, current + speed) : wanted;
}

void FollowInstance(CViewTS* view, CRoom* room)
{
    CInstance* inst = FollowedInstance(view->object);
    if (inst == nullptr) return;
    inst->GetBoundingBox();
    const int ix = static_cast<int>(std::nearbyint(inst->i_x));
    const int iy = static_cast<int>(std::nearbyint(inst->i_y));
    // The border rule comes first, then the room's edges, and the speed limit last. The limit thus
    // has the final word: a view that lies outside the room comes back by at most its speed per
    // update, not in one jump.
    const int x = ClampToRoom(Follow(ix, view->hborder, view->xview, view->wview), view->wview, room->m_width);
    const int y = ClampToRoom(Follow(iy, view->vborder, view->yview, view->hview), view->hview, room->m_height);
    view->xview = LimitMove(x, view->xview, view->hspeed);
    view->yview = LimitMove(y, view->yview, view->vspeed);
}

// Instances, tiles and particles all set their depth through here to get the cap; the layers set
// theirs directly because they lie beyond it.
void SetDepth(float depth) { GR_3D_Set_Depth(std::min(depth, kItemDepthMax)); }

bool Drawable(const CInstance* inst) { return inst->i_visible && !inst->i_marked && !inst->i_deactivated; }

// The next drawable instance at or before inst, walking towards the smaller depths.
CInstance* DrawableFrom(CInstance* inst)
{
    while (inst != nullptr && !Drawable(inst)) inst = inst->m_pPrev;
    return inst;
}

// What a drawing pass has learned: the object last found without a draw handler. Only
// draw handlers run code while instances are drawn, so until one runs that object still
// has none and its next instances skip the lookup.
struct DrawPass {
    // Remembers one object only, so the saving comes from runs of neighbouring instances of the
    // same object. Each pass starts with a fresh one, since handlers may have run in between.
    const CObjectTS* withoutHandler = nullptr;
};

void DrawInstance(CInstance* inst, DrawPass& pass)
{
    const CObjectTS* object = inst->m_pObject;
    if (object != nullptr && object != pass.withoutHandler) {
        if (object->HasEventRecursive(EVENT_DRAW, DRAW_NORMAL)) {
            pass.withoutHandler = nullptr;
            Perform_Event(inst, inst, EVENT_DRAW, DRAW_NORMAL);
            // A draw handler replaces the default drawing altogether, so the sprite below is not
            // drawn. Returning here also means inst is not touched again after its own code has
            // run.
            return;
        }
        pass.withoutHandler = object;
    }
    const CSprite* sprite = Sprite_Exists(inst->i_sprite_index) ? Sprite_Data(inst->i_sprite_index) : nullptr;
    if (sprite == nullptr) return;
    // The short path passes on no scale, angle, blend or alpha, so it is valid only while all five
    // values are exactly neutral. An added drawing property must be tested here too.
    if (inst->i_image_xscale == 1 && inst->i_image_yscale == 1 && inst->i_image_angle == 0 &&
        inst->i_image_blend == 0xFFFFFF && inst->i_image_alpha == 1) {
        sprite->DrawSimple(static_cast<int>(std::floor(inst->i_image_index)), inst->i_x, inst->i_y);
    } else {
        sprite->Draw(static_cast<int>(std::trunc(inst->i_image_index)), inst->i_x, inst->i_y, inst->i_image_xscale,
                     inst->i_image_yscale, inst->i_image_angle, inst->i_image_blend, inst->i_image_alpha);
    }
}

void DrawTile(const RTile& tile, const tagKVRECT& area)
{
    SetDepth(tile.depth);
    if (!Background_Exists(tile.background)) return;
    // A negative scale puts the far corner on the other side: x = 100, width 32 and xscale -1 give
    // x2 = 68. Sorting the two into left and right keeps the overlap test below correct for
    // mirrored tiles.
    const float x2 = tile.x + tile.width * tile.xscale, y2 = tile.y + tile.height * tile.yscale;
    const float left = std::min(tile.x, x2), right = std::max(tile.x, x2);
    const float top = std::min(tile.y, y2), bottom = std::max(tile.y, y2);
    // Touching edges count as overlapping, so a tile exactly on the border of the area is still
    // drawn.
    if (area.right >= left && area.bottom >= top && right >= area.left && bottom >= area.top)
        Background_Data(tile.background)
            ->DrawPart(static_cast<float>(tile.left), static_cast<float>(tile.top), static_cast<float>(tile.width),
                       static_cast<float>(tile.height), tile.x, tile.y, tile.xscale, tile.yscale, tile.blend,
                       tile.alpha);
}

// The background layers of one kind (foreground or not).
void DrawLayers(const CRoom* room, bool foreground, const tagKVRECT& area)
{
    // Layers are drawn in slot order, so a higher slot covers a lower one of the same kind.
    for (int i = 0; i < kRoomLayers; ++i) {
        const CBackTS* layer = room->m_pBackgrounds[i];
        if (!layer->visible || layer->foreground != foreground || !Background_Exists(layer->index)) continue;
        Background_Data(layer->index)
            ->DrawTiled(layer->x, layer->y, layer->xscale, layer->yscale, layer->htiled, layer->vtiled,
                        static_cast<float>(area.left), static_cast<float>(area.top),
                        static_cast<float>(area.right - area.left), static_cast<float>(area.bottom - area.top),
                        layer->blend, layer->alpha);
    }
}

// A view with a surface draws into it (ports in surface pixels); true when the target
// was switched. A surface that does not exist leaves the view on the screen.
bool DrawViewIntoSurface(int id)
{
    if (id == -1) return false;
    // What is queued so far belongs to the old target and has to be drawn before the switch.
    Graphics::Flush();
    Texture* texture = GR_Surface_Exists(id) ? GR_Texture_Get_Surface(GR_Surface_Get_Texture(id)) : nullptr;
    // A surface that is already the current target needs no switch, and answering false keeps the
    // caller from restoring a target that was not saved.
    if (texture == nullptr || id == g_Surfaces.currenttarget) return false;
    // Each save needs its RestoreRenderTarget, which Draw_Room calls exactly when this function
    // returned true.
    Graphics::SaveRenderTarget();
    Graphics::SetRenderTarget(0, texture);
    g_Run.g_DisplayScaleX = g_Run.g_DisplayScaleY = 1;
    return true;
}

int DeviceWidth() { return GR_Window_Get_Width(); }
int DeviceHeight() { return GR_Window_Get_Height(); }

}  // namespace

void UpdateViews()
{
    CRoom* room = g_Run.Run_Room;
    if (room == nullptr) return;
    if (!room->enable_views) {
        for (int i = 0; i < kRoomViews; ++i) GR_Window_View_UnDefine(i);
        // Device pixels per room pixel: a device 1280 wide showing a room 640 wide gives 2.
        g_Run.g_DisplayScaleX = static_cast<float>(DeviceWidth()) / static_cast<float>(room->m_width);
        g_Run.g_DisplayScaleY = static_cast<float>(DeviceHeight()) / static_cast<float>(room->m_height);
        return;
    }
    // Following comes before the definitions below, so that they take the views' new positions and
    // not those of the last update.
    for (int i = 0; i < kRoomViews; ++i)
        if (room->views[i]->visible) FollowInstance(room->views[i], room);
    // The start values are inside out, so without a visible view right stays below left, and the
    // check after the loop catches this before anything is divided by the extent.
    int left = 999999, top = 999999, right = -999999, bottom = -999999;
    for (int i = 0; i < kRoomViews; ++i) {
        GR_Window_View_UnDefine(i);
        const CViewTS* v = room->views[i];
        if (!v->visible) continue;
        GR_Window_View_Define(i, v->xport, v->yport, v->wport, v->hport, v->xview, v->yview, v->wview, v->hview,
                              v->angle, v->surface_id);
        left = std::min(left, v->xport);
        top = std::min(top, v->yport);
        right = std::max(right, v->xport + v->wport);
        bottom = std::max(bottom, v->yport + v->hport);
    }
    if (right <= left || bottom <= top) {
        // No visible view: the scales of a room without views.
        g_Run.g_DisplayScaleX = static_cast<float>(DeviceWidth()) / static_cast<float>(room->m_width);
        g_Run.g_DisplayScaleY = static_cast<float>(DeviceHeight()) / static_cast<float>(room->m_height);
        return;
    }
    // The scale stretches the box around all visible ports over the device: ports of width 320 at
    // 0 and at 320 span 640, which on a device 1280 wide gives 2.
    g_Run.g_DisplayScaleX = static_cast<float>(DeviceWidth()) / static_cast<float>(right - left);
    g_Run.g_DisplayScaleY = static_cast<float>(DeviceHeight()) / static_cast<float>(bottom - top);
}

void Draw_Room()
{
    CRoom* room = g_Run.Run_Room;
    if (room == nullptr) return;
    // Views and tile order are settled before anything is drawn: the loop below reads the
    // positions and scales that UpdateViews writes, and DoSlowDrawRoom merges the tiles in list
    // order and so needs them sorted by depth.
    UpdateViews();
    room->SortTiles();
    const int deviceW = DeviceWidth(), deviceH = DeviceHeight();
    if (room->enable_views) {
        // The ports of the views need not cover the window, so the whole of it is cleared first.
        GR_Device_Set_View_Port(0, 0, deviceW, deviceH);
        GR_Draw_Clear(GR_Window_Get_Color());
        for (int i = 0; i < kRoomViews; ++i) {
            g_Window.Current_View = i;
            const CViewTS* v = room->views[i];
            if (!v->visible) continue;
            const float scaleX = g_Run.g_DisplayScaleX, scaleY = g_Run.g_DisplayScaleY;
            const bool intoSurface = DrawViewIntoSurface(v->surface_id);
            GR_Device_Set_View_Area(static_cast<float>(v->xview), static_cast<float>(v->yview),
                                    static_cast<float>(v->wview), static_cast<float>(v->hview), v->angle);
            GR_Device_Set_View_Port(static_cast<int>(v->xport * scaleX), static_cast<int>(v->yport * scaleY),
                                    static_cast<int>(v->wport * scaleX), static_cast<int>(v->hport * scaleY));
            tagKVRECT area{v->xview, v->yview, v->xview + v->wview, v->yview + v->hview};
            // A turned view shows parts of the room outside its upright rectangle, so the area
            // grows on each side by half the other dimension, enough for any angle. A view of 640
            // by 480 at (0, 0) gets -240, -320, 880, 800.
            if (std::fabs(v->angle) >= 0.001f)
                area = {v->xview - v->hview / 2, v->yview - v->wview / 2, v->xview + v->wview + v->hview / 2,
                        v->yview + v->hview + v->wview / 2};
            DrawTheRoom(area);
            if (intoSurface) Graphics::RestoreRenderTarget();
            // The scales are put back after each view because DrawViewIntoSurface may have set
            // them to 1, and the next view may go to the screen.
            g_Run.g_DisplayScaleX = scaleX;
            g_Run.g_DisplayScaleY = scaleY;
        }
        // Anything still queued was meant for the last view's port and area, so it is drawn before
        // these change.
        Graphics::Flush();
        GR_Device_Set_View_Port(0, 0, deviceW, deviceH);
        GR_Device_Set_View_Area(0, 0, static_cast<float>(deviceW), static_cast<float>(deviceH), 0);
        g_roomExtents = {0, 0, deviceW, deviceH};
    } else {
        g_Window.Current_View = 0;
        Graphics::Flush();
        GR_Device_Set_View_Port(0, 0, deviceW, deviceH);
        GR_Device_Set_View_Area(0, 0, static_cast<float>(room->m_width), static_cast<float>(room->m_height), 0);
        DrawTheRoom({0, 0, room->m_width, room->m_height});
    }

    // Read only after the room is drawn, since draw events may switch the mode. The GUI layer is
    // drawn flat, and the mode is then put back for what follows.
    const bool was3D = g_3D.GR_3DMode;
    GR_3D_Set_Mode(false);
    const int guiW = g_GUI_Width < 0 ? deviceW : g_GUI_Width, guiH = g_GUI_Height < 0 ? deviceH : g_GUI_Height;
    GR_Device_Set_View_Port(0, 0, deviceW, deviceH);
    // The GUI size is stretched over the whole device: a GUI 640 wide on a device 1280 wide draws
    // each unit two pixels wide.
    GR_Device_Set_View_Area(0, 0, static_cast<float>(guiW), static_cast<float>(guiH), 0);
    DrawGUILayer({0, 0, guiW, guiH});
    GR_3D_Set_Mode(was3D);

    if (Sprite_Exists(g_Run.game.Cursor_Sprite)) {
        // The pointer in room pixels as if there were no views.
        const int views = g_Window._views_count;
        // With a count of 0 the conversion finds no views to apply. The real count has to return
        // straight afterwards, as other users of the window state depend on it.
        g_Window._views_count = 0;
        int x = 0, y = 0;
        GR_Window_Views_Convert(g_IO.mousePosX[0], g_IO.mousePosY[0], x, y);
        g_Window._views_count = views;
        Sprite_Data(g_Run.game.Cursor_Sprite)
            ->Draw(g_Run.game.Cursor_Subimage, static_cast<float>(x), static_cast<float>(y), 1, 1, 0, 0xFFFFFF, 1);
    }
    // The loop over the views leaves the last slot's number here, so code that runs outside
    // drawing would otherwise see that view as current.
    g_Window.Current_View = 0;
}

void DrawTheRoom(const tagKVRECT& area)
{
    CRunRoom* room = g_Run.Run_Room;
    g_roomExtents = area;
    // This function runs once for each visible view, so depths left by an earlier view must not
    // hide what this one draws.
    GR_3D_Clear_Z();
    // The top byte is forced to 255, so the clear is opaque whatever the stored colour holds
    // there.
    if (room->m_showColour) GR_Draw_Clear(room->m_colour | 0xFF000000u);
    GR_3D_Set_Depth(kBackgroundDepth);
    DrawLayers(room, false, area);
    const bool hasInstances = room->m_Active.GetFirst() != nullptr;
    // Only the slow pass handles tiles, so one tile is enough to choose it. It also takes rooms
    // without instances, where particles may still have to be drawn. The two faster passes leave
    // out the sources known to be empty.
    if (room->GetTileCount() > 0 || !hasInstances)
        DoSlowDrawRoom(area);
    else if (ParticleSystem_LargestDepth() > -1e9f)
        DrawInstancesParticlesOnly(area);
    else
        DrawInstancesOnly(area);
    GR_3D_Set_Depth(kForegroundDepth);
    DrawLayers(room, true, area);
    // Leaves a depth in front of the foreground layers for whatever is drawn next without setting
    // its own.
    GR_3D_Set_Depth(kAfterDepth);
}

void DoSlowDrawRoom(const tagKVRECT& area)
{
    // Merges three sequences, each running from large depth to small: particle depths, tiles and
    // instances. Each round draws the deepest head and advances only that sequence.
    CRunRoom* room = g_Run.Run_Room;
    float particles = ParticleSystem_LargestDepth();
    const int tiles = room->GetTileCount();
    int t = 0;
    // Steps over invisible tiles but does not use up the one it returns: asking again gives the
    // same tile until the tile branch advances t.
    auto nextTile = [&]() -> const RTile* {
        while (t < tiles && !room->GetTile(t)->visible) ++t;
        return t < tiles ? room->GetTile(t) : nullptr;
    };
    CInstance* inst = DrawableFrom(room->m_Active.GetLast());
    DrawPass pass;
    for (;;) {
        const RTile* tile = nextTile();
        const bool particlesLeft = particles > PARTICLE_NO_DEPTH;
        if (!particlesLeft && tile == nullptr && inst == nullptr) break;
        // Ties are settled by the mix of > and >=. An instance goes before particles and tiles of
        // its own depth, and particles before tiles. With all three at depth 0 the order is
        // instance, particles, tile, so the tile ends up on top.
        if (particlesLeft && (inst == nullptr || particles > inst->i_sort_depth) &&
            (tile == nullptr || particles >= tile->depth)) {
            SetDepth(particles);
            ParticleSystem_DrawDepth(particles);
            particles = ParticleSystem_NextDepth(particles);
        } else if (tile != nullptr && (inst == nullptr || tile->depth > inst->i_sort_depth)) {
            DrawTile(*tile, area);
            ++t;
        } else {
            SetDepth(inst->i_sort_depth);
            // The neighbour is fetched before drawing, because a draw event may take inst out of
            // the list. Whether that neighbour is drawable is tested only afterwards, so that
            // changes made by the event count.
            CInstance* previous = inst->m_pPrev;
            DrawInstance(inst, pass);
            inst = DrawableFrom(previous);
        }
    }
    Graphics::Flush();
}

void DrawInstancesParticlesOnly(const tagKVRECT&)
{
    float particles = ParticleSystem_LargestDepth();
    CInstance* inst = DrawableFrom(g_Run.Run_Room->m_Active.GetLast());
    DrawPass pass;
    // Ends once the instances run out and ParticleSystem_NextDepth has come down to
    // PARTICLE_NO_DEPTH. At equal depth the instance is drawn first, as in DoSlowDrawRoom.
    while (particles > PARTICLE_NO_DEPTH || inst != nullptr) {
        if (particles > PARTICLE_NO_DEPTH && (inst == nullptr || particles > inst->i_sort_depth)) {
            // Outside 3D mode the drawing order alone decides what covers what, so the depth is
            // left as it is. The mode is tested for each item because a draw event can switch it
            // halfway.
            if (g_3D.GR_3DMode) SetDepth(particles);
            ParticleSystem_DrawDepth(particles);
            particles = ParticleSystem_NextDepth(particles);
            continue;
        }
        if (g_3D.GR_3DMode) SetDepth(inst->i_sort_depth);
        CInstance* previous = inst->m_pPrev;
        DrawInstance(inst, pass);
        inst = DrawableFrom(previous);
    }
}

void DrawInstancesOnly(const tagKVRECT&)
{
    DrawPass pass;
    // The same walk as the instance branch of the pass above, with no particle depth to compare
    // against.
    for (CInstance* inst = DrawableFrom(g_Run.Run_Room->m_Active.GetLast()); inst != nullptr;) {
        if (g_3D.GR_3DMode) SetDepth(inst->i_sort_depth);
        CInstance* previous = inst->m_pPrev;
        DrawInstance(inst, pass);
        inst = DrawableFrom(previous);
    }
}

void DrawGUILayer(const tagKVRECT& area)
{
    g_roomExtents = area;
    // Instances go from large depth to small, as in the room. Here nothing is drawn by default: an
    // instance without a GUI handler is passed over. The drawable test is made at each instance's
    // turn, so one that an earlier handler deactivated is skipped.
    for (CInstance* inst = g_Run.Run_Room->m_Active.GetLast(); inst != nullptr;) {
        CInstance* previous = inst->m_pPrev;
        if (Drawable(inst) && inst->m_pObject != nullptr && inst->m_pObject->HasEventRecursive(EVENT_DRAW, DRAW_GUI))
            Perform_Event(inst, inst, EVENT_DRAW, DRAW_GUI);
        inst = previous;
    }
}

void Draw_Room_SetSize()
{
    CRoom* room = g_Run.Run_Room;
    if (room == nullptr) return;
    int w = room->m_width, h = room->m_height;
    if (room->enable_views) {
        // The region reaches from 0 to the furthest right and bottom edge of a visible port, and
        // is at least 8 by 8. A port at 320 with width 320 gives 640, even if nothing is shown to
        // its left.
        w = h = 8;
        for (int i = 0; i < kRoomViews; ++i) {
            const CViewTS* v = room->views[i];
            if (!v->visible) continue;
            w = std::max(w, v->xport + v->wport);
            h = std::max(h, v->yport + v->hport);
        }
    }
    w = std::min(w, Graphics_DisplayWidth());
    h = std::min(h, Graphics_DisplayHeight());
    // The region is set only when the size differs, so calling this again for an unchanged room
    // does not touch the device.
    if (w != GR_Window_Get_Region_Width() || h != GR_Window_Get_Region_Height()) GR_Device_Set_Region(w, h);
}

namespace {
// The room being left, for a transition: drawn as it is now, whatever change its draw events
// ask for. Every program that draws rooms links this file, so the painter is installed first.
void PaintRoomForTransition()
{
    // The pending change is the one being played, so it is set aside and put back. Without this, a
    // draw event that asks for another room would replace the destination halfway through the
    // transition.
    const int pending = g_Run.New_Room;
    g_Run.New_Room = ROOM_CHANGE_NONE;
    Draw_Room();
    g_Run.New_Room = pending;
}

// The constructor runs during static initialisation, where the order between source files is not
// fixed, so it should do no more than hand over the function.
struct RoomPainterInstaller {
    RoomPainterInstaller() { GR_Transition_SetRoomPainter(PaintRoomForTransition); }
} g_installRoomPainter;
}  // namespace
