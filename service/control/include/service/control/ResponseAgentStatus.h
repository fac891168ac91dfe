#pragma once
// The agent's current status text, reported by "/agentStatus" and set by the
// control interface, the login chains and the call screens. Reads and writes
// come from the main thread and the connection threads, so the text is
// guarded.

#include <mutex>
#include <string>

namespace lumoro {

class ResponseAgentStatus {
public:
    static ResponseAgentStatus& shareInstance();

    ResponseAgentStatus() = default;
    ResponseAgentStatus(const ResponseAgentStatus&) = delete;
    ResponseAgentStatus& operator=(const ResponseAgentStatus&) = delete;

    const std::string NONE = "None";
    const std::string OUT_CALLING = "Out_Calling";
    const std::string OUT_RING = "Out_Ring";
    const std::string OUT_TALK = "Out_Talk";
    const std::string IN_RING = "In_Ring";
    const std::string IN_TALK = "In_Talk";
    const std::string MONITOR = "Monitor";
    const std::string IDLE = "IDLE";
    const std::string STOP = "Stop";
    const std::string HANDLE = "Handle";
    const std::string IN_HOLD = "In_Hold";
    const std::string OUT_HOLD = "Out_Hold";
    const std::string LEAVE = "Leave";
    const std::string LOGOUT = "Logout";
    const std::string SUPERIDLE = "SuperIdle";
    const std::string CONFERENCE = "Conference";
    const std::string REGISTER_FAIL = "Register_Failed";

    void updateCurrentStatus(const std::string& status);
    void setMCurrentStatus(const std::string& status) { updateCurrentStatus(status); }
    std::string getCurrentStatus() const;
    std::string mCurrentStatus() const { return getCurrentStatus(); }

private:
    mutable std::mutex mutex_;
    std::string current_ = "Logout";
};

}  // namespace lumoro
