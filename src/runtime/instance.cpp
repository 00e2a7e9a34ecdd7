// Construction, object binding, copying and the save record of instances.
#include "runtime/instance.h"

#include "gamedata/object.h"
#include "library/buffer.h"
#include "script/builtin_args.h"
#include "script/variable_list.h"

std::unordered_map<int, CInstance*> CInstance::ms_ID2Instance;
uint64_t CInstance::ms_CurrentCreateCounter = 0;

CInstance::CInstance(float x, float y, int id, int objectIndex, bool addToObject)
    : i_bbox_dirty(true),
      i_visible(false),
      i_solid(false),
      i_persistent(false),
      i_marked(false),
      i_deactivated(false),
      i_destroyed(false),
      i_carried_over(false),
      i_created(false),
      i_create_counter(ms_CurrentCreateCounter),
      i_id(id),
      i_objectindex(objectIndex),
      m_pObject(nullptr),
      i_sprite_index(-1),
      i_image_index(0),
      i_image_speed(1),
      i_image_xscale(1),
      i_image_yscale(1),
      i_image_angle(0),
      i_image_alpha(1),
      i_image_blend(0xFFFFFF),
      i_mask_index(-1),
      i_precise(false),
      i_x(x),
      i_y(y),
      i_xstart(x),
      i_ystart(y),
      i_xprevious(x),
      i_yprevious(y),
      i_direction(0),
      i_speed(0),
      i_friction(0),
      i_gravity_direction(270),
      i_gravity(0),
      i_hspeed(0),
      i_vspeed(0),
      i_bbox{0, 0, 0, 0},
      m_pVariables(new CVariableList()),
      i_path_index(-1),
      i_path_position(0),
      i_path_positionprevious(0),
      i_path_speed(0),
      i_path_scale(1),
      i_path_orientation(0),
      i_path_endaction(0),
      i_path_xstart(0),
      i_path_ystart(0),
      i_timeline_index(-1),
      i_timeline_position(0),
      i_timeline_speed(1),
      i_timeline_running(false),
      i_timeline_loop(false),
      m_pCreationCode(nullptr),
      m_pPreviousObject(nullptr),
      m_pNext(nullptr),
      m_pPrev(nullptr),
      i_depth(0),
      i_sort_depth(0)
{
    for (int& alarm : i_alarm) alarm = -1;
    SetObjectIndex(objectIndex, addToObject);
}

CInstance::~CInstance()
{
    LeaveObject();
    delete m_pVariables;
}

void CInstance::LeaveObject()
{
    // Only while the object is still in the table: an object deleted before its
    // instances has no lists left to leave.
    if (m_pObject && Object_Data(m_boundObject) == m_pObject) m_pObject->RemoveInstance(this);
    m_pObject = nullptr;
    m_boundObject = -1;
}

void CInstance::SetObjectIndex(int index, bool joinObject)
{
    i_objectindex = index == -1 ? 0 : index;
    LeaveObject();
    CObjectTS* object = Object_Data(index);
    if (!object) return;
    m_pObject = object;
    m_boundObject = index;
    if (joinObject) object->AddInstance(this);
    i_mask_index = object->m_MaskIndex;
    i_depth = float(object->m_Depth);
    i_solid = object->IsSolid();
    i_visible = object->IsVisible();
    i_persistent = object->IsPersistent();
    SetSpriteIndex(object->m_SpriteIndex);
    i_bbox_dirty = true;
}

void CInstance::SetPosition(float x, float y)
{
    if (x == i_x && y == i_y) return;
    i_x = x;
    i_y = y;
    i_bbox_dirty = true;
}

void CInstance::SetImageScaleX(float v)
{
    if (v == i_image_xscale) return;
    i_image_xscale = v;
    i_bbox_dirty = true;
}

void CInstance::SetImageScaleY(float v)
{
    if (v == i_image_yscale) return;
    i_image_yscale = v;
    i_bbox_dirty = true;
}

void CInstance::SetImageAngle(float v)
{
    if (v == i_image_angle) return;
    i_image_angle = v;
    i_bbox_dirty = true;
}

void CInstance::SetSpriteIndex(int v)
{
    // The frame reset against the sprite's frame count comes with the sprites' table.
    i_sprite_index = v;
    i_bbox_dirty = true;
}

void CInstance::CreatePhysicsBody(CRoom*)
{
    // Bodies arrive with the physics world's bodies and fixtures; a room without a
    // world (every room until then) makes none.
}

void CInstance::Assign(const CInstance* other, bool joinObject)
{
    LeaveObject();
    i_carried_over = false;
    i_id = other->i_id;
    i_sprite_index = other->i_sprite_index;
    i_image_index = other->i_image_index;
    i_image_speed = other->i_image_speed;
    i_image_xscale = other->i_image_xscale;
    i_image_yscale = other->i_image_yscale;
    i_image_angle = other->i_image_angle;
    i_image_alpha = other->i_image_alpha;
    i_image_blend = other->i_image_blend;
    i_mask_index = other->i_mask_index;
    i_depth = other->i_depth;
    i_precise = other->i_precise;
    i_x = other->i_x;
    i_y = other->i_y;
    i_xstart = other->i_xstart;
    i_ystart = other->i_ystart;
    i_xprevious = other->i_xprevious;
    i_yprevious = other->i_yprevious;
    i_direction = other->i_direction;
    i_speed = other->i_speed;
    i_friction = other->i_friction;
    i_gravity_direction = other->i_gravity_direction;
    i_gravity = other->i_gravity;
    i_hspeed = other->i_hspeed;
    i_vspeed = other->i_vspeed;
    i_bbox_dirty = other->i_bbox_dirty;
    i_bbox = other->i_bbox;
    i_visible = other->i_visible;
    i_solid = other->i_solid;
    i_persistent = other->i_persistent;
    i_objectindex = other->i_objectindex;
    m_pObject = other->m_pObject;
    m_boundObject = other->m_boundObject;
    if (m_pObject && joinObject) m_pObject->AddInstance(this);
    for (int i = 0; i < INSTANCE_ALARMS; ++i) i_alarm[i] = other->i_alarm[i];
    m_pVariables->Assign(other->m_pVariables);
    i_marked = other->i_marked;
    i_deactivated = other->i_deactivated;
    i_path_index = other->i_path_index;
    i_path_position = other->i_path_position;
    i_path_positionprevious = other->i_path_positionprevious;
    i_path_speed = other->i_path_speed;
    i_path_scale = other->i_path_scale;
    i_path_orientation = other->i_path_orientation;
    i_path_endaction = other->i_path_endaction;
    i_path_xstart = other->i_path_xstart;
    i_path_ystart = other->i_path_ystart;
    i_timeline_index = other->i_timeline_index;
    i_timeline_position = other->i_timeline_position;
    i_timeline_speed = other->i_timeline_speed;
    i_timeline_running = other->i_timeline_running;
    i_timeline_loop = other->i_timeline_loop;
    m_pCreationCode = other->m_pCreationCode;
}

// ---- The save record ----

namespace {

// Writes or reads each field with its buffer type; numbers pass through the buffer's
// scratch value. Integers are truncated toward zero when read back, flags are 0 or 1.
struct RecordWriter {
    IBuffer* buffer;
    void Put(eBuffer_Type type, double v)
    {
        buffer->m_Temp = RValue(v);
        buffer->Write(type, &buffer->m_Temp);
    }
    void I(int& v) { Put(eBuffer_S32, v); }
    void F(float& v) { Put(eBuffer_F32, v); }
    void B(bool& v) { Put(eBuffer_S32, v ? 1 : 0); }
    void U(uint32_t& v) { Put(eBuffer_U32, v); }
};

struct RecordReader {
    IBuffer* buffer;
    double Get(eBuffer_Type type)
    {
        buffer->Read(type, &buffer->m_Temp);
        return buffer->m_Temp.GetReal();
    }
    void I(int& v) { v = Trunc_Int32(Get(eBuffer_S32)); }
    void F(float& v) { v = float(Get(eBuffer_F32)); }
    void B(bool& v) { v = Get(eBuffer_S32) != 0; }
    void U(uint32_t& v) { v = uint32_t(Trunc_Int64(Get(eBuffer_U32))); }
};

}  // namespace

// The fields after the object index, in the record's order.
template <class IO>
void CInstance::RecordFields(IO& io)
{
    io.I(i_sprite_index);
    for (float* f : {&i_image_index, &i_image_speed, &i_image_xscale, &i_image_yscale, &i_image_angle, &i_image_alpha})
        io.F(*f);
    io.U(i_image_blend);
    io.I(i_mask_index);
    io.F(i_depth);
    io.B(i_precise);
    for (float* f : {&i_x, &i_y, &i_xstart, &i_ystart, &i_xprevious, &i_yprevious, &i_direction, &i_speed,
                     &i_friction, &i_gravity_direction, &i_gravity, &i_hspeed, &i_vspeed})
        io.F(*f);
    for (int* v : {&i_bbox.left, &i_bbox.right, &i_bbox.top, &i_bbox.bottom}) io.I(*v);
    for (bool* b : {&i_visible, &i_solid, &i_persistent}) io.B(*b);
    for (int& alarm : i_alarm) io.I(alarm);
    io.B(i_marked);
    io.B(i_deactivated);
    io.I(i_path_index);
    for (float* f : {&i_path_position, &i_path_positionprevious, &i_path_speed, &i_path_scale, &i_path_orientation})
        io.F(*f);
    io.I(i_path_endaction);
    io.F(i_path_xstart);
    io.F(i_path_ystart);
    io.I(i_timeline_index);
    io.F(i_timeline_position);
    io.F(i_timeline_speed);
    io.B(i_timeline_running);
    io.B(i_timeline_loop);
}

void CInstance::Serialise(IBuffer* buffer)
{
    RecordWriter w{buffer};
    w.I(i_id);
    w.I(i_objectindex);
    RecordFields(w);
    m_pVariables->Serialise(buffer);
}

bool CInstance::DeSerialise(IBuffer* buffer)
{
    RecordReader r{buffer};
    r.I(i_id);
    int object = 0;
    r.I(object);
    SetObjectIndex(object, true);
    RecordFields(r);
    return m_pVariables->DeSerialise(buffer);
}
