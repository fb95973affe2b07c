/*
 * Turns a binding's names into a call on a live component. The names are looked up again at each
 * call, so a component destroyed since loading is noticed, and callBindings runs a list through
 * callBinding one guarded entry at a time.
 */
#include "engine/core/OpBinding.h"

#include "engine/core/MissingReference.h"
#include "engine/core/Scene.h"

namespace eng {

Component* findComponentNamed(Object& o, std::string_view typeName) {
    for (auto& c : o.components()) {
        if (c->destroyed()) continue;
        // Walks from the component's own type up through its bases.
        for (const TypeInfo* t = &c->type(); t; t = t->base)
            if (t->name == typeName) return c.get();
    }
    return nullptr;
}

bool callBinding(const OpBinding& b) {
    Object& target = b.target.require();
    Component* c = findComponentNamed(target, b.component);
    if (!c)
        throw MissingReference("missing reference (" + b.component + " on " + target.name + ")");
    const Operation* op = c->type().op(b.op);
    if (!op) return false;
    try {
        (*op)(*c, b.arg);
    } catch (const Json::exception&) {
        return false;  // the argument does not fit the operation
    }
    return true;
}

int callBindings(const Component& owner, const std::vector<OpBinding>& list) {
    const std::vector<OpBinding> copy = list;
    int failed = 0;
    for (const OpBinding& b : copy)
        owner.scene().guarded(&owner, [&] {
            // Only a false result is counted; a MissingReference leaves before the increment.
            if (!callBinding(b)) ++failed;
        });
    return failed;
}

}  // namespace eng
