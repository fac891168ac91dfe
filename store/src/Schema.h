#pragma once
// The store's tables, each created with "CREATE TABLE IF NOT EXISTS" when the
// file does not hold it yet.

#include <functional>
#include <string>
#include <vector>

#include "store/SqlConnection.h"

namespace lumoro {

// Creates every table in order; a failed table is logged with its own line
// and the next one is created all the same. `afterGroupMemberTable` runs
// between the card-group tables and the message tables (the default card
// template goes in there once its table exists).
void createSchema(SqlConnection& connection, const std::function<void()>& afterGroupMemberTable = {});

// The table names in creation order.
std::vector<std::string> schemaTableNames();

}  // namespace lumoro
