// A new card's face: a template layout filled with a person's details.

#include "bizcard/businessCardUtils.h"

namespace lumoro {
namespace {

std::string textOf(const plat::Value& object, const char* key) {
    if (!object.is_object()) return {};
    auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool has(const plat::Value& object, const char* key) { return !textOf(object, key).empty(); }

const plat::Value& listOf(const plat::Value& person, const char* key) {
    static const plat::Value kNone = plat::Value::array();
    if (!person.is_object()) return kNone;
    auto found = person.find(key);
    return found != person.end() && found->is_array() ? *found : kNone;
}

std::string cityLine(const plat::Value& address) {
    std::string line;
    const bool city = has(address, "city"), state = has(address, "state"), zip = has(address, "zip");
    if (city) line += textOf(address, "city") + (state || zip ? ", " : "");
    if (state) line += textOf(address, "state") + (zip ? ", " : "");
    if (zip) line += textOf(address, "zip");
    return line;
}

void fillField(plat::Value& field, const plat::Value& person, const std::string& name) {
    const std::string fieldName = textOf(field, "name");
    if (fieldName == "name") {
        const std::string suffix = textOf(person, "suffix");
        field["text"] = suffix.empty() ? name : name + ", " + suffix;
    } else if (fieldName == "businessname") {
        field["text"] = textOf(person, "company");
    } else if (fieldName == "department" || fieldName == "title" || fieldName == "firstname" ||
               fieldName == "middlename" || fieldName == "lastname") {
        field["text"] = textOf(person, fieldName.c_str());
    } else if (fieldName == "photo") {
        if (textOf(person, "hasimage") == "YES") {
            if (has(person, "image")) field["image"] = textOf(person, "image");
        } else {
            field.erase("image");
        }
        if (person.contains("recordid")) field["photoabid"] = person["recordid"];
    }
}

// The entries one template entry stands for, styled like it.
void appendEntries(plat::Value& entries, const plat::Value& templateEntry, const plat::Value& person) {
    const std::string kind = textOf(templateEntry, "name");
    auto styled = [&templateEntry](plat::Value entry) {
        for (const char* style : {"fontcolor", "fontsize"})
            if (has(templateEntry, style)) entry[style] = textOf(templateEntry, style);
        return entry;
    };
    struct ListKind {
        const char* name;
        const char* list;
        const char* generated;
        const char* label;
        const char* value;
    };
    static constexpr ListKind kLists[] = {{"phone", "Phone", "phone", "phoneLabel", "phoneNumber"},
                                          {"email", "Email", "email", "emailLabel", "emailAddress"},
                                          {"url", "Uri", "www", "uriLabel", "uriAddress"}};
    for (const ListKind& list : kLists) {
        if (kind != list.name) continue;
        for (const plat::Value& item : listOf(person, list.list))
            entries.push_back(styled({{"name", list.generated},
                                      {"label", textOf(item, list.label)},
                                      {"text", textOf(item, list.value)}}));
        return;
    }
    const plat::Value& addresses = listOf(person, "Address");
    if (addresses.empty()) return;
    const plat::Value& address = addresses.front();
    if (kind == "address") {
        entries.push_back(styled({{"name", "address"}, {"text", textOf(address, "street")}, {"label", "address"}}));
    } else if (kind == "citystatezip") {
        entries.push_back(styled({{"name", "citystatezip"}, {"text", cityLine(address)}}));
        if (has(address, "country")) entries.push_back(styled({{"name", "country"}, {"text", textOf(address, "country")}}));
    }
}

}  // namespace

std::optional<plat::Value> businessCardUtils::populateBizcard(const plat::Value& person, plat::Value layout) {
    if (!layout.is_object() || !layout.contains("bizcard") || !layout["bizcard"].is_array() || layout["bizcard"].empty())
        return std::nullopt;
    plat::Value& card = layout["bizcard"][0];
    if (!card.is_object()) return std::nullopt;
    const plat::Value& details = person.is_object() ? person : plat::Value::object();
    auto part = [&details](const char* key) {
        const std::string text = textOf(details, key);
        return text.empty() ? std::optional<std::string>() : std::optional<std::string>(text);
    };
    const std::string name = formatNameString(part("firstname"), part("middlename"), part("lastname"));
    if (card.contains("fields") && card["fields"].is_array())
        for (plat::Value& field : card["fields"])
            if (field.is_object()) fillField(field, details, name);
    if (card.contains("contentarea") && card["contentarea"].is_object()) {
        plat::Value& area = card["contentarea"];
        plat::Value entries = plat::Value::array();
        if (area.contains("fields") && area["fields"].is_array())
            for (const plat::Value& templateEntry : area["fields"]) appendEntries(entries, templateEntry, details);
        area["fields"] = entries;
    }
    return layout;
}

}  // namespace lumoro
