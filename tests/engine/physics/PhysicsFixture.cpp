#include "PhysicsFixture.h"

namespace phystest {

void TriggerLog::describe(eng::TypeBuilder<TriggerLog>& b) {
    (void)b;
}
WS_COMPONENT_IMPL(TriggerLog)

}  // namespace phystest
