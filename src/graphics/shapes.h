// 2D shapes turned into vertices of the one vertex batch: points, lines, wide lines,
// triangles, rectangles, rounded rectangles, circles and ellipses, arrows, buttons and
// health bars. Coordinates are room (or surface) positions; colours are script colours
// drawn with the current alpha; shapes without colour arguments take the current colour.
#pragma once

#include <cstdint>

// What the shapes hold; INITIALIZE_Graphics_Draw gives the start values.
struct ShapeState {
    // Offsets added to some shape coordinates so that they light the pixels a game expects.
    float g_CoordFixScaleX = 1.0f, g_CoordFixScaleY = 1.0f;
    // Segments of a full circle (a multiple of 4 in 4..64) and the tables of its angles.
    int g_circle_steps = 24;
    float g_circle_cos[65] = {}, g_circle_sin[65] = {};
};
extern ShapeState g_Shapes;

void INITIALIZE_Graphics_Draw();
// Below 4 gives 4, above 64 gives 64, others are rounded down to a multiple of 4.
void GR_Draw_Circle_Precision(int n);

void GR_Draw_Point(float x, float y);
void GR_Draw_Point_Ext(float x, float y, uint32_t colour);
void GR_Draw_Line(float x1, float y1, float x2, float y2);
void GR_Draw_Line_Ext(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2);
void GR_Draw_Line_Width(float x1, float y1, float x2, float y2, float w);
void GR_Draw_Line_Width_Ext(float x1, float y1, float x2, float y2, float w, uint32_t c1, uint32_t c2);
void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline);
void GR_Draw_Triangle_Ext(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2,
                          uint32_t c3, bool outline);
void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline);
// c1 top-left, c2 top-right, c3 bottom-right, c4 bottom-left.
void GR_Draw_Rectangle_Ext(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                           bool outline);
void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float rx, float ry, bool outline);
// c1 at the centre, c2 on the rim.
void GR_Draw_RoundRect_Ext(float x1, float y1, float x2, float y2, float rx, float ry, uint32_t c1, uint32_t c2,
                           bool outline);
void GR_Draw_Circle(float x, float y, float r, bool outline);
void GR_Draw_Circle_Ext(float x, float y, float r, uint32_t c1, uint32_t c2, bool outline);
void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline);
void GR_Draw_Ellipse_Ext(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, bool outline);
void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size);
void GR_Draw_Button(float x1, float y1, float x2, float y2, bool up);
// amount 0..100; direction 0 from the left, 1 from the right, 2 from the top, 3 from the bottom.
void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t back, uint32_t cmin,
                       uint32_t cmid, uint32_t cmax, int direction, bool showback, bool showborder);
