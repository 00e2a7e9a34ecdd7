// Built-ins of blending, alpha test, colour mask and clearing, the 2D shapes, the circle
// precision and the free-form primitives, in two tables with the path drawing row between.
#include "graphics/graphic_functions.h"

#include "graphics/colour.h"
#include "graphics/draw_colour.h"
#include "graphics/draw_entries.h"
#include "graphics/draw_primitive.h"
#include "graphics/render_device.h"
#include "graphics/shapes.h"
#include "script/builtin_args.h"

#include "script/function_registry.h"

namespace {

// Turns script calls into drawing calls: each built-in reads its arguments by position, converts
// them to floats, whole numbers, colours or flags, and passes them to the matching GR_ function,
// while the two getters write device state into the result. The plain shapes take no colour
// argument, whereas the forms registered with a _color name carry their own colours. Primitives
// are the one stateful sequence here: begin empties the shared vertex list, the vertex calls
// append to it and end submits it. Scripts reach these functions by name through the two tables,
// which the init functions at the bottom register.
BUILTIN(F_DrawSetBlendMode) { GR_Device_Set_Blend(Arg_RoundFloat(argc, args, 0)); }
BUILTIN(F_DrawSetBlendModeExt)
{
    GR_Device_Set_Blend_Ext(Arg_RoundFloat(argc, args, 0), Arg_RoundFloat(argc, args, 1));
}

BUILTIN(F_DrawSetColorWriteEnable)
{
    // All four flags are set together, so a script that wants to change one must pass the other
    // three as well.
    GR_Device_Set_Colour_Write_Enable(Arg_FlagAbove(argc, args, 0), Arg_FlagAbove(argc, args, 1),
                                      Arg_FlagAbove(argc, args, 2), Arg_FlagAbove(argc, args, 3));
}

BUILTIN(F_DrawSetAlphaTest) { GR_Device_Set_Alpha_Test_Enable(Arg_FlagAbove(argc, args, 0)); }
// The cast wraps a negative number to a large unsigned one: -1 reaches the device as 4294967295.
BUILTIN(F_DrawSetAlphaTestRefValue) { GR_Device_Set_Alpha_Test_Ref(static_cast<unsigned>(Arg_Round(argc, args, 0))); }

BUILTIN(F_DrawGetAlphaTest) { Result_Bool(result, GR_Device_Get_Alpha_Test_Enable()); }

BUILTIN(F_DrawGetAlphaTestRefValue) { Result_Real(result, GR_Device_Get_Alpha_Test_Ref()); }

// The clear takes its alpha from the word's top byte, which a script colour leaves 0. Setting it
// to 255 makes the clear opaque: red 0x0000FF becomes 0xFF0000FF.
BUILTIN(F_DrawClear) { GR_Draw_Clear(Arg_Colour(argc, args, 0) | 0xFF000000u); }
// The converted alpha is ORed into the top byte, so the colour must arrive with that byte 0 for
// the alpha to come out as given: 0x0000FF with 0.5 clears to 0x7F0000FF.
BUILTIN(F_DrawClearAlpha) { GR_Draw_Clear_Alpha(Arg_Colour(argc, args, 0), Arg_Float(argc, args, 1)); }

BUILTIN(F_DrawPoint) { GR_Draw_Point(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1)); }
BUILTIN(F_DrawLine)
{
    GR_Draw_Line(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2),
                 Arg_Float(argc, args, 3));
}
BUILTIN(F_DrawLineWidth)
{
    GR_Draw_Line_Width(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2),
                       Arg_Float(argc, args, 3), Arg_Float(argc, args, 4));
}
BUILTIN(F_DrawRectangle)
{
    GR_Draw_Rectangle(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2),
                      Arg_Float(argc, args, 3), Arg_FlagFloat(argc, args, 4));
}
// The corner radii are always 10.
BUILTIN(F_DrawRoundRect)
{
    GR_Draw_RoundRect(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2),
                      Arg_Float(argc, args, 3), 10, 10, Arg_FlagFloat(argc, args, 4));
}
BUILTIN(F_DrawTriangle)
{
    GR_Draw_Triangle(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2),
                     Arg_Float(argc, args, 3), Arg_Float(argc, args, 4), Arg_Float(argc, args, 5),
                     Arg_FlagFloat(argc, args, 6));
}
BUILTIN(F_DrawCircle)
{
    GR_Draw_Circle(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2),
                   Arg_FlagFloat(argc, args, 3));
}
BUILTIN(F_DrawEllipse)
{
    GR_Draw_Ellipse(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2),
                    Arg_Float(argc, args, 3), Arg_FlagFloat(argc, args, 4));
}
BUILTIN(F_DrawArrow)
{
    GR_Draw_Arrow(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2),
                  Arg_Float(argc, args, 3), Arg_Float(argc, args, 4));
}
BUILTIN(F_DrawButton)
{
    GR_Draw_Button(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2),
                   Arg_Float(argc, args, 3), Arg_FlagFloat(argc, args, 4));
}

// x1, y1, x2, y2, amount, back, min colour, max colour, direction, show back, show border.
BUILTIN(F_DrawHealthbar)
{
    // The script gives two end colours but the bar takes three, so the middle one is their even
    // mix. Red 0x0000FF and green 0x00FF00 give 0x008080, as each 127.5 rounds to the even 128.
    const uint32_t cmin = Arg_Colour(argc, args, 6), cmax = Arg_Colour(argc, args, 7);
    GR_Draw_Healthbar(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2),
                      Arg_Float(argc, args, 3), Arg_Float(argc, args, 4), Arg_Colour(argc, args, 5), cmin,
                      Color_Merge(cmin, cmax, 0.5f), cmax, Arg_RoundFloat(argc, args, 8), Arg_FlagFloat(argc, args, 9),
                      Arg_FlagFloat(argc, args, 10));
}

BUILTIN(F_DrawPointExt)
{
    GR_Draw_Point_Ext(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Colour(argc, args, 2));
}
BUILTIN(F_DrawLineExt)
{
    GR_Draw_Line_Ext(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2),
                     Arg_Float(argc, args, 3), Arg_Colour(argc, args, 4), Arg_Colour(argc, args, 5));
}
BUILTIN(F_DrawLineWidthExt)
{
    GR_Draw_Line_Width_Ext(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2),
                           Arg_Float(argc, args, 3), Arg_Float(argc, args, 4), Arg_Colour(argc, args, 5),
                           Arg_Colour(argc, args, 6));
}
BUILTIN(F_DrawRectangleExt)
{
    GR_Draw_Rectangle_Ext(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2),
                          Arg_Float(argc, args, 3), Arg_Colour(argc, args, 4), Arg_Colour(argc, args, 5),
                          Arg_Colour(argc, args, 6), Arg_Colour(argc, args, 7), Arg_FlagFloat(argc, args, 8));
}
BUILTIN(F_DrawRoundRectExt)
{
    // The radii are fixed at 10, as in draw_roundrect; keep the two alike so that the plain and
    // coloured forms have the same outline.
    GR_Draw_RoundRect_Ext(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2),
                          Arg_Float(argc, args, 3), 10, 10, Arg_Colour(argc, args, 4), Arg_Colour(argc, args, 5),
                          Arg_FlagFloat(argc, args, 6));
}

BUILTIN(F_DrawTriangleExt)
{
    GR_Draw_Triangle_Ext(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2),
                         Arg_Float(argc, args, 3), Arg_Float(argc, args, 4), Arg_Float(argc, args, 5),
                         Arg_Colour(argc, args, 6), Arg_Colour(argc, args, 7), Arg_Colour(argc, args, 8),
                         Arg_FlagFloat(argc, args, 9));
}

BUILTIN(F_DrawCircleExt)
{
    GR_Draw_Circle_Ext(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2),
                       Arg_Colour(argc, args, 3), Arg_Colour(argc, args, 4), Arg_FlagFloat(argc, args, 5));
}
BUILTIN(F_DrawEllipseExt)
{
    GR_Draw_Ellipse_Ext(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2),
                        Arg_Float(argc, args, 3), Arg_Colour(argc, args, 4), Arg_Colour(argc, args, 5),
                        Arg_FlagFloat(argc, args, 6));
}
BUILTIN(F_DrawSetCirclePrecision) { GR_Draw_Circle_Precision(Arg_RoundFloat(argc, args, 0)); }

// The -1 stands for no texture. Beginning again without an end drops the vertices collected so
// far. The kind is not checked here: one outside 1 to 6 still collects vertices, but end then
// draws nothing.
BUILTIN(F_DrawPrimitiveBegin) { GR_Draw_Primitive_Begin(Arg_RoundFloat(argc, args, 0), -1); }

// Both from the double, so that a texture handle keeps all its digits.
BUILTIN(F_DrawPrimitiveBeginTexture)
{
    // Single precision holds every whole number only up to 16777216, so a handle of 16777217 would
    // turn into its neighbour. Rounding in double and keeping 64 bits avoids that.
    GR_Draw_Primitive_Begin(Arg_Round(argc, args, 0), Trunc_Int64(std::nearbyint(Arg_Real(argc, args, 1))));
}

// Draws nothing when no vertex was collected. The list is not emptied, so vertices added after
// this without a new begin join the old ones.
BUILTIN(F_DrawPrimitiveEnd) { GR_Draw_Primitive_End(); }

// Takes the drawing colour and alpha current at this call, so changing them between vertices
// affects only the later ones. Vertices past the 1001st are dropped without an error.
BUILTIN(F_DrawVertex) { GR_Draw_Vertex(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1)); }
// The given colour and alpha replace the current ones for this vertex only; the drawing state is
// left unchanged. An alpha of 0.5 is stored as 127.
BUILTIN(F_DrawVertexColor)
{
    GR_Draw_Vertex_Color(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Colour(argc, args, 2),
                         Arg_Float(argc, args, 3));
}
// With a page entry, the coordinates are remapped onto its page: for an entry at x 64, 32 wide, on
// a page 256 wide, u 0.5 becomes (64 + 16) / 256 = 0.3125. With a plain texture id they pass
// unchanged.
BUILTIN(F_DrawVertexTexture)
{
    GR_Draw_Vertex_Texture(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2),
                           Arg_Float(argc, args, 3));
}
BUILTIN(F_DrawVertexTextureColor)
{
    GR_Draw_Vertex_Texture_Color(Arg_Float(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2),
                                 Arg_Float(argc, args, 3), Arg_Colour(argc, args, 4), Arg_Float(argc, args, 5));
}

// The number in each row is the argument count and must be one more than the highest index its
// function reads: draw_healthbar reads 0 to 10, hence 11.
const FunctionEntry kDrawFunctions[] = {
    {"draw_set_blend_mode", F_DrawSetBlendMode, 1},
    {"draw_set_blend_mode_ext", F_DrawSetBlendModeExt, 2},
    {"draw_set_color_write_enable", F_DrawSetColorWriteEnable, 4},
    {"draw_set_alpha_test", F_DrawSetAlphaTest, 1},
    {"draw_set_alpha_test_ref_value", F_DrawSetAlphaTestRefValue, 1},
    {"draw_get_alpha_test", F_DrawGetAlphaTest, 0},
    {"draw_get_alpha_test_ref_value", F_DrawGetAlphaTestRefValue, 0},
    {"draw_clear", F_DrawClear, 1},
    {"draw_clear_alpha", F_DrawClearAlpha, 2},
    {"draw_point", F_DrawPoint, 2},
    {"draw_line", F_DrawLine, 4},
    {"draw_line_width", F_DrawLineWidth, 5},
    {"draw_rectangle", F_DrawRectangle, 5},
    {"draw_roundrect", F_DrawRoundRect, 5},
    {"draw_triangle", F_DrawTriangle, 7},
    {"draw_circle", F_DrawCircle, 4},
    {"draw_ellipse", F_DrawEllipse, 5},
    {"draw_arrow", F_DrawArrow, 5},
    {"draw_button", F_DrawButton, 5},
    {"draw_healthbar", F_DrawHealthbar, 11},
};

// After the path drawing row (gamedata/path_builtins.cpp).
const FunctionEntry kColouredShapeAndPrimitiveFunctions[] = {
    {"draw_point_color", F_DrawPointExt, 3},
    {"draw_line_color", F_DrawLineExt, 6},
    {"draw_line_width_color", F_DrawLineWidthExt, 7},
    {"draw_rectangle_color", F_DrawRectangleExt, 9},
    {"draw_roundrect_color", F_DrawRoundRectExt, 7},
    {"draw_triangle_color", F_DrawTriangleExt, 10},
    {"draw_circle_color", F_DrawCircleExt, 6},
    {"draw_ellipse_color", F_DrawEllipseExt, 7},
    {"draw_set_circle_precision", F_DrawSetCirclePrecision, 1},
    {"draw_primitive_begin", F_DrawPrimitiveBegin, 1},
    {"draw_primitive_begin_texture", F_DrawPrimitiveBeginTexture, 2},
    {"draw_primitive_end", F_DrawPrimitiveEnd, 0},
    {"draw_vertex", F_DrawVertex, 2},
    {"draw_vertex_color", F_DrawVertexColor, 4},
    {"draw_vertex_texture", F_DrawVertexTexture, 4},
    {"draw_vertex_texture_color", F_DrawVertexTextureColor, 6},
};
}  // namespace

// Separate from the next init function so that the path drawing row can be registered between the
// two tables.
void InitDrawFunctions() { Function_Add_Table(kDrawFunctions); }
void InitColouredShapeAndPrimitiveFunctions() { Function_Add_Table(kColouredShapeAndPrimitiveFunctions); }
