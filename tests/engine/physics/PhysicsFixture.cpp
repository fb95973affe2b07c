/*
 * Holds TriggerLog's out-of-line definitions; its describe registers no fields.
 */
#include "PhysicsFixture.h"

#include "engine/core/TypeInfo.h"

namespace phystest {

void TriggerLog::describe(eng::TypeBuilder<TriggerLog>& b) {
    (void)b;
}
WS_COMPONENT_IMPL(TriggerLog)

}  // namespace phystest
