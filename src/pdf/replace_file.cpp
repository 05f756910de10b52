#include "pdf/replace_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace kps::pdf {
namespace {

std::string system_text(int error) {
    return std::system_category().message(error);
}

// Unique within the process (counter) and across processes (pid); hidden by its leading dot,
// and short whatever the final name's length.
std::filesystem::path temporary_beside(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temporary = path;
    temporary.replace_filename(fmt::format(".kps-{}-{}.tmp", ::getpid(), counter.fetch_add(1)));
    return temporary;
}

class TemporaryFile {
  public:
    explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!kept_) ::unlink(path_.c_str());
    }

    bool is_open() const { return fd_ >= 0; }

    int write_all(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return 0;
    }

    // Some file systems (network shares among them) report a failed write only here.
    int close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0 ? 0 : errno;
    }

    int rename_to(const std::filesystem::path& target) {
        if (::rename(path_.c_str(), target.c_str()) != 0) return errno;
        kept_ = true;
        return 0;
    }

  private:
    std::filesystem::path path_;
    int fd_ = -1;
    bool kept_ = false;
};

}  // namespace

std::expected<void, ReplaceFileError> replace_file(const std::filesystem::path& path,
                                                   std::string_view bytes) {
    using Stage = ReplaceFileError::Stage;
    if (path.filename().empty()) {
        return std::unexpected(ReplaceFileError{Stage::create, system_text(EISDIR)});
    }
    TemporaryFile file(temporary_beside(path));
    if (!file.is_open())
        return std::unexpected(ReplaceFileError{Stage::create, system_text(errno)});
    if (const int error = file.write_all(bytes)) {
        return std::unexpected(ReplaceFileError{Stage::write, system_text(error)});
    }
    if (const int error = file.close()) {
        return std::unexpected(ReplaceFileError{Stage::write, system_text(error)});
    }
    if (const int error = file.rename_to(path)) {
        return std::unexpected(ReplaceFileError{Stage::create, system_text(error)});
    }
    return {};
}

}  // namespace kps::pdf
