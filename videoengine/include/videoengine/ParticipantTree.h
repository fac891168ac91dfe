#pragma once
// The conference's participant tree, process-wide: a root participant and up
// to 60 children, kept from the participant requests (command 13) that
// travel between the legs. A participant travels as text, fields ended by
// "|": parent user id ("0" without parent), user id, display name, mode,
// child count. Texts are cut to their fields; missing fields stay empty
// (mode 1). Thread-safe: requests arrive on every leg's receive thread.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace lumoro::videoengine {

struct ParticipantRecord {
    std::string parent;    // at most 11 characters
    std::string userId;    // at most 11
    std::string name;      // at most 49
    int mode = 1;
    uint16_t childCount = 0;

    std::string text() const;
    static ParticipantRecord parse(const std::string& text);
};

// The local participant (`my_participant`): what the SIP engine fills in.
struct LocalParticipant {
    std::string userId;       // at most 11
    std::string displayName;  // at most 49
    int video = 1;
    uint16_t counter = 0;
};

class ParticipantTree {
public:
    static constexpr size_t kMaxChildren = 60;
    static constexpr size_t kKeptText = 290;

    static ParticipantTree& shared();

    // Takes a request: the root or a child joins or leaves. Answers the text
    // to forward (the request as received, up to 290 characters).
    std::string handle(const std::string& text, bool join);
    // clear_participant_info: the root emptied (mode 1), every child gone.
    void clear();
    ParticipantRecord root() const;
    std::vector<ParticipantRecord> children() const;
    // The root and every child, as participant texts (for a leg that joins later).
    std::vector<std::string> existing() const;
    void print() const;

private:
    void ensureInitialised();

    mutable std::mutex lock_;
    bool initialised_ = false;
    ParticipantRecord root_;
    std::vector<ParticipantRecord> children_;
};

// init_participant_info: an emptied record (video flag 1).
void init_participant_info(LocalParticipant& record);

}  // namespace lumoro::videoengine
