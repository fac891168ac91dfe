#pragma once
// The picture taker the registration and account photos come from: shown
// for a window, it ends once with a return code (1 when a picture was
// taken) and the picture, no larger than the output limit. The default one
// lets the user choose a picture file through the host's open panel; a file
// that is not a picture is refused with an alert and ends the sheet with
// code 0. Cancelling the panel ends nothing. While the program has a camera
// (PictureCamera), it first asks whether to take a still with it or to
// choose a file; a camera that then gives no still is told in an alert and
// ends nothing.

#include <functional>
#include <memory>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace plat {
class Window;
}

namespace lumoro {

class PictureTaker {
public:
    static constexpr int kReturnCancel = 0;
    static constexpr int kReturnOK = 1;

    struct Options {
        bool showEffects = true;
        plat::Size outputImageMaxSize{640, 640};
        // Offer the camera beside the file when there is one.
        bool offerCamera = true;
    };
    using Completion = std::function<void(int returnCode, plat::ImagePtr picture)>;

    virtual ~PictureTaker() = default;
    // The installed picture taker, or the file-choosing one.
    static PictureTaker& shared();
    static void install(std::shared_ptr<PictureTaker> taker);

    virtual void beginPictureTakerSheet(plat::Window* window, const Options& options, Completion completion);

    // The picture of the file scaled to fit `maxSize` (kept when it fits);
    // none when the file holds no picture.
    static plat::ImagePtr loadPicture(const std::string& path, plat::Size maxSize);
    // The picture scaled to fit `maxSize` (kept when it fits).
    static plat::ImagePtr fitted(const plat::ImagePtr& picture, plat::Size maxSize);

private:
    static void chooseFile(const Options& options, Completion completion);
    static void takeStill(const Options& options, Completion completion);
};

}  // namespace lumoro
