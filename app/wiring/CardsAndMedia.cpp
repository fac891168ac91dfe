#include "wiring/CardsAndMedia.h"

#include "app/BizcardShellDirectory.h"
#include "app/Borrowed.h"
#include "app/RestfulMessageServiceLink.h"
#include "app/SignInSteps.h"
#include "bizcard/businessCardUtils.h"
#include "directory/model/DirectoryHolder.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "media/download/InstallDownloadQueue.h"
#include "media/filestore/qorbUtils.h"
#include "service/bizcardRestfullAPI.h"
#include "service/lumRestfulAPI.h"
#include "store/sqlBase.h"

namespace lumoro::wiring {

CardsAndMedia makeCardsAndMedia(SignInSteps& signedIn) {
    businessCardUtils& cards = businessCardUtils::shareMyBizcardUtils();
    lumRestfulAPI& api = lumRestfulAPI::shareRestfulAPI();
    api.setLocalFolders(&cards);
    // Media files travel through the cloud file store, whose root the domain
    // lookup hands over; pictures of the chat model through the download queue.
    qorbUtils& fileStore = qorbUtils::shareAmazonS3();
    fileStore.setFolderOfKind([&cards](int kind) { return cards.folderPathForFileType(kind); });
    api.setFileStore(&fileStore);
    installMediaDownloadQueue();
    bizcardRestfullAPI& bizcard = bizcardRestfullAPI::shareMyRestfulAPI();
    // The session's company directory, fetched once signed in.
    DirectoryHolder::install(&cards);
    // The lists show the directory's names once it is here.
    signedIn.set(SignInSteps::Step::FetchCompanyDirectory, [&cards] {
        cards.refreshCompanyDirectory([](bool) { Notification::performObject(WHATSUP_UPDATE); });
    });
    // The own-profile form shows the signed-in user's own record.
    signedIn.set(SignInSteps::Step::FetchOwnRecord, [&cards] {
        cards.refreshPbxLumoroUserInfo(sqlBase::shareMyDdataBase().mCallId().value_or(""), nullptr);
    });
    return {cards, api, fileStore, bizcard, std::make_unique<BizcardShellDirectory>(cards)};
}

void linkStoreToCards(CardsAndMedia& media) {
    sqlBase::shareMyDdataBase().setMessageLinks(borrowed<CardDirectory>(media.cards),
                                                std::make_shared<RestfulMessageServiceLink>(media.api),
                                                borrowed<ReceivedFileHandler>(media.cards));
}

void forgetCompanyDirectory() { DirectoryHolder::install(nullptr); }

}  // namespace lumoro::wiring
