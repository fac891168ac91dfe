#pragma once
// A file utilities' host that keeps the alerts it is asked to show, by title
// and text, in the order they came; it leaves the rest to the base class.

#include <string>
#include <utility>
#include <vector>

#include "foundation/FileUtilsHost.h"

namespace foundationtest {

class AlertRecorder : public lumoro::FileUtilsHost {
public:
    void alert(const std::string& title, const std::string& text) override { alerts.emplace_back(title, text); }
    std::vector<std::string> titles() const {
        std::vector<std::string> kept;
        for (const auto& [title, text] : alerts) kept.push_back(title);
        return kept;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> kept;
        for (const auto& [title, text] : alerts) kept.push_back(text);
        return kept;
    }

    std::vector<std::pair<std::string, std::string>> alerts;
};

}  // namespace foundationtest
