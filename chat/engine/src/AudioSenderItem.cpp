#include "chat/engine/AudioSenderItem.h"

#include <opusfile.h>

#include <cmath>
#include <filesystem>

#include "SenderRequests.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/DroppedRequests.h"
#include "chat/engine/LocalMessageRecord.h"
#include "chat/engine/MessageSender.h"
#include "foundation/FileUtils.h"
#include "platform/core/Log.h"

namespace lumoro {

double opusDuration(const std::string& path) {
    int error = 0;
    OggOpusFile* file = op_open_file(path.c_str(), &error);
    if (!file) {
        LUM_LOG_WARN("not an Opus file (%d); its duration counts as 0", error);
        return 0;
    }
    const ogg_int64_t samples = op_pcm_total(file, -1);
    op_free(file);
    return samples > 0 ? double(samples) / 48000.0 : 0;
}

std::shared_ptr<AudioSenderItem> AudioSenderItem::initWithPath(const std::string& path,
                                                               std::shared_ptr<TL_conversation> dialog) {
    auto sender = std::make_shared<AudioSenderItem>();
    sender->setFilePath(path);
    sender->setDialog(dialog);
    const auto duration = static_cast<int32_t>(std::lround(opusDuration(path)));
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    auto audio = TL_audio::create(0, 0, ChatEngine::ownUserId(), ChatEngine::now(), duration, "opus",
                                  error ? 0 : static_cast<int32_t>(std::min<uintmax_t>(size, INT32_MAX)), 0);
    sender->setMessage(MessageSender::createOutMessage("", TL_messageMediaAudio::create(audio), dialog));
    return sender;
}

std::shared_ptr<UploadOperation> AudioSenderItem::operation() const {
    std::lock_guard lock(operationMutex_);
    return operation_;
}

void AudioSenderItem::performRequest() {
    auto sending = message();
    if (!sending) return;
    auto upload = std::make_shared<UploadOperation>();
    {
        std::lock_guard lock(operationMutex_);
        operation_ = upload;
    }
    const std::string exported = exportPath(static_cast<uint64_t>(sending->randomId), "mp3");
    if (filePath().empty()) setFilePath(exported);
    if (filePath() != exported) {
        std::error_code error;
        std::filesystem::copy_file(filePath(), exported, std::filesystem::copy_options::overwrite_existing, error);
        if (error) LUM_LOG_WARN("the voice message could not be copied for sending: %s", error.message().c_str());
        setFilePath(exported);
        save(sending, true);
    }
    std::weak_ptr<SenderItem> weak = weak_from_this();
    upload->setUploadProgress([weak](UploadOperation&, uint64_t done, uint64_t total) {
        auto self = weak.lock();
        if (self && total > 0) self->setProgress(float(double(done) / double(total) * 100));
    });
    upload->setUploadComplete([weak](UploadOperation&, const std::shared_ptr<TLObject>& file) {
        auto self = weak.lock();
        auto uploaded = std::dynamic_pointer_cast<SVInputFile>(file);
        if (!self || !uploaded) return;
        auto conversation = self->dialog();
        auto sent = self->message();
        if (!conversation || !sent || !sent->media || !sent->media->audio) return;
        auto input = TL_inputMediaUploadedAudio::create(uploaded, sent->media->audio->duration, "audio/mpeg");
        DroppedRequests::drop(mediaRequest(*conversation, "", input));
    });
    upload->setUploadCancelled([](UploadOperation&) {});
    upload->setFilePath(exported);
    upload->ready(UploadOperation::kAudio);
}

}  // namespace lumoro
