/*
 * Gives the test components their scene file spelling: each describe() pairs a JSON key with a
 * member, and the enum table pairs a word with each value of Kind.
 */
#include "LoaderComponents.h"

#include "engine/core/TypeInfo.h"

namespace eng {
template <>
struct EnumNames<loadertest::Kind> {
    static const std::vector<std::pair<const char*, loadertest::Kind>>& get() {
        static const std::vector<std::pair<const char*, loadertest::Kind>> names{
            {"fly", loadertest::Kind::fly},
            {"ladybug", loadertest::Kind::ladybug},
            {"cricket", loadertest::Kind::cricket}};
        return names;
    }
};
}  // namespace eng

namespace loadertest {

// targetSetAtCreate and speedAtCreate are left out on purpose of the field list: the creation hook
// writes them, and a scene file that named one would be refused for an unknown field.
void Probe::describe(eng::TypeBuilder<Probe>& b) {
    b.caption("MAIN SETUP")
        .field("speed", &Probe::speed)
        .field("count", &Probe::count)
        .field("flag", &Probe::flag)
        .field("label", &Probe::label)
        .field("offset", &Probe::offset)
        .field("tint", &Probe::tint)
        .field("kind", &Probe::kind)
        .field("prices", &Probe::prices)
        .caption("Objects")
        .field("target", &Probe::target)
        .field("peer", &Probe::peer)
        .field("points", &Probe::points)
        .field("spawn", &Probe::spawn);
}
WS_COMPONENT_IMPL(Probe)

void Marker::describe(eng::TypeBuilder<Marker>& b) {
    b.field("value", &Marker::value);
}
WS_COMPONENT_IMPL(Marker)

}  // namespace loadertest
