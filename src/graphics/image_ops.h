// Pixel operations on CPU images: power-of-two sizes, halving and scaling.
#pragma once

#include <cstdint>

// The smallest of 64, 128, ..., 2048 that is at least n; 2048 for anything larger.
int GetPOW2Size(int n);

// Each output pixel averages a 2x2 group of the source, stepping in 16.16 fixed point.
// dst may equal src.
void HalfTextureRGBA(int newWidth, int newHeight, uint32_t* dst, int width, int height, const uint32_t* src);
void HalfTextureRGB(int newWidth, int newHeight, unsigned char* dst, int width, int height, const unsigned char* src);
// Nearest-neighbour scaling with the same stepping.
void ScaleTexture(int newWidth, int newHeight, uint32_t* dst, int width, int height, const uint32_t* src);
