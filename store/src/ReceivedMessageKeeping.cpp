// Received messages the store could not write, and the user's own writes
// refused with them: kept in memory and in the journal beside the store
// (ReceivedJournal), written oldest first once the store takes writes again,
// and the user told when saving stops and when it works again.

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>

#include "ReceivedJournal.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "store/StoreNotices.h"
#include "store/sqlBase.h"

namespace lumoro {
namespace {

plat::Value optionalText(const std::optional<std::string>& text) { return text ? plat::Value(*text) : plat::Value(); }

int32_t numberOf(const plat::Value& document, const char* key) {
    if (!document.contains(key) || !document.at(key).is_number_integer()) return 0;
    return document.at(key).get<int32_t>();
}

int32_t numberOr(const plat::Value& document, const char* key, int32_t otherwise) {
    return document.contains(key) ? numberOf(document, key) : otherwise;
}

int64_t timeOf(const plat::Value& document, const char* key) {
    if (!document.contains(key) || !document.at(key).is_number_integer()) return 0;
    return document.at(key).get<int64_t>();
}

std::optional<std::string> textOf(const plat::Value& document, const char* key) {
    if (!document.contains(key) || !document.at(key).is_string()) return std::nullopt;
    return document.at(key).get<std::string>();
}

constexpr const char* kSentKind = "sent";
constexpr const char* kSentGroupKind = "sent-group";
constexpr const char* kReadKind = "read";
constexpr const char* kStateKind = "state";

// Why the store refused, as the user reads it.
std::string refusalReason(int code, const std::string& text) {
    switch (code) {
        case SQLITE_FULL: return "the disk is full";
        case SQLITE_READONLY: return "the message store is read-only";
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return "another program holds the message store locked";
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return "the message store is damaged";
        case SQLITE_IOERR: return "the disk could not be written (" + text + ")";
        case SQLITE_CANTOPEN: return "the message store could not be opened";
        default: return text.empty() ? std::string("the message store refused the write") : text;
    }
}

}  // namespace

plat::Value sqlBase::journalRecordOf(const KeptMessage& kept) {
    if (kept.kind != KeptKind::OneToOne && kept.kind != KeptKind::Group) return ownWriteRecordOf(kept);
    const lumoroMessage& received = kept.message;
    return plat::Value{{"kind", kept.kind == KeptKind::Group ? "group" : "one"},
                       {"owner", kept.owner},
                       {"remote", optionalText(received.remoteContact)},
                       {"local", optionalText(received.localContact)},
                       {"mime", optionalText(received.mimeType)},
                       {"body", optionalText(received.messageBody)},
                       {"timestamp", received.timestamp}};
}

// A journal record as the message it keeps; none when it does not read.
std::optional<sqlBase::KeptMessage> sqlBase::keptFromRecord(const std::string& payload) {
    const std::optional<plat::Value> document = plat::readJson(payload);
    if (!document || !document->is_object()) return std::nullopt;
    KeptMessage kept;
    kept.kind = textOf(*document, "kind") == "group" ? KeptKind::Group : KeptKind::OneToOne;
    kept.owner = numberOf(*document, "owner");
    kept.message.remoteContact = textOf(*document, "remote");
    kept.message.localContact = textOf(*document, "local");
    kept.message.mimeType = textOf(*document, "mime");
    kept.message.messageBody = textOf(*document, "body");
    kept.message.timestamp = numberOf(*document, "timestamp");
    return kept;
}

// Only the records' accounts and places stay in memory: a message is read
// from the journal again when it is written (a journal may hold many). The
// journal is opened and checked record by record off the main thread, so a
// long one does not hold the login window; until it is taken nothing kept is
// written and a message that comes is kept behind its records (a message
// refused meanwhile waits for the check to end). Its records are then read
// kJournalRecordsPerTurn a turn of the main loop, so the program answers
// meanwhile.
void sqlBase::openReceivedJournal() {
    const std::filesystem::path file = databasePath_.parent_path() / ReceivedJournal::kFileName;
    if (!plat::hasMainLoop()) {
        takeJournal(std::make_unique<ReceivedJournal>(file));
        return;
    }
    std::weak_ptr<int> alive = lifetime_;
    std::lock_guard guard(keptMutex_);
    journalOpening_ = std::async(std::launch::async, [this, alive, file] {
        auto opened = std::make_unique<ReceivedJournal>(file, &stopOpeningJournal_);
        plat::dispatchMain([this, alive] {
            if (!alive.expired()) journal();
        });
        return opened;
    });
}

ReceivedJournal* sqlBase::journal() {
    std::lock_guard guard(keptMutex_);
    if (journalOpening_.valid()) takeJournal(journalOpening_.get());
    return journal_.get();
}

bool sqlBase::journalStillOpening() const {
    std::lock_guard guard(keptMutex_);
    return journalOpening_.valid() && journalOpening_.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

void sqlBase::stopOpeningJournal() {
    stopOpeningJournal_.store(true);
    std::lock_guard guard(keptMutex_);
    if (journalOpening_.valid()) journalOpening_.wait();
}

void sqlBase::takeJournal(std::unique_ptr<ReceivedJournal> opened) {
    std::lock_guard guard(keptMutex_);
    // Stopped at a quit: read whole at the next start.
    if (!opened->read()) return;
    journal_ = std::move(opened);
    const std::vector<ReceivedJournal::Entry> waiting = journal_->waiting();
    if (waiting.empty()) return;
    LUM_LOG_INFO("%zu received messages wait in the journal for the store", waiting.size());
    // The user was told they could not be saved; told again once they are.
    savingFails_ = true;
    for (const ReceivedJournal::Entry& entry : waiting) unreadRecords_.push_back(entry.offset);
    readJournalRecords();
}

void sqlBase::readJournalRecords() {
    std::unique_lock guard(keptMutex_);
    for (size_t read = 0; !unreadRecords_.empty() && (read < kJournalRecordsPerTurn || !plat::hasMainLoop()); ++read) {
        const int64_t offset = unreadRecords_.front();
        unreadRecords_.pop_front();
        const std::optional<std::string> payload = journal()->payloadOf(offset);
        // The user's own writes are few and read whole; a received message is
        // read from the journal again when it is written.
        if (const auto document = payload ? plat::readJson(*payload) : std::nullopt; document && document->is_object()) {
            if (const auto kind = textOf(*document, "kind"); kind && *kind != "group" && *kind != "one") {
                if (readOwnWriteRecord(*document, offset)) ++journalRead_;
                continue;
            }
        }
        std::optional<KeptMessage> kept = payload ? keptFromRecord(*payload) : std::nullopt;
        if (!kept) {
            LUM_LOG_ERROR("a record of the received-message journal does not read; left out");
            journal()->markWritten(offset);
            continue;
        }
        kept->message = lumoroMessage();
        kept->readFromJournal = true;
        kept->journalOffset = offset;
        // Before the messages kept since the start: the journal's are older.
        kept_.insert(kept_.begin() + static_cast<std::ptrdiff_t>(journalRead_++), std::move(*kept));
    }
    if (!unreadRecords_.empty()) {
        std::weak_ptr<int> alive = lifetime_;
        plat::dispatchMain([this, alive] {
            if (!alive.expired()) readJournalRecords();
        });
        return;
    }
    const int32_t owner = userid();
    guard.unlock();
    if (owner != 0 && keepsMessagesOf(owner)) retryKeptLater();
}

sqlBase::~sqlBase() { stopOpeningJournal(); }

size_t sqlBase::keptReceivedMessages() {
    journal();
    std::lock_guard guard(keptMutex_);
    return kept_.size() + unreadRecords_.size();
}

bool sqlBase::keepsMessagesOf(int32_t owner) {
    // A message that comes while the journal is checked waits for the check.
    journal();
    std::lock_guard guard(keptMutex_);
    if (!unreadRecords_.empty()) return true;  // whose they are is not known yet
    for (const KeptMessage& kept : kept_)
        if (kept.owner == owner) return true;
    return false;
}

void sqlBase::keepReceived(KeptKind kind, const lumoroMessage& received, ReceiveCallback callback,
                           bool filesHandedOn, bool refusedNow) {
    KeptMessage kept{kind, userid(), received, std::move(callback), std::nullopt, filesHandedOn, {}, {}, {}, {}, false};
    const plat::Value record = journalRecordOf(kept);
    std::lock_guard guard(keptMutex_);
    if (journal()) {
        if (auto entry = journal()->append(plat::writeJson(record))) kept.journalOffset = entry->offset;
    }
    const bool journaled = kept.journalOffset.has_value();
    if (!journaled) LUM_LOG_ERROR("a received message is held in memory only until the store or its journal takes it");
    kept_.push_back(std::move(kept));
    LUM_LOG_INFO("%zu received messages wait for the store", kept_.size());
    if (refusedNow && connection_.lastFailureCode() == SQLITE_BUSY) waitBrieflyWhileLocked(true);
    if (refusedNow && tellsSavingFailsNow()) tellSavingFails(journaled);
    if (!journaled || !journalKeepsRoom()) stopTakingReceived();
    retryKeptLater();
}

bool sqlBase::journalKeepsRoom() { return journal() && journal()->keepsRoomFor(kIntakeMarginBytes); }

size_t sqlBase::inMemoryOnly() const {
    std::lock_guard guard(keptMutex_);
    return static_cast<size_t>(
        std::count_if(kept_.begin(), kept_.end(), [](const KeptMessage& kept) { return !kept.journalOffset; }));
}

void sqlBase::stopTakingReceived() {
    if (!takesReceived_.exchange(false)) return;
    LUM_LOG_ERROR("received messages are refused until the store or its journal takes writes again: SIP messages "
                  "are answered 503 and the push channel is closed");
    const std::string reason = refusalReason(connection_.lastFailureCode(), connection_.lastFailureText());
    StoreNotice notice;
    notice.kind = StoreNotice::Kind::ReceivingStops;
    notice.title = "Messages cannot be received";
    notice.text = "Neither the message store nor its journal " + (journal() ? journal()->path().string() : std::string()) +
                  " takes more messages: " + reason +
                  ". Receiving stops until they do: the service keeps new messages for later, and senders by SIP are "
                  "asked to send again later.";
    if (const size_t held = inMemoryOnly())
        notice.text += " " + std::to_string(held) +
                       " messages received before are held in memory only; quitting now would lose them.";
    StoreNotices::shared().post(std::move(notice));
    std::shared_ptr<PushChannelLink> channel;
    {
        std::lock_guard session(sessionMutex_);
        channel = pushChannel_;
    }
    if (channel) channel->closeForNow();
}

void sqlBase::takeReceivedAgainWhenKept() {
    if (takesReceived_.load() || inMemoryOnly() > 0) return;
    {
        std::lock_guard guard(keptMutex_);
        if (!kept_.empty() && !journalKeepsRoom()) return;
    }
    takesReceived_.store(true);
    LUM_LOG_INFO("received messages are taken again");
    // Signed out meanwhile: the next sign-in opens its own channel and fetches.
    {
        std::lock_guard session(sessionMutex_);
        if (userid_ == 0 || signingOut_) return;
    }
    registerWebsocket();
    Notification::performObject(RECEIVED_MESSAGES_TAKEN);
}

size_t sqlBase::keepReceivedBeforeQuit() {
    // Nothing is kept before the journal is taken: a quit does not wait for its check.
    if (journalStillOpening()) return 0;
    writeKeptMessages();
    std::lock_guard guard(keptMutex_);
    size_t held = 0;
    for (KeptMessage& kept : kept_) {
        if (kept.journalOffset) continue;
        if (journal()) {
            const plat::Value record = journalRecordOf(kept);
            if (auto entry = journal()->append(plat::writeJson(record))) kept.journalOffset = entry->offset;
        }
        if (!kept.journalOffset) ++held;
    }
    if (held > 0) LUM_LOG_ERROR("%zu received messages are held in memory only: a quit now loses them", held);
    return held;
}

// A lock held past the busy timeout is waited for once: while the messages it
// refused are kept, each try (a message that comes, the retry timer) waits
// only kRetryBusyTimeoutMs, so the main thread is not held a busy timeout per
// message; the retry timer does the waiting.
void sqlBase::waitBrieflyWhileLocked(bool briefly) {
    if (briefly == waitsBriefly_) return;
    waitsBriefly_ = briefly;
    connection_.setBusyTimeout(briefly ? kRetryBusyTimeoutMs : SqlConnection::kBusyTimeoutMs);
}

bool sqlBase::tellsSavingFailsNow() {
    if (savingFails_) return false;
    const int code = connection_.lastFailureCode();
    if (code != SQLITE_BUSY && code != SQLITE_LOCKED) return true;
    const auto now = std::chrono::steady_clock::now();
    if (!lockedSince_) lockedSince_ = now;
    return now - *lockedSince_ >= std::chrono::milliseconds(SqlConnection::kBusyTimeoutMs);
}

void sqlBase::tellSavingFails(bool journaled) {
    savingFails_ = true;
    writtenSinceFailing_ = 0;
    const std::string reason = refusalReason(connection_.lastFailureCode(), connection_.lastFailureText());
    StoreNotice notice;
    notice.kind = StoreNotice::Kind::SavingFails;
    notice.title = "Messages cannot be saved";
    notice.text = "Received messages and your own changes (texts, settings, call records) cannot be written to the "
                  "message store: " + reason + ". " +
                  (journaled ? "They are kept in " + journal()->path().string() +
                                   " and saved as soon as the store takes them again."
                             : std::string("They are held in memory until the store takes them again; quitting now "
                                           "would lose them."));
    StoreNotices::shared().post(std::move(notice));
}

void sqlBase::retryKeptLater(double seconds) {
    std::lock_guard guard(keptMutex_);
    if (retryQueued_ || !plat::hasMainLoop()) return;
    if (seconds < 0) seconds = retryPause_;
    retryQueued_ = true;
    std::weak_ptr<int> alive = lifetime_;
    plat::dispatchMainAfter(seconds, [this, alive] {
        if (alive.expired()) return;
        {
            std::lock_guard guard(keptMutex_);
            retryQueued_ = false;
            // Longer after each refused retry; a message that comes meanwhile
            // tries too but leaves the pause as it is.
            retryPause_ = std::min(retryPause_ * 2, kLongestKeptRetrySeconds);
        }
        writeKeptMessages();
    });
}

void sqlBase::continueWritingKept() {
    std::lock_guard guard(keptMutex_);
    if (continueQueued_ || !plat::hasMainLoop()) return;
    continueQueued_ = true;
    std::weak_ptr<int> alive = lifetime_;
    plat::dispatchMain([this, alive] {
        if (alive.expired()) return;
        {
            std::lock_guard guard(keptMutex_);
            continueQueued_ = false;
        }
        writeKeptMessages();
    });
}

std::optional<int32_t> sqlBase::storeKept(const KeptMessage& waiting) {
    KeptMessage kept = waiting;
    if (waiting.readFromJournal) {
        const std::optional<std::string> payload =
            journal() ? journal()->payloadOf(*waiting.journalOffset) : std::nullopt;
        std::optional<KeptMessage> read = payload ? keptFromRecord(*payload) : std::nullopt;
        if (!read) {
            LUM_LOG_ERROR("a record of the received-message journal no longer reads; left out");
            return 0;
        }
        kept.message = std::move(read->message);
    }
    // A record read again after a crash may have reached the store before.
    const lumMessage message = lumMessage::initWithContentString(kept.message.messageBody.value_or(""));
    const std::string localId = message.field("local_msg_id").value_or("");
    if (!localId.empty() && hasMessageWithLocalMsgId(localId)) {
        LUM_LOG_INFO("a kept message already stored (%s) is not written again", localId.c_str());
        return 0;
    }
    if (kept.kind != KeptKind::OneToOne && kept.kind != KeptKind::Group) return storeOwnWrite(kept);
    if (kept.kind == KeptKind::OneToOne) return storeReceivedMessage(kept.message, kept.callback, kept.filesHandedOn);
    bool writeFailed = false;
    const int32_t rowId = receiveGroupMessage(kept.message, kept.callback, false, &writeFailed);
    if (writeFailed) return std::nullopt;
    return rowId;
}

size_t sqlBase::writeKeptMessages() {
    std::unique_lock guard(keptMutex_);
    // Not before the journal is read whole: its messages come first.
    journal();
    if (writingKept_ || !unreadRecords_.empty()) return 0;
    writingKept_ = true;
    reopenIfWritableAgain();
    const int32_t owner = userid();
    size_t written = 0;
    bool refused = false;
    bool more = false;
    bool callRecordsWritten = false;
    // By index and on a copy: a callback run while storing may receive
    // another message, which is kept at the end (iterators would not survive it).
    for (size_t index = 0; index < kept_.size();) {
        if (kept_[index].owner != owner) {
            ++index;
            continue;
        }
        if (written == kKeptWrittenPerTurn) {
            more = true;
            break;
        }
        const KeptMessage current = kept_[index];
        if (!storeKept(current)) {
            refused = true;
            break;
        }
        if (journal()) {
            // Its later states with it.
            for (int64_t later : current.laterOffsets) journal()->markWritten(later);
            if (current.journalOffset) journal()->markWritten(*current.journalOffset);
        }
        kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(index));
        ++written;
        callRecordsWritten = callRecordsWritten || current.kind == KeptKind::CallRecord ||
                             current.kind == KeptKind::CallRecordChange;
    }
    writingKept_ = false;
    // The call lists read the history again, after this turn.
    if (callRecordsWritten) plat::dispatchMain([] { Notification::performObject(WHATSUP_UPDATE); });
    writtenSinceFailing_ += written;
    if (refused) {
        if (tellsSavingFailsNow()) tellSavingFails(inMemoryOnly() == 0);
        retryKeptLater();
        return written;
    }
    retryPause_ = kKeptRetrySeconds;
    lockedSince_.reset();
    waitBrieflyWhileLocked(false);
    if (more) {
        continueWritingKept();
        return written;
    }
    if (written > 0) LUM_LOG_INFO("%zu kept received messages are now stored", written);
    if (savingFails_ && !keepsMessagesOf(owner)) {
        savingFails_ = false;
        StoreNotice notice;
        notice.kind = StoreNotice::Kind::SavingWorksAgain;
        notice.title = "Messages are saved again";
        notice.text = "The message store takes writes again; the " + std::to_string(writtenSinceFailing_) +
                      " messages and changes kept meanwhile are stored.";
        guard.unlock();
        StoreNotices::shared().post(std::move(notice));
        Notification::performObject(WHATSUP_UPDATE);
    }
    if (guard.owns_lock()) guard.unlock();
    takeReceivedAgainWhenKept();
    return written;
}

// The user's own writes the store refused (full disk, read-only or locked
// file): a text sent and a conversation read. They are kept with the received
// messages, in the same queue and journal, so each reaches the store in its
// turn: a text with the time it was sent and its latest state, a read mark
// after the received texts it covers.
//
// A kept text is known to the rest of the program by a negative ticket in
// place of its row id; its later states are kept with it (and journaled) and
// reach its row once it is written, and the ticket keeps naming that row.

plat::Value sqlBase::ownWriteRecordOf(const KeptMessage& kept) {
    if (isLocalWrite(kept.kind)) return localWriteRecordOf(kept);
    const OwnWrite& own = kept.own;
    const char* kind = kept.kind == KeptKind::Sent ? kSentKind : kept.kind == KeptKind::SentGroup ? kSentGroupKind : kReadKind;
    return plat::Value{{"kind", kind},
                       {"owner", kept.owner},
                       {"to", optionalText(kept.message.remoteContact)},
                       {"from", optionalText(kept.message.localContact)},
                       {"content", optionalText(kept.message.messageBody)},
                       {"localUuid", optionalText(own.localUuid)},
                       {"remoteUuid", optionalText(own.remoteUuid)},
                       {"attachment", optionalText(own.attachment)},
                       {"type", own.type},
                       {"state", own.state},
                       {"time", own.createTime},
                       {"ticket", own.ticket}};
}

bool sqlBase::readOwnWriteRecord(const plat::Value& document, int64_t offset) {
    const std::optional<std::string> kind = textOf(document, "kind");
    const auto ticket = numberOf(document, "ticket");
    // Tickets of an earlier run stay theirs.
    if (ticket < 0) nextTicket_ = std::min(nextTicket_, ticket - 1);
    if (kind != kSentKind && kind != kSentGroupKind && kind != kReadKind && kind != kStateKind) {
        readLocalWriteRecord(document, offset);
        return true;
    }
    if (kind == kStateKind) {
        const auto sent = std::find_if(kept_.rbegin(), kept_.rend(), [&](const KeptMessage& kept) {
            return kept.kind == KeptKind::Sent && kept.own.ticket == ticket;
        });
        if (sent == kept_.rend()) {
            journal()->markWritten(offset);
            return false;
        }
        sent->own.state = numberOr(document, "state", sent->own.state);
        sent->own.resultCode = numberOr(document, "code", sent->own.resultCode);
        if (auto text = textOf(document, "text")) sent->own.resultText = text;
        sent->laterOffsets.push_back(offset);
        return false;
    }
    KeptMessage kept;
    kept.kind = kind == kSentKind ? KeptKind::Sent : kind == kSentGroupKind ? KeptKind::SentGroup : KeptKind::ReadMark;
    kept.owner = numberOf(document, "owner");
    kept.message.remoteContact = textOf(document, "to");
    kept.message.localContact = textOf(document, "from");
    kept.message.messageBody = textOf(document, "content");
    kept.own.localUuid = textOf(document, "localUuid");
    kept.own.remoteUuid = textOf(document, "remoteUuid");
    kept.own.attachment = textOf(document, "attachment");
    kept.own.type = numberOf(document, "type");
    kept.own.state = numberOr(document, "state", 1);
    kept.own.createTime = timeOf(document, "time");
    kept.own.ticket = ticket;
    kept.journalOffset = offset;
    // Before the messages kept since the start: the journal's are older.
    kept_.insert(kept_.begin() + static_cast<std::ptrdiff_t>(journalRead_), std::move(kept));
    return true;
}

int32_t sqlBase::keepOwnWrite(KeptMessage kept) {
    kept.owner = userid();
    std::lock_guard guard(keptMutex_);
    if (kept.kind == KeptKind::Sent || kept.kind == KeptKind::SentGroup || kept.kind == KeptKind::CallRecord)
        kept.own.ticket = nextTicket_--;
    if (journal()) {
        if (auto entry = journal()->append(plat::writeJson(ownWriteRecordOf(kept)))) kept.journalOffset = entry->offset;
    }
    const bool journaled = kept.journalOffset.has_value();
    const char* what = kept.kind == KeptKind::ReadMark       ? "a conversation's read mark"
                       : kept.kind == KeptKind::Setting      ? "a setting"
                       : kept.kind == KeptKind::CallRecord   ? "a call record"
                       : kept.kind == KeptKind::CallRecordChange ? "a call record's change"
                                                             : "a sent text";
    if (journaled) LUM_LOG_INFO("%s is kept in the journal until the store takes it", what);
    else LUM_LOG_ERROR("%s is held in memory only until the store or its journal takes it", what);
    const int32_t ticket = kept.own.ticket;
    kept_.push_back(std::move(kept));
    if (tellsSavingFailsNow()) tellSavingFails(journaled);
    retryKeptLater();
    return ticket;
}

int32_t sqlBase::keepSent(KeptMessage kept, bool behindKept) {
    const int32_t ticket = keepOwnWrite(std::move(kept));
    if (!behindKept) return ticket;
    writeKeptMessages();
    std::lock_guard guard(keptMutex_);
    return rowOfTicket(ticket, ticket);
}

void sqlBase::keepRefusedReadMark(const std::string& localUuid, const std::string& remoteUuid, bool group) {
    if (!keepsRefused_) return;
    {
        std::lock_guard guard(keptMutex_);
        if (writingKept_) return;
        // The same read kept already, and nothing received since: it covers this one.
        const int32_t owner = userid();
        for (auto kept = kept_.rbegin(); kept != kept_.rend(); ++kept) {
            if (kept->owner != owner) continue;
            // Only a text received since stands between.
            if (kept->kind == KeptKind::OneToOne || kept->kind == KeptKind::Group) break;
            if (kept->kind != KeptKind::ReadMark) continue;
            if (kept->own.localUuid == localUuid && kept->own.remoteUuid == remoteUuid &&
                (kept->own.type == 1) == group)
                return;
        }
    }
    KeptMessage kept;
    kept.kind = KeptKind::ReadMark;
    kept.own.localUuid = localUuid;
    kept.own.remoteUuid = remoteUuid;
    kept.own.type = group ? 1 : 0;
    keepOwnWrite(std::move(kept));
}

std::optional<int32_t> sqlBase::storeOwnWrite(const KeptMessage& kept) {
    if (isLocalWrite(kept.kind)) return storeLocalWrite(kept);
    const OwnWrite& own = kept.own;
    if (kept.kind == KeptKind::ReadMark) {
        const std::string local = own.localUuid.value_or(""), remote = own.remoteUuid.value_or("");
        const bool read = own.type == 1 ? resetConfMessageSummaryHasRead(local, remote) : resetSummaryHasRead(local, remote);
        if (!read) return std::nullopt;
        return 0;
    }
    const int32_t rowId =
        kept.kind == KeptKind::SentGroup
            ? insertSentGroupRow(kept.message.messageBody.value_or(""), static_cast<int32_t>(own.createTime))
            : insertMessagesTab(0, own.localUuid, own.remoteUuid, own.type, 1, own.state, own.createTime,
                                kept.message.remoteContact, kept.message.localContact, kept.message.messageBody,
                                own.attachment, own.resultCode, own.resultText.value_or(""));
    if (rowId == 0) return std::nullopt;
    std::lock_guard guard(keptMutex_);
    ticketRows_[own.ticket] = rowId;
    LUM_LOG_INFO("the sent text kept as %d is stored as row %d", own.ticket, rowId);
    return rowId;
}

bool sqlBase::forgetKeptSent(int32_t& rowId) {
    if (rowId >= 0) return false;
    std::lock_guard guard(keptMutex_);
    const auto sent = std::find_if(kept_.begin(), kept_.end(), [&](const KeptMessage& kept) {
        return (kept.kind == KeptKind::Sent || kept.kind == KeptKind::SentGroup) && kept.own.ticket == rowId;
    });
    if (sent == kept_.end() || writingKept_) {
        rowId = rowOfTicket(rowId, 0);
        return false;
    }
    if (journal()) {
        for (int64_t later : sent->laterOffsets) journal()->markWritten(later);
        if (sent->journalOffset) journal()->markWritten(*sent->journalOffset);
    }
    LUM_LOG_INFO("the sent text kept as %d is deleted before it was stored", rowId);
    kept_.erase(sent);
    return true;
}

bool sqlBase::updateKeptSentState(int32_t& rowId, int32_t state, std::optional<int32_t> resultCode,
                                  const std::optional<std::string>& resultText) {
    if (rowId >= 0) return false;
    std::lock_guard guard(keptMutex_);
    const auto sent = std::find_if(kept_.begin(), kept_.end(), [&](const KeptMessage& kept) {
        return kept.kind == KeptKind::Sent && kept.own.ticket == rowId;
    });
    if (sent == kept_.end()) {
        rowId = rowOfTicket(rowId, 0);
        return false;
    }
    sent->own.state = state;
    LUM_LOG_INFO("the sent text kept as %d is now in state %d", rowId, state);
    if (resultCode) sent->own.resultCode = *resultCode;
    if (resultText) sent->own.resultText = resultText;
    if (journal()) {
        plat::Value record{{"kind", kStateKind}, {"ticket", rowId}, {"state", state}, {"code", sent->own.resultCode},
                           {"text", optionalText(sent->own.resultText)}};
        if (auto entry = journal()->append(plat::writeJson(record))) sent->laterOffsets.push_back(entry->offset);
    }
    return true;
}

}  // namespace lumoro
