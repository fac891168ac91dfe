#pragma once
// Pass-throughs to the face-recognition library. The library is optional: a
// host that has one installs its two entry points; without it both
// operations refuse with -1 and a log line.

#include <functional>

namespace lumoro {

// One known face: a name of up to 30 characters in a 32-byte field, then its descriptor.
struct FaceRecord {
    char name[32];
    double descriptor[128];
};

struct FaceRecognitionLibrary {
    // Hands a saved call-video picture on: file, call id, width, height, format, frame index.
    std::function<int(const char*, int, int, int, int, int)> sendImage;
    // Initialises the drawing of known faces: count, records, then the models' paths.
    std::function<int(int, const FaceRecord*, const char*, const char*, const char*, const char*)> drawInit;
};

// An empty library removes the installed one.
void engine_set_face_library(FaceRecognitionLibrary library);

int pjsend_lumoroFace_image(const char* file, int callId, int width, int height, int format, int frameIndex);
int pjdraw_faceinfo_init(int count, const FaceRecord* faces, const char* shapeModel, const char* recognitionModel,
                         const char* extra1, const char* extra2);

}  // namespace lumoro
