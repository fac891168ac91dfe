#include "sipengine/engine/FaceRecognition.h"

#include <mutex>

#include "sipengine/engine/DebugLog.h"

namespace lumoro {
namespace {

struct Installed {
    std::mutex lock;
    FaceRecognitionLibrary library;
};

Installed& installed()
{
    static Installed* i = new Installed();
    return *i;
}

FaceRecognitionLibrary current()
{
    std::lock_guard guard(installed().lock);
    return installed().library;
}

}  // namespace

void engine_set_face_library(FaceRecognitionLibrary library)
{
    std::lock_guard guard(installed().lock);
    installed().library = std::move(library);
}

int pjsend_lumoroFace_image(const char* file, int callId, int width, int height, int format, int frameIndex)
{
    const FaceRecognitionLibrary library = current();
    if (!library.sendImage) {
        printfTrace("pjsend_lumoroFace_image, no face-recognition library\n");
        return -1;
    }
    return library.sendImage(file, callId, width, height, format, frameIndex);
}

int pjdraw_faceinfo_init(int count, const FaceRecord* faces, const char* shapeModel, const char* recognitionModel,
                         const char* extra1, const char* extra2)
{
    const FaceRecognitionLibrary library = current();
    if (!library.drawInit) {
        printfTrace("pjdraw_faceinfo_init, no face-recognition library\n");
        return -1;
    }
    return library.drawInit(count, faces, shapeModel, recognitionModel, extra1, extra2);
}

}  // namespace lumoro
