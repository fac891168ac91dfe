#pragma once
// The cards and media wiring: the card helper (the numbered local folders,
// the session's company directory, the received cards and files), the REST
// clients it and the cloud file store serve, and the media download queue.

#include <memory>

#include "app/BizcardShellDirectory.h"

namespace lumoro {
class bizcardRestfullAPI;
class businessCardUtils;
class lumRestfulAPI;
class qorbUtils;
class SignInSteps;
}  // namespace lumoro

namespace lumoro::wiring {

struct CardsAndMedia {
    businessCardUtils& cards;
    lumRestfulAPI& api;
    qorbUtils& fileStore;
    bizcardRestfullAPI& bizcard;
    // The shell's directory: the card helper's.
    std::unique_ptr<BizcardShellDirectory> shellDirectory;
};

// Sets the sign-in's fetches of the company directory and the own record.
CardsAndMedia makeCardsAndMedia(SignInSteps& signedIn);

// Once signed in: received cards and files reach the helper, stored cards
// name the conversations, the store's service look-ups go through the REST client.
void linkStoreToCards(CardsAndMedia& media);

// The session's directory let go, once the delegate is gone.
void forgetCompanyDirectory();

}  // namespace lumoro::wiring
