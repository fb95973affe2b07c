/*
 * Turns the text of a physics settings file into layer names and a bit matrix of which layers
 * collide, and answers lookups on both. Loading picks the path and reads the text, then parsing
 * starts from the engine's defaults, overlays the declared names and lastly clears the bits of
 * ignored pairs. A fault throws before the result is returned, so a caller gets a complete table
 * or none.
 */
#include "engine/physics/PhysicsLayers.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/AssetFile.h"

namespace eng {

PhysicsLayers::PhysicsLayers() {
    names[kLayerDefault] = "Default";
    names[kLayerIgnoreRaycast] = "Ignore Raycast";
    // Sets each layer's bit for itself too, so parsing only ever has to clear bits.
    matrix.fill(kAllLayers);
}

int PhysicsLayers::find(std::string_view name) const {
    // Unnamed layers hold empty strings, so without this test an empty name would match the first
    // of them, layer 1 by default.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (names[size_t(i)] == name) return i;
    return -1;
}

bool PhysicsLayers::collide(int a, int b) const {
    // Also keeps the shift below within 0-31; shifting a 32-bit value further is undefined.
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return (matrix[size_t(a)] >> b) & 1u;
}

void PhysicsLayers::setCollision(int a, int b, bool on) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount)
        throw std::out_of_range("layers must be in 0-31");
    // Row x holds bit y, so both orders are written to keep the matrix symmetric: turning off 3
    // and 0 clears bit 0 of row 3 and bit 3 of row 0. With a equal to b the second write changes
    // nothing.
    auto set = [&](int x, int y) {
        if (on)
            matrix[size_t(x)] |= 1u << y;
        else
            matrix[size_t(x)] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
}

std::string physicsSettingsPath(const std::string& assetsDir) {
    return assetsDir + "/settings/physics.json";
}

namespace {

// A layer number written as a key: "0" to "31", nothing else.
int layerNumber(const std::string& key) {
    // Two digits at most keep n at 99 or less, so the sum cannot overflow.
    if (key.empty() || key.size() > 2) return -1;
    int n = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    // Refuses "07", leaving one spelling per layer; "0" itself is one character and passes.
    if (key.size() == 2 && key[0] == '0') return -1;
    return n < kLayerCount ? n : -1;
}

}  // namespace

PhysicsLayers parsePhysicsLayers(const std::string& text, const std::string& file) {
    const Json json = parseJsonText(text, file);
    if (!json.is_object()) throw AssetError(file, "", "expected a JSON object");
    PhysicsLayers out;
    const Json* ignore = nullptr;
    for (auto& [key, value] : json.items()) {
        if (key.rfind("//", 0) == 0) continue;  // a comment
        if (key == "layers") {
            if (!value.is_object())
                throw AssetError(file, "/layers", "expected an object of layer number: name");
            for (auto& [number, name] : value.items()) {
                const std::string at = jsonPointer("/layers", number);
                const int layer = layerNumber(number);
                if (layer < 0)
                    throw AssetError(
                        file, at,
                        "a layer is a whole number 0-31, not \"" + excerpt(number) + "\"");
                if (!name.is_string() || name.get<std::string>().empty())
                    throw AssetError(file, at, "expected the layer's name, a non-empty string");
                const std::string n = name.get<std::string>();
                // The search covers default names as well as those read so far. Repeating a
                // layer's own name, such as "Default" for 0, is accepted.
                const int other = out.find(n);
                if (other >= 0 && other != layer)
                    throw AssetError(file, at,
                                     "layer " + std::to_string(other) + " is named \"" +
                                         excerpt(n) + "\" already");
                out.names[size_t(layer)] = n;
            }
        } else if (key == "ignoreCollisions") {
            if (!value.is_array())
                throw AssetError(file, "/ignoreCollisions",
                                 "expected an array of pairs of layer names");
            // Points into `json`, which lives until the function returns.
            ignore = &value;
        } else {
            throw AssetError(
                file, jsonPointer("", key),
                "unknown key \"" + excerpt(key) + "\" (expected layers or ignoreCollisions)");
        }
    }
    // Pairs name layers, so they are read once every name is known.
    if (ignore)
        for (size_t i = 0; i < ignore->size(); ++i) {
            const Json& pair = (*ignore)[i];
            const std::string at = jsonPointer("/ignoreCollisions", i);
            if (!pair.is_array() || pair.size() != 2)
                throw AssetError(file, at, "expected a pair of layer names");
            int layers[2];
            for (size_t k = 0; k < 2; ++k) {
                const std::string atName = jsonPointer(at, k);
                if (!pair[k].is_string()) throw AssetError(file, atName, "expected a layer name");
                layers[k] = out.find(pair[k].get<std::string>());
                if (layers[k] < 0)
                    throw AssetError(
                        file, atName,
                        "no layer named \"" + excerpt(pair[k].get<std::string>()) + "\"");
            }
            // Naming one layer twice stops it colliding with itself; a repeated pair is harmless.
            out.setCollision(layers[0], layers[1], false);
        }
    return out;
}

PhysicsLayers loadPhysicsLayers(const std::string& assetsDir) {
    if (assetsDir.empty()) return {};
    const std::string path = physicsSettingsPath(assetsDir);
    // With an error code, exists() returns false instead of throwing, so a path that cannot be
    // examined yields the defaults.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {};
    return parsePhysicsLayers(readAssetText(path), path);
}

}  // namespace eng
