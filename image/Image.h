// Image utilities: the bitmap class CDib, PNG <-> BMP conversion with the two
// exports of the converter library, and the conversion of texture images to
// power-of-two 24-bit bitmaps.
#pragma once

#include "image/Bmp24.h"
#include "image/ConvertTextureImage.h"
#include "image/DecodeImage.h"
#include "image/Dib.h"
#include "image/DibFile.h"
#include "image/ImgSyn.h"
#include "image/PngCodec.h"
#include "image/PngToBmp.h"
