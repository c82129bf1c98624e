/*
 * Decides how a drawing element shows, reporting its tag on the way. Queries that fail leave the
 * defaults: not hidden, and a visible tag.
 */
#include "convert/ElementVisibility.h"

#include "convert/SketchUpString.h"
#include "platform/AsciiCase.h"

#include <string>

namespace k2x {

Visibility VisibilityOf(SUDrawingElementHandle element, bool layer0Exception, SULayerHandle& layer)
{
    // Cleared first, so a null element or a failed lookup hands back a null tag.
    layer = SULayerHandle{};
    if (element.ptr == nullptr) {
        return Visibility::Shown;
    }
    bool notHidden = true;
    bool hidden = false;
    if (SUDrawingElementGetHidden(element, &hidden) == SU_OK) {
        notHidden = !hidden;
    }
    bool layerShown = true;
    if (SUDrawingElementGetLayer(element, &layer) == SU_OK && layer.ptr != nullptr) {
        bool visible = true;
        if (SULayerGetVisibility(layer, &visible) == SU_OK) {
            layerShown = visible;
        }
        if (!layerShown && layer0Exception) {
            std::u16string name = ReadSketchUpString([&](SUStringHandle s) { return SULayerGetName(layer, s); });
            if (name.empty()) {
                // An unnamed tag is compared as _none_, so it never counts as Layer0.
                name = u"_none_";
            }
            if (platform::EqualsIgnoringAsciiCase(name, u"layer0")) {
                layerShown = true;
            }
        }
    }
    // Checked last, so the tag is filled in even for an element that is hidden itself.
    if (!notHidden) {
        return Visibility::Hidden;
    }
    return layerShown ? Visibility::Shown : Visibility::OnHiddenTag;
}

} // namespace k2x
