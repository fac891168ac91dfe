// The byte forms the format fixes, written and read, as one table.

#include <functional>

#include <gtest/gtest.h>

#include "SchemaTestHelpers.h"

using namespace lumoro;
using schematest::blob;
using schematest::hex;
using schematest::store;
using schematest::unhex;

namespace {

// Turns a deserialised result into text the table can compare. Null gives "none", a plain object
// gives its class name, and a vector gives its elements in order between brackets, such as
// "[TL_boolFalse, 11]". Nothing but class names and integers is shown, so two objects of one class
// with different fields look the same here.
std::string describe(const std::shared_ptr<TLObject>& object) {
    if (!object) return "none";
    auto list = std::dynamic_pointer_cast<TLVector>(object);
    if (!list) return object->className();
    std::string text = "[";
    for (size_t i = 0; i < list->items.size(); ++i) {
        if (i) text += ", ";
        const auto& item = list->items[i];
        // An element is a variant: alternative 1 is an integer and is printed in decimal,
        // alternative 0 is an object pointer and is printed by its class name.
        text += item.index() == 1 ? std::to_string(std::get<1>(item)) : std::get<0>(item)->className();
    }
    return text + "]";
}

// Runs hex through the registry's reader and describes what comes out. Vector elements show how
// the reader decides: 379779bc becomes an object, while 0b000000 becomes the number 11. A vector
// inside a vector therefore falls apart into plain numbers, its id 15c4b51c read little-endian as
// 481674261 and its count as 0.
std::string read(const std::string& bytes) { return describe(store().deserialize(unhex(bytes))); }

// Gives the callable a fresh writer and returns the hex of whatever it wrote. This suits values
// that blob() does not fit: bare integers, strings and booleans, or an object whose own
// serialize() is called directly and so gets no id in front.
template <typename Write>
std::string written(Write write) {
    auto stream = SerializedData::writer();
    write(stream);
    return hex(stream.getOutput());
}

// Takes its text by value, so the caller's string stays as it was. Only the space character is
// removed; the spaces in the expected strings group the fields for the reader and carry no
// meaning.
std::string compact(std::string text) {
    std::erase(text, ' ');
    return text;
}

// Byte i holds i, so a byte's value tells its position: sequence(254) ends in fd, that is 253.
// Past 256 bytes the cast wraps round to 0 again.
Bytes sequence(size_t length) {
    Bytes bytes(length);
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

// One row of the table. The bytes are produced by a callable rather than stored, so each example
// runs inside the test, where a failure can be tied to its name.
struct ByteCase {
    const char* name;
    std::function<std::string()> produce;
    const char* expected;
};

// The table is built on the first call and lives until the process ends, so the returned reference
// stays valid. Each row makes its own objects and streams, so rows can be added or moved freely.
const std::vector<ByteCase>& byteCases() {
    static const std::vector<ByteCase> cases = {
        {"bool true alone", [] { return blob(TL_boolTrue::create()); }, "b5757299"},
        {"bool false alone", [] { return blob(TL_boolFalse::create()); }, "379779bc"},
        {"bool field values", [] { return written([](SerializedData& s) { s.writeBool(true); s.writeBool(false); }); },
         "b5757299 379779bc"},
        {"int -1 and long 1", [] { return written([](SerializedData& s) { s.writeInt(-1); s.writeLong(1); }); },
         "ffffffff 0100000000000000"},
        {"empty and absent byte arrays",
         [] { return written([](SerializedData& s) { s.writeByteArray(Bytes{}); s.writeString(""); }); },
         "00000000 00000000"},
        {"three-byte array has no fill", [] { return written([](SerializedData& s) { s.writeByteArray(unhex("aabbcc")); }); },
         "03aabbcc"},
        {"253-byte array fills 256 bytes",
         [] {
             // Up to 253 bytes the length takes one byte: 1 + 253 = 254, and two bytes of fill
             // bring it to 256, a multiple of four. The row compares the length byte fd, the first
             // data byte 00 and the total size.
             auto stream = SerializedData::writer();
             stream.writeByteArray(sequence(253));
             auto bytes = stream.getOutput();
             return hex(Bytes(bytes.begin(), bytes.begin() + 2)) + " " + std::to_string(bytes.size());
         },
         "fd00 256"},
        {"254-byte array takes the long length form",
         [] {
             // From 254 bytes on, a marker byte fe is followed by the length in three
             // little-endian bytes, fe0000. The size is 4 + 254 = 258, filled to 260, so the last
             // three bytes are the final data byte fd and two zeros of fill.
             auto stream = SerializedData::writer();
             stream.writeByteArray(sequence(254));
             auto bytes = stream.getOutput();
             return hex(Bytes(bytes.begin(), bytes.begin() + 5)) + " " + std::to_string(bytes.size()) + " " +
                    hex(Bytes(bytes.end() - 3, bytes.end()));
         },
         "fefe000000 260 fd0000"},
        {"the 40-byte message",
         [] {
             // Ten words of four bytes. Nested objects bring their own ids, so the peer takes two
             // words and the empty media one; a boolean is a whole word too. The date 1000 is
             // 0x3e8, written e8030000, and "hi" is its length 02, two letters and one byte of
             // fill.
             return blob(TL_message::create(5, 7, TL_peerUser::create(9), true, false, 1000, "hi",
                                            TL_messageMediaEmpty::create()));
         },
         "ba6aeb22 05000000 07000000 6dbcb19d 09000000 b5757299 379779bc e8030000 02686900 2063ed3d"},
        {"foreign input peer", [] { return blob(TL_inputPeerForeign::create(7, -1)); },
         "2573449b 07000000 ffffffffffffffff"},
        {"input media photo nests its photo", [] { return blob(TL_inputMediaPhoto::create(TL_inputPhoto::create(1, 2))); },
         "ecb22a8f c4c695fb 0100000000000000 0200000000000000"},
        {"input chat photo of three ids",
         [] { return blob(TL_inputChatPhoto::create(TL_inputPhotoEmpty::create(), TL_inputPhotoCropAuto::create())); },
         "08bfe1b2 0dbfd71c 04b0e6ad"},
        {"input geo point writes latitude first", [] { return blob(TL_inputGeoPoint::create(55.75, 37.62)); },
         "c9acb7f3 0000000000e04b40 8fc2f5285ccf4240"},
        {"stored geo point writes longitude first", [] { return blob(TL_geoPoint::create(10.5, -3.25)); },
         "0cd74920 0000000000002540 0000000000000ac0"},
        {"chat creation with two members", [] { return blob(TL_messageActionChatCreate::create("", {1, 2})); },
         "9a8b63a6 00000000 15c4b51c 02000000 01000000 02000000"},
        {"one-letter secret-chat action", [] { return blob(TL_messageActionEncryptedChat::create("a")); },
         "01000000 01610000"},
        {"secret peer under its own id", [] { return blob(TL_peerSecret::create(12)); }, "02000000 0c000000"},
        {"broadcast peer under its own id", [] { return blob(TL_peerBroadcast::create(12)); }, "09000000 0c000000"},
        {"photo list with absent lists", [] { return blob(std::make_shared<TL_photos_photos>()); },
         "a56aca8d 15c4b51c 00000000 15c4b51c 00000000"},
        {"no app update", [] { return blob(TL_help_noAppUpdate::create()); }, "36655ac4"},
        {"notify all", [] { return blob(TL_notifyAll::create()); }, "607cd074"},
        {"message ttl action", [] { return blob(TL_decryptedMessageActionSetMessageTTL::create(10)); },
         "ec3a73a1 0a000000"},
        {"delete action with one random id", [] { return blob(TL_decryptedMessageActionDeleteMessages::create({1})); },
         "04436165 15c4b51c 01000000 0100000000000000"},
        {"acknowledgement of two ids", [] { return blob(TL_msgs_ack::create({1, 2})); },
         "59b4d662 15c4b51c 02000000 0100000000000000 0200000000000000"},
        {"empty container", [] { return blob(std::make_shared<TL_msg_container>()); }, "dcf8f173 00000000"},
        {"container with a ping is bare",
         [] {
             // The count follows the container's id directly, with no vector id 15c4b51c, and the
             // message has no id of its own. Its body keeps one: the ping is a 4-byte id and an
             // 8-byte number, which is the 12 given as the length.
             auto message = TL_proto_message::create(1, 2, 12, TL_ping::create(3));
             return blob(TL_msg_container::create({message}));
         },
         "dcf8f173 01000000 0100000000000000 02000000 0c000000 ec77be7a 0300000000000000"},
        {"key request", [] { return blob(TL_req_pq::create(sequence(16))); }, "78974660 000102030405060708090a0b0c0d0e0f"},
        {"two future salts without ids",
         [] {
             // Here too the count comes without a vector id, and each salt is a bare 16 bytes: two
             // 4-byte numbers and one of 8. The first 02000000 is the second argument, the next
             // one the count.
             return blob(TL_future_salts::create(1, 2, {TL_future_salt::create(3, 4, 5), TL_future_salt::create(6, 7, 8)}));
         },
         "950850ae 0100000000000000 02000000 02000000 03000000 04000000 0500000000000000 06000000 07000000 "
         "0800000000000000"},
        {"unregistered pong writes its delay itself",
         [] { return written([](SerializedData& s) { TL_ping_delay_disconnect::create(7, 30)->serialize(s); }); },
         "0700000000000000 1e000000"},
        {"request without parameters", [] { return hex(TLAPI_help_getSupport::create()->getData(true)); },
         "87095fcf cd08df9c"},
        {"status request online", [] { return hex(TLAPI_account_updateStatus::create(true)->getData(false)); },
         "87095fcf 2c562866 b5757299"},
        {"status request offline", [] { return hex(TLAPI_account_updateStatus::create(false)->getData(true)); },
         "87095fcf 2c562866 379779bc"},
        {"card import with an empty list", [] { return hex(TLAPI_contactsImportCard::create({})->getData(true)); },
         "87095fcf fe96e14f 15c4b51c 00000000"},
        {"message request with two ids", [] { return hex(TLAPI_messages_getMessages::create({5, 7})->getData(true)); },
         "87095fcf 74fa2242 15c4b51c 02000000 05000000 07000000"},
        {"init connection around a config request",
         [] {
             // The wrapped request comes last and repeats the leading 87095fcf before its own id,
             // just as it would when sent alone. The word of zeros between "Mac" and "1.0" is not
             // set by these lines.
             TL_initConnection init;
             init.device_model = "Mac";
             init.app_version = "1.0";
             init.lang_code = "en";
             init.query = TLAPI_help_getConfig::create();
             return hex(init.getData(true));
         },
         "87095fcf e96d7969 01000000 034d6163 00000000 03312e30 02656e00 87095fcf 6b18f9c4"},
        {"request stream whatever the flag",
         [] {
             // The id is written little-endian, 0x12345678 as 78563412, behind the word 87095fcf.
             // Both values of the flag must give the same eight bytes.
             return hex(store().streamWithConstuctor(0x12345678, true).getOutput()) + " " +
                    hex(store().streamWithConstuctor(0x12345678, false).getOutput());
         },
         "87095fcf78563412 87095fcf78563412"},
        {"read: a boolean alone", [] { return read("b5757299"); }, "TL_boolTrue"},
        {"read: a vector as its elements", [] { return read("15c4b51c 02000000 379779bc 0b000000"); },
         "[TL_boolFalse, 11]"},
        {"read: a nested vector is not recognised", [] { return read("15c4b51c 02000000 15c4b51c 00000000"); },
         "[481674261, 0]"},
        {"read: an empty blob", [] { return read(""); }, "none"},
    };
    return cases;
}

}  // namespace

TEST(SchemaByteForms, EveryExampleMatchesItsBytes) {
    for (const auto& example : byteCases()) {
        // Adds the row's name to any failure in this pass of the loop. Together with EXPECT, which
        // does not stop the test, one run reports every row that differs.
        SCOPED_TRACE(example.name);
        // Both sides lose their spaces, because some rows produce them as well, such as "fd00
        // 256".
        EXPECT_EQ(compact(example.produce()), compact(example.expected));
    }
}
