/*
 * Keeps each secret as one item of the desktop keyring, using libsecret's blocking calls. An item
 * is addressed by its service and account pair, which every call passes together with the shared
 * schema(). Storing, finding and removing take the same mutex, so one object runs them one at a
 * time. Errors are logged here and reach the caller as false or as no value.
 */
#include "SecretServiceStore.h"

#include <libsecret/secret.h>

#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/core/SessionBus.h"

namespace lumoro {
namespace {

// Static because libsecret gets a pointer to it on each call. The entry with the null name ends
// the attribute list.
const SecretSchema* schema() {
    static const SecretSchema kSchema = {
        "org.lumoro.Phone.Secret",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &kSchema;
}

// Logs the backend's error text (which never holds the secret) and frees it.
void logError(const char* what, GError* error) {
    LUM_LOG_ERROR("Secret Service %s failed: %s", what, error ? error->message : "unknown error");
    if (error) g_error_free(error);
}

}  // namespace

bool SecretServiceStore::available() {
    if (!plat::hasSessionBus()) return false;
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!service) {
        if (error) g_error_free(error);
        return false;
    }
    // `error` is still null here, since the service was obtained, so it can be passed again.
    SecretCollection* collection =
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    // With no default collection the call may return null without an error, so the pointer decides
    // and not `error`.
    bool usable = collection && !secret_collection_get_locked(collection);
    if (collection) g_object_unref(collection);
    if (error) g_error_free(error);
    g_object_unref(service);
    return usable;
}

bool SecretServiceStore::store(const std::string& service, const std::string& account, const std::string& secret) {
    std::lock_guard guard(mutex_);
    GError* error = nullptr;
    std::string label = service + " " + account;
    gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(),
                                                 nullptr, &error, "service", service.c_str(), "account",
                                                 account.c_str(), nullptr);
    if (!stored) {
        logError("store", error);
        return false;
    }
    return true;
}

std::optional<std::string> SecretServiceStore::find(const std::string& service, const std::string& account) {
    std::lock_guard guard(mutex_);
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "service", service.c_str(), "account",
                                                account.c_str(), nullptr);
    // A null result means either a failure or no such item; only the error tells them apart, so it
    // is tested first.
    if (error) {
        logError("lookup", error);
        return std::nullopt;
    }
    if (!secret) return std::nullopt;
    std::string value(secret);
    secret_password_free(secret);
    return value;
}

bool SecretServiceStore::remove(const std::string& service, const std::string& account) {
    std::lock_guard guard(mutex_);
    GError* error = nullptr;
    secret_password_clear_sync(schema(), nullptr, &error, "service", service.c_str(), "account", account.c_str(),
                               nullptr);
    // The call's own result is also false when nothing matched. Going by the error makes removing
    // an absent secret a success.
    if (error) {
        logError("clear", error);
        return false;
    }
    return true;
}

}  // namespace lumoro
