// Matrix maths in the Direct3D 9 extension library's layout.
#include "graphics/matrix.h"

#include <cmath>
#include <cstring>

namespace {
// Builds and combines 4 x 4 matrices stored row by row, with element (row, column) at m[row * 4 +
// column]. The view matrix comes from the small vector helpers, the projections fill in a zeroed
// matrix, and the rotations overwrite part of an identity. Results go to out, and nothing is
// shared between calls.
Vector3 Normalise(const Vector3& v)
{
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void Zero(Matrix& out) { std::memset(out.m, 0, sizeof out.m); }
}  // namespace

void D3DXVector3(float x, float y, float z, Vector3& out) { out = {x, y, z}; }

void Matrix::Identity(Matrix& out)
{
    Zero(out);
    out.m[0] = out.m[5] = out.m[10] = out.m[15] = 1;
}

void Matrix::Multiply(Matrix& out, const Matrix& a, const Matrix& b)
{
    // Collected in a local array so that out may be the same matrix as a or b. With row vectors
    // the product applies a first, then b.
    float result[16];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.m[row * 4 + k] * b.m[k * 4 + column];
            result[row * 4 + column] = sum;
        }
    std::memcpy(out.m, result, sizeof result);
}

void Matrix::Transpose(Matrix& out, const Matrix& m)
{
    // A local copy again, so a matrix can be transposed into itself.
    float result[16];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) result[column * 4 + row] = m.m[row * 4 + column];
    std::memcpy(out.m, result, sizeof result);
}

// Makes the camera's axes the columns and moves the eye to the origin. With the eye at (0, 0, -5)
// looking at the origin, the last row holds z = 5, the origin's distance ahead. The eye and target
// must differ, and up must not be parallel to the view, or a zero vector would be normalised.
void Matrix::LookAtLH(Matrix& out, const Vector3& eye, const Vector3& at, const Vector3& up)
{
    Vector3 z = Normalise({at.x - eye.x, at.y - eye.y, at.z - eye.z});
    Vector3 x = Normalise(Cross(up, z));
    // Already of unit length, as z and x are perpendicular unit vectors.
    Vector3 y = Cross(z, x);
    const float m[16] = {x.x, y.x, z.x, 0, x.y,          y.y,          z.y,          0,
                         x.z, y.z, z.z, 0, -Dot(x, eye), -Dot(y, eye), -Dot(z, eye), 1};
    std::memcpy(out.m, m, sizeof m);
}

// Takes fovy in radians, unlike the rotations below, which take degrees.
void Matrix::PerspectiveFovLH(Matrix& out, float fovy, float aspect, float zn, float zf)
{
    Zero(out);
    float cot = 1.0f / std::tan(fovy / 2);
    out.m[0] = cot / aspect;
    out.m[5] = cot;
    // Depth runs from 0 at zn to 1 at zf after the divide by w: with zn = 1 and zf = 101, z = 101
    // gives (102.01 - 1.01) / 101 = 1.
    out.m[10] = zf / (zf - zn);
    out.m[11] = 1;
    out.m[14] = -zn * zf / (zf - zn);
}

// Here w and h are the size of the view at the near plane, in place of an angle and aspect.
void Matrix::PerspectiveLH(Matrix& out, float w, float h, float zn, float zf)
{
    Zero(out);
    out.m[0] = 2 * zn / w;
    out.m[5] = 2 * zn / h;
    out.m[10] = zf / (zf - zn);
    out.m[11] = 1;
    out.m[14] = -zn * zf / (zf - zn);
}

void Matrix::OrthoLH(Matrix& out, float w, float h, float zn, float zf)
{
    Zero(out);
    out.m[0] = 2 / w;
    out.m[5] = 2 / h;
    out.m[10] = 1 / (zf - zn);
    out.m[14] = zn / (zn - zf);
    // With m[11] left at 0, w stays 1, so size does not change with distance.
    out.m[15] = 1;
}

// At 90 degrees the row vector (0, 1, 0) becomes (0, 0, -1).
void Matrix::SetXRotation(Matrix& out, float degrees)
{
    float a = degrees * kDegreesToRadians, c = std::cos(a), s = std::sin(a);
    Identity(out);
    out.m[5] = c, out.m[6] = -s, out.m[9] = s, out.m[10] = c;
}

// At 90 degrees (1, 0, 0) becomes (0, 0, 1).
void Matrix::SetYRotation(Matrix& out, float degrees)
{
    float a = degrees * kDegreesToRadians, c = std::cos(a), s = std::sin(a);
    Identity(out);
    out.m[0] = c, out.m[2] = s, out.m[8] = -s, out.m[10] = c;
}

// At 90 degrees (1, 0, 0) becomes (0, -1, 0).
void Matrix::SetZRotation(Matrix& out, float degrees)
{
    float a = degrees * kDegreesToRadians, c = std::cos(a), s = std::sin(a);
    Identity(out);
    out.m[0] = c, out.m[1] = -s, out.m[4] = s, out.m[5] = c;
}

// About (0, 0, 1) this turns the opposite way to SetZRotation: at 90 degrees (1, 0, 0) becomes (0,
// 1, 0). The axis must not be zero.
void Matrix::CreateRotationAxis(Matrix& out, Vector3& axis, float degrees)
{
    axis = Normalise(axis);
    float a = degrees * kDegreesToRadians, c = std::cos(a), s = std::sin(a), t = 1 - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    Identity(out);
    out.m[0] = t * x * x + c;
    out.m[1] = t * x * y + s * z;
    out.m[2] = t * x * z - s * y;
    out.m[4] = t * x * y - s * z;
    out.m[5] = t * y * y + c;
    out.m[6] = t * y * z + s * x;
    out.m[8] = t * x * z + s * y;
    out.m[9] = t * y * z - s * x;
    out.m[10] = t * z * z + c;
}
