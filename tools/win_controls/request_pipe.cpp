#include "request_pipe.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kps::win_controls {
namespace {

constexpr size_t kLongestLine = 1024;

}  // namespace

RequestPipe::RequestPipe() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

RequestPipe::~RequestPipe() {
    SecureZeroMemory(buffer_.data(), buffer_.size());
}

bool RequestPipe::fill() {
    if (begin_ == end_) begin_ = end_ = 0;
    if (end_ == buffer_.size()) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        SecureZeroMemory(buffer_.data() + (end_ - begin_), begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    const int count =
        _read(_fileno(stdin), buffer_.data() + end_, static_cast<unsigned>(buffer_.size() - end_));
    if (count <= 0) return false;
    end_ += static_cast<size_t>(count);
    return true;
}

bool RequestPipe::read_line(std::string& line) {
    line.clear();
    for (;;) {
        while (begin_ < end_) {
            const char c = buffer_[begin_];
            buffer_[begin_++] = '\0';
            if (c == '\n') return true;
            if (line.size() == kLongestLine) return false;
            line.push_back(c);
        }
        if (!fill()) return false;
    }
}

bool RequestPipe::read_bytes(char* out, size_t count) {
    size_t taken = 0;
    while (taken < count) {
        if (begin_ == end_ && !fill()) return false;
        const size_t step = std::min(count - taken, end_ - begin_);
        std::memcpy(out + taken, buffer_.data() + begin_, step);
        SecureZeroMemory(buffer_.data() + begin_, step);
        begin_ += step;
        taken += step;
    }
    return true;
}

void RequestPipe::reply(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace kps::win_controls
