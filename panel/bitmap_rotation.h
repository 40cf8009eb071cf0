#pragma once
// Quarter and half turns of pictures. The quarter turn works on the picture's bitmap file form,
// so a palette picture keeps its bit depth and palette (1, 2, 4, 8, 16, 24 and 32 bits).
#include <QByteArray>
#include <QImage>

// A quarter turn counter-clockwise of a complete bitmap file (BMP with a BITMAPINFOHEADER or a
// later header): the pixel at (x, y) of a W x H picture (y from the top) goes to (y, W - 1 - x)
// of the H x W result. Headers and palette are kept, width and height exchanged, the image
// size field set to 0. Returns false and leaves bmp unchanged when it is no such file or is
// truncated or compressed.
bool RotateBmpFileLeft(QByteArray& bmp);

// The same turns on a picture; each replaces the picture by a new one.
void RotateBitmapLeft(QImage& bitmap);
// Left turn followed by a half turn.
void RotateBitmapRight(QImage& bitmap);
// Both axes reversed.
void RotateBitmap180(QImage& bitmap);
