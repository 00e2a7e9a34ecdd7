// 4 x 4 float matrices for row vectors (p x M, translation in the last row), built
// with the left-handed Direct3D 9 formulas. Loaded unchanged into GL, which reads
// them column-major, they act as the equivalent column-vector matrices.
#pragma once

struct Vector3 {
    float x, y, z;
};

struct Matrix {
    float m[16];

    static void Identity(Matrix& out);
    static void Multiply(Matrix& out, const Matrix& a, const Matrix& b);
    static void Transpose(Matrix& out, const Matrix& m);
    static void LookAtLH(Matrix& out, const Vector3& eye, const Vector3& at, const Vector3& up);
    static void PerspectiveFovLH(Matrix& out, float fovy, float aspect, float zn, float zf);
    static void PerspectiveLH(Matrix& out, float w, float h, float zn, float zf);
    static void OrthoLH(Matrix& out, float w, float h, float zn, float zf);
    // Rotations by an angle in degrees, turning the opposite way to D3DX's.
    static void SetXRotation(Matrix& out, float degrees);
    static void SetYRotation(Matrix& out, float degrees);
    static void SetZRotation(Matrix& out, float degrees);
    // Normalises the axis in place, then rotates about it as D3DXMatrixRotationAxis.
    static void CreateRotationAxis(Matrix& out, Vector3& axis, float degrees);
};

constexpr float kDegreesToRadians = 0.017453292f;

void D3DXVector3(float x, float y, float z, Vector3& out);
