// The save record of an instance: its fields in one fixed order through the buffer's
// typed writes, then its variable list.
#include "runtime/instance.h"

#include "script/buffer.h"
#include "script/builtin_args.h"
#include "script/variable_list.h"

namespace {

// Each value passes through the buffer's scratch value; flags are s32 0 or 1.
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

// Reading converts each number back: integers toward zero, flags true when not 0.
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
    for (float* f : {&i_x, &i_y, &i_xstart, &i_ystart, &i_xprevious, &i_yprevious, &i_direction, &i_speed, &i_friction,
                     &i_gravity_direction, &i_gravity, &i_hspeed, &i_vspeed})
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
    if (i_bbox_dirty) Compute_BoundingBox();
    RecordWriter w{buffer};
    w.I(i_id);
    w.I(i_objectindex);
    RecordFields(w);
    m_variables.Serialise(buffer);
}

bool CInstance::DeSerialise(IBuffer* buffer)
{
    constexpr int kFields = 61 * 4;
    if (buffer->Remaining() < kFields) return false;
    RecordReader r{buffer};
    r.I(i_id);
    int object = 0;
    r.I(object);
    // Bound to the object (its lists are joined by whoever makes the instance live)
    // before the later fields overwrite what it copied.
    SetObjectIndex(object, false);
    RecordFields(r);
    i_bbox_dirty = false;  // the box is taken as stored
    if (m_broadSlot >= 0) BoxChanged();
    return m_variables.DeSerialise(buffer);
}
