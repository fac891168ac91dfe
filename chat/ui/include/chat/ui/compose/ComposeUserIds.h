#pragma once
// One chat id per directory user, as the compose flows store and compare
// them: the id of the chat user of the same number, else the directory
// record's own `ID`; none for a record with neither (such a row is refused).
// Filters of chat ids become the account ids the picker leaves out, so a
// user given in a filter is never listed. Main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumoro {

class DirectoryUserRecord;
class lumCompanyDirectory;
struct ComposeResult;

std::optional<int32_t> composeUserIdOf(const DirectoryUserRecord& user);
// The chat ids of the users, in order, each once; users without one are left out (logged).
std::vector<int32_t> composeUserIdsOf(const std::vector<std::shared_ptr<const DirectoryUserRecord>>& users);
// The users of a flow's chosen rows, in order.
std::vector<std::shared_ptr<const DirectoryUserRecord>> composeChosenUsers(const ComposeResult& result);
// The account ids of the directory's users whose chat id is in `filter`.
std::vector<std::string> composeExceptionsFor(const std::vector<int32_t>& filter,
                                              const std::shared_ptr<lumCompanyDirectory>& directory);

}  // namespace lumoro
