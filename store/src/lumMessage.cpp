// Reading the instant-message record back from its wire text.

#include "store/lumMessage.h"

#include <charconv>
#include <climits>

#include "foundation/DataEncoding.h"
#include "store/sqlBase.h"

namespace lumoro {
namespace {

// The pointer leads into `fields` and is valid only as long as that value lives unchanged. A key
// holding JSON null gives a pointer, not nullptr, which lets decodeFromString tell a null
// "displayname" from a missing one.
const plat::Value* member(const plat::Value& fields, const char* key) {
    if (!fields.is_object()) return nullptr;
    auto found = fields.find(key);
    return found == fields.end() ? nullptr : &*found;
}

// Texts stay texts and integers keep their exact decimal text; any other
// kind (an object, an array, a fraction) is taken as absent.
std::optional<std::string> messageTextOf(const plat::Value* value) {
    if (!value) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    if (value->is_number_integer() || value->is_number_unsigned()) return plat::writeJson(*value);
    return std::nullopt;
}

// A JSON number or the leading decimal digits of a text, as the sender
// wrote them; none otherwise.
std::optional<int64_t> messageIntegerOf(const plat::Value* value) {
    if (!value) return std::nullopt;
    if (value->is_number_unsigned()) {
        const uint64_t number = value->get<uint64_t>();
        // A number above INT64_MAX is held at that limit, where a plain cast would turn it
        // negative.
        return number > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(number);
    }
    if (value->is_number_integer()) return value->get<int64_t>();
    if (value->is_number_float()) {
        const double number = value->get<double>();
        // Casting a double outside the int64_t range is undefined, and the bounds lie just inside
        // it. Written as a negation, the test also refuses NaN. What passes is cut toward zero, so
        // 3.9 gives 3.
        if (!(number > -9.2e18 && number < 9.2e18)) return std::nullopt;
        return static_cast<int64_t>(number);
    }
    if (!value->is_string()) return std::nullopt;
    const std::string& text = value->get_ref<const std::string&>();
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return std::nullopt;
    int64_t parsed = 0;
    // std::from_chars accepts neither leading blanks nor a "+", so both are stepped over first: "
    // +12ab" gives 12. A text without digits there, or a number too large, sets `error`.
    auto [end, error] = std::from_chars(text.data() + start + (text[start] == '+'), text.data() + text.size(), parsed);
    if (error != std::errc()) return std::nullopt;
    (void)end;
    return parsed;
}

int32_t int32Of(const plat::Value* value) {
    const int64_t number = messageIntegerOf(value).value_or(0);
    // A number that does not fit becomes 0, the same as a missing one; it is not held at the
    // limit.
    if (number > INT32_MAX || number < INT32_MIN) return 0;
    return static_cast<int32_t>(number);
}

// A text that passes the Base64 test and decodes to non-empty UTF-8 is
// replaced by what it decodes to; any other text stays.
std::string unwrapBase64(const std::string& text) {
    if (text.empty() || !isBase64Data(text)) return text;
    std::optional<std::string> decoded = textFromBase64String(text);
    return decoded && !decoded->empty() ? *decoded : text;
}

// The message types whose content is itself JSON, which decodeFromString parses into
// mContentDictionary.
bool hasContentObject(int32_t type) {
    return type == 10 || type == 11 || type == 12 || type == 14 || type == 20;
}


// Reads "message"."msg_content" of a wire text as it streams by, without
// building the document: the member the whole decode keeps (of repeated
// keys the last, as the document keeps it), or none when the text is no
// object or its "message" is none.
class MessageContentReader final : public nlohmann::json_sax<plat::Value> {
public:
    // Both flags are needed: content seen inside an earlier "message" no longer counts once a
    // repeated key has replaced it with something that is no object.
    std::optional<std::string> content() const { return topIsObject_ && messageIsObject_ ? content_ : std::nullopt; }
    int32_t type() const { return topIsObject_ && messageIsObject_ ? type_ : 0; }

    bool null() override { return value(std::nullopt); }
    bool boolean(bool) override { return value(std::nullopt); }
    bool number_integer(number_integer_t number) override {
        // A number outside the int32_t range leaves type_ as it was. The content below still gets
        // the number's decimal text, as messageTextOf would give it.
        if (atType() && number >= INT32_MIN && number <= INT32_MAX) type_ = static_cast<int32_t>(number);
        return value(std::to_string(number));
    }
    bool number_unsigned(number_unsigned_t number) override {
        if (atType() && number <= INT32_MAX) type_ = static_cast<int32_t>(number);
        return value(std::to_string(number));
    }
    bool number_float(number_float_t, const string_t&) override { return value(std::nullopt); }
    bool string(string_t& text) override {
        int32_t number = 0;
        // The type is read before the text is moved into value().
        if (atType() && std::from_chars(text.data(), text.data() + text.size(), number).ec == std::errc()) type_ = number;
        return value(std::move(text));
    }
    bool binary(binary_t&) override { return value(std::nullopt); }
    bool start_object(std::size_t) override {
        // depth_ still counts only the containers around this one: 0 is the document itself, 1 a
        // member of it, 2 a member of "message".
        if (depth_ == 0) topIsObject_ = true;
        if (atMessage()) {
            messageIsObject_ = true;
            inMessage_ = true;
            keyIsContent_ = false;
            // A repeated "message" starts over, so content from the earlier one does not survive.
            content_.reset();
        } else if (atContent()) {
            content_.reset();
        }
        // Returning false ends the parse, so a text nested deeper than the limit makes contentOf
        // give none.
        return ++depth_ <= plat::kMaxJsonDepth;
    }
    bool key(string_t& name) override {
        // Keys are noted at these two depths only; a "msg_content" nested deeper inside another
        // object is passed over.
        if (depth_ == 1) topKeyIsMessage_ = name == "message";
        else if (depth_ == 2 && inMessage_) {
            keyIsContent_ = name == "msg_content";
            keyIsType_ = name == "msg_type";
        }
        return true;
    }
    bool end_object() override {
        // Back at depth 1, the object just closed was a direct member of the top one, so "message"
        // cannot be open any more.
        if (--depth_ == 1) inMessage_ = false;
        return true;
    }
    bool start_array(std::size_t) override {
        (void)value(std::nullopt);
        // Arrays count toward the depth too, which keeps their elements from being taken for
        // members of the object around them.
        return ++depth_ <= plat::kMaxJsonDepth;
    }
    bool end_array() override {
        --depth_;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool atMessage() const { return depth_ == 1 && topIsObject_ && topKeyIsMessage_; }
    bool atContent() const { return depth_ == 2 && inMessage_ && keyIsContent_; }
    bool atType() const { return depth_ == 2 && inMessage_ && keyIsType_; }
    // A scalar (or, as none, an array) where the reader looks.
    bool value(std::optional<std::string> scalar) {
        // Something other than an object under "message" replaces an earlier object of that key,
        // along with its content.
        if (atMessage()) {
            messageIsObject_ = false;
            content_.reset();
        } else if (atContent()) {
            content_ = std::move(scalar);
        }
        return true;
    }

    // The number of objects and arrays open now. The at...() tests depend on it, so each start
    // must raise it and each end lower it by one.
    int depth_ = 0;
    bool topIsObject_ = false;
    bool topKeyIsMessage_ = false;
    bool messageIsObject_ = false;
    bool inMessage_ = false;
    bool keyIsContent_ = false;
    bool keyIsType_ = false;
    int32_t type_ = 0;
    std::optional<std::string> content_;
};

}  // namespace

// Returns without touching the record when the text is no JSON object or has no "message" object.
void lumMessage::decodeFromString(const std::string& text) {
    const std::optional<plat::Value> document = plat::readJson(text);
    if (!document || !document->is_object()) return;
    const plat::Value* fields = member(*document, "message");
    if (!fields || !fields->is_object()) return;
    const plat::Value& message = *fields;

    mType = int32Of(member(message, "msg_type"));
    mImage = messageTextOf(member(message, "image"));
    mHeadImage = messageTextOf(member(message, "head_image"));
    mFilename = messageTextOf(member(message, "file_name"));
    mContent = messageTextOf(member(message, "msg_content"));
    mFromUserName = messageTextOf(member(message, "user_name"));
    const std::optional<int64_t> created = messageIntegerOf(member(message, "create_time"));
    // A missing, zero or negative time becomes the current one. sentCreateTime reads mFields
    // instead and so still tells whether the sender gave a time.
    mCreateTime = created && *created > 0 ? *created : sqlBase::getCurrentTimeMsg();
    mToUUID = messageTextOf(member(message, "to_uuid"));
    mFromUUID = messageTextOf(member(message, "from_uuid"));
    mPushURL = messageTextOf(member(message, "push_url"));
    mPushType = int32Of(member(message, "push_type"));
    mIsGroupChat = int32Of(member(message, "is_group_chat"));

    const plat::Value* displayName = member(message, "displayname");
    mDisplayName = messageTextOf(displayName);
    // A null or the text "(null)" gives an empty name, while a missing key leaves none.
    if (displayName && (displayName->is_null() || mDisplayName == "(null)")) mDisplayName = std::string();
    if (mDisplayName) mDisplayName = unwrapBase64(*mDisplayName);
    mPushTitle = messageTextOf(member(message, "push_title"));
    if (mPushTitle) mPushTitle = unwrapBase64(*mPushTitle);

    // These two keep their former value when the key is missing; the members above are reset in
    // that case.
    if (const plat::Value* conference = member(message, "confname")) mConfName = messageTextOf(conference);
    if (const plat::Value* group = member(message, "togroupuuid")) mToGroupUUID = messageTextOf(group);

    if (mContent) {
        // Unwrapped before the parse, because the JSON may be inside the Base64 text. Content that
        // is no JSON leaves a null dictionary; the text itself stays in mContent.
        mContent = unwrapBase64(*mContent);
        if (hasContentObject(mType)) {
            mContentDictionary = plat::readJson(*mContent).value_or(plat::Value());
        }
    }
    mFromUserId = messageTextOf(member(message, "fromuserid"));

    if (!mFields.is_object()) mFields = plat::Value::object();
    // Merges the raw values over what mFields holds: other keys stay, and Base64 texts are kept
    // here as they were sent.
    for (auto entry = message.begin(); entry != message.end(); ++entry) mFields[entry.key()] = entry.value();
}

lumMessage lumMessage::initWithContentString(const std::string& text) {
    lumMessage message;
    message.decodeFromString(text);
    return message;
}

std::optional<lumMessage> lumMessage::parseMessage(const std::string& text) {
    // Only the JSON syntax is tested. Valid JSON without a "message" object, such as "[]", still
    // gives a record, with nothing decoded into it.
    if (!plat::readJson(text)) return std::nullopt;
    return initWithContentString(text);
}

// Gives the content as decodeFromString would unwrap it, without building the document. `type` may
// be null, and it is written only after the whole text has parsed.
std::optional<std::string> lumMessage::contentOf(const std::string& text, int32_t* type) {
    MessageContentReader reader;
    try {
        if (!plat::Value::sax_parse(text, &reader)) return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    if (type) *type = reader.type();
    std::optional<std::string> content = reader.content();
    if (content) content = unwrapBase64(*content);
    return content;
}

// Looks at mFields, so a "togroupuuid" set through addField counts as well as a received one. An
// empty text does not make a group message.
bool lumMessage::isGroupMessage() const {
    std::optional<std::string> group = messageTextOf(member(mFields, "togroupuuid"));
    return group && !group->empty();
}

void lumMessage::addField(const plat::Value& value, const std::string& key) {
    // Indexing by key throws on a value that is neither an object nor null, so anything else is
    // replaced by an empty object first.
    if (!mFields.is_object()) mFields = plat::Value::object();
    mFields[key] = value;
}

std::optional<std::string> lumMessage::field(const char* key) const { return messageTextOf(member(mFields, key)); }

std::optional<int64_t> lumMessage::sentCreateTime() const {
    std::optional<int64_t> created = messageIntegerOf(member(mFields, "create_time"));
    if (!created || *created <= 0) return std::nullopt;
    return created;
}

// Keeps a missing or out-of-range flag apart from a sent 0; mIsGroupChat is 0 in all of these
// cases.
std::optional<int32_t> lumMessage::sentIsGroupChat() const {
    std::optional<int64_t> flag = messageIntegerOf(member(mFields, "is_group_chat"));
    if (!flag || *flag > INT32_MAX || *flag < INT32_MIN) return std::nullopt;
    return static_cast<int32_t>(*flag);
}

}  // namespace lumoro
