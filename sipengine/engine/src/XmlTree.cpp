/*
 * Wraps a libxml2 document for reading: the constructor parses the bytes or records an error, and
 * the static helpers walk the nodes. Nodes are plain pointers into the document, so they must not
 * be used after their XmlTree is destroyed. The helpers accept a null node and return an empty
 * result, which lets lookups be chained without checks in between.
 */
#include "XmlTree.h"

#include <cstring>

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace lumoro::engine {
namespace {

// libxml2's strings go back through its own free function, asked for with
// xmlMemGet rather than read from its xmlFree variable: reached only
// through functions, the library is loaded by the first document read
// instead of before the program starts.
void freeXmlString(xmlChar* text)
{
    if (!text) return;
    xmlFreeFunc release = nullptr;
    // xmlMemGet skips null arguments, so only the free function is fetched.
    xmlMemGet(&release, nullptr, nullptr, nullptr);
    if (release) release(text);
}

}  // namespace

XmlTree::XmlTree(const char* bytes, size_t size)
{
    // The upper limit matters because xmlReadMemory takes the size as an int.
    if (!bytes || size == 0 || size > size_t(INT32_MAX)) {
        error_ = "empty document";
        return;
    }
    // SOAP carries no document type; refusing one keeps entity tricks out.
    if (memmem(bytes, size, "<!DOCTYPE", 9) || memmem(bytes, size, "<!ENTITY", 8)) {
        error_ = "a document type declaration is not allowed";
        return;
    }
    document_ = xmlReadMemory(bytes, int(size), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOBLANKS);
    if (!document_) {
        const xmlError* last = xmlGetLastError();
        // The message belongs to libxml2, so it is copied, then stripped of its trailing newlines
        // and spaces.
        error_ = last && last->message ? last->message : "malformed XML";
        while (!error_.empty() && (error_.back() == '\n' || error_.back() == ' ')) error_.pop_back();
    } else if (!xmlDocGetRootElement(document_)) {
        // The document is freed and reset to null, so ok() reports failure and the destructor does
        // not free it twice.
        xmlFreeDoc(document_);
        document_ = nullptr;
        error_ = "no root element";
    }
}

XmlTree::~XmlTree()
{
    if (document_) xmlFreeDoc(document_);
}

XmlTree::Node XmlTree::root() const { return document_ ? xmlDocGetRootElement(document_) : nullptr; }

std::string XmlTree::name(Node node)
{
    return node && node->name ? reinterpret_cast<const char*>(node->name) : "";
}

std::vector<XmlTree::Node> XmlTree::children(Node node)
{
    std::vector<Node> out;
    for (Node c = node ? node->children : nullptr; c; c = c->next) {
        // Text and comment nodes among the children are passed over.
        if (c->type == XML_ELEMENT_NODE) out.push_back(c);
    }
    return out;
}

XmlTree::Node XmlTree::child(Node node, const char* localName)
{
    for (Node c = node ? node->children : nullptr; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && name(c) == localName) return c;
    }
    return nullptr;
}

XmlTree::Node XmlTree::find(Node node, const char* localName)
{
    // Depth-first, iteratively: a hostile document may nest deeply.
    std::vector<Node> pending;
    for (Node c = node ? node->children : nullptr; c; c = c->next) pending.push_back(c);
    size_t next = 0;
    while (next < pending.size()) {
        // The list grows while it is read from the front, so elements nearer the start node are
        // matched before deeper ones. An index is used because push_back may move the storage.
        Node n = pending[next++];
        if (n->type != XML_ELEMENT_NODE) continue;
        if (name(n) == localName) return n;
        for (Node c = n->children; c; c = c->next) pending.push_back(c);
    }
    return nullptr;
}

std::string XmlTree::text(Node node)
{
    if (!node) return {};
    // Gathers the text of all descendants too, in a newly allocated string that must be released
    // after copying.
    xmlChar* content = xmlNodeGetContent(node);
    std::string out = content ? reinterpret_cast<const char*>(content) : "";
    freeXmlString(content);
    // Surrounding whitespace is trimmed, and content made only of whitespace counts as empty.
    const size_t first = out.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const size_t last = out.find_last_not_of(" \t\r\n");
    return out.substr(first, last - first + 1);
}

std::string XmlTree::attribute(Node node, const char* attributeName)
{
    if (!node) return {};
    // The value is not trimmed, and a missing attribute looks the same as an empty one.
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(attributeName));
    std::string out = value ? reinterpret_cast<const char*>(value) : "";
    freeXmlString(value);
    return out;
}

std::string xmlEscaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // One pass over the input, so the ampersands written by a replacement are not escaped again.
    // Quotes are covered too, which makes the result usable inside attribute values.
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace lumoro::engine
