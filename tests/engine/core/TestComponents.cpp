/*
 * Registers Recorder's fields and operations by name, which lets the timer tests invoke "Tick" by
 * string and see "SetSpeed" refused for taking an argument.
 */
#include "TestComponents.h"

#include "engine/core/TypeInfo.h"

namespace coretest {

void Recorder::describe(eng::TypeBuilder<Recorder>& b) {
    b.field("speed", &Recorder::speed)
        .field("target", &Recorder::target)
        .field("targets", &Recorder::targets)
        .field("tagName", &Recorder::tagName)
        .op("Tick", &Recorder::Tick)
        .op("UseTarget", &Recorder::UseTarget)
        .op("SetSpeed", &Recorder::SetSpeed);
}
WS_COMPONENT_IMPL(Recorder)

}  // namespace coretest
