// Whether a drawing element shows, and why not: hidden itself, or on a
// hidden tag.
#pragma once

#include "sketchup/api/SketchUpApi.h"

namespace k2x {

enum class Visibility { Shown, Hidden, OnHiddenTag };

// Null elements are shown; hidden itself comes before the tag. With
// `layer0Exception` a hidden tag named Layer0 (any case) still shows the
// element. `layer` receives the element's tag.
Visibility VisibilityOf(SUDrawingElementHandle element, bool layer0Exception, SULayerHandle& layer);

} // namespace k2x
