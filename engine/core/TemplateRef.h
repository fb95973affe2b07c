#pragma once
#include <string>

#include "engine/core/Handle.h"

namespace eng {

class Object;

// A template: a dormant object tree that the scene copies on request.
struct TemplateRef {
    Ref<Object> root;
    std::string name;
    explicit operator bool() const { return bool(root); }
};

}  // namespace eng
