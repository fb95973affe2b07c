#pragma once
// Reading asset files: scene files, templates, animator controllers, input
// scripts. Every fault is an AssetError naming the file, and where in it when
// that is known, so a designer sees at once what to fix.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/AssetError.h"
#include "engine/core/Json.h"

namespace eng {

// Larger files are refused before they are read: no asset of the game comes
// near it, and a stray huge file should fail at once rather than fill memory.
inline constexpr size_t kMaxAssetFileBytes = size_t(32) << 20;
// JSON nested deeper than this is refused. A scene file nests two levels per
// level of objects, so designers never meet it; it keeps every reader that walks
// the tree recursively far from the end of the stack.
inline constexpr size_t kMaxJsonDepth = 256;

// The whole file. A missing file, a folder, an unreadable or over-large file
// throw AssetError(path, "", message).
std::string readAssetText(const std::string& path);

// `base` + "/" + key, with '~' and '/' escaped as JSON pointers want.
std::string jsonPointer(const std::string& base, std::string_view key);
std::string jsonPointer(const std::string& base, size_t index);

// Parses JSON text. Syntax errors (with line and column), numbers too large for
// a double, keys given twice in one object and nesting deeper than kMaxJsonDepth
// throw AssetError naming `fileName` (and the pointer, but for syntax errors).
Json parseJsonText(const std::string& text, const std::string& fileName);
// readAssetText, then parseJsonText.
Json readJsonFile(const std::string& path);

// excerpt(text, maxChars), the quoting of file text in messages, is declared with
// AssetError.

// A finite decimal number making up all of `s`: a leading '+' is allowed; hex,
// inf, nan, blanks and numbers beyond a double's range are not.
bool parseFiniteNumber(std::string_view s, double& out);

}  // namespace eng
