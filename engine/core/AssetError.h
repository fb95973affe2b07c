#pragma once
// The error every asset reader throws: the file, the JSON pointer of the fault
// and what is wrong.
#include <stdexcept>
#include <string>

namespace eng {

// A fault in an asset: names the file and the JSON pointer of the fault.
class AssetError : public std::runtime_error {
public:
    AssetError(const std::string& file, const std::string& pointer, const std::string& msg)
        : std::runtime_error(file + ": " + (pointer.empty() ? std::string("/") : pointer) + ": " +
                             msg),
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
