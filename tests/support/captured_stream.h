#pragma once
// A stdio stream whose bytes a test reads back: a file of its own in the
// temporary directory, so it works the same on every platform.
#include <cstdio>
#include <filesystem>
#include <string>

namespace kobiran {

class CapturedStream {
  public:
    CapturedStream();
    ~CapturedStream();
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    /// The stream to hand to the code under test.
    std::FILE* stream() { return stream_; }
    /// Every byte written so far.
    std::string text() const;
    /// How many bytes have been written so far.
    long size() const;

  private:
    std::filesystem::path path_;
    std::FILE* stream_ = nullptr;
};

}  // namespace kobiran
