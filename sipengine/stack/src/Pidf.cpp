// Presence documents (RFC 3863), only as much as a buddy list needs.

#include "EndpointImpl.h"

namespace lumoro::stack {

namespace {

// Works in one pass over the input, so the ampersands it writes are not escaped again. An
// apostrophe can stay as it is because pidfDocument() puts attribute values in double quotes.
std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Moves past each entity after replacing it, so "&amp;lt;" becomes "&lt;" and not "<". Entities
// outside the table are copied unchanged.
std::string xmlUnescaped(const std::string& text) {
    static const std::pair<const char*, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [entity, c] : entities) {
            const size_t len = std::char_traits<char>::length(entity);
            if (text.compare(i, len, entity) == 0) {
                out += c;
                i += len;
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

// Returns the raw text from the first matching start tag to the next "</", so
// "<pidf:basic>open</pidf:basic>" gives "open". An empty result stands for a missing, unterminated
// or empty element alike.
std::string elementText(const std::string& body, const std::string& name) {
    // Accepts a namespace prefix ("<pidf:basic>") as well as none.
    size_t pos = 0;
    while ((pos = body.find('<', pos)) != std::string::npos) {
        size_t end = body.find('>', pos);
        if (end == std::string::npos) return {};
        std::string tag = body.substr(pos + 1, end - pos - 1);
        auto colon = tag.find(':');
        std::string local = colon == std::string::npos ? tag : tag.substr(colon + 1);
        local = local.substr(0, local.find(' '));
        if (local == name) {
            size_t close = body.find("</", end);
            return close == std::string::npos ? std::string() : body.substr(end + 1, close - end - 1);
        }
        pos = end;
    }
    return {};
}

}  // namespace

// Builds a document with a single tuple. The entity and the note come from outside the template
// and are escaped; an empty note leaves its element out.
std::string pidfDocument(const std::string& entity, bool online, const std::string& note) {
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                      "<presence xmlns=\"urn:ietf:params:xml:ns:pidf\" entity=\"" + xmlEscaped(entity) + "\">\r\n"
                      "<tuple id=\"t1\"><status><basic>" + std::string(online ? "open" : "closed") +
                      "</basic></status>";
    if (!note.empty()) doc += "<note>" + xmlEscaped(note) + "</note>";
    doc += "</tuple>\r\n</presence>\r\n";
    return doc;
}

// Without a basic status it returns false and leaves both outputs untouched. Otherwise exactly
// "open" is Online, other text is Offline, and a missing note becomes an empty string.
bool parsePidf(const std::string& body, BuddyStatus* status, std::string* note) {
    const std::string basic = elementText(body, "basic");
    if (basic.empty()) return false;
    *status = basic == "open" ? BuddyStatus::Online : BuddyStatus::Offline;
    *note = xmlUnescaped(elementText(body, "note"));
    return true;
}

}  // namespace lumoro::stack
