/*
 * Builds a frame by encoding a text message, reading the JSON back and overwriting its addressing
 * fields. The mixed stream derives sender, id and kind from its arguments and uses that same
 * builder, so a given index always yields the same kind.
 */
#include "PushedTextFrames.h"

#include "platform/core/Value.h"
#include "store/lumMessage.h"

namespace benchapp {

std::string pushedText(const std::string& from, const std::string& to, const std::string& words,
                       const std::string& localId, const char* type) {
    lumoro::lumMessage text = lumoro::lumMessage::initTextMessageWithContent(words);
    plat::Value value = plat::readJson(text.encodeToString().value()).value();
    value["message"]["fromuserid"] = from;
    value["message"]["touserid"] = to;
    value["message"]["type"] = "friend";
    value["message"]["local_msg_id"] = localId;
    if (type) value["message"]["msg_type"] = type;
    value["im_type"] = 0;
    return plat::writeJson(value);
}

std::string mixedPushedText(const std::string& to, const std::string& stream, int index) {
    static const std::string large(64 * 1024, 'y');
    const std::string id = stream + "-" + std::to_string(index);
    // Adding 10 keeps the ending at two digits, 10 to 59: index 57 gives 17.
    const std::string from = "78810001" + std::to_string(10 + index % 50);
    // The order of these tests does not matter: their indices end in 7, 3 and 5, so no two match
    // together.
    if (index % 100 == 7) return pushedText(from, to, large, id);
    if (index % 40 == 3) return pushedText(from, to, "bad \xff\xfe\xc3 text " + id, id);
    if (index % 30 == 5) return pushedText(from, to, "of no known type " + id, id, "77");
    return pushedText(from, to, "message " + id + " with some words in it, as a colleague writes", id);
}

}  // namespace benchapp
