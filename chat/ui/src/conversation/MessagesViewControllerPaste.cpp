// Pasting into the composer: files and pictures on the pasteboard become a
// confirmation and, on Send, a send into the open conversation. Several
// files go through the message sender one after the other; one file goes by
// its kind (a picture by its data, a GIF and any other file as a document);
// a picture without a file goes by its data. Anything else is pasted as
// text by the field itself. A single file that is no regular file, or is
// too large to send, is refused before it is read or asked about.
#include <cstdio>
#include <filesystem>

#include "chat/engine/MessageSender.h"
#include "chat/ui/conversation/FileMessageTexts.h"
#include "chat/ui/conversation/MessagesViewController.h"
#include "foundation/FileUtils.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/images/ImageUtils.h"
#include "platform/core/Log.h"
#include "platform/ui/Pasteboard.h"
#include "uikit/screens/BlockAlert.h"

namespace lumoro {

namespace {

constexpr plat::Size kIconSize{70, 70};

std::string clipboardCountText(size_t count) {
    const std::string pattern = LocalizedStringTable::lookup("Conversation.Confirm.SendFromClipboard");
    const size_t at = pattern.find("%d");
    if (at == std::string::npos) return pattern;
    std::string text = pattern;
    return text.replace(at, 2, std::to_string(count));
}

FileConfirmation confirmationOf(const char* key, plat::ImagePtr icon) {
    const std::string base = std::string("Conversation.Confirm.") + key;
    return {LocalizedStringTable::lookup(base), LocalizedStringTable::lookup(base + "Description"), std::move(icon)};
}

}  // namespace

void MessagesViewController::confirmFiles(const FileConfirmation& confirmation, std::function<void()> send) {
    if (links_.confirmFiles) {
        links_.confirmFiles(confirmation, [send](bool yes) {
            if (yes) send();
        });
        return;
    }
    auto alert = BlockAlert::alertWithMessageText(confirmation.message, confirmation.informative, [send](long code) {
        if (code == plat::Alert::kFirstButtonReturn) send();
    });
    alert->setAlertStyle(plat::Alert::Style::Informational);
    alert->addButtonWithTitle(LocalizedStringTable::lookup("Message.Send"));
    alert->addButtonWithTitle(LocalizedStringTable::lookup("Profile.Cancel"));
    if (confirmation.icon) alert->setIcon(confirmation.icon);
    alert->show();
}

bool MessagesViewController::pasteIntoComposer() {
    if (!dialog_) return false;
    const std::vector<plat::PasteboardItem> items = plat::Pasteboard::general().items();
    std::vector<std::string> paths;
    for (const auto& item : items)
        if (item.filePath) paths.push_back(*item.filePath);
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    auto dialog = dialog_;
    if (paths.size() >= 2) {
        FileConfirmation several{clipboardCountText(paths.size()),
                                 LocalizedStringTable::lookup("Conversation.Confirm.SendThisPicturesDescription"),
                                 nullptr};
        confirmFiles(several, [paths, dialog] { MessageSender::sendFilesByPath(paths, dialog, false); });
        return true;
    }
    if (!items.empty() && items.front().filePath) return pasteOneFile(*items.front().filePath);
    plat::ImagePtr picture = plat::Pasteboard::general().image();
    if (!picture || !picture->isValid()) return false;
    const std::string data = picture->pngData();
    confirmFiles(confirmationOf("SendThisPicture", cropCenterWithSize(picture, kIconSize)), [weak, dialog, data] {
        auto self = weak.lock();
        if (self && self->dialog_ == dialog) self->sendImage(std::nullopt, data);
    });
    return true;
}

bool MessagesViewController::pasteOneFile(const std::string& path) {
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    auto dialog = dialog_;
    auto inThisConversation = [weak, dialog](std::function<void(MessagesViewController&)> send) {
        return [weak, dialog, send] {
            auto self = weak.lock();
            if (self && self->dialog_ == dialog) send(*self);
        };
    };
    // Looked at before anything is read: a FIFO would hold the main thread,
    // a file of 1 GiB or more is refused at once rather than after a question.
    if (!FileMessageTexts::isSendableFile(path)) {
        LUM_LOG_WARN("a pasted path is no readable file: nothing is pasted");
        return true;
    }
    if (!check_file_size(path)) {
        alert_bad_files({std::filesystem::path(path).filename().string()});
        return true;
    }
    auto asDocument = inThisConversation([path](MessagesViewController& self) { self.sendDocument(path); });
    switch (FileMessageTexts::kindOfPath(path)) {
        case SentFileKind::Picture:
        case SentFileKind::Gif: {
            plat::ImagePtr picture = plat::Image::fromFile(path);
            if (!picture || !picture->isValid()) {
                LUM_LOG_WARN("a pasted picture file cannot be read: nothing is pasted");
                return true;
            }
            plat::ImagePtr icon = cropCenterWithSize(picture, kIconSize);
            if (FileMessageTexts::kindOfPath(path) == SentFileKind::Gif) {
                confirmFiles(confirmationOf("SendThisGif", icon), asDocument);
                return true;
            }
            const std::string data = picture->pngData();
            confirmFiles(confirmationOf("SendThisPicture", icon), inThisConversation([data](MessagesViewController& self) {
                self.sendImage(std::nullopt, data);
            }));
            return true;
        }
        case SentFileKind::Video: {
            const VideoParams video = MessageSender::videoParams(path);
            // The service's conversations carry videos as files.
            confirmFiles(confirmationOf("SendThisVideo", video.image ? cropCenterWithSize(video.image, kIconSize) : nullptr),
                         asDocument);
            return true;
        }
        case SentFileKind::File:
            confirmFiles(confirmationOf("SendThisFile", nullptr), asDocument);
            return true;
    }
    return true;
}

}  // namespace lumoro
