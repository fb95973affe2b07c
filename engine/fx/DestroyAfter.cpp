#include "engine/fx/DestroyAfter.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"

namespace eng {

void DestroyAfter::describe(TypeBuilder<DestroyAfter>& b) {
    b.field("seconds", &DestroyAfter::seconds);
}
WS_COMPONENT_IMPL(DestroyAfter)

void DestroyAfter::onCreate() {
    start_ = time().time;
}

float DestroyAfter::elapsed() const {
    return float(time().time - start_);
}

void DestroyAfter::onFrame() {
    // A little slack so that 3 s of 1/60 s frames end on frame 180, not 181.
    if (elapsed() + 1e-4f >= seconds) scene().destroy(object());
}

void destroyAfter(Object& obj, float seconds) {
    DestroyAfter* d = obj.get<DestroyAfter>();
    if (!d) d = &obj.add<DestroyAfter>();
    d->seconds = seconds;
}

}  // namespace eng
