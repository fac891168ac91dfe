#include "account/registration/PictureTaker.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "account/common/LocalizedText.h"
#include "foundation/FileUtils.h"
#include "foundation/FileUtilsHost.h"
#include "platform/core/Log.h"
#include "platform/ui/GraphicsContext.h"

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
    if (!picture || !picture->isValid() || picture->size().width <= 0 || picture->size().height <= 0) return nullptr;
    plat::Size size = picture->size();
    double scale = std::min({1.0, maxSize.width / size.width, maxSize.height / size.height});
    if (scale >= 1.0) return picture;
    auto scaled = plat::Image::make({std::floor(size.width * scale), std::floor(size.height * scale)});
    plat::GraphicsContext context(*scaled);
    picture->drawInRect(context, {{0, 0}, scaled->size()});
    return scaled;
}

void PictureTaker::beginPictureTakerSheet(plat::Window*, const Options& options, Completion completion) {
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
