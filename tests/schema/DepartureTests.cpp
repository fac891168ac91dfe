// The classes whose reading or writing departs from the common pattern.

#include <gtest/gtest.h>

#include "SchemaTestHelpers.h"
#include "platform/core/Log.h"

using namespace lumoro;
using schematest::blob;
using schematest::hex;
using schematest::store;
using schematest::unhex;

namespace {

// Writes an object and reads it back through the store, which has only the bytes to choose the
// class by. The result is null when the object could not be written or when what came back is not
// a T, so callers check it before use. With T as TLObject the cast tells nothing about the class,
// and the caller has to compare types itself.
template <typename T>
std::shared_ptr<T> throughRegistry(const std::shared_ptr<TLObject>& object) {
    auto bytes = store().serialize(object);
    if (!bytes) return nullptr;
    return std::dynamic_pointer_cast<T>(store().deserialize(*bytes));
}

// Two hex digits make one byte, so 40 digits are the last 20 bytes. The text must be at least that
// long: for a shorter one the unsigned subtraction wraps and substr throws.
std::string tail(const std::string& text, size_t hexDigits) { return text.substr(text.size() - hexDigits); }

std::shared_ptr<SVPeer> peer() { return TL_peerUser::create(9); }
std::shared_ptr<SVMessageMedia> noMedia() { return TL_messageMediaEmpty::create(); }

}  // namespace

// With 0 as the server id, n_id takes the local id, and fakeId holds the local id as well. The
// local id does not have the same place in each create(): TL_destructMessage takes it after the
// random id, TL_localMessage before it.
TEST(SchemaLocalMessages, MessagesMadeWithoutAServerIdTakeTheirLocalId) {
    const int32_t local = 1500000042;
    auto forwarded = TL_localMessageForwarded::create(0, 1, 2, 3, peer(), true, true, 4, "", noMedia(), local, 5, 6, 4);
    auto service = TL_localMessageService::create(0, 3, peer(), true, false, 4, TL_messageActionEmpty::create(), local, 5, 2);
    auto destruct = TL_destructMessage::create(0, 3, peer(), true, true, 4, "", noMedia(), 0, 5, local, 4);
    auto plain = TL_localMessage::create(0, 3, peer(), true, true, 4, "", noMedia(), local, 5, 4);
    // The casts give every element of the braced list one type, which the loop needs to deduce it.
    // The pointers are borrowed from the shared pointers above, which outlive the loop.
    for (const TL_localMessage* message : {static_cast<TL_localMessage*>(forwarded.get()),
                                           static_cast<TL_localMessage*>(service.get()),
                                           static_cast<TL_localMessage*>(destruct.get()), plain.get()}) {
        EXPECT_EQ(message->n_id, local) << message->className();
        EXPECT_EQ(message->fakeId, local);
    }
    // A server id other than 0 is kept; the local id does not replace it.
    EXPECT_EQ(TL_localMessage::create(77, 3, peer(), true, true, 4, "", noMedia(), local, 5, 4)->n_id, 77);
    EXPECT_EQ(TL_destructMessage::create(77, 3, peer(), true, true, 4, "", noMedia(), 0, 5, local, 4)->n_id, 77);
}

// The values have different bytes in each position, so swapped fields or a wrong byte order would
// show: 0x11223344 must appear as 44332211. The order of the arguments is no guide to the order in
// the record.
TEST(SchemaLocalMessages, EachKindEndsItsRecordInItsOwnOrder) {
    const int32_t local = 0x11223344;
    const int64_t random = 0x0102030405060708;
    auto destruct = TL_destructMessage::create(1, 3, peer(), true, true, 4, "", noMedia(), 0, random, local, 4);
    // Twenty bytes: the 0 passed before the random id, the random id in eight bytes, the local id,
    // then the state 4.
    EXPECT_EQ(tail(blob(destruct), 40), "00000000" "0807060504030201" "44332211" "04000000");
    auto forwarded = TL_localMessageForwarded::create(1, 2, 3, 3, peer(), true, true, 4, "", noMedia(), local, random,
                                                      0x55, 4);
    // The same length in another order: local id, random id, the 0x55 given only to this kind, and
    // the state last.
    EXPECT_EQ(tail(blob(forwarded), 40), "44332211" "0807060504030201" "55000000" "04000000");
    auto plain = TL_localMessage::create(1, 3, peer(), true, true, 4, "", noMedia(), local, random, 4);
    const std::string plainBlob = blob(plain);
    EXPECT_EQ(plainBlob.substr(0, 8), "03000000");
    // Here the state comes before the random id, although create() takes them the other way round.
    // A reader that expected the order of the other kinds would take half of the random id for the
    // state.
    EXPECT_EQ(tail(plainBlob, 32), "44332211" "04000000" "0807060504030201");

    // The service record ends with its local id and state: the random id is dropped.
    auto service = TL_localMessageService::create(1, 3, peer(), true, false, 4,
                                                  TL_messageActionEncryptedChat::create("created"), local, 5, 2);
    EXPECT_EQ(tail(blob(service), 16), "44332211" "02000000");
    auto back = throughRegistry<TL_localMessageService>(service);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->randomId, 0);
    // The random id 5 was never written, so it reads back as 0. Clearing it in the original lets
    // the comparison cover all the other fields.
    service->randomId = 0;
    EXPECT_TRUE(schemaEquals(service.get(), back.get()));
    EXPECT_EQ(back->message, "");
    EXPECT_EQ(back->media, nullptr);
}

// The handler belongs to the class, not to one message, so it also hears of messages made inside
// the reader. Creating a message with state 8 reports one change, and setting 8 again reports
// none.
TEST(SchemaLocalMessages, ReadingAStoredStateReportsTheChangeOnce) {
    int changes = 0;
    TL_localMessage::setDstateChangedHandler([&changes](TL_localMessage&) { ++changes; });
    auto failed = TL_localMessage::create(1, 3, peer(), true, true, 4, "", noMedia(), 1500000001, 5, 8);
    EXPECT_EQ(changes, 1);
    failed->setDstate(8);
    EXPECT_EQ(changes, 1);
    changes = 0;
    // The object built by the reader reports its state 8 as a change of its own, once, although
    // the original has already reported it.
    ASSERT_TRUE(throughRegistry<TL_localMessage>(failed));
    EXPECT_EQ(changes, 1);
    changes = 0;
    // The count is reset before this line, so the 0 below covers both creating and reading a
    // message in state 2.
    auto delivered = TL_localMessage::create(1, 3, peer(), true, true, 4, "", noMedia(), 1500000001, 5, 2);
    ASSERT_TRUE(throughRegistry<TL_localMessage>(delivered));
    EXPECT_EQ(changes, 0);
    // The handler refers to the local counter, so it has to be removed before the counter goes out
    // of scope; otherwise a later test's message would call into a dead variable.
    TL_localMessage::setDstateChangedHandler(nullptr);
}

TEST(SchemaDepartures, PlainMessageKindsWriteOnlyTheirFields) {
    auto service = TL_messageService::create(1, 2, peer(), true, false, 3, TL_messageActionChatAddUser::create(4));
    auto back = throughRegistry<TL_messageService>(service);
    ASSERT_TRUE(back);
    // The service kind carries an action in place of text and media, so these two come back empty.
    EXPECT_EQ(back->media, nullptr);
    EXPECT_TRUE(back->message.empty());
    ASSERT_TRUE(back->action);
    EXPECT_EQ(back->action->user_id, 4);

    // The forwarded message writes its forward fields right after its id.
    auto forwarded = TL_messageForwarded::create(1, 0x22, 0x33, 4, peer(), true, true, 5, "", noMedia());
    // Skips the 8 digits of the class id and compares the next 12 bytes: the id 1, then 0x22 and
    // 0x33.
    EXPECT_EQ(blob(forwarded).substr(8, 24), "01000000" "22000000" "33000000");
}

TEST(SchemaDepartures, SecretAndBroadcastPeersReadBackAsThemselves) {
    auto secret = throughRegistry<TLObject>(TL_peerSecret::create(12));
    auto broadcast = throughRegistry<TLObject>(TL_peerBroadcast::create(13));
    auto chat = throughRegistry<TLObject>(TL_peerChat::create(14));
    ASSERT_TRUE(secret && broadcast && chat);
    // typeid compares the exact class of the object, where a cast would also accept a derived one.
    // Both special kinds keep their number in chat_id, as the checks below show.
    EXPECT_EQ(typeid(*secret), typeid(TL_peerSecret));
    EXPECT_EQ(typeid(*broadcast), typeid(TL_peerBroadcast));
    EXPECT_EQ(typeid(*chat), typeid(TL_peerChat));
    EXPECT_EQ(std::static_pointer_cast<SVPeer>(secret)->chat_id, 12);
    EXPECT_EQ(std::static_pointer_cast<SVPeer>(broadcast)->chat_id, 13);
}

TEST(SchemaDepartures, PingWithoutAnIdSerialisesToNothingAndReadsOnlyItsPingId) {
    // The capture has to exist before the call, or the two error lines would be logged unseen.
    plat::log::Capture log;
    EXPECT_FALSE(store().serialize(TL_ping_delay_disconnect::create(7, 30)));
    EXPECT_TRUE(log.contains("ERROR TLSerialize [Line"));
    EXPECT_TRUE(log.contains("  Error. Not found constructor for class TL_ping_delay_disconnect"));

    // These are the bytes the object's own serialize() writes for 7 and 30. Reading takes the
    // first eight only: the delay stays 0, and its four bytes are left for whoever reads the
    // stream next, here readInt() returning 0x1e, which is 30.
    auto bytes = unhex("0700000000000000 1e000000");
    SerializedData stream(bytes);
    TL_ping_delay_disconnect ping;
    ping.unserialize(stream);
    EXPECT_EQ(ping.ping_id, 7);
    EXPECT_EQ(ping.delay_disconnect, 0);
    EXPECT_EQ(stream.readInt(), 30);
}

TEST(SchemaDepartures, OutgoingDocumentAddsItsPathAndSharesTheThumbnail) {
    auto thumb = TL_photoCachedSize::create("s", TL_fileLocation::create(1, 2, 3, 4), 5, 6, Bytes{1, 2, 3});
    auto document = TL_document::create(10, 11, 12, 13, "a.pdf", "application/pdf", 14, thumb, 15);
    auto out = TL_outDocument::outWithDocument(*document, "/tmp/a.pdf");
    // Compares pointers, not contents: both documents hold the same thumbnail object, so a change
    // made through one is seen through the other.
    EXPECT_EQ(out->thumb, document->thumb);
    EXPECT_EQ(out->file_path, "/tmp/a.pdf");
    const std::string documentBlob = blob(document);
    const std::string outBlob = blob(out);
    EXPECT_EQ(outBlob.substr(0, 8), "06000000");
    // After its own 4-byte id the record equals that of the plain document, byte for byte, and
    // anything new may only follow at the end.
    EXPECT_EQ(outBlob.substr(8, documentBlob.size() - 8), documentBlob.substr(8));
    // The path has ten characters, so its length byte is 0a; 1 + 10 = 11 bytes, and one byte of
    // fill makes twelve.
    EXPECT_EQ(outBlob.substr(documentBlob.size()), "0a2f746d702f612e706466" "00");
    // An outgoing document can be the source as well; the new path replaces the old one.
    auto again = TL_outDocument::outWithDocument(*out, "/tmp/b.pdf");
    EXPECT_EQ(again->file_path, "/tmp/b.pdf");
    auto back = throughRegistry<TL_outDocument>(out);
    ASSERT_TRUE(back);
    EXPECT_TRUE(schemaEquals(out.get(), back.get()));
}

TEST(SchemaDepartures, ConversationDatesTravelAsTheirLow32Bits) {
    auto dialog = TL_conversation::create(TL_peerBroadcast::create(5), 0, 3, 1000, TL_peerNotifySettingsEmpty::create(),
                                          0, 0, 1000);
    EXPECT_EQ(dialog->last_real_message_date, 1000);
    // A negative count is ignored and leaves the 3 in place, while 0 is accepted.
    dialog->setUnread_count(-1);
    EXPECT_EQ(dialog->unread_count, 3);
    dialog->setUnread_count(0);
    EXPECT_EQ(dialog->unread_count, 0);
    dialog->last_real_message_date = 900;
    // The smallest positive value that does not survive: 2^31 has the low 32 bits 80000000, which
    // read back as a signed number give -2^31. The smaller dates, 1000 and 900, return unchanged.
    dialog->last_marked_date = int64_t{1} << 31;
    auto back = throughRegistry<TL_conversation>(dialog);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->last_message_date, 1000);
    EXPECT_EQ(back->last_real_message_date, 900);
    EXPECT_EQ(back->last_marked_date, -(int64_t{1} << 31));
    EXPECT_EQ(typeid(*back->peer), typeid(TL_peerBroadcast));
}

TEST(SchemaDepartures, BroadcastListWritesItsMembersBareAndCutsItsTitle) {
    auto list = TL_broadcast::create(7, {1, 2}, "", 100);
    // The word after the id 7 is the member count, with no vector id 15c4b51c before it. Then come
    // the two members, the empty title as one word of zeros, and 100 as 64000000.
    EXPECT_EQ(blob(list), "0a000000" "07000000" "02000000" "01000000" "02000000" "00000000" "64000000");
    list->setTitle(std::string(60, 'x'));
    EXPECT_EQ(list->title.size(), 50u);
    // A character outside the basic plane counts two units and is never split.
    list->setTitle(std::string(49, 'x') + "\xf0\x9f\x98\x80");
    EXPECT_EQ(list->title, std::string(49, 'x'));
    auto back = throughRegistry<TL_broadcast>(TL_broadcast::create(7, {4, 5, 6}, "friends", 100));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->participants, (std::vector<int32_t>{4, 5, 6}));
    EXPECT_EQ(back->title, "friends");
}

// The wrapped request is written with its leading 87095fcf. The reader takes that word for a class
// id, 0xcf5f0987 in little-endian, finds no such class and leaves the query null.
TEST(SchemaDepartures, InvokeAfterAppendsTheInnerRequestAndCannotReadItBack) {
    auto wrapper = std::make_shared<TL_invokeAfter>();
    wrapper->msg_id = 1;
    wrapper->query = TLAPI_help_getSupport::create();
    EXPECT_EQ(blob(wrapper), "2d379fcb" "0100000000000000" "87095fcf" "cd08df9c");
    plat::log::Capture log;
    auto bytes = *store().serialize(wrapper);
    SerializedData stream(bytes);
    // Reads from a stream held here, so that what is left over can be measured afterwards.
    auto back = std::dynamic_pointer_cast<TL_invokeAfter>(store().TLDeserialize(stream));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->msg_id, 1);
    EXPECT_EQ(back->query, nullptr);
    EXPECT_TRUE(log.contains("Error, constructor 0xcf5f0987 not found, return nil"));
    // The reader used up 87095fcf and stopped; the request's own id, cd08df9c, is still unread.
    EXPECT_EQ(stream.remaining(), 4u);
}

TEST(SchemaDepartures, AbsentRequestParametersAreLeftOutOfTheRendering) {
    plat::log::Capture log;
    // The null first parameter leaves no trace in the bytes: "hi" follows the request's id
    // directly, with no filler in between. Only the logged error tells that something was absent.
    auto request = TLAPI_messages_sendMessage::create(nullptr, "hi", 5);
    EXPECT_EQ(hex(request->getData(true)), "87095fcf" "ab0ade4c" "02686900" "0500000000000000");
    EXPECT_TRUE(log.contains("Not found constructor for class (null)"));
    auto sms = TLAPI_auth_sendSms::create("+100", "hash");
    EXPECT_EQ(sms->phone_number, "+100");
}

TEST(SchemaUpdateState, CountersOnlyGrowWhileCheckingTheMinimum) {
    // The arguments are pts, qts, date and seq, but description() prints seq before date. A new
    // state checks the minimum without being told to, so 9 is refused after 10 and 11 is taken.
    SVUpdateState state(10, 2, 3, 4);
    state.setPts(9);
    EXPECT_EQ(state.pts(), 10);
    state.setPts(11);
    EXPECT_EQ(state.pts(), 11);
    // With the check off the counter may go back, here from 11 to 5.
    state.setCheckMinimum(false);
    state.setPts(5);
    EXPECT_EQ(state.pts(), 5);
    EXPECT_EQ(SVUpdateState(1, 2, 3, 4).description(), "pts:1, qts:2, seq:4, date:3");
    auto decoded = SVUpdateState::decode(SVUpdateState(1, 2, 3, 4).encode());
    // A decoded state comes back with the check off, unlike a newly made one, so its counters can
    // be lowered until someone turns the check on.
    EXPECT_FALSE(decoded.checkMinimum());
    EXPECT_EQ(decoded.seq(), 4);
    EXPECT_EQ(decoded.date(), 3);
}

TEST(SchemaDcAuth, KeyIdIsTheTailOfTheKeyDigest) {
    SVDcAuth auth(2, Bytes{'a', 'b', 'c'}, Bytes{1});
    EXPECT_EQ(auth.dc_id, 2);
    // The SHA-1 digest of "abc" is 20 bytes long and ends in 7850c26c9cd0d89d; those last eight
    // bytes are the key id, computed from the key by the constructor.
    EXPECT_EQ(hex(auth.auth_key_id), "780ad5aa25484eb3");
    EXPECT_FALSE(auth.imported);
    EXPECT_EQ(auth.expired, 0);
    EXPECT_EQ(auth.user_id, 0);
}
