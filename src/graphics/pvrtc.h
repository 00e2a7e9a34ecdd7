// Decoding of PVRTC (version 1) texel data, 2 or 4 bits per texel, to 8-bit RGBA.
#pragma once

// Returns the bytes of texel data a width x height PVRTC image takes.
unsigned PVRTCDataSize(bool twoBit, int width, int height);

// width and height are powers of two; data holds PVRTCDataSize bytes; rgba gets
// width * height * 4 bytes, rows top first.
void PVRTCDecompress(const unsigned char* data, bool twoBit, int width, int height, unsigned char* rgba);
