/*
 * Gets a picture from the user, as a camera still or a chosen file, and passes it to a completion,
 * scaled down to a maximum size. beginPictureTakerSheet asks which source to use when the options
 * offer a camera and one is usable; otherwise it goes straight to the file panel. Both routes put
 * their result through fitted, so the same size limit applies to either. The instance that shared
 * returns can be replaced with install; until then a built-in one serves.
 */
#include "account/registration/PictureTaker.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "account/common/LocalizedText.h"
#include "account/registration/PictureCamera.h"
#include "foundation/FileUtils.h"
#include "foundation/FileUtilsHost.h"
#include "platform/core/Log.h"
#include "platform/ui/GraphicsContext.h"
#include "uikit/screens/BlockAlert.h"
#include "uikit/screens/KeptUntilDone.h"

namespace lumoro {
namespace {

std::mutex gLock;
std::shared_ptr<PictureTaker> gInstalled;

const std::vector<std::string>& pictureTypes() {
    static const std::vector<std::string> types = {"png", "jpg", "jpeg", "gif", "bmp", "tif", "tiff", "webp"};
    return types;
}

}  // namespace

PictureTaker& PictureTaker::shared() {
    static PictureTaker fallback;
    std::lock_guard lock(gLock);
    return gInstalled ? *gInstalled : fallback;
}

void PictureTaker::install(std::shared_ptr<PictureTaker> taker) {
    std::lock_guard lock(gLock);
    gInstalled = std::move(taker);
}

plat::ImagePtr PictureTaker::loadPicture(const std::string& path, plat::Size maxSize) {
    plat::ImagePtr picture = plat::Image::fromFile(path);
    // An image that is invalid or has an empty side counts as no picture. The size check also
    // keeps fitted from dividing by zero.
    if (!picture || !picture->isValid() || picture->size().width <= 0 || picture->size().height <= 0) return nullptr;
    return fitted(picture, maxSize);
}

// Keeps the proportions and never enlarges: the smallest ratio wins, and 1.0 caps it. An 800 x 600
// picture with a 400 x 400 limit has ratios 0.5 and 0.667, so it becomes 400 x 300. A picture
// already within the limit comes back as the same object, not a copy.
plat::ImagePtr PictureTaker::fitted(const plat::ImagePtr& picture, plat::Size maxSize) {
    plat::Size size = picture->size();
    double scale = std::min({1.0, maxSize.width / size.width, maxSize.height / size.height});
    if (scale >= 1.0) return picture;
    auto scaled = plat::Image::make({std::floor(size.width * scale), std::floor(size.height * scale)});
    plat::GraphicsContext context(*scaled);
    picture->drawInRect(context, {{0, 0}, scaled->size()});
    return scaled;
}

void PictureTaker::beginPictureTakerSheet(plat::Window*, const Options& options, Completion completion) {
    if (!options.offerCamera || !PictureCamera::usable()) return chooseFile(options, std::move(completion));
    // Kept past its answer: the alert goes once the key or click that answered it is done with it.
    static KeptUntilDone<BlockAlert> questions;
    // The handler must name the alert to release it, yet it is built before the alert exists. This
    // shared slot is filled in once the alert is kept.
    auto shown = std::make_shared<BlockAlert*>(nullptr);
    auto alert = BlockAlert::alertWithMessageText(
        localizedText("Picture.TakeOrChoose"), localizedText("Picture.TakeOrChooseInfo"),
        [options, completion, shown](long code) {
            questions.release(*shown);
            if (code == plat::Alert::kFirstButtonReturn) takeStill(options, completion);
            else if (code == plat::Alert::kFirstButtonReturn + 1) chooseFile(options, completion);
        });
    *shown = questions.keep(alert);
    // The order of the buttons matters: the handler above takes the first as the camera and the
    // second as the file panel.
    alert->addButtonWithTitle(localizedText("Picture.Camera"));
    alert->addButtonWithTitle(localizedText("Picture.ChooseFile"));
    alert->addButtonWithTitle(localizedText("Cancel"));
    alert->show();
}

void PictureTaker::takeStill(const Options& options, Completion completion) {
    const plat::Size maxSize = options.outputImageMaxSize;
    auto taken = [maxSize, completion](plat::ImagePtr still) {
        if (!still) {
            LUM_LOG_WARN("the camera gave no still");
            FileUtilsHost::current()->alert(localizedText("Picture.NoCamera"), localizedText("Picture.NoCameraInfo"));
            return;
        }
        LUM_LOG_INFO("the picture taker took the camera's picture");
        if (completion) completion(kReturnOK, fitted(still, maxSize));
    };
    PictureCamera* camera = PictureCamera::usable();
    // The camera is looked up again, as it may have gone while the question was open. A camera
    // that refuses to start takes the same path as one that gave no still.
    if (!camera || !camera->take(taken)) taken(nullptr);
}

void PictureTaker::chooseFile(const Options& options, Completion completion) {
    // Shared by the copies of the callback, so a second path reported by the panel finds the flag
    // already set.
    auto answered = std::make_shared<bool>(false);
    plat::Size maxSize = options.outputImageMaxSize;
    FileUtils::showPanelWithTypes(pictureTypes(), [answered, maxSize, completion](const std::string& path) {
        if (*answered) return;  // one picture per sheet: the first file chosen
        *answered = true;
        plat::ImagePtr picture = loadPicture(path, maxSize);
        if (!picture) {
            LUM_LOG_WARN("chosen photo is not a picture: %s", path.c_str());
            FileUtilsHost::current()->alert(localizedText("Registration.NotAPicture"),
                                            localizedText("Registration.NotAPictureInfo"));
            if (completion) completion(kReturnCancel, nullptr);
            return;
        }
        LUM_LOG_INFO("the picture taker took the chosen picture");
        if (completion) completion(kReturnOK, picture);
    });
}

}  // namespace lumoro
