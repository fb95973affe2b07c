#pragma once
#include <stdexcept>
#include <string>

namespace eng {

// Thrown when a designer reference that was left empty (or whose object is gone)
// is used. The frame loop catches it around every step call, counts it and goes
// on with the next component, so a level with a missing link never crashes.
class MissingReference : public std::runtime_error {
public:
    explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace eng
