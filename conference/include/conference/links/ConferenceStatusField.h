#pragma once
// The status line of a conference member row: the chat screens' status
// field, asked for a member's group-information status, showing a fixed
// label (grey, white in a selected row). Whoever wires the conference
// screens makes it; without a maker the row shows the label in a plain
// read-only field of the same look.

#include <functional>
#include <memory>
#include <string>

#include "uikit/text/OVTextField.h"

namespace lumoro {

class ConferenceStatusField {
public:
    virtual ~ConferenceStatusField() = default;
    // The field the row holds and draws.
    virtual OVTextField& field() = 0;
    // A fixed label in place of a status text; `changed` runs once the field holds it.
    virtual void setName(const std::string& label) = 0;
};

// Makes a row's status field; `changed` is called each time the field's text is replaced.
using ConferenceStatusFieldMaker = std::function<std::unique_ptr<ConferenceStatusField>(std::function<void()> changed)>;

// The plain field a row uses when no maker is linked.
std::unique_ptr<ConferenceStatusField> plainConferenceStatusField(std::function<void()> changed);

}  // namespace lumoro
