#pragma once
// The chat contact list: the contacts of the chat store with their users,
// sorted by first name, and the address book compared with the contacts
// already imported. One of the chat engine's shared managers: its list,
// keys and reload stamp are touched on the stage queue only; the store
// answers on the main queue and the manager hops back. Every change of the
// list is posted as CONTACTS_MODIFIED with the list under "contacts".
//
// The service has no contact requests: an import answers once that it
// failed, a deletion removes the contact here and answers once.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "chat/engine/SharedManager.h"
#include "directory/model/AddressBookProvider.h"
#include "schema/Schema.h"

namespace lumoro {

class Storage;
class UsersManager;

class NewContactsManager : public SharedManager<SVContact> {
public:
    using Imported = std::map<int64_t, std::shared_ptr<TL_importedContact>>;
    using ImportAnswer = std::function<void(bool success, std::shared_ptr<SVContact>, std::shared_ptr<SVUser>)>;

    static NewContactsManager& sharedManager();
    // None: the shared store and users.
    explicit NewContactsManager(Storage* storage = nullptr, UsersManager* users = nullptr);
    ~NewContactsManager() override;

    // Empties list and keys, reads the store's contacts; only the newest
    // reload's answer is applied.
    void fullReload();
    // Empties the list (the keys stay until the next reload) and posts it.
    void drop() override;
    void insertContact(const std::shared_ptr<SVContact>& contact, bool insertToDB);
    void removeContact(const std::shared_ptr<SVContact>& contact, bool removeFromDB);
    // Reads the imported contacts and compares the address book with them.
    void syncContacts(std::function<void()> completion);
    // `completion` (on the stage queue) when the book has no one new.
    void importCloudContacts(const Imported& imported, std::function<void()> completion);
    // Answers once, on the main queue: false, nothing imported.
    void importContact(const std::shared_ptr<TL_inputPhoneContact>& contact, ImportAnswer answer);
    // Removes the user's contact here and in the store; answers once, on the main queue.
    void deleteContact(const std::shared_ptr<SVUser>& user, std::function<void(bool success)> answer);
    void protocolUpdated() { getStatuses(); }
    void getStatuses() {}
    void remoteCheckContacts() {}

    // Waiting reads of the stage queue's state.
    uint64_t contactsHash() const;
    void setContactsHash(uint64_t hash);
    List list() const { return all(); }
    bool hasKey(int32_t userId) const { return find(userId) != nullptr; }

    void setAddressBook(std::shared_ptr<AddressBookProvider> book) { book_ = std::move(book); }
    // New address-book contacts of the last comparison, by client id.
    std::map<int64_t, std::shared_ptr<TL_inputPhoneContact>> lastCollected() const;

protected:
    KeyOf defaultKey() const override {
        return [](const SVContact& contact) -> int64_t { return contact.user_id; };
    }

private:
    Storage& storage() const;
    UsersManager& users() const;
    void postList();
    void sortList();

    Storage* storage_;
    UsersManager* users_;
    std::shared_ptr<AddressBookProvider> book_ = AddressBookProvider::none();
    uint64_t contactsHash_ = 0;
    std::map<int64_t, std::shared_ptr<TL_inputPhoneContact>> collected_;
    std::shared_ptr<int> busToken_ = std::make_shared<int>(0);
};

}  // namespace lumoro
