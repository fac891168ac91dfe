/*
 * Keeps the known faces and a ready flag for face recognition, and plugs its functions into the
 * engine as a face library. Initialisation replaces the face list and sets the flag from the
 * presence of both model files; frames are refused until then. One mutex guards the whole shared
 * state, as calls may come from several threads.
 */
#include "app/face/FaceRecognitionModule.h"

#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/core/Log.h"

namespace lumoro::faceid {

namespace {

struct State {
    std::mutex mutex;
    std::vector<FaceRecord> faces;
    bool ready = false;
    bool missingModelLogged = false;
};

State& state() {
    // Never deleted, so the mutex and the list stay usable for calls made while the program is
    // exiting.
    static State* shared = new State;
    return *shared;
}

bool isModelFile(const char* path) {
    std::error_code error;
    // The error_code form makes a file system error count as "no model" instead of throwing.
    return path && *path && std::filesystem::is_regular_file(path, error);
}

}  // namespace

int draw_faceinfo_init(int32_t count, const FaceRecord* records, const char* shapeModel,
                       const char* recognitionModel) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // A null pointer or a count of zero or less empties the list. The list is replaced even when
    // the models are missing and the result is -1.
    s.faces.assign(records, records + (records && count > 0 ? count : 0));
    s.ready = isModelFile(shapeModel) && isModelFile(recognitionModel);
    if (!s.ready && !s.missingModelLogged) {
        s.missingModelLogged = true;
        LUM_LOG_INFO("no face model is installed: face recognition is off");
    }
    return s.ready ? 0 : -1;
}

int send_face_imageFile(const char* file, int callId, int width, int height, int format, int frameIndex) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.ready) return -1;
    LUM_LOG_DEBUG("frame %d of call %d (%dx%d, format %d) for face recognition: %s", frameIndex, callId, width, height,
                  format, file ? file : "");
    return 0;
}

bool isReady() {
    std::lock_guard lock(state().mutex);
    return state().ready;
}

int32_t knownFaceCount() {
    std::lock_guard lock(state().mutex);
    return static_cast<int32_t>(state().faces.size());
}

void installIntoEngine() {
    FaceRecognitionLibrary library;
    library.sendImage = [](const char* file, int callId, int width, int height, int format, int frameIndex) {
        return send_face_imageFile(file, callId, width, height, format, frameIndex);
    };
    // The library's two trailing text arguments have no counterpart in draw_faceinfo_init and are
    // dropped here.
    library.drawInit = [](int count, const FaceRecord* faces, const char* shape, const char* recognition, const char*,
                          const char*) { return draw_faceinfo_init(count, faces, shape, recognition); };
    engine_set_face_library(std::move(library));
}

}  // namespace lumoro::faceid
