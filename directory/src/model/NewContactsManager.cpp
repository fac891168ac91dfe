#include "directory/model/NewContactsManager.h"

#include <algorithm>
#include <mutex>

#include "chat/engine/UsersManager.h"
#include "chat/store/Storage.h"
#include "foundation/Notification.h"
#include "foundation/StringUtils.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Utf8.h"

namespace lumoro {

namespace {

class NoAddressBook final : public AddressBookProvider {
public:
    std::vector<AddressBookPerson> people() override { return {}; }
};

// Full-width forms (U+FF01..U+FF5E) compare as their half-width letters.
std::string narrowed(const std::string& text) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        char32_t c = plat::utf8::next(text, at);
        if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;
        else if (c == 0x3000) c = 0x20;
        plat::utf8::append(out, c);
    }
    return out;
}

}  // namespace

std::shared_ptr<AddressBookProvider> AddressBookProvider::none() { return std::make_shared<NoAddressBook>(); }

NewContactsManager& NewContactsManager::sharedManager() {
    static NewContactsManager* shared = nullptr;
    static std::once_flag once;
    std::call_once(once, [] { shared = new NewContactsManager(); });
    return *shared;
}

NewContactsManager::NewContactsManager(Storage* storage, UsersManager* users) : storage_(storage), users_(users) {
    Notification::addObserver(std::static_pointer_cast<const void>(busToken_), PROTOCOL_UPDATED,
                              [this](const NotificationEvent&) { protocolUpdated(); });
}

NewContactsManager::~NewContactsManager() {
    Notification::removeObserver(busToken_.get());
    settle();
}

Storage& NewContactsManager::storage() const { return storage_ ? *storage_ : Storage::manager(); }
UsersManager& NewContactsManager::users() const { return users_ ? *users_ : UsersManager::sharedManager(); }

// Stage queue.
void NewContactsManager::postList() {
    auto info = std::make_shared<UserInfo>();
    info->set(KEY_CONTACTS, list_);
    Notification::performData(CONTACTS_MODIFIED, info);
}

// Stage queue: by the users' first names; an unknown user sorts as empty.
void NewContactsManager::sortList() {
    std::vector<std::pair<std::string, Ptr>> named;
    named.reserve(list_.size());
    UsersManager& known = users();
    for (const auto& contact : list_) {
        auto user = known.find(contact->user_id);
        named.emplace_back(narrowed(user ? user->first_name : std::string()), contact);
    }
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < named.size(); ++i) list_[i] = named[i].second;
}

void NewContactsManager::fullReload() {
    LUM_LOG_DEBUG("contacts: full reload");
    const uint64_t stamp = std::hash<std::string>{}(randStringWithLength(10));
    ASQueue::dispatchOnStageQueue([this, stamp] {
        list_.clear();
        keys_.clear();
        contactsHash_ = stamp;
        storage().contacts([this, stamp](std::vector<std::shared_ptr<SVContact>> contacts) {
            ASQueue::dispatchOnStageQueue([this, stamp, contacts = std::move(contacts)] {
                if (contactsHash_ != stamp) return;
                for (const auto& contact : contacts) {
                    if (!contact) continue;
                    list_.push_back(contact);
                    keys_[contact->user_id] = contact;
                }
                sortList();
                postList();
            });
        });
    });
}

void NewContactsManager::drop() {
    ASQueue::dispatchOnStageQueue([this] {
        list_.clear();
        postList();
    });
}

void NewContactsManager::insertContact(const std::shared_ptr<SVContact>& contact, bool insertToDB) {
    if (!contact) return;
    ASQueue::dispatchOnStageQueue([this, contact, insertToDB] {
        keys_[contact->user_id] = contact;
        if (insertToDB) storage().insertContact(contact, nullptr);
    });
}

void NewContactsManager::removeContact(const std::shared_ptr<SVContact>& contact, bool removeFromDB) {
    if (!contact) return;
    ASQueue::dispatchOnStageQueue([this, contact, removeFromDB] {
        keys_.erase(contact->user_id);
        std::erase_if(list_, [&](const Ptr& held) { return held == contact || held->user_id == contact->user_id; });
        if (removeFromDB) storage().removeContact(contact, nullptr);
    });
}

void NewContactsManager::syncContacts(std::function<void()> completion) {
    storage().importedContacts([this, completion = std::move(completion)](Imported imported) {
        importCloudContacts(imported, completion);
    });
}

void NewContactsManager::importCloudContacts(const Imported& imported, std::function<void()> completion) {
    ASQueue::dispatchOnStageQueue([this, imported, completion] {
        std::map<int64_t, std::shared_ptr<TL_inputPhoneContact>> collected;
        for (const AddressBookPerson& person : book_ ? book_->people() : std::vector<AddressBookPerson>{}) {
            if (imported.count(person.clientId)) continue;
            collected[person.clientId] = TL_inputPhoneContact::create(person.clientId, person.phone.value_or(""),
                                                                       person.firstName.value_or(""),
                                                                       person.lastName.value_or(""));
        }
        collected_ = collected;
        if (collected.empty()) {
            if (completion) completion();
            return;
        }
        // Nothing sends them: the book's new people are only collected.
        LUM_LOG_INFO("%zu address-book contacts are new; the service has no request that imports them", collected.size());
    });
}

void NewContactsManager::importContact(const std::shared_ptr<TL_inputPhoneContact>&, ImportAnswer answer) {
    LUM_LOG_INFO("a contact cannot be imported: the service has no request for it");
    if (answer) plat::dispatchMain([answer] { answer(false, nullptr, nullptr); });
}

void NewContactsManager::deleteContact(const std::shared_ptr<SVUser>& user, std::function<void(bool)> answer) {
    if (user) removeContact(TL_contact::create(user->n_id, false), true);
    if (answer) {
        const bool removed = user != nullptr;
        ASQueue::dispatchOnStageQueue([answer, removed] { plat::dispatchMain([answer, removed] { answer(removed); }); });
    }
}

uint64_t NewContactsManager::contactsHash() const {
    uint64_t hash = 0;
    ASQueue::dispatchOnStageQueue([&] { hash = contactsHash_; }, true);
    return hash;
}

void NewContactsManager::setContactsHash(uint64_t hash) {
    ASQueue::dispatchOnStageQueue([this, hash] { contactsHash_ = hash; });
}

std::map<int64_t, std::shared_ptr<TL_inputPhoneContact>> NewContactsManager::lastCollected() const {
    std::map<int64_t, std::shared_ptr<TL_inputPhoneContact>> copy;
    ASQueue::dispatchOnStageQueue([&] { copy = collected_; }, true);
    return copy;
}

}  // namespace lumoro
