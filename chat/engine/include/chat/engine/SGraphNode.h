#pragma once
// Result containers of the action stage, without behaviour of their own.

#include <any>
#include <vector>

namespace lumoro {

class SGraphNode {
public:
    virtual ~SGraphNode() = default;
};

class SGraphListNode : public SGraphNode {
public:
    explicit SGraphListNode(std::vector<std::any> items = {}) : items(std::move(items)) {}
    std::vector<std::any> items;
};

class SGraphObjectNode : public SGraphNode {
public:
    explicit SGraphObjectNode(std::any object = {}) : object(std::move(object)) {}
    std::any object;
};

}  // namespace lumoro
