// The screen recorder's movie mode on a real X server (Xvfb) of 1920 x 1080,
// with a media-core "microphone" playing a tone from a WAV file: the movie
// ffprobe reads is 1280 x 720 H.264 with an AAC sound track; a pause and a
// resume keep recording into the same movie, and without a microphone the
// movie has pictures alone.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "monitoring/RTScreenRecorder.h"
#include "sipengine/media/FileSoundDevice.h"
#include "sipengine/media/WavFile.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/Xvfb.h"

namespace monitoringtest {
namespace {

// A second of a 440 Hz tone at 16 kHz.
std::filesystem::path toneFile(const std::filesystem::path& folder)
{
    const std::filesystem::path path = folder / "tone.wav";
    lumoro::media::WavWriter writer;
    std::string error;
    if (!writer.open(path, 16000, error)) return {};
    std::vector<int16_t> samples(16000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(8000 * std::sin(2 * M_PI * 440 * double(i) / 16000));
    writer.write(samples.data(), samples.size());
    writer.close();
    return path;
}

// "codec_name,codec_type,width,height" per stream, as ffprobe reads the file.
std::string streamsOf(const std::filesystem::path& movie)
{
    return testsupport::runCommand("ffprobe -v error -show_entries stream=codec_type,codec_name,width,height -of "
                                   "csv=p=0 '" + movie.string() + "'")
        .output;
}

class RTScreenRecorderMovieTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::Xvfb::available()) GTEST_SKIP() << "Xvfb is not installed";
        if (testsupport::runCommand("command -v ffprobe").status != 0) GTEST_SKIP() << "ffprobe is not installed";
        ASSERT_TRUE(x.start(1920, 1080)) << x.error();
    }
    // Records until `pictures` more pictures went into the movie.
    bool recordPictures(lumoro::RTScreenRecorder& recorder, int pictures)
    {
        const int until = recorder.moviePictures() + pictures;
        return testsupport::pumpUntil([&] { return recorder.moviePictures() >= until; });
    }

    testsupport::Xvfb x;
    testsupport::TempDir folder;
};

TEST_F(RTScreenRecorderMovieTest, TheMovieIs1280x720WithTheMicrophonesSound)
{
    const auto tone = toneFile(folder.path());
    ASSERT_FALSE(tone.empty());
    const auto movie = folder.path() / "screen.mp4";
    lumoro::RTScreenRecorder recorder(movie, std::make_shared<lumoro::media::FileSoundDevice>(tone, ""),
                                      plat::DesktopSources::forDisplay(x.display()));
    EXPECT_TRUE(recorder.isMovie());
    ASSERT_TRUE(recorder.startRecording());
    EXPECT_TRUE(recorder.isRecording());
    ASSERT_TRUE(recordPictures(recorder, 10));
    EXPECT_TRUE(recorder.pauseRecording());
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_TRUE(recorder.resumeRecording());
    EXPECT_TRUE(recorder.isRecording());
    ASSERT_TRUE(recordPictures(recorder, 10));
    ASSERT_TRUE(recorder.stopRecording());
    EXPECT_FALSE(recorder.isRecording());

    const std::string streams = streamsOf(movie);
    EXPECT_NE(streams.find("h264,video,1280,720"), std::string::npos) << streams;
    EXPECT_NE(streams.find("aac,audio"), std::string::npos) << streams;
    const auto frames = testsupport::runCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                                "stream=nb_read_frames -of csv=p=0 '" + movie.string() + "'");
    EXPECT_GE(std::atoi(frames.output.c_str()), 15) << frames.output;
}

TEST_F(RTScreenRecorderMovieTest, WithoutAMicrophoneTheMovieHasPicturesAloneAndAStartRecordsItAnew)
{
    const auto movie = folder.path() / "screen.mov";
    lumoro::RTScreenRecorder recorder(movie, nullptr, plat::DesktopSources::forDisplay(x.display()));
    ASSERT_TRUE(recorder.startRecording());
    ASSERT_TRUE(recordPictures(recorder, 5));
    recorder.stopRecording();
    const auto firstSize = std::filesystem::file_size(movie);
    std::string streams = streamsOf(movie);
    EXPECT_EQ(streams, "h264,video,1280,720\n");
    // The same file, recorded anew: only the second recording's pictures are in it.
    ASSERT_TRUE(recorder.startRecording());
    ASSERT_TRUE(recordPictures(recorder, 2));
    recorder.stopRecording();
    streams = streamsOf(movie);
    EXPECT_EQ(streams, "h264,video,1280,720\n");
    EXPECT_GT(firstSize, 0u);
    const auto frames = testsupport::runCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                                "stream=nb_read_frames -of csv=p=0 '" + movie.string() + "'");
    EXPECT_LT(std::atoi(frames.output.c_str()), 5) << frames.output;
}

}  // namespace
}  // namespace monitoringtest
