#pragma once
// The pictures the input elements ship with (switch models, slider knobs, potentiometer faces,
// the return key), drawn by tools/draw_resources at build time and compiled into the library,
// and the picture helpers the input elements share.
#include <QByteArray>
#include <QImage>
#include <QString>

class TReader;
class TWriter;

// The stock picture of that name ("12100", "VSLIDER", "POTI3"); an empty picture when the
// program has none of that name.
QImage InputPicture(const QString& name);

// The picture with every pixel of its top-left pixel's colour made transparent; an empty
// picture stays empty.
QImage TransparentByCorner(const QImage& picture);

// A complete bitmap file image of the picture; an empty picture gives a bitmap file of 0 x 0
// pixels, so that a record always holds a file its reader can skip.
QByteArray BmpFileImage(const QImage& picture);
// Writes the picture's bitmap file image raw into the writer's stream.
void WriteBmp(TWriter& writer, const QImage& picture);
// Reads exactly one bitmap file image from the reader's stream, by the size its header
// declares, and decodes it (an undecodable file gives an empty picture). Throws EReadError
// when the header is not a bitmap file header or declares more bytes than the stream holds.
QImage ReadBmp(TReader& reader);
