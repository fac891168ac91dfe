// The card record's other forms: the card dictionary of a card file, the
// v1.4 answer of the card service, the vCard text, and the small questions
// asked of its contact dictionary.

#include <sstream>

#include "CardFieldReaders.h"
#include "store/SqlValue.h"
#include "store/lumBizcardRecord.h"

namespace lumoro {
namespace {

const plat::Value* listOf(const plat::Value& contact, const char* key) {
    if (!contact.is_object()) return nullptr;
    auto found = contact.find(key);
    return found != contact.end() && found->is_array() ? &*found : nullptr;
}

std::string textIn(const plat::Value& entry, const char* key) {
    if (!entry.is_object()) return {};
    auto found = entry.find(key);
    if (found == entry.end()) return {};
    return textFromValue(*found).value_or("");
}

// A text value of a vCard line (RFC 2426 section 4): backslash, comma and
// semicolon escaped, every line break written as "\n".
std::string vcardText(const std::optional<std::string>& value) {
    std::string out;
    const std::string& text = value ? *value : out;
    std::string escaped;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' || c == ',' || c == ';') {
            escaped += '\\';
            escaped += c;
        } else if (c == '\r') {
            escaped += "\\n";
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            escaped += "\\n";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// A parameter of a vCard line (the phone's label): no character that would
// end the parameter, the line or the name.
std::string vcardParameter(const std::string& text) {
    std::string out;
    for (const char c : text)
        if (c != ';' && c != ':' && c != ',' && c != '"' && static_cast<unsigned char>(c) >= 0x20) out += c;
    return out;
}

struct ItemKind {
    int32_t type;
    const char* list;
    const char* valueKey;
    const char* labelKey;
};

constexpr ItemKind kListKinds[] = {
    {0, "Phone", "phoneNumber", "phoneLabel"},    {1, "Email", "emailAddress", "emailLabel"},
    {2, "Others", "otherAddress", "otherLabel"},  {10, "Uri", "uriAddress", "uriLabel"},
    {12, "Picture", "pictureParams", "pictureLabel"}, {13, "Note", "noteParams", "noteLabel"},
    {14, "Follow", "followInfo", "followLabel"},
};

constexpr std::pair<int32_t, const char*> kAddressParts[] = {
    {3, "street"}, {5, "city"}, {6, "state"}, {7, "zip"}, {8, "country"}, {9, "countrycode"}, {11, "type"}};

}  // namespace

plat::Value lumBizcardRecord::contactDictionaryFromItems(const std::vector<lumBizcardContactInfo>& items) {
    plat::Value contact = plat::Value::object();
    plat::Value address;
    for (const lumBizcardContactInfo& item : items) {
        for (const ItemKind& kind : kListKinds) {
            if (kind.type != item.contactType) continue;
            contact[kind.list].push_back(
                {{kind.valueKey, item.contactText}, {kind.labelKey, item.contactTypeName}, {"priority", item.priority}});
        }
        for (const auto& [type, key] : kAddressParts)
            if (type == item.contactType) address[key] = item.contactText;
    }
    if (address.is_object()) {
        if (!address.contains("type")) address["type"] = "work";
        contact["Address"] = plat::Value::array({address});
    }
    return contact;
}

lumBizcardRecord lumBizcardRecord::initWithV14BizcardInfoDictionary(const plat::Value& item) {
    lumBizcardRecord card;
    if (!item.is_object()) return card;
    card.displayName = cardfields::textOf(item, "displayname");
    card.qrcodeImage = cardfields::textOf(item, "qrimage");
    card.headImage = cardfields::textOf(item, "avatar");
    card.versionid = cardfields::integerOf(item, "version");
    card.cardType = cardfields::textOf(item, "cardtype");
    card.userBGFile = cardfields::textOf(item, "bgimage");
    card.uuid = cardfields::textOf(item, "uuid");
    card.lumUserId = cardfields::textOf(item, "userid");
    card.templateFile = cardfields::textOf(item, "templateid");
    const std::string uuid = card.uuid.value_or("");
    const std::string version = std::to_string(card.versionid);
    card.bizcardFile = "bizcard_" + uuid + "_" + version + ".json";
    card.image = "bizcard_" + uuid + "_" + version + ".jpg";
    if (auto info = item.find("contactinfo"); info != item.end() && info->is_object()) card.contactInfo = *info;
    return card;
}

plat::Value lumBizcardRecord::getDictionary(bool anonymous) {
    if (image) {
        std::string shortened = uuid.value_or("");
        for (size_t at; (at = shortened.find("bizcard_")) != std::string::npos;) shortened.erase(at, 8);
        if (uuid) uuid = shortened;
    }
    auto text = [](const Text& value) { return value.value_or(""); };
    plat::Value dictionary = {
        {"uuid", text(uuid)},           {"userid", text(lumUserId)},        {"cardtype", text(cardType)},
        {"type", type},                 {"version", versionid},             {"updatetime", updateTime},
        {"company", text(company)},     {"displayname", text(displayName)}, {"firstname", text(firstname)},
        {"middlename", text(middlename)}, {"lastname", text(lastname)},     {"suffix", text(suffix)},
        {"department", text(department)}, {"jobtitle", text(jobTitle)},     {"image", text(image)},
        {"avatar", text(headImage)},    {"qrcodeimage", text(qrcodeImage)}, {"templateid", text(templateFile)},
        {"bizcardfile", text(bizcardFile)}, {"bgimage", text(userBGFile)},
    };
    plat::Value contact = contactInfo.is_object() ? contactInfo : plat::Value::object();
    if (anonymous) {
        contact.erase("Phone");
        contact.erase("Email");
    }
    dictionary["contactinfo"] = contact;
    return dictionary;
}

std::string lumBizcardRecord::vCardRepresentation() const {
    std::vector<std::string> lines = {"BEGIN:VCARD", "VERSION:3.0"};
    lines.push_back("N:" + vcardText(lastname) + ";" + vcardText(firstname));
    lines.push_back("FN:" + vcardText(displayName));
    if (company && !company->empty()) lines.push_back("ORG:" + vcardText(company));
    if (jobTitle && !jobTitle->empty()) lines.push_back("TITLE:" + vcardText(jobTitle));
    auto entries = [this](const char* key) {
        const plat::Value* list = listOf(contactInfo, key);
        return list ? *list : plat::Value::array();
    };
    for (const plat::Value& phone : entries("Phone"))
        lines.push_back("TEL;" + vcardParameter(textIn(phone, "phoneLabel")) + ";VOICE:" +
                        vcardText(textIn(phone, "phoneNumber")));
    for (const plat::Value& email : entries("Email"))
        lines.push_back("EMAIL;PREF;INTERNET:" + vcardText(textIn(email, "emailAddress")));
    for (const plat::Value& address : entries("Address")) {
        const std::string street = vcardText(textIn(address, "street")), city = vcardText(textIn(address, "city")),
                          state = vcardText(textIn(address, "state")), zip = vcardText(textIn(address, "zip")),
                          country = vcardText(textIn(address, "country"));
        lines.push_back("ADR;WORK:;;" + street + ";" + city + ";" + state + ";" + zip + ";" + country);
        lines.push_back("LABEL;WORK;ENCODING=QUOTED-PRINTABLE:" + street + "=0D=0A" + city + ", " + state + " " + zip +
                        "=0D=0A" + country);
    }
    int item = 1;
    for (const plat::Value& uri : entries("Uri")) {
        const std::string n = std::to_string(item++);
        lines.push_back("item" + n + ".URL;type=pref:" + vcardText(textIn(uri, "uriAddress")));
        lines.push_back("item" + n + ".X-ABLabel:" + vcardText(textIn(uri, "uriLabel")));
    }
    lines.push_back("END:VCARD");
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    return text;
}

void lumBizcardRecord::decodingCharacter(
    const std::function<std::optional<std::string>(const std::string&)>& repair) {
    for (Text* name : {&displayName, &firstname, &middlename, &lastname}) {
        if (!*name) continue;
        std::optional<std::string> repaired = repair ? repair(**name) : *name;
        *name = repaired.value_or("");
    }
}

size_t lumBizcardRecord::countOf(const char* list) const {
    const plat::Value* entries = listOf(contactInfo, list);
    return entries ? entries->size() : 0;
}

size_t lumBizcardRecord::phoneCount() const { return countOf("Phone"); }
size_t lumBizcardRecord::emailCount() const { return countOf("Email"); }
size_t lumBizcardRecord::urlCount() const { return countOf("Uri"); }
size_t lumBizcardRecord::followCount() const { return countOf("Follow"); }

std::optional<plat::Value> lumBizcardRecord::getPhones() const {
    const plat::Value* list = listOf(contactInfo, "Phone");
    return list ? std::optional<plat::Value>(*list) : std::nullopt;
}

std::optional<plat::Value> lumBizcardRecord::getEmails() const {
    const plat::Value* list = listOf(contactInfo, "Email");
    return list ? std::optional<plat::Value>(*list) : std::nullopt;
}

void lumBizcardRecord::unsetPhonePriority() {
    for (lumBizcardContactInfo& item : contactInfoArray)
        if (item.contactType == 0) item.priority = 0;
    if (listOf(contactInfo, "Phone"))
        for (plat::Value& phone : contactInfo["Phone"])
            if (phone.is_object()) phone["priority"] = 0;
}

void lumBizcardRecord::setPhonePriority(const std::string& number, int32_t priority) {
    for (lumBizcardContactInfo& item : contactInfoArray)
        if (item.contactType == 0 && item.contactText == number) item.priority = priority;
    if (listOf(contactInfo, "Phone"))
        for (plat::Value& phone : contactInfo["Phone"])
            if (phone.is_object() && textIn(phone, "phoneNumber") == number) phone["priority"] = 1;
}

lumBizcardRecord::Rect lumBizcardRecord::getRectFromContactParam(const std::optional<std::string>& text) {
    if (!text) return {};
    std::vector<std::string> parts;
    std::stringstream stream(*text);
    for (std::string part; std::getline(stream, part, ',');) parts.push_back(part);
    if (!text->empty() && text->back() == ',') parts.emplace_back();
    if (parts.size() != 4) return {};
    auto number = [](const std::string& part) {
        try {
            return static_cast<int32_t>(std::stol(part));
        } catch (...) {
            return int32_t{0};
        }
    };
    return {number(parts[0]), number(parts[1]), number(parts[2]), number(parts[3])};
}

lumBizcardRecord::Rect lumBizcardRecord::areaRect(int32_t kind, const char* list, const char* key) const {
    if (!contactInfoArray.empty()) {
        for (const lumBizcardContactInfo& item : contactInfoArray)
            if (item.contactType == kind) return getRectFromContactParam(item.contactText);
        return {};
    }
    const plat::Value* entries = listOf(contactInfo, list);
    if (!entries || entries->empty()) return {};
    const plat::Value& first = entries->front();
    if (!first.is_object() || !first.contains(key)) return {};
    return getRectFromContactParam(textIn(first, key));
}

lumBizcardRecord::Rect lumBizcardRecord::getContactNoteRect() const { return areaRect(13, "Note", "noteParams"); }
lumBizcardRecord::Rect lumBizcardRecord::getContactPictureRect() const {
    return areaRect(12, "Picture", "pictureParams");
}

}  // namespace lumoro
