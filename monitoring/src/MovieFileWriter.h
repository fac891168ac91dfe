#pragma once
// Writes a movie file with libavformat: an H.264 picture track of a fixed
// size (each picture given as 32-bit BGRA of any size is scaled to it) and,
// when a sound rate is given, an AAC track of mono 16-bit sound. Stamps are
// milliseconds from the start of the recording; the container follows the
// file's extension (MP4 when it names none libavformat knows).

#include <cstdint>
#include <memory>
#include <string>

namespace lumoro {

class MovieFileWriter {
public:
    MovieFileWriter();
    ~MovieFileWriter();
    MovieFileWriter(const MovieFileWriter&) = delete;
    MovieFileWriter& operator=(const MovieFileWriter&) = delete;

    // Replaces a file already there. `soundRate` 0: no sound track.
    bool open(const std::string& path, int width, int height, int soundRate, std::string& error);
    bool isOpen() const;
    bool writePicture(const uint8_t* bgra, unsigned width, unsigned height, unsigned stride, int64_t ms);
    bool writeSound(const int16_t* samples, size_t count);
    // Ends both tracks and writes the file's index.
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace lumoro
