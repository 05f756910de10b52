// The helper's side of its pipe: requests come as lines on standard input, a text to set as a
// counted run of bytes after its line; replies go to standard output, flushed at once. Both
// streams are binary, so no byte is translated on the way.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kps::win_controls {

class RequestPipe {
  public:
    RequestPipe();
    RequestPipe(const RequestPipe&) = delete;
    RequestPipe& operator=(const RequestPipe&) = delete;
    ~RequestPipe();

    // The next line without its "\n"; false at the end of the input or for a line longer than
    // any request.
    bool read_line(std::string& line);
    // Exactly `count` bytes into `out`; false when the input ends first. The bytes are wiped
    // from the pipe's own buffer as they are taken.
    bool read_bytes(char* out, size_t count);

    // Writes `text` and flushes it.
    void reply(std::string_view text);

  private:
    bool fill();

    // Read straight from the descriptor rather than through stdio, whose buffer would keep a
    // copy of every text that passed.
    std::array<char, 4096> buffer_{};
    size_t begin_ = 0;
    size_t end_ = 0;
};

}  // namespace kps::win_controls
