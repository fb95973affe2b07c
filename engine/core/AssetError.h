#pragma once
// The error every asset reader throws: the file, the JSON pointer of the fault
// and what is wrong.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace eng {

// A piece of text fit to quote in a message: at most about `maxChars` bytes (then
// "..."); control bytes and bytes that are not UTF-8 written as \xNN. Text that is
// already fit comes back unchanged.
std::string excerpt(std::string_view text, size_t maxChars = 40);

// A fault in an asset: names the file and the JSON pointer of the fault. The message
// (what()) is one printable line whatever the file name, pointer and fault hold: a key
// "a\nb" or an escape sequence cannot break it or reach the terminal.
class AssetError : public std::runtime_error {
public:
    static constexpr size_t kMaxPart = 300;  // bytes of a file name or pointer shown

    AssetError(const std::string& file, const std::string& pointer, const std::string& msg)
        : std::runtime_error(excerpt(file, kMaxPart) + ": " +
                             (pointer.empty() ? std::string("/") : excerpt(pointer, kMaxPart)) +
                             ": " + excerpt(msg, 4 * kMaxPart)),
          file_(file),
          pointer_(pointer),
          message_(msg) {}
    const std::string& file() const { return file_; }
    const std::string& pointer() const { return pointer_; }
    const std::string& message() const { return message_; }

private:
    std::string file_, pointer_, message_;
};

}  // namespace eng
