// PNG decoding over libpng. Every image comes out as 8-bit RGBA, whatever its colour
// type and bit depth (palette, grey, grey with alpha, RGB, 16-bit, transparency chunk).
#pragma once

#include <png.h>

struct kvPNGFile {
    bool failed = false;
    const unsigned char* data = nullptr;
    int size = 0;
    int cursor = 0;
    int width = 0;
    int height = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    unsigned char* pixels = nullptr;  // height * rowBytes, managed block
    png_bytep* rows = nullptr;        // row pointers into pixels, managed block
    int rowBytes = 0;
};

// The one decoded image, held between ReadPNGFile and FreePNGFile.
extern kvPNGFile* g_pPNGFile;

// Decodes the data (or hands back the image already held) as RGBA rows, top first;
// null with width and height -1 on failure. Release it with FreePNGFile.
unsigned char* ReadPNGFile(const void* data, int size, int* width, int* height, bool allowScale);
void FreePNGFile();

bool ReadPNG(kvPNGFile* file);
void FreePNG(kvPNGFile* file);

// Reads only the header: the image size, or false.
bool ReadPNGSize(const unsigned char* data, int size, int* width, int* height);
