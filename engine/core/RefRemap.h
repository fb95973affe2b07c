#pragma once
#include <cstdint>
#include <unordered_map>

namespace eng {

class Object;
class Component;

// Old-to-new mapping used when a template is copied.
struct RefRemap {
    std::unordered_map<uint32_t, Object*> objects;
    std::unordered_map<uint32_t, Component*> components;
};

}  // namespace eng
