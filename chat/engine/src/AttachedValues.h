#pragma once
// Values the categories keep on a model object at run time (cached titles,
// a message's dialog, cache keys). They live beside the object, never in
// it, so no blob ever carries them; an entry goes when its object does.
// Access is atomic: one lock guards the table.

#include <any>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "schema/TLObject.h"
#include "uikit/text/OVMutableAttributedString.h"

namespace lumoro {

enum class AttachedKey {
    DType,
    DialogTitle,
    TitleForMessage,
    DDialog,
    CacheKey,
    HashCacheKey,
    LastUpdateTime,
    Conversation,
    UserType,
    SeenUpdate,
    DFullName,
    FullNameUncut,
    DialogTitleEncrypted,
    ChatInfoTitle,
    EncryptedTitleForMessage
};

class AttachedValues {
public:
    static AttachedValues& shared();

    // The value kept on the object under the key; empty when none.
    std::any get(const std::shared_ptr<const TLObject>& object, AttachedKey key) const;
    // Keeps the value on the object; an empty value removes it.
    void set(const std::shared_ptr<const TLObject>& object, AttachedKey key, std::any value);

    // Copies only the typed value, under the lock (no copy of the std::any).
    template <typename T>
    std::optional<T> value(const std::shared_ptr<const TLObject>& object, AttachedKey key) const {
        if (!object) return std::nullopt;
        std::lock_guard lock(mutex_);
        if (const T* typed = std::any_cast<T>(findLocked(object.get(), key))) return *typed;
        return std::nullopt;
    }

    // A kept attributed title, or null.
    std::shared_ptr<OVMutableAttributedString> text(const std::shared_ptr<const TLObject>& object,
                                                    AttachedKey key) const {
        return value<std::shared_ptr<OVMutableAttributedString>>(object, key).value_or(nullptr);
    }

    size_t entryCount() const;

private:
    struct Entry {
        std::weak_ptr<const TLObject> owner;
        std::map<AttachedKey, std::any> values;
    };
    using Table = std::unordered_map<const TLObject*, Entry>;

    // The value kept on the object under the key, or null; the lock is held.
    const std::any* findLocked(const TLObject* object, AttachedKey key) const;

    // Drops the entries of objects that are gone; the values are handed
    // back so that they are released after the lock.
    void sweepLocked(std::vector<Entry>& released);

    mutable std::mutex mutex_;
    Table entries_;
    size_t sweepAt_ = 1024;
};

}  // namespace lumoro
