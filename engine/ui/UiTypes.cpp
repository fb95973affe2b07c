/*
 * Adds the UI's ten component types to the registry it is handed, so that a loader using that
 * registry can recognise them; it keeps no state of its own.
 */
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PortraitLayout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/WorldImage.h"
#include "engine/ui/WorldLabel.h"

namespace eng {

void registerUiTypes(ComponentRegistry& r) {
    r.add<Canvas>();
    r.add<RectTransform>();
    r.add<PortraitLayout>();
    r.add<Image>();
    r.add<Panel>();
    r.add<Text>();
    r.add<Button>();
    r.add<Slider>();
    r.add<WorldLabel>();
    r.add<WorldImage>();
}

}  // namespace eng
