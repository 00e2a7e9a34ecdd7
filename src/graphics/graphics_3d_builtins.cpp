// Built-ins of 3D drawing: 3D mode and its render settings, the primitive builder, the
// solids, projections, world transforms and their stack, lights, models, and three
// drawing-state functions.
#include "graphics/graphics_3d_builtins.h"

#include "graphics/graphics.h"
#include "graphics/graphics_3d.h"
#include "graphics/model_3d.h"
#include "graphics/prim_builder.h"
#include "graphics/render_device.h"
#include "graphics/render_states.h"
#include "graphics/solids_3d.h"
#include "script/builtin_args.h"

#include "foundation/console.h"
#include "foundation/load_save.h"
#include "foundation/resource_files.h"
#include "script/error.h"
#include "script/function_registry.h"

#include <cmath>

namespace {
// Connects the d3d_ script functions to the 3D unit, the primitive builder, the solids and the
// models. Each handler reads its arguments by position through the short macros below, calls the
// matching GR_ function and, where the script gets an answer, writes it to result. The macros
// expect the names argc and args inside a BUILTIN body, and they are undefined again before the
// table. That table ties each script name to a handler and an argument count, and Init3DFunctions
// hands it to the function registry.
#define F(i) Arg_Float(argc, args, i)
#define C(i) Arg_Colour(argc, args, i)
#define FLAG(i) Arg_Flag(argc, args, i)
// WHOLE and TEXTURE go through different converters, Arg_RoundFloat and Arg_Round, so check both
// before swapping one for the other.
#define WHOLE(i) Arg_RoundFloat(argc, args, i)
#define TEXTURE(i) Arg_Round(argc, args, i)
// The model's number is always argument 0, so the remaining arguments of a model function start at
// 1.
#define MODEL Arg_Round(argc, args, 0)

// Model file paths are built in buffers of this size.
constexpr int kModelPathSize = 1024;

// The answer is true even when 3D mode was already on, since GR_3D_Set_Mode has no failing case.
BUILTIN(F_D3DStart) { Result_Bool(result, GR_3D_Set_Mode(true)); }
BUILTIN(F_D3DEnd) { Result_Bool(result, GR_3D_Set_Mode(false)); }
// Changes the perspective setting alone. d3d_start and d3d_end set it again, but just when they
// really switch the mode.
BUILTIN(F_D3DSetPerspective) { GR_Device_Set_Perspective(FLAG(0)); }
// Overrides the depth test that the last mode switch chose, and lasts until something sets it
// again, such as the next real switch.
BUILTIN(F_D3DSetHidden) { SetZBuffer(FLAG(0)); }
// Outside 3D mode the depth becomes 0 whatever the script passes, so d3d_start has to come first.
BUILTIN(F_D3DSetDepth) { GR_3D_Set_Depth(F(0)); }
BUILTIN(F_D3DSetLighting) { GR_Device_Set_Lighting(FLAG(0)); }
BUILTIN(F_D3DSetShading) { GR_Device_Set_Shading(FLAG(0)); }
// Fog distances stay numbers: a far distance of 70000 is 70000.
BUILTIN(F_D3DSetFog) { GR_Device_Set_Fog(FLAG(0), C(1), F(2), F(3)); }
BUILTIN(F_D3DSetCulling) { GR_Device_Set_Culling(FLAG(0)); }
BUILTIN(F_D3DSetZWriteEnable) { GR_Device_Set_Z_Write_Enable(FLAG(0)); }

// Passes -1 in the place where the textured form passes its texture. The vertex calls that follow
// name no primitive, because they all feed the one shared builder until d3d_primitive_end.
BUILTIN(F_D3DPrimitiveBegin) { GR_3D_Primitive_Begin(WHOLE(0), -1); }
BUILTIN(F_D3DPrimitiveBeginTexture) { GR_3D_Primitive_Begin(WHOLE(0), TEXTURE(1)); }
BUILTIN(F_D3DPrimitiveEnd) { GR_3D_Primitive_End(); }
// The vertex functions share one argument order: position, normal, texture coordinates, colour,
// alpha. A variant leaves out the groups it does not use, and the later ones move down.
BUILTIN(F_D3DVertex) { GR_3D_Vertex(F(0), F(1), F(2)); }
// The colour goes through C and not F, so it reaches the builder as a colour word and not as a
// float; the alpha after it stays a float.
BUILTIN(F_D3DVertexColor) { GR_3D_Vertex_Color(F(0), F(1), F(2), C(3), F(4)); }
BUILTIN(F_D3DVertexTexture) { GR_3D_Vertex_Texture(F(0), F(1), F(2), F(3), F(4)); }
BUILTIN(F_D3DVertexTextureColor) { GR_3D_Vertex_Texture_Color(F(0), F(1), F(2), F(3), F(4), C(5), F(6)); }
BUILTIN(F_D3DVertexNormal) { GR_3D_Vertex_N(F(0), F(1), F(2), F(3), F(4), F(5)); }
BUILTIN(F_D3DVertexNormalColor) { GR_3D_Vertex_N_Color(F(0), F(1), F(2), F(3), F(4), F(5), C(6), F(7)); }
BUILTIN(F_D3DVertexNormalTexture) { GR_3D_Vertex_N_Texture(F(0), F(1), F(2), F(3), F(4), F(5), F(6), F(7)); }
// The full form shows every group: position 0 to 2, normal 3 to 5, texture coordinates 6 and 7,
// colour 8 and alpha 9.
BUILTIN(F_D3DVertexNormalTextureColor)
{
    GR_3D_Vertex_N_Texture_Color(F(0), F(1), F(2), F(3), F(4), F(5), F(6), F(7), C(8), F(9));
}

// Arguments 0 to 5 are two opposite corners, 6 is the texture, and 7 and 8 are the texture
// repeats. The other solids start with the same nine.
BUILTIN(F_D3DDrawBlock) { GR_3D_Draw_Block(F(0), F(1), F(2), F(3), F(4), F(5), TEXTURE(6), F(7), F(8)); }
BUILTIN(F_D3DDrawCylinder)
{
    // Argument 9 says whether the ends are closed and 10 is the number of steps around.
    GR_3D_Draw_Cylinder(F(0), F(1), F(2), F(3), F(4), F(5), TEXTURE(6), F(7), F(8), FLAG(9), WHOLE(10));
}
BUILTIN(F_D3DDrawCone)
{
    GR_3D_Draw_Cone(F(0), F(1), F(2), F(3), F(4), F(5), TEXTURE(6), F(7), F(8), FLAG(9), WHOLE(10));
}
// An ellipsoid has no ends to close, so its step count sits at 9, where the cylinder and the cone
// have their flag.
BUILTIN(F_D3DDrawEllipsoid)
{
    GR_3D_Draw_Ellipsoid(F(0), F(1), F(2), F(3), F(4), F(5), TEXTURE(6), F(7), F(8), WHOLE(9));
}
BUILTIN(F_D3DDrawWall) { GR_3D_Draw_Wall(F(0), F(1), F(2), F(3), F(4), F(5), TEXTURE(6), F(7), F(8)); }
BUILTIN(F_D3DDrawFloor) { GR_3D_Draw_Floor(F(0), F(1), F(2), F(3), F(4), F(5), TEXTURE(6), F(7), F(8)); }

// Sets the view alone; the projection matrix stays as the last projection call left it. The
// extended form below also takes the field of view, the aspect and the two clipping distances.
BUILTIN(F_D3DSetProjection) { GR_3D_Projection_LookAt(F(0), F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8)); }
BUILTIN(F_D3DSetProjectionExt)
{
    GR_3D_Projection_LookAt_Ext(F(0), F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), F(9), F(10), F(11), F(12));
}
// Besides the matrices this turns off the culling of sprite draws, which the perspective and
// extended projections turn on again.
BUILTIN(F_D3DSetProjectionOrtho) { GR_3D_Projection_Ortho(F(0), F(1), F(2), F(3), F(4)); }
BUILTIN(F_D3DSetProjectionPerspective) { GR_3D_Projection_Perspective(F(0), F(1), F(2), F(3), F(4)); }

// The set functions throw away the current world matrix. To combine transforms, a script sets the
// first and adds the others in the order in which they should act on a point.
BUILTIN(F_D3DTransformSetIdentity) { GR_3D_Transform_Set_Identity(); }
BUILTIN(F_D3DTransformSetTranslation) { GR_3D_Transform_Set_Translation(F(0), F(1), F(2)); }
BUILTIN(F_D3DTransformSetScaling) { GR_3D_Transform_Set_Scaling(F(0), F(1), F(2)); }
BUILTIN(F_D3DTransformSetRotationX) { GR_3D_Transform_Set_Rotation_X(F(0)); }
BUILTIN(F_D3DTransformSetRotationY) { GR_3D_Transform_Set_Rotation_Y(F(0)); }
BUILTIN(F_D3DTransformSetRotationZ) { GR_3D_Transform_Set_Rotation_Z(F(0)); }
// Arguments 0 to 2 are the axis and 3 is the angle in degrees.
BUILTIN(F_D3DTransformSetRotationAxis) { GR_3D_Transform_Set_Rotation_Axis(F(0), F(1), F(2), F(3)); }
BUILTIN(F_D3DTransformAddTranslation) { GR_3D_Transform_Add_Translation(F(0), F(1), F(2)); }
BUILTIN(F_D3DTransformAddScaling) { GR_3D_Transform_Add_Scaling(F(0), F(1), F(2)); }
BUILTIN(F_D3DTransformAddRotationX) { GR_3D_Transform_Add_Rotation_X(F(0)); }
BUILTIN(F_D3DTransformAddRotationY) { GR_3D_Transform_Add_Rotation_Y(F(0)); }
BUILTIN(F_D3DTransformAddRotationZ) { GR_3D_Transform_Add_Rotation_Z(F(0)); }
BUILTIN(F_D3DTransformAddRotationAxis) { GR_3D_Transform_Add_Rotation_Axis(F(0), F(1), F(2), F(3)); }

// Empties the stack without changing the world matrix, so the current transform stays in force.
BUILTIN(F_D3DTransformStackClear) { GR_3D_Transform_Stack_Clear(); }
BUILTIN(F_D3DTransformStackEmpty) { Result_Bool(result, GR_3D_Transform_Stack_Empty()); }
// False means that the stack already holds 51 matrices and nothing was saved. A script that
// ignores this will later pop a matrix from an earlier push.
BUILTIN(F_D3DTransformStackPush) { Result_Bool(result, GR_3D_Transform_Stack_Push()); }
// False means that the stack was empty; the world matrix is then left as it was.
BUILTIN(F_D3DTransformStackPop) { Result_Bool(result, GR_3D_Transform_Stack_Pop()); }
BUILTIN(F_D3DTransformStackTop) { Result_Bool(result, GR_3D_Transform_Stack_Top()); }
BUILTIN(F_D3DTransformStackDiscard) { Result_Bool(result, GR_3D_Transform_Stack_Discard()); }

BUILTIN(F_D3DLightSetAmbient)
{
    // An argument that is not a number is ignored and the ambient colour stays. The colour is read
    // with Arg_Trunc here, not with C as in the other light functions.
    if (Arg_IsReal(argc, args, 0)) GR_3D_Set_Ambient(static_cast<unsigned>(Arg_Trunc(argc, args, 0)));
}

BUILTIN(F_D3DLightDefineDirection)
{
    float dx = F(1), dy = F(2), dz = F(3);
    // The direction is brought to length 1 before it is stored: (0, 3, 4) has length 5 and becomes
    // (0, 0.6, 0.8).
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A zero vector has no direction to normalise; it stays zero.
    if (length > 0) dx /= length, dy /= length, dz /= length;
    // The unit turns the vector round itself, so it is passed here as the script gave it, pointing
    // the way the light shines.
    GR_3D_Light_Define_Direction(Arg_Trunc(argc, args, 0), dx, dy, dz, C(4));
}

// Arguments 1 to 3 are a position and 4 is the range, so nothing is normalised. Switching the
// light on is a separate step, d3d_light_enable.
BUILTIN(F_D3DLightDefinePoint) { GR_3D_Light_Define_Point(WHOLE(0), F(1), F(2), F(3), F(4), C(5)); }
BUILTIN(F_D3DLightEnable) { GR_3D_Light_Enable(WHOLE(0), FLAG(1)); }

// The number returned here is what every other model function expects as its argument 0.
BUILTIN(F_D3DModelCreate) { Result_Real(result, GR_3DM_Create()); }
BUILTIN(F_D3DModelDestroy) { GR_3DM_Destroy(MODEL); }
BUILTIN(F_D3DModelClear) { GR_3DM_Clear(MODEL); }

// -1 for arguments of the wrong kinds, 0 for a file found nowhere or refused as a model,
// 1 once the model holds the file's commands.
BUILTIN(F_D3DModelLoad)
{
    // Set first, so that the early return below already leaves the answer for wrong arguments in
    // place.
    Result_Real(result, -1);
    if (!Arg_IsReal(argc, args, 0) || !Arg_IsText(argc, args, 1)) return;
    const char* name = Arg_StringText(argc, args, 1);
    char path[kResolvedNameSize];
    // Turns the script's name into the path of a real file; the loader gets that path, never the
    // name itself.
    if (!Resource_ResolveFile(name, path)) {
        Result_Real(result, 0);
        dbg_csol->Output("d3d_model_load - unable to find file %s\n", name);
        return;
    }
    // Replaces the -1 with 1 or 0, depending on whether the loader accepted the file.
    Result_Bool(result, GR_3DM_LoadFromFile(MODEL, path));
}

// -1 for arguments of the wrong kinds, 0 when the file could not be written, 1 once it is.
BUILTIN(F_D3DModelSave)
{
    Result_Real(result, -1);
    if (!Arg_IsReal(argc, args, 0) || !Arg_IsText(argc, args, 1)) return;
    char path[kModelPathSize] = "";
    // A file to be written need not exist yet, so its path is built by the save-file rules and not
    // by the search that loading uses. The buffer size goes along with it.
    LoadSave::_GetSaveFileName(path, sizeof path, Arg_StringText(argc, args, 1));
    Result_Bool(result, GR_3DM_SaveToFile(MODEL, path));
}

// Arguments 1 to 3 are where the model is drawn. The texture is chosen here for the whole model,
// which is why none of the functions that fill a model takes one.
BUILTIN(F_D3DModelDraw) { GR_3DM_Draw(MODEL, F(1), F(2), F(3), TEXTURE(4)); }
// Vertices added to this model from here to d3d_model_primitive_end belong to this primitive.
// Unlike the immediate form, each call names its model.
BUILTIN(F_D3DModelPrimitiveBegin) { GR_3DM_Primitive_Begin(MODEL, WHOLE(1)); }
BUILTIN(F_D3DModelPrimitiveEnd) { GR_3DM_Primitive_End(MODEL); }
// The model vertex functions mirror the immediate ones with every index one higher: the colour of
// d3d_vertex_color is argument 3, and here it is 4.
BUILTIN(F_D3DModelVertex) { GR_3DM_Vertex(MODEL, F(1), F(2), F(3)); }
BUILTIN(F_D3DModelVertexColor) { GR_3DM_Vertex_Color(MODEL, F(1), F(2), F(3), C(4), F(5)); }
BUILTIN(F_D3DModelVertexTexture) { GR_3DM_Vertex_Texture(MODEL, F(1), F(2), F(3), F(4), F(5)); }
BUILTIN(F_D3DModelVertexTextureColor) { GR_3DM_Vertex_Texture_Color(MODEL, F(1), F(2), F(3), F(4), F(5), C(6), F(7)); }
BUILTIN(F_D3DModelVertexNormal) { GR_3DM_Vertex_N(MODEL, F(1), F(2), F(3), F(4), F(5), F(6)); }
BUILTIN(F_D3DModelVertexNormalColor) { GR_3DM_Vertex_N_Color(MODEL, F(1), F(2), F(3), F(4), F(5), F(6), C(7), F(8)); }
BUILTIN(F_D3DModelVertexNormalTexture)
{
    GR_3DM_Vertex_N_Texture(MODEL, F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8));
}
BUILTIN(F_D3DModelVertexNormalTextureColor)
{
    GR_3DM_Vertex_N_Texture_Color(MODEL, F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), C(9), F(10));
}
// The corners move up by one for the model number, but no texture follows them, so the repeats
// stay at 7 and 8 as in d3d_draw_block.
BUILTIN(F_D3DModelBlock) { GR_3DM_Block(MODEL, F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8)); }
BUILTIN(F_D3DModelCylinder)
{
    // The flag and the step count keep the places they have in d3d_draw_cylinder, 9 and 10.
    GR_3DM_Cylinder(MODEL, F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), FLAG(9), WHOLE(10));
}
BUILTIN(F_D3DModelCone) { GR_3DM_Cone(MODEL, F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), FLAG(9), WHOLE(10)); }
BUILTIN(F_D3DModelEllipsoid) { GR_3DM_Ellipsoid(MODEL, F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), WHOLE(9)); }
BUILTIN(F_D3DModelWall) { GR_3DM_Wall(MODEL, F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8)); }
BUILTIN(F_D3DModelFloor) { GR_3DM_Floor(MODEL, F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8)); }

BUILTIN(F_Kavo_EnableAlphaBlend)
{
    // This handler checks its own argument count and type and reports an error, where most of the
    // others read their arguments directly.
    if (argc != 1) {
        Error_Show_Action("Illegal argument count", false);
        return;
    }
    if (!Arg_IsReal(argc, args, 0)) {
        Error_Show_Action("Illegal argument type: true/false expected", false);
        return;
    }
    // Goes through the deferred state store and not straight to GL. The number is passed on as it
    // is, without being reduced to 0 or 1.
    g_States.SetRenderState(eRS_AlphaBlendEnable, static_cast<unsigned>(Arg_Trunc(argc, args, 0)));
}

BUILTIN(F_Kavo_DrawTextureFlush)
{
    // Vertices waiting in the batch may still need their texture, so they are drawn before the
    // textures are flushed.
    Graphics::Flush();
    Graphics::TextureFlush();
}

#undef F
#undef C
#undef FLAG
#undef WHOLE
#undef TEXTURE
#undef MODEL

// Each row gives the script name, the handler and the number of arguments. The count must be one
// more than the highest index the handler reads: d3d_draw_cylinder reads up to 10 and has 11.
// Scripts find functions by these names, so changing one breaks the games that use it. Two names
// share the alpha blend handler.
const FunctionEntry k3DFunctions[] = {
    {"d3d_start", F_D3DStart, 0},
    {"d3d_end", F_D3DEnd, 0},
    {"d3d_set_perspective", F_D3DSetPerspective, 1},
    {"d3d_set_hidden", F_D3DSetHidden, 1},
    {"d3d_set_depth", F_D3DSetDepth, 1},
    {"d3d_set_lighting", F_D3DSetLighting, 1},
    {"d3d_set_shading", F_D3DSetShading, 1},
    {"d3d_set_fog", F_D3DSetFog, 4},
    {"d3d_set_culling", F_D3DSetCulling, 1},
    {"d3d_set_zwriteenable", F_D3DSetZWriteEnable, 1},
    {"d3d_primitive_begin", F_D3DPrimitiveBegin, 1},
    {"d3d_primitive_begin_texture", F_D3DPrimitiveBeginTexture, 2},
    {"d3d_primitive_end", F_D3DPrimitiveEnd, 0},
    {"d3d_vertex", F_D3DVertex, 3},
    {"d3d_vertex_color", F_D3DVertexColor, 5},
    {"d3d_vertex_texture", F_D3DVertexTexture, 5},
    {"d3d_vertex_texture_color", F_D3DVertexTextureColor, 7},
    {"d3d_vertex_normal", F_D3DVertexNormal, 6},
    {"d3d_vertex_normal_color", F_D3DVertexNormalColor, 8},
    {"d3d_vertex_normal_texture", F_D3DVertexNormalTexture, 8},
    {"d3d_vertex_normal_texture_color", F_D3DVertexNormalTextureColor, 10},
    {"d3d_draw_block", F_D3DDrawBlock, 9},
    {"d3d_draw_cylinder", F_D3DDrawCylinder, 11},
    {"d3d_draw_cone", F_D3DDrawCone, 11},
    {"d3d_draw_ellipsoid", F_D3DDrawEllipsoid, 10},
    {"d3d_draw_wall", F_D3DDrawWall, 9},
    {"d3d_draw_floor", F_D3DDrawFloor, 9},
    {"d3d_set_projection", F_D3DSetProjection, 9},
    {"d3d_set_projection_ext", F_D3DSetProjectionExt, 13},
    {"d3d_set_projection_ortho", F_D3DSetProjectionOrtho, 5},
    {"d3d_set_projection_perspective", F_D3DSetProjectionPerspective, 5},
    {"d3d_transform_set_identity", F_D3DTransformSetIdentity, 0},
    {"d3d_transform_set_translation", F_D3DTransformSetTranslation, 3},
    {"d3d_transform_set_scaling", F_D3DTransformSetScaling, 3},
    {"d3d_transform_set_rotation_x", F_D3DTransformSetRotationX, 1},
    {"d3d_transform_set_rotation_y", F_D3DTransformSetRotationY, 1},
    {"d3d_transform_set_rotation_z", F_D3DTransformSetRotationZ, 1},
    {"d3d_transform_set_rotation_axis", F_D3DTransformSetRotationAxis, 4},
    {"d3d_transform_add_translation", F_D3DTransformAddTranslation, 3},
    {"d3d_transform_add_scaling", F_D3DTransformAddScaling, 3},
    {"d3d_transform_add_rotation_x", F_D3DTransformAddRotationX, 1},
    {"d3d_transform_add_rotation_y", F_D3DTransformAddRotationY, 1},
    {"d3d_transform_add_rotation_z", F_D3DTransformAddRotationZ, 1},
    {"d3d_transform_add_rotation_axis", F_D3DTransformAddRotationAxis, 4},
    {"d3d_transform_stack_clear", F_D3DTransformStackClear, 0},
    {"d3d_transform_stack_empty", F_D3DTransformStackEmpty, 0},
    {"d3d_transform_stack_push", F_D3DTransformStackPush, 0},
    {"d3d_transform_stack_pop", F_D3DTransformStackPop, 0},
    {"d3d_transform_stack_top", F_D3DTransformStackTop, 0},
    {"d3d_transform_stack_discard", F_D3DTransformStackDiscard, 0},
    {"d3d_light_define_ambient", F_D3DLightSetAmbient, 1},
    {"d3d_light_define_direction", F_D3DLightDefineDirection, 5},
    {"d3d_light_define_point", F_D3DLightDefinePoint, 6},
    {"d3d_light_enable", F_D3DLightEnable, 2},
    {"d3d_model_create", F_D3DModelCreate, 0},
    {"d3d_model_destroy", F_D3DModelDestroy, 1},
    {"d3d_model_clear", F_D3DModelClear, 1},
    {"d3d_model_load", F_D3DModelLoad, 2},
    {"d3d_model_save", F_D3DModelSave, 2},
    {"d3d_model_draw", F_D3DModelDraw, 5},
    {"d3d_model_primitive_begin", F_D3DModelPrimitiveBegin, 2},
    {"d3d_model_primitive_end", F_D3DModelPrimitiveEnd, 1},
    {"d3d_model_vertex", F_D3DModelVertex, 4},
    {"d3d_model_vertex_color", F_D3DModelVertexColor, 6},
    {"d3d_model_vertex_texture", F_D3DModelVertexTexture, 6},
    {"d3d_model_vertex_texture_color", F_D3DModelVertexTextureColor, 8},
    {"d3d_model_vertex_normal", F_D3DModelVertexNormal, 7},
    {"d3d_model_vertex_normal_color", F_D3DModelVertexNormalColor, 9},
    {"d3d_model_vertex_normal_texture", F_D3DModelVertexNormalTexture, 9},
    {"d3d_model_vertex_normal_texture_color", F_D3DModelVertexNormalTextureColor, 11},
    {"d3d_model_block", F_D3DModelBlock, 9},
    {"d3d_model_cylinder", F_D3DModelCylinder, 11},
    {"d3d_model_cone", F_D3DModelCone, 11},
    {"d3d_model_ellipsoid", F_D3DModelEllipsoid, 10},
    {"d3d_model_wall", F_D3DModelWall, 9},
    {"d3d_model_floor", F_D3DModelFloor, 9},
    {"Kavo_EnableAlphaBlend", F_Kavo_EnableAlphaBlend, 1},
    {"draw_enable_alphablend", F_Kavo_EnableAlphaBlend, 1},
    {"draw_texture_flush", F_Kavo_DrawTextureFlush, 0},
};
// Stops the build when a row is added or lost by accident; a deliberate change has to update the
// number too.
static_assert(sizeof k3DFunctions / sizeof k3DFunctions[0] == 79, "the 3D family has 79 built-ins");
}  // namespace

// The one entry point of these built-ins, as everything above is local to this file. It has to run
// before a script can use any of the names.
void Init3DFunctions() { Function_Add_Table(k3DFunctions); }
