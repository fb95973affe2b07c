#pragma once
// Where --trace writes: a file or standard output, written with write(2) so that a
// failed write is seen at once and its cause known. A failure stops further writes;
// the run then ends (see Session). A closed pipe (EPIPE: the reader, such as `head`,
// went away) is told apart from the rest (a full disk, an I/O error).
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace app {

class TraceOutput {
public:
    // "-" is standard output. Throws std::runtime_error when the file cannot be opened.
    explicit TraceOutput(const std::string& path);
    ~TraceOutput();
    TraceOutput(const TraceOutput&) = delete;
    TraceOutput& operator=(const TraceOutput&) = delete;

    std::ostream& stream() { return stream_; }
    // The errno of the first failed write or close, 0 while all went well.
    int error() const { return buf_.error; }
    bool closedPipe() const;
    // Writes what is buffered and closes the file; the error, if any, is kept.
    void close();

private:
    struct FdBuf : std::streambuf {
        int fd = -1;
        bool owned = false;
        int error = 0;
        std::string pending;
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        int sync() override;
    };
    FdBuf buf_;
    std::ostream stream_;
};

}  // namespace app
