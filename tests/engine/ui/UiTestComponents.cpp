/*
 * Gives the fixture's components their type descriptions; Counter's three operations get the names
 * scene files bind them by.
 */
#include "UiFixture.h"
#include "engine/core/TypeInfo.h"

namespace uitest {

void PointerLog::describe(eng::TypeBuilder<PointerLog>&) {}
WS_COMPONENT_IMPL(PointerLog)

void Counter::describe(eng::TypeBuilder<Counter>& b) {
    b.op("Ping", &Counter::Ping);
    b.op("Add", &Counter::Add);
    b.op("SetFlag", &Counter::SetFlag);
}
WS_COMPONENT_IMPL(Counter)

}  // namespace uitest
