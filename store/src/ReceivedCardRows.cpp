// Received and organisation cards: card files read from the card folder and
// turned into `BizCardTab` rows, replacing older versions of the same card.

#include <fstream>
#include <sstream>

#include "platform/core/Log.h"
#include "store/CardFolders.h"
#include "store/sqlBase.h"

namespace lumoro {
namespace {

constexpr const char* kSelectCards = "SELECT * FROM BizCardTab";

// Whether the bytes are valid UTF-8 (JSON parsing needs them to be).
bool isUtf8(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        auto c = static_cast<unsigned char>(bytes[i]);
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > bytes.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) >> 6) != 0x2) return false;
        i += length;
    }
    return true;
}

// UTF-16 text (byte-order mark optional, little-endian when none) as UTF-8.
std::optional<std::string> utf16ToUtf8(const std::string& bytes) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    bool bigEndian = false;
    size_t start = 0;
    if (bytes.size() >= 2) {
        auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
        if (b0 == 0xFE && b1 == 0xFF) bigEndian = true, start = 2;
        else if (b0 == 0xFF && b1 == 0xFE) start = 2;
    }
    auto unit = [&](size_t at) {
        auto lo = static_cast<unsigned char>(bytes[at]), hi = static_cast<unsigned char>(bytes[at + 1]);
        return bigEndian ? static_cast<uint32_t>(lo << 8 | hi) : static_cast<uint32_t>(hi << 8 | lo);
    };
    std::string out;
    for (size_t at = start; at < bytes.size(); at += 2) {
        uint32_t code = unit(at);
        if (code >= 0xD800 && code < 0xDC00) {
            if (at + 2 >= bytes.size()) return std::nullopt;
            uint32_t low = unit(at + 2);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            at += 2;
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return std::nullopt;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | code >> 6), out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | code >> 12), out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | code >> 18), out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F)), out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

// A card's rows (the older version's removal, the card, its tag and its
// contact details) go in as one write: one commit in place of several, and
// no reader on another thread sees the card without its details.
template <class Write>
int32_t asOneWrite(SqlConnection& connection, Write&& write) {
    auto held = connection.lock();
    const bool saving = !connection.startSavePoint("received_card");
    const int32_t result = write();
    if (saving) connection.releaseSavePoint("received_card");
    return result;
}

}  // namespace

std::filesystem::path sqlBase::cardFolder() const {
    return card_folders::folderForKind(databasePath_.parent_path(), card_folders::kCardFiles);
}

// The "bizcard" object of a card file in the card folder as a record; nothing
// when the file is missing, not JSON or holds no card.
std::optional<lumBizcardRecord> sqlBase::readCardFile(const std::string& filename, bool acceptUtf16) {
    std::string bare = card_folders::bareFileName(filename);
    if (bare.empty()) return std::nullopt;
    std::ifstream in(cardFolder() / bare, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    if (!isUtf8(text)) {
        if (!acceptUtf16) return std::nullopt;
        std::optional<std::string> decoded = utf16ToUtf8(text);
        if (!decoded) return std::nullopt;
        text = *decoded;
    }
    std::optional<plat::Value> parsed = plat::readJson(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    auto bizcard = parsed->find("bizcard");
    if (bizcard == parsed->end() || !bizcard->is_object()) return std::nullopt;
    return lumBizcardRecord::initWithBizcardJsonDictionary(*bizcard);
}

int32_t sqlBase::deleteOlderCard(const std::string& filename, const std::optional<std::string>& orgUUID,
                                 int32_t bizcardType) {
    std::string prefix = card_folders::getFilenamePartWithoutVersion(filename);
    std::vector<lumBizcardRecord> older =
        readBizcards(std::string(kSelectCards) + " WHERE UserId = ? AND Bizcard_File LIKE ? ESCAPE '\\' AND Type = ?",
                     {int64_t{userid()}, card_folders::likePrefixPattern(prefix), int64_t{bizcardType}});
    bool anyOrganisation = !orgUUID || orgUUID->empty();
    int32_t deleted = 0;
    for (const lumBizcardRecord& card : older) {
        if (anyOrganisation) {
            deleteSingleBizcard(card.ID);
            deleted = 1;
        } else if (card.orgUUID == orgUUID) {
            deleteSingleBizcard(card.ID);
        }
    }
    return deleted;
}

int32_t sqlBase::saveReceiveBizcard(const std::string& filename) {
    std::optional<lumBizcardRecord> card = readCardFile(filename, true);
    if (!card) {
        LUM_LOG_ERROR("Error!!!!!!! Bizcard json file is invalid. Maybe file corrupted.");
        return 0;
    }
    card->orgUUID = std::string();
    const int32_t replaced = asOneWrite(connection_, [&] {
        const int32_t deleted = deleteOlderCard(card->bizcardFile.value_or(std::string()), std::string(),
                                                bizcard_kind::kReceived);
        const int32_t rowId = insertBizCardTab(*card, 0, bizcard_kind::kReceived, card->updateTime);
        if (rowId != 0) {
            insertBizcardTagTab(rowId, "new");
            // The card file carries its contact details as a dictionary only.
            saveBizcardContactInfo(rowId, getContactInfoArrayFromContactDetails(userid(), rowId, card->contactInfo));
        }
        return deleted;
    });
    if (replaced == 0) {
        if (auto service = cardService()) {
            service->receiveBizcard(card->lumUserId.value_or(std::string()), "message",
                                    card->bizcardFile.value_or(std::string()),
                                    [](const plat::Value&, const std::optional<std::string>& error) {
                                        if (error) LUM_LOG_ERROR("receiveBizcard failed. %s", error->c_str());
                                        else LUM_LOG_RAW(::plat::log::Level::Info, "receiveBizcard successful.");
                                    });
        }
    }
    return 1;
}

int32_t sqlBase::saveReceiveOrgBizcard(const std::string& filename, int32_t bizcardType) {
    std::optional<lumBizcardRecord> card = readCardFile(filename, false);
    if (!card) {
        // An empty card would otherwise be stored and announced as received.
        LUM_LOG_ERROR("Error!!!!!!! Bizcard json file is invalid. Maybe file corrupted.");
        return 0;
    }
    return asOneWrite(connection_, [&] {
        int32_t abrecrodId = saveBizcardToAddressBook(*card);
        std::optional<lumBizcardRecord> stored = getBizcardRecordByFilename(card_folders::bareFileName(filename));
        int32_t kind = bizcardType == bizcard_kind::kMyOrganisation ? bizcard_kind::kOthersOrganisation : bizcardType;
        card->type = kind;
        int32_t rowId = 0;
        if (stored) {
            card->ID = stored->ID;
            updateBizcard(*card);
            execSql("DELETE FROM BizCardContactInfoTab WHERE Bizcard_ID = ?", {int64_t{stored->ID}});
            rowId = stored->ID;
        } else {
            rowId = insertBizCardTab(*card, abrecrodId, kind, card->updateTime);
        }
        if (rowId != 0) saveBizcardContactInfo(rowId, card->contactInfoArray);
        return 1;
    });
}

int32_t sqlBase::saveMemberOrInvitationCard(const std::string& filename, int32_t bizcardType,
                                            const std::string& orgUUID) {
    std::optional<lumBizcardRecord> card = readCardFile(filename, false);
    if (!card) {
        LUM_LOG_ERROR("Error!!!!!!! Bizcard json file is invalid. Maybe file corrupted.");
        return 0;
    }
    std::optional<lumBizcardRecord> organisation = getOrgBizcardRecordByOrgUUID(orgUUID);
    card->orgUUID = organisation ? organisation->orgUUID : std::nullopt;
    card->company = organisation ? organisation->company : std::nullopt;
    return asOneWrite(connection_, [&] {
        deleteOlderCard(card->bizcardFile.value_or(std::string()), card->orgUUID, bizcardType);
        int32_t rowId = insertBizCardTab(*card, 0, bizcardType, card->updateTime);
        if (rowId != 0) saveBizcardContactInfo(rowId, card->contactInfoArray);
        return 1;
    });
}

int32_t sqlBase::saveReceiveJoinOrgBizcard(const std::string& filename, int32_t bizcardType,
                                           const std::string& orgUUID) {
    return saveMemberOrInvitationCard(filename, bizcardType, orgUUID);
}

int32_t sqlBase::saveOrgMemberBizcard(const std::string& filename, int32_t bizcardType, const std::string& orgUUID,
                                      bool /*isNew*/) {
    return saveMemberOrInvitationCard(filename, bizcardType, orgUUID);
}

int32_t sqlBase::saveMyOrgBizcard(const lumBizcardRecord& card) {
    return insertBizCardTab(card, 0, card.type, card.updateTime);
}

int32_t sqlBase::acceptOrgMembership(const lumBizcardRecord& card) {
    deleteOlderCard(card.bizcardFile.value_or(std::string()), card.orgUUID, bizcard_kind::kOrganisationMember);
    return execSql("UPDATE BizCardTab SET Type = ? WHERE ID = ?",
                   {int64_t{bizcard_kind::kOrganisationMember}, int64_t{card.ID}})
               ? 1
               : 0;
}

std::string sqlBase::getDisplayNameByLumUserId(const std::string& lumUserId, const std::string& /*orgUUID*/) {
    auto card = firstBizcard(std::string(kSelectCards) + " WHERE UserId = ? AND User_ID = ?",
                             {int64_t{userid()}, lumUserId});
    return card ? card->displayName.value_or(std::string()) : std::string();
}

std::optional<lumBizcardRecord> sqlBase::getOrgBizcardRecordByOrgUUID(const std::string& orgUUID) {
    return firstBizcard(std::string(kSelectCards) + " WHERE UserId = ? AND Org_UUID = ?",
                        {int64_t{userid()}, orgUUID});
}

std::optional<lumBizcardRecord> sqlBase::getOrgMemberBizcardByFilename(const std::string& filename,
                                                                      const std::string& orgUUID) {
    return firstBizcard(std::string(kSelectCards) + " WHERE UserId = ? AND Bizcard_File = ? AND Org_UUID = ?",
                        {int64_t{userid()}, filename, orgUUID});
}

std::vector<lumBizcardRecord> sqlBase::getMyOrgBizcard() {
    return readBizcards(std::string(kSelectCards) + " WHERE UserId = ? AND Type = 2", {int64_t{userid()}});
}

std::vector<lumBizcardRecord> sqlBase::getOthersOrgBizcard() {
    return readBizcards(std::string(kSelectCards) + " WHERE UserId = ? AND Type = 3", {int64_t{userid()}});
}

std::vector<lumBizcardRecord> sqlBase::getOrgInviteBizcard() {
    return readBizcards(std::string(kSelectCards) + " WHERE UserId = ? AND Type IN (8, 9, 11)",
                        {int64_t{userid()}});
}

std::vector<lumBizcardRecord> sqlBase::getOrgPersonalBizcardsByOrgUUID(const std::string& orgUUID) {
    return readBizcards(std::string(kSelectCards) + " WHERE UserId = ? AND Type IN (6, 7) AND Org_UUID = ?",
                        {int64_t{userid()}, orgUUID});
}

}  // namespace lumoro
