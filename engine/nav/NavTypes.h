#pragma once
// Registers the navigation components with the scene loader.
namespace eng {
class ComponentRegistry;
void registerNavTypes(ComponentRegistry& r);
}  // namespace eng
