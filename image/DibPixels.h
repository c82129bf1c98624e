// Turning a bitmap of any supported bit count into blue-green-red pixels.
#pragma once

#include "image/BgrImage.h"
#include "image/Dib.h"

#include <optional>

namespace image {

// Nothing when the bitmap has no pixels or a pixel names a colour-table entry
// the table does not have.
std::optional<BgrImage> DibToBgrImage(const CDib& dib);

} // namespace image
