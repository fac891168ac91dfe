#pragma once
// The sender of a shared contact.

#include "chat/engine/SenderItem.h"

namespace lumoro {

class ShareContactSenterItem : public SenderItem {
public:
    // The contact's phone and names; saved.
    static std::shared_ptr<ShareContactSenterItem> initWithContact(const SVUser& user,
                                                                   std::shared_ptr<TL_conversation> dialog);
    void performRequest() override;
};

}  // namespace lumoro
