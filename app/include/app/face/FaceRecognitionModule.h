#pragma once
// Our face-recognition module, with the two entry points the application and
// the SIP engine call. It keeps the known faces for the life of the process.
// It works only with both face models installed; none is packaged, so without
// them initialisation logs that once and answers -1, and frames handed to it
// are refused with -1 as well.

#include <cstdint>

#include "sipengine/engine/FaceRecognition.h"

namespace lumoro::faceid {

// Known faces (count, records) and the paths of the landmark and
// recognition models. 0 when ready, -1 otherwise.
int draw_faceinfo_init(int32_t count, const FaceRecord* records, const char* shapeModel,
                       const char* recognitionModel);
// A saved call-video frame: file, call id, width, height, pixel format, frame index.
int send_face_imageFile(const char* file, int callId, int width, int height, int format, int frameIndex);

bool isReady();
int32_t knownFaceCount();
// Makes this module the engine's face-recognition library.
void installIntoEngine();

}  // namespace lumoro::faceid
