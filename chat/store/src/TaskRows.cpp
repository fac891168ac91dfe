// Blocked users, queued tasks, broadcast lists and the unread total.
#include "StorageSupport.h"
#include "TaskArchive.h"
#include "chat/store/Storage.h"
#include "platform/core/Log.h"

namespace lumoro {

using storage::idList;
using storage::kInIdList;
using storage::onMain;

// The list is copied into the block, so the caller may release its own at once. Null entries are
// skipped.
void Storage::insertBlockedUsers(const BlockedList& users) {
    async([users](SqlConnection& db) {
        for (const auto& user : users) {
            if (!user) continue;
            db.execSql("insert or replace into blocked_users (user_id, date) values (?,?)",
                       {int64_t{user->user_id}, int64_t{user->date}});
        }
    });
}

void Storage::deleteBlockedUsers(const BlockedList& users) {
    // Only the ids are needed, so they are gathered here and the block carries a single text
    // value. Users 5 and 9 become "[5,9]"; an empty list becomes "[]", which matches no row.
    std::vector<int32_t> ids;
    for (const auto& user : users) {
        if (user) ids.push_back(user->user_id);
    }
    async([list = idList(ids)](SqlConnection& db) {
        db.execSql(std::string("delete from blocked_users where user_id") + kInIdList, {list});
    });
}

void Storage::blockedList(std::function<void(BlockedList)> completion) {
    async([completion = std::move(completion)](SqlConnection& db) {
        BlockedList users;
        db.query("select user_id, date from blocked_users", {}, [&](const SqlRow& row) {
            // Columns are read by position, so the order in the select must stay user_id, then
            // date.
            users.push_back(TL_contactBlocked::create(row.int32(0), row.int32(1)));
            return true;
        });
        onMain(completion, std::move(users));
    });
}

void Storage::insertTask(const StoredTask& task) {
    async([task](SqlConnection& db) {
        // The id is unsigned 32-bit and is widened to 64 bits, so values above 2147483647 are
        // stored as positive numbers.
        db.execSql("insert or replace into tasks (task_id, params,extender) values (?,?,?)",
                   {int64_t{task.taskId}, encodeTaskParams(task.params), task.name});
    });
}

void Storage::removeTask(uint32_t taskId) {
    async([taskId](SqlConnection& db) { db.execSql("delete from tasks where task_id = ?", {int64_t{taskId}}); });
}

// Loads the queued tasks and clears out the rows that cannot become one. Rows that load stay in
// the table until `removeTask` deletes them, so a task not removed is returned again by the next
// call.
void Storage::selectTasks(std::function<void(std::vector<StoredTask>)> completion) {
    async([completion = std::move(completion)](SqlConnection& db) {
        std::vector<StoredTask> tasks;
        // Ids are collected during the query and deleted after it, so the table is not changed
        // while its rows are being walked.
        std::vector<int64_t> unusable;
        db.query("select task_id, params, extender from tasks", {}, [&](const SqlRow& row) {
            const int64_t id = row.integer(0);
            // The row names what to make: only the one task kind there is.
            const std::string name = row.text(2);
            if (name != StoredTask::kReadHistoryTask) {
                LUM_LOG_ERROR("The tasks row %lld names no task kind this program makes; deleted",
                              static_cast<long long>(id));
                unusable.push_back(id);
                // Returning true goes on to the next row; one unusable task does not hide those
                // behind it.
                return true;
            }
            auto params = decodeTaskParams(row.blobView(1));
            // Only an archive that is no proper map costs the row. A single parameter that does
            // not decode is merely missing from `params`, and the task is still returned.
            if (!params) {
                LUM_LOG_ERROR("The tasks row %lld holds parameters that do not read; deleted",
                              static_cast<long long>(id));
                unusable.push_back(id);
                return true;
            }
            tasks.push_back(StoredTask{static_cast<uint32_t>(row.int32(0)), name, std::move(*params)});
            return true;
        });
        // Skipped when all rows were usable, which saves a statement in the ordinary case.
        if (!unusable.empty()) db.execSql(std::string("delete from tasks where task_id") + kInIdList, {idList(unusable)});
        onMain(completion, std::move(tasks));
    });
}

// The row is made on the caller's thread: the list stays the caller's, who
// may change it again (a new title) while the write waits for the store.
void Storage::insertBroadcast(const std::shared_ptr<TL_broadcast>& broadcast) {
    if (!broadcast) return;
    // The values follow the column order of the insert below: id, blob, title, date. Title and
    // date are stored beside the blob, so a changed list has to be written as a whole to keep them
    // in step.
    SqlBinds row{int64_t{broadcast->n_id}, storage::blobOf(broadcast, "broadcast list"), broadcast->title,
                 int64_t{broadcast->date}};
    async([row = std::move(row)](SqlConnection& db) {
        db.execSql("insert or replace into broadcasts (n_id, serialized, title,date) values (?,?,?,?)", row);
    });
}

void Storage::deleteBroadcast(const TL_broadcast& broadcast) {
    // The id is copied out because `broadcast` is only a reference and may be gone when the block
    // runs.
    async([id = int64_t{broadcast.n_id}](SqlConnection& db) {
        db.execSql("delete from broadcasts where n_id = ?", {id});
    });
}

// Waits for the database and returns the lists by ascending date, oldest first. A closed store
// gives an empty vector, the same as having no lists.
std::vector<std::shared_ptr<TL_broadcast>> Storage::broadcastList() {
    std::vector<std::shared_ptr<TL_broadcast>> lists;
    sync([&](SqlConnection& db) {
        db.query("select n_id, serialized from broadcasts where 1=1 order by date", {}, [&](const SqlRow& row) {
            // A row whose blob does not decode as a broadcast list is logged under its n_id and
            // left out.
            if (auto list = storage::decodeAs<TL_broadcast>(row.blobView(1), "broadcasts", row.integer(0)))
                lists.push_back(std::move(list));
            return true;
        });
    });
    return lists;
}

void Storage::unreadCount(std::function<void(int32_t)> completion) {
    async([completion = std::move(completion)](SqlConnection& db) {
        // An aggregate without "group by" yields one row even for an empty table, so -1 reaches
        // the completion only when the query delivers no row at all.
        int32_t total = -1;
        db.query("select sum(unread_count) AS unread_count from dialogs", {}, [&](const SqlRow& row) {
            total = row.int32(0);
            return false;
        });
        onMain(completion, total);
    });
}

}  // namespace lumoro
