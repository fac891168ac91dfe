#pragma once
// Status values returned by every stack operation.

namespace lumoro::stack {

inline constexpr int kSuccess = 0;
inline constexpr int kInvalidArgument = 70004;  // bad id, bad text, call not in a state for it
inline constexpr int kTooMany = 70010;          // no free slot (calls, accounts)
inline constexpr int kInvalidOperation = 70013; // the stack is not running, or the operation cannot run now
// A SIP status code (100-699) may also be returned where the peer answered.

inline constexpr int kMaxCalls = 36;
inline constexpr int kMaxAccounts = 8;

}  // namespace lumoro::stack
