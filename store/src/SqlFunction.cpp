/*
 * Makes C++ functions callable from SQL. createFunction moves the body to the heap and registers
 * it, SQLite then calls callFunction for each use, and that wraps the arguments, runs the body and
 * passes its value to setResult. SQLite calls destroyFunction when the function is replaced or the
 * connection closes.
 */
#include <sqlite3.h>

#include <algorithm>

#include "store/SqlConnection.h"

namespace lumoro {
namespace {

void setResult(sqlite3_context* context, const SqlValue& value) {
    struct Setter {
        sqlite3_context* context;
        void operator()(const AbsentText&) const { sqlite3_result_text(context, kAbsentText, -1, SQLITE_STATIC); }
        void operator()(int64_t number) const { sqlite3_result_int64(context, number); }
        void operator()(double number) const { sqlite3_result_double(context, number); }
        void operator()(const std::string& text) const {
            // The value is a temporary of callFunction, so SQLite must take its own copy before it
            // goes.
            sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
        void operator()(const Blob& bytes) const {
            sqlite3_result_blob(context, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        }
        void operator()(const SqlNull&) const { sqlite3_result_null(context); }
    };
    std::visit(Setter{context}, value);
}

// A function runs once per row a statement reads: its few arguments are
// wrapped on the stack, in a vector only past that.
void callFunction(sqlite3_context* context, int count, sqlite3_value** values) {
    constexpr int kHeldOnStack = 4;
    auto* body = static_cast<SqlFunction*>(sqlite3_user_data(context));
    const size_t size = static_cast<size_t>(std::max(count, 0));
    // Stays empty, and so allocates nothing, for calls with up to four arguments; a fifth moves
    // them all here.
    std::vector<SqlArgument> many;
    SqlArgument few[kHeldOnStack] = {SqlArgument(nullptr), SqlArgument(nullptr), SqlArgument(nullptr),
                                     SqlArgument(nullptr)};
    SqlArgument* held = few;
    if (count > kHeldOnStack) {
        many.reserve(size);
        for (int index = 0; index < count; ++index) many.emplace_back(values[index]);
        held = many.data();
    } else {
        for (int index = 0; index < count; ++index) few[index] = SqlArgument(values[index]);
    }
    // An exception must not unwind through SQLite's C code, so it is turned into an error of the
    // running statement.
    try {
        setResult(context, (*body)(std::span<const SqlArgument>(held, size)));
    } catch (const std::exception& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

void destroyFunction(void* body) { delete static_cast<SqlFunction*>(body); }

}  // namespace

bool SqlArgument::isNull() const { return sqlite3_value_type(value_) == SQLITE_NULL; }
bool SqlArgument::isText() const { return sqlite3_value_type(value_) == SQLITE_TEXT; }
int64_t SqlArgument::integer() const { return sqlite3_value_int64(value_); }

std::string SqlArgument::text() const { return std::string(textView()); }

// The view points into SQLite's value and is good only during the call of the function; text()
// makes a copy that lasts.
std::string_view SqlArgument::textView() const {
    auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value_));
    if (!bytes) return {};
    return std::string_view(bytes, static_cast<size_t>(sqlite3_value_bytes(value_)));
}

// The function is registered as deterministic, so the body must give the same result for the same
// arguments: SQLite may evaluate a constant call just once. An argumentCount of -1 accepts any
// number of arguments.
bool SqlConnection::createFunction(const std::string& name, int argumentCount, SqlFunction body) {
    auto guard = lock();
    if (!db_ || !body) return false;
    auto* held = new SqlFunction(std::move(body));
    // SQLite owns `held` from here: it calls destroyFunction on failure too.
    int status = sqlite3_create_function_v2(db_, name.c_str(), argumentCount, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                            held, callFunction, nullptr, nullptr, destroyFunction);
    return status == SQLITE_OK;
}

}  // namespace lumoro
