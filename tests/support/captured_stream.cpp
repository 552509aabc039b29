/*
 * Backs a stdio stream with a randomly named file in the temporary directory. Reading back flushes
 * the stream first and then looks at the file by its path, since bytes still in the stdio buffer
 * would be missing there.
 */
#include "captured_stream.h"

#include <random>
#include <stdexcept>

#include "temp_dir.h"

namespace kobiran {

CapturedStream::CapturedStream() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && stream_ == nullptr; ++attempt) {
        // 15 characters of prefix, 12 hex digits from the 48-bit mask and the terminator take 28
        // of the 40.
        char name[40];
        std::snprintf(name, sizeof name, "kobiran-stream-%012llx",
                      static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        path_ = base / name;
        if (std::filesystem::exists(path_)) continue;
        stream_ = std::fopen(path_.string().c_str(), "w+b");
    }
    if (stream_ == nullptr) throw std::runtime_error("cannot make a captured stream");
}

CapturedStream::~CapturedStream() {
    std::fclose(stream_);
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

std::string CapturedStream::text() const {
    std::fflush(stream_);
    return read_file(path_);
}

long CapturedStream::size() const {
    std::fflush(stream_);
    std::error_code error;
    const auto bytes = std::filesystem::file_size(path_, error);
    return error ? 0 : static_cast<long>(bytes);
}

}  // namespace kobiran
