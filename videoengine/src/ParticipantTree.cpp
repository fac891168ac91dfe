/*
 * Keeps one root participant and a list of children, fed by join and leave messages written as
 * text fields between bars. handle parses a message and changes the tree under the lock; the
 * readers return copies, or the records as text again, so callers never hold references into the
 * tree.
 */
#include "videoengine/ParticipantTree.h"

#include <algorithm>
#include <cstdlib>

#include "videoengine/Trace.h"

namespace lumoro::videoengine {
namespace {

// Keeps at most field - 1 characters, so a field of 12 holds 11.
std::string cut(const std::string& text, size_t field) { return text.substr(0, field - 1); }

}  // namespace

std::string ParticipantRecord::text() const
{
    const std::string head = parent.empty() ? "0" : parent;
    return head + "|" + userId + "|" + name + "|" + std::to_string(mode) + "|" + std::to_string(childCount) + "|";
}

ParticipantRecord ParticipantRecord::parse(const std::string& text)
{
    // Missing fields are read as empty, which gives mode 1 and a child count of 0.
    // "0|1001|Ann||3|" has parent 0, mode 1 and three children; anything after the fifth field is
    // ignored.
    std::vector<std::string> fields;
    size_t start = 0;
    while (start <= text.size() && fields.size() < 5) {
        const size_t bar = text.find('|', start);
        if (bar == std::string::npos) {
            if (start < text.size()) fields.push_back(text.substr(start));
            break;
        }
        fields.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    fields.resize(5);
    ParticipantRecord r;
    r.parent = cut(fields[0], 12);
    r.userId = cut(fields[1], 12);
    r.name = cut(fields[2], 50);
    r.mode = fields[3].empty() ? 1 : std::atoi(fields[3].c_str());
    r.childCount = uint16_t(std::atoi(fields[4].c_str()));
    return r;
}

void init_participant_info(LocalParticipant& record)
{
    vtrace(3, "init_participant_info");
    record = {};
}

ParticipantTree& ParticipantTree::shared()
{
    static ParticipantTree tree;
    return tree;
}

// Call with lock_ held. Resets the tree before the first message is applied; clear counts as
// having done so.
void ParticipantTree::ensureInitialised()
{
    if (initialised_) return;
    root_ = {};
    children_.clear();
    initialised_ = true;
}

std::string ParticipantTree::handle(const std::string& text, bool join)
{
    const std::string kept = text.substr(0, kKeptText);
    const ParticipantRecord record = ParticipantRecord::parse(kept);
    std::lock_guard guard(lock_);
    ensureInitialised();
    // An empty parent always replaces the root, whether joining or leaving. A one-character parent
    // does so only while the root's id has at most one character, so after "0|1001|Ann|1|0|" has
    // set the root, "0|1002|Bob|1|0|" becomes a child.
    if (record.parent.empty() || (record.parent.size() == 1 && root_.userId.size() <= 1)) {
        root_.parent = record.parent;
        root_.userId = record.userId;
        root_.name = record.name;
        root_.mode = record.mode;
        return kept;
    }
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const ParticipantRecord& c) { return c.userId == record.userId; });
    // Children are told apart by userId alone. A second join leaves the first record unchanged,
    // and a join beyond kMaxChildren is dropped; the caller gets the kept text back in either
    // case.
    if (join) {
        if (it != children_.end()) vtrace(4, "pjmedia_vid_handle_participant_request, is join, existing: ");
        else if (children_.size() < kMaxChildren) children_.push_back(record);
    } else {
        if (it != children_.end()) children_.erase(it);
        else vtrace(4, "pjmedia_vid_handle_participant_request, not is join, existing: ");
    }
    return kept;
}

void ParticipantTree::clear()
{
    std::lock_guard guard(lock_);
    root_ = {};
    children_.clear();
    initialised_ = true;
}

ParticipantRecord ParticipantTree::root() const
{
    std::lock_guard guard(lock_);
    return root_;
}

std::vector<ParticipantRecord> ParticipantTree::children() const
{
    std::lock_guard guard(lock_);
    return children_;
}

std::vector<std::string> ParticipantTree::existing() const
{
    std::lock_guard guard(lock_);
    std::vector<std::string> out;
    // Without a root id of at least four characters the list is empty, even if there are children.
    // Otherwise the root comes first and the children follow in the order they joined.
    if (root_.userId.size() <= 3) return out;
    out.push_back(root_.text());
    for (const auto& c : children_) out.push_back(c.text());
    return out;
}

void ParticipantTree::print() const
{
    std::lock_guard guard(lock_);
    vtrace(3, "pjmedia_vid_print_participant_info, root: %s", root_.text().c_str());
    for (const auto& c : children_) vtrace(3, "pjmedia_vid_print_participant_info, child: %s", c.text().c_str());
}

}  // namespace lumoro::videoengine
