#include "engine/core/AssetFile.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "engine/core/Chars.h"

namespace eng {

namespace fs = std::filesystem;

std::string readAssetText(const std::string& path) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (!fs::exists(st)) throw AssetError(path, "", "file not found");
    if (fs::is_directory(st)) throw AssetError(path, "", "cannot read file: it is a folder");
    // Opening a pipe waits for a writer, maybe for ever.
    if (fs::is_fifo(st) || fs::is_socket(st))
        throw AssetError(path, "", "cannot read file: it is a pipe, not a regular file");
    const std::string tooLarge =
        "file too large (at most " + std::to_string(kMaxAssetFileBytes >> 20) + " MB)";
    if (fs::is_regular_file(st) && fs::file_size(path, ec) > kMaxAssetFileBytes && !ec)
        throw AssetError(path, "", tooLarge);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw AssetError(path, "", "cannot read file");
    // Read in pieces, so that a device or a pipe that never ends fails too.
    std::string text;
    char buf[1 << 16];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, size_t(in.gcount()));
        if (text.size() > kMaxAssetFileBytes) throw AssetError(path, "", tooLarge);
    }
    if (in.bad()) throw AssetError(path, "", "cannot read file");
    return text;
}

std::string jsonPointer(const std::string& base, std::string_view key) {
    std::string out = base + "/";
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string jsonPointer(const std::string& base, size_t index) {
    return base + "/" + std::to_string(index);
}

std::string excerpt(std::string_view text, size_t maxChars) {
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (i >= maxChars) return out + "...";
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Whole UTF-8 characters stay as they are (names may be "Käfer").
        const size_t n = c >= 0xc2 && c <= 0xdf   ? 2
                         : c >= 0xe0 && c <= 0xef ? 3
                         : c >= 0xf0 && c <= 0xf4 ? 4
                                                  : 1;
        bool whole = n > 1 && i + n <= text.size();
        for (size_t k = 1; whole && k < n; ++k)
            whole = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
        if (whole) {
            out.append(text.substr(i, n));
            i += n;
        } else if (c >= 0x20 && c < 0x7f) {
            out += char(c);
            ++i;
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
            ++i;
        }
    }
    return out;
}

bool parseFiniteNumber(std::string_view s, double& out) {
    if (!s.empty() && s[0] == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s[0] == '-') return false;
    }
    auto [end, ec] = eng::fromChars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

namespace {

// "line L, column C" of the byte just before `consumed` bytes were read.
std::string lineAndColumn(const std::string& text, size_t consumed) {
    const size_t last = std::min(consumed > 0 ? consumed - 1 : 0, text.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < last; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return "line " + std::to_string(line) + ", column " + std::to_string(last - lineStart + 1);
}

// Builds the document from the parser's events, and checks on the way what the
// parser lets through: a key given twice, nesting too deep. It keeps a stack of
// the open objects and arrays, which gives the pointer of a fault.
class JsonBuilder {
public:
    JsonBuilder(Json& root, const std::string& text, const std::string& file)
        : root_(root), text_(text), file_(file) {}

    bool null() { return value(nullptr); }
    bool boolean(bool v) { return value(v); }
    bool number_integer(Json::number_integer_t v) { return value(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return value(v); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return value(v); }
    bool string(Json::string_t& v) { return value(std::move(v)); }
    bool binary(Json::binary_t& v) { return value(Json::binary(v)); }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(Json::string_t& k) {
        Open& top = open_.back();
        if (top.node->contains(k))
            throw AssetError(file_, pointer(k), "key '" + excerpt(k) + "' given twice");
        top.key = std::move(k);
        return true;
    }
    bool parse_error(std::size_t consumed, const std::string& token,
                     const nlohmann::detail::exception& e) {
        std::string detail = e.what();
        // nlohmann says "[json.exception.parse_error.101] parse error at line 2,
        // column 16: syntax error ..."; keep what follows the place.
        if (size_t col = detail.find(", column "); col != std::string::npos)
            detail = detail.substr(std::min(detail.size(), detail.find(": ", col) + 2));
        else if (size_t tag = detail.find("] "); tag != std::string::npos)
            detail = detail.substr(tag + 2);
        if (e.id == 406)  // a number too large for a double: say where it starts
            throw AssetError(
                file_, pointer({}),
                "number out of range at " +
                    lineAndColumn(text_, consumed - std::min(consumed, token.size()) + 1));
        throw AssetError(
            file_, "",
            "invalid JSON at " + lineAndColumn(text_, consumed) + ": " + excerpt(detail, 200));
    }

private:
    struct Open {
        Json* node;
        std::string key;  // objects: the member being read
    };

    // Where the next value goes.
    Json* slot() {
        if (open_.empty()) return &root_;
        Open& top = open_.back();
        if (top.node->is_array()) {
            top.node->push_back(nullptr);
            return &top.node->back();
        }
        return &(*top.node)[top.key];
    }
    bool value(Json v) {
        *slot() = std::move(v);
        return true;
    }
    bool open(Json v) {
        if (open_.size() >= kMaxJsonDepth)
            throw AssetError(file_, pointer({}),
                             "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        Json* s = slot();
        *s = std::move(v);
        // Pointers stay valid: a container only grows while it is the top one.
        open_.push_back({s, {}});
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    // The pointer of the value being read: of `key` in the top object when given,
    // else of the next value.
    std::string pointer(const std::optional<std::string>& key) const {
        std::string p;
        for (size_t i = 0; i < open_.size(); ++i) {
            const Open& o = open_[i];
            const bool last = i + 1 == open_.size();
            if (o.node->is_object())
                p = jsonPointer(p, last && key ? *key : o.key);
            else
                p = jsonPointer(p, o.node->size() - (last ? 0 : 1));
        }
        return p;
    }

    Json& root_;
    const std::string& text_;
    const std::string& file_;
    std::vector<Open> open_;
};

}  // namespace

Json parseJsonText(const std::string& text, const std::string& fileName) {
    Json root;
    JsonBuilder builder(root, text, fileName);
    Json::sax_parse(text, &builder);
    return root;
}

Json readJsonFile(const std::string& path) {
    return parseJsonText(readAssetText(path), path);
}

}  // namespace eng
