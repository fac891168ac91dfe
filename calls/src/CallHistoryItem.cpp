#include "calls/CallHistoryItem.h"

#include "calls/PlainPartyText.h"
#include "foundation/LocalizedStringTable.h"
#include "store/sqlBase.h"

namespace lumoro {
namespace {
constexpr size_t kCardUuidMinLength = 21;  // a contact longer than 20 characters is a card UUID
}

CallHistoryItem CallHistoryItem::fromRecord(const lumHistoryRecord& record, sqlBase& store) {
    CallHistoryItem item;
    item.record = record;
    if (record.contact.size() >= kCardUuidMinLength) item.card = store.getBizcardRecordByUUID(record.contact);
    if (!record.remoteuuid.empty()) item.card = store.getBizcardRecordByUUID(record.remoteuuid);
    return item;
}

std::string CallHistoryItem::getRecordName() const {
    if (card) return plainPartyText(card->displayName.value_or(""));
    std::string name = record.name;
    if (name.empty()) {
        auto bound = sqlBase::getBindInfoByPhoneNumber(record.contact);
        if (bound && bound->is_object() && bound->contains("name") && bound->at("name").is_string())
            name = bound->at("name").get<std::string>();
    }
    return plainPartyText(name.empty() ? record.contact : name);
}

std::string CallHistoryItem::getRecordPhoneNumber() const {
    if (card) return card->lumUserId.value_or("");
    return record.contact;
}

plat::ImagePtr CallHistoryItem::getContactImage(CallScreenDirectory& pictures,
                                               std::function<void(plat::ImagePtr)> landed) const {
    if (card) {
        if (plat::ImagePtr head = pictures.cardHeadImage(*card, std::move(landed))) return head;
    }
    return pictures.addressBookPicture(record.contact);
}

plat::ImagePtr CallHistoryItem::shownPicture() const {
    if (contactPicture && *contactPicture) return *contactPicture;
    return picture ? *picture : nullptr;
}

std::string CallHistoryItem::contentText(int32_t historyType, bool video) {
    const bool missed = historyType == history_type::kIncomingMissed;
    const char* key = video ? (missed ? "Missed Video Call" : "Video Call") : (missed ? "Missed VoIP Call" : "VoIP Call");
    return "[" + LocalizedStringTable::lookup(key) + "]";
}

}  // namespace lumoro
