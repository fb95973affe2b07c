/*
 * Provides an output stream over a file descriptor, either a file it opens or standard output.
 * Text gathers in pending and is written when the stream is flushed or closed; the first error is
 * kept and stops further output.
 */
#include "app/TraceOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace app {

TraceOutput::TraceOutput(const std::string& path) : stream_(&buf_) {
    if (path == "-") {
        buf_.fd = STDOUT_FILENO;
    } else {
        buf_.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (buf_.fd < 0) throw std::runtime_error(std::strerror(errno));
        buf_.owned = true;
    }
}

TraceOutput::~TraceOutput() {
    close();
}

bool TraceOutput::closedPipe() const {
    return buf_.error == EPIPE;
}

void TraceOutput::close() {
    stream_.flush();
    if (buf_.owned && buf_.fd >= 0) {
        if (::close(buf_.fd) != 0 && buf_.error == 0) buf_.error = errno;
        // With fd at -1, a second close(), such as the destructor's, closes nothing.
        buf_.fd = -1;
    }
}

TraceOutput::FdBuf::int_type TraceOutput::FdBuf::overflow(int_type c) {
    if (error) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) pending.push_back(char(c));
    return traits_type::not_eof(c);
}

std::streamsize TraceOutput::FdBuf::xsputn(const char* s, std::streamsize n) {
    if (error) return 0;
    pending.append(s, size_t(n));
    return n;
}

int TraceOutput::FdBuf::sync() {
    size_t done = 0;
    while (!error && done < pending.size() && fd >= 0) {
        // One write may take only part: if it takes 6 of 10 bytes, done becomes 6 and the next
        // call offers the last 4.
        const ssize_t n = ::write(fd, pending.data() + done, pending.size() - done);
        if (n > 0)
            done += size_t(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            error = n < 0 ? errno : EIO;
    }
    pending.clear();
    return error ? -1 : 0;
}

}  // namespace app
