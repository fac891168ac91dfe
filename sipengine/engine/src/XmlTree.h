#pragma once
// A parsed XML document from outside (a camera's answer): no network
// access, no entity expansion, no DTD loading. Elements are matched by
// local name, whatever their namespace prefix.

#include <cstddef>
#include <string>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace lumoro::engine {

class XmlTree {
public:
    using Node = _xmlNode*;
    // Empty (`ok()` false, the reason in `error()`) for malformed input.
    XmlTree(const char* bytes, size_t size);
    ~XmlTree();
    XmlTree(const XmlTree&) = delete;
    XmlTree& operator=(const XmlTree&) = delete;

    bool ok() const { return document_ != nullptr; }
    const std::string& error() const { return error_; }
    Node root() const;

    static std::string name(Node node);
    // The element children of `node`, in order.
    static std::vector<Node> children(Node node);
    // The first element child of that local name, null when none.
    static Node child(Node node, const char* localName);
    // The first element of that local name at any depth below `node`.
    static Node find(Node node, const char* localName);
    static std::string text(Node node);
    static std::string attribute(Node node, const char* name);

private:
    _xmlDoc* document_ = nullptr;
    std::string error_;
};

// Text fit for an XML element's content.
std::string xmlEscaped(const std::string& text);

}  // namespace lumoro::engine
