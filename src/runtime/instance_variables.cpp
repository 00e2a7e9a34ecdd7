// The instance rows of the built-in variable table: the state of the instance the VM
// resolved (position and motion, identity, alarms, flags, depth and box, sprite and image,
// path and timeline, its physics body) and three values of the run as a whole. Getters
// give reals; setters take the real part of the value.
#include "runtime/instance_variables.h"

#include "gamedata/sprite.h"
#include "runtime/event_dispatch.h"
#include "runtime/global_variables.h"
#include "runtime/instance.h"
#include "runtime/instance_lists.h"
#include "runtime/physics_variables.h"
#include "runtime/run_state.h"
#include "runtime/variable_rows.h"

#include <cmath>

namespace {

// ---- plain fields: read as they are, stored without side effects

template <class T, T CInstance::*Field>
bool GetField(CInstance* inst, int, RValue* out)
{
    return Var_Real(out, static_cast<double>(inst->*Field));
}
template <class T, T CInstance::*Field, T (*Convert)(const RValue*)>
bool SetField(CInstance* inst, int, RValue* v)
{
    inst->*Field = Convert(v);
    return true;
}
// solid, visible and persistent: set by any whole number but 0 (so -1 sets them).
bool NonZero(const RValue* v) { return Var_RoundSingle(v) != 0; }
// The timeline flags: set when the real, rounded without narrowing, is above 0.
bool AboveZero(const RValue* v) { return Var_Round(v) > 0; }

// ---- fields whose setter keeps the instance consistent (the box, the motion)

template <class T, void (CInstance::*Setter)(T), T (*Convert)(const RValue*)>
bool SetThrough(CInstance* inst, int, RValue* v)
{
    (inst->*Setter)(Convert(v));
    return true;
}
bool SV_X(CInstance* inst, int, RValue* v)
{
    inst->SetPosition(Var_Single(v), inst->i_y);
    return true;
}
bool SV_Y(CInstance* inst, int, RValue* v)
{
    inst->SetPosition(inst->i_x, Var_Single(v));
    return true;
}

// ---- alarms and depth

// An index outside 0..11 (a second index included) means alarm 0.
int AlarmIndex(int index) { return index >= 0 && index < INSTANCE_ALARMS ? index : 0; }
bool GV_Alarm(CInstance* inst, int index, RValue* out) { return Var_Real(out, inst->GetTimer(AlarmIndex(index))); }
bool SV_Alarm(CInstance* inst, int index, RValue* v)
{
    inst->SetTimer(AlarmIndex(index), Var_RoundSingle(v));
    return true;
}

// A new depth refiles the instance in the room's list after the current phase; a NaN on
// either side counts as a change.
bool SV_Depth(CInstance* inst, int, RValue* v)
{
    const float depth = Var_Single(v);
    if (depth == inst->i_depth) return true;
    inst->i_depth = depth;
    g_MainLoop.g_InstanceChangeDepth.push_back(inst);
    return true;
}

// ---- the bounding box, brought up to date first

template <int tagKVRECT::*Side>
bool GetBox(CInstance* inst, int, RValue* out)
{
    return Var_Real(out, inst->GetBoundingBox().*Side);
}

// ---- sprite and image

bool GV_ImageSingle(CInstance* inst, int, RValue* out)
{
    return Var_Real(out, inst->i_image_speed == 0 ? inst->i_image_index : -1.0);
}
bool SV_ImageSingle(CInstance* inst, int, RValue* v)
{
    if (Var_Value(v) < 0) {
        inst->i_image_speed = 1;
    } else {
        inst->i_image_index = Var_Single(v);
        inst->i_image_speed = 0;
    }
    return true;
}
bool GV_ImageNumber(CInstance* inst, int, RValue* out) { return Var_Real(out, inst->GetImageNumber()); }

// The sprite's size and origin scaled by the instance; 0 without a sprite.
template <int (CSprite::*Measure)() const, float CInstance::*Scale>
bool GetSpriteMeasure(CInstance* inst, int, RValue* out)
{
    const CSprite* sprite = Sprite_Exists(inst->i_sprite_index) ? Sprite_Data(inst->i_sprite_index) : nullptr;
    return Var_Real(out, sprite ? float(float((sprite->*Measure)()) * (inst->*Scale)) : 0.0f);
}

// The blend is stored as its 32-bit pattern and reads back unsigned: -1 reads 4294967295.
uint32_t BlendPattern(const RValue* v) { return static_cast<uint32_t>(Var_RoundSingle(v)); }

// ---- values of the run: the same for every instance

bool GV_AsyncLoad(CInstance*, int, RValue* out) { return Var_Real(out, g_HTTP_AsyncLoad); }
// No multisample levels are recorded on this platform.
bool GV_GetDisplayAA(CInstance*, int, RValue* out) { return Var_Real(out, 0); }
bool GV_GetDeltaTime(CInstance*, int, RValue* out) { return Var_Real(out, double(g_Run.g_TSL_DeltaTime)); }
bool GV_GetWebGLEnabled(CInstance*, int, RValue* out) { return Var_Real(out, 1); }

// ---- physics: the body and world answer through the physics layer's provider

bool NoBodyRead(CInstance*, PhysicsBodyValue, int, double*) { return false; }
bool NoBodyWrite(CInstance*, PhysicsBodyValue, double) { return false; }
constinit BodyValueProvider g_BodyValues = {NoBodyRead, NoBodyWrite};

template <PhysicsBodyValue Row>
bool GetPhysics(CInstance* inst, int index, RValue* out)
{
    double value = 0;
    if (!g_BodyValues.read(inst, Row, index, &value)) return false;
    return Var_Real(out, value);
}
template <PhysicsBodyValue Row>
bool SetPhysics(CInstance* inst, int, RValue* v)
{
    return g_BodyValues.write(inst, Row, Var_Value(v));
}

using I = CInstance;
#define FLOAT(f) GetField<float, &I::f>, SetField<float, &I::f, Var_Single>
#define INT(f) GetField<int, &I::f>, SetField<int, &I::f, Var_RoundSingle>
#define READ(type, f) GetField<type, &I::f>, nullptr

const VariableRow kInstanceRows[] = {
    // position and motion
    {"x", GetField<float, &I::i_x>, SV_X},
    {"y", GetField<float, &I::i_y>, SV_Y},
    {"xprevious", FLOAT(i_xprevious)},
    {"yprevious", FLOAT(i_yprevious)},
    {"xstart", FLOAT(i_xstart)},
    {"ystart", FLOAT(i_ystart)},
    {"hspeed", GetField<float, &I::i_hspeed>, SetThrough<float, &I::SetHspeed, Var_Single>},
    {"vspeed", GetField<float, &I::i_vspeed>, SetThrough<float, &I::SetVspeed, Var_Single>},
    {"direction", GetField<float, &I::i_direction>, SetThrough<double, &I::SetDirection, Var_Value>},
    {"speed", GetField<float, &I::i_speed>, SetThrough<float, &I::SetSpeed, Var_Single>},
    {"friction", FLOAT(i_friction)},
    {"gravity", FLOAT(i_gravity)},
    {"gravity_direction", FLOAT(i_gravity_direction)},
    // identity, alarms, flags, depth and bounding box
    {"object_index", READ(int, i_objectindex)},
    {"id", READ(int, i_id)},
    {"alarm", GV_Alarm, SV_Alarm},
    {"solid", GetField<bool, &I::i_solid>, SetField<bool, &I::i_solid, NonZero>},
    {"visible", GetField<bool, &I::i_visible>, SetField<bool, &I::i_visible, NonZero>},
    {"persistent", GetField<bool, &I::i_persistent>, SetField<bool, &I::i_persistent, NonZero>},
    {"depth", GetField<float, &I::i_depth>, SV_Depth},
    {"bbox_left", GetBox<&tagKVRECT::left>, nullptr},
    {"bbox_right", GetBox<&tagKVRECT::right>, nullptr},
    {"bbox_top", GetBox<&tagKVRECT::top>, nullptr},
    {"bbox_bottom", GetBox<&tagKVRECT::bottom>, nullptr},
    // sprite and image
    {"sprite_index", GetField<int, &I::i_sprite_index>, SetThrough<int, &I::SetSpriteIndex, Var_RoundSingle>},
    {"image_index", FLOAT(i_image_index)},
    {"image_single", GV_ImageSingle, SV_ImageSingle},
    {"image_number", GV_ImageNumber, nullptr},
    {"sprite_width", GetSpriteMeasure<&CSprite::GetWidth, &I::i_image_xscale>, nullptr},
    {"sprite_height", GetSpriteMeasure<&CSprite::GetHeight, &I::i_image_yscale>, nullptr},
    {"sprite_xoffset", GetSpriteMeasure<&CSprite::GetXOrigin, &I::i_image_xscale>, nullptr},
    {"sprite_yoffset", GetSpriteMeasure<&CSprite::GetYOrigin, &I::i_image_yscale>, nullptr},
    {"image_xscale", GetField<float, &I::i_image_xscale>, SetThrough<float, &I::SetImageScaleX, Var_Single>},
    {"image_yscale", GetField<float, &I::i_image_yscale>, SetThrough<float, &I::SetImageScaleY, Var_Single>},
    {"image_angle", GetField<float, &I::i_image_angle>, SetThrough<float, &I::SetImageAngle, Var_Single>},
    {"image_alpha", FLOAT(i_image_alpha)},
    {"image_blend", GetField<uint32_t, &I::i_image_blend>, SetField<uint32_t, &I::i_image_blend, BlendPattern>},
    {"image_speed", FLOAT(i_image_speed)},
    {"mask_index", GetField<int, &I::i_mask_index>, SetThrough<int, &I::Set_MaskIndex, Var_RoundSingle>},
    // path and timeline
    {"path_index", READ(int, i_path_index)},
    {"path_position", GetField<float, &I::i_path_position>, SetThrough<float, &I::SetPathPosition, Var_Single>},
    {"path_positionprevious", GetField<float, &I::i_path_positionprevious>,
     SetThrough<float, &I::SetPathPositionPrevious, Var_Single>},
    {"path_speed", GetField<float, &I::i_path_speed>, SetThrough<float, &I::SetPathSpeed, Var_Single>},
    {"path_scale", FLOAT(i_path_scale)},
    {"path_orientation", FLOAT(i_path_orientation)},
    {"path_endaction", INT(i_path_endaction)},
    {"timeline_index", INT(i_timeline_index)},
    {"timeline_position", FLOAT(i_timeline_position)},
    {"timeline_speed", FLOAT(i_timeline_speed)},
    {"timeline_running", GetField<bool, &I::i_timeline_running>, SetField<bool, &I::i_timeline_running, AboveZero>},
    {"timeline_loop", GetField<bool, &I::i_timeline_loop>, SetField<bool, &I::i_timeline_loop, AboveZero>},
    // asynchronous events
    {"async_load", GV_AsyncLoad, nullptr},
    // physics
    {"phy_rotation", GetPhysics<PhysicsBodyValue::Rotation>, SetPhysics<PhysicsBodyValue::Rotation>},
    {"phy_position_x", GetPhysics<PhysicsBodyValue::PositionX>, SetPhysics<PhysicsBodyValue::PositionX>},
    {"phy_position_y", GetPhysics<PhysicsBodyValue::PositionY>, SetPhysics<PhysicsBodyValue::PositionY>},
    {"phy_angular_velocity", GetPhysics<PhysicsBodyValue::AngularVelocity>,
     SetPhysics<PhysicsBodyValue::AngularVelocity>},
    {"phy_linear_velocity_x", GetPhysics<PhysicsBodyValue::LinearVelocityX>,
     SetPhysics<PhysicsBodyValue::LinearVelocityX>},
    {"phy_linear_velocity_y", GetPhysics<PhysicsBodyValue::LinearVelocityY>,
     SetPhysics<PhysicsBodyValue::LinearVelocityY>},
    {"phy_speed_x", GetPhysics<PhysicsBodyValue::SpeedX>, SetPhysics<PhysicsBodyValue::SpeedX>},
    {"phy_speed_y", GetPhysics<PhysicsBodyValue::SpeedY>, SetPhysics<PhysicsBodyValue::SpeedY>},
    {"phy_bullet", GetPhysics<PhysicsBodyValue::Bullet>, SetPhysics<PhysicsBodyValue::Bullet>},
    {"phy_fixed_rotation", GetPhysics<PhysicsBodyValue::FixedRotation>, SetPhysics<PhysicsBodyValue::FixedRotation>},
    {"phy_active", GetPhysics<PhysicsBodyValue::Active>, SetPhysics<PhysicsBodyValue::Active>},
    {"phy_mass", GetPhysics<PhysicsBodyValue::Mass>, nullptr},
    {"phy_inertia", GetPhysics<PhysicsBodyValue::Inertia>, nullptr},
    {"phy_com_x", GetPhysics<PhysicsBodyValue::CentreOfMassX>, nullptr},
    {"phy_com_y", GetPhysics<PhysicsBodyValue::CentreOfMassY>, nullptr},
    {"phy_dynamic", GetPhysics<PhysicsBodyValue::Dynamic>, nullptr},
    {"phy_kinematic", GetPhysics<PhysicsBodyValue::Kinematic>, nullptr},
    {"phy_sleeping", GetPhysics<PhysicsBodyValue::Sleeping>, nullptr},
    {"phy_collision_points", GetPhysics<PhysicsBodyValue::CollisionPoints>, nullptr},
    {"phy_collision_x", GetPhysics<PhysicsBodyValue::CollisionX>, nullptr},
    {"phy_collision_y", GetPhysics<PhysicsBodyValue::CollisionY>, nullptr},
    {"phy_col_normal_x", GetPhysics<PhysicsBodyValue::CollisionNormalX>, nullptr},
    {"phy_col_normal_y", GetPhysics<PhysicsBodyValue::CollisionNormalY>, nullptr},
    // values of the run
    {"display_aa", GV_GetDisplayAA, nullptr},
    {"delta_time", GV_GetDeltaTime, nullptr},
    {"webgl_enabled", GV_GetWebGLEnabled, nullptr},
};
static_assert(sizeof kInstanceRows / sizeof kInstanceRows[0] == INSTANCE_VARIABLE_ROWS);
#undef FLOAT
#undef INT
#undef READ

}  // namespace

void InstanceVariables_SetBodyValues(const BodyValueProvider& provider)
{
    g_BodyValues.read = provider.read ? provider.read : NoBodyRead;
    g_BodyValues.write = provider.write ? provider.write : NoBodyWrite;
}

void InitLocalVariables() { Variable_Rows_Add(kInstanceRows); }

void INITIALIZE_Variable_BuiltIn()
{
    // A second start-up (a test, the game-file writer) begins from an empty table.
    FINALIZE_Variable_BuiltIn();
    InitLocalVariables();
    InitGlobalVariables();
}
