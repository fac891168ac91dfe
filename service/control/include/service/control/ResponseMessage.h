#pragma once
// One call event handed out by "/getMessage": 101 incoming call, 102 outgoing
// call, 103 call connected, 104 call ended, with the other party's number.

#include <cstdint>
#include <string>

namespace lumoro {

class ResponseMessage {
public:
    static constexpr int32_t kIncomingCall = 101;
    static constexpr int32_t kOutgoingCall = 102;
    static constexpr int32_t kCallConnected = 103;
    static constexpr int32_t kCallEnded = 104;

    ResponseMessage() = default;
    ResponseMessage(int32_t type, std::string value, int32_t errorCode)
        : message_type_(type), message_value_(std::move(value)), error_code_(errorCode) {}

    int32_t message_type() const { return message_type_; }
    const std::string& message_value() const { return message_value_; }
    int32_t error_code() const { return error_code_; }

    void setMessage_type(int32_t type) { message_type_ = type; }
    void setMessage_value(std::string value) { message_value_ = std::move(value); }
    void setError_code(int32_t code) { error_code_ = code; }

private:
    int32_t message_type_ = 0;
    std::string message_value_;
    int32_t error_code_ = 0;
};

}  // namespace lumoro
