/*
 * Creates the tables and later-added columns that a store's SQLite file lacks and leaves its
 * existing tables' columns otherwise unchanged. createSchema reads the table names from the file,
 * runs the create statement of each definition not among them, then adds missing columns with
 * ALTER TABLE. What is missing is found by looking at the file itself, not at a version number, so
 * a second run on a complete file issues no create or alter. A create or alter that fails is
 * logged and the work goes on, so the caller is not told of it.
 */
#include "Schema.h"

#include <set>
#include <string>
#include <string_view>

#include "platform/core/Log.h"

namespace lumoro {
namespace {

// The table's name has no field of its own: tableNameOf cuts it out of the statement, so the two
// cannot disagree.
struct TableDefinition {
    // createSchema also compares this with "createGroupMemberTable" to find the moment for its
    // callback; if that entry were renamed here alone, the callback would no longer run.
    const char* operation;  // the create operation's name, for the log
    // Must begin with exactly "CREATE TABLE IF NOT EXISTS " and have a space after the table name,
    // because tableNameOf relies on both. A column written into a statement reaches new tables
    // only, since a table the file already holds is skipped; older files get new columns through
    // kAddedColumns.
    const char* statement;
    const char* failureLine;
};

// The tables in the order they are created, each with its columns exactly as
// stored files carry them (misspellings included: `Prioroty`, `ABRecrod_ID`,
// `Longtitude`, `Remote_name`). Existing tables are kept as they are.
constexpr TableDefinition kTables[] = {
    {"createUserInfoTable",
     "CREATE TABLE IF NOT EXISTS UserInfoTab (ID INTEGER PRIMARY KEY AUTOINCREMENT, User_Name TEXT, User_Password TEXT, Third_Party_ID TEXT, Email TEXT, Phone TEXT, Firstname TEXT, Lastname TEXT, Login_Type INTEGER, User_Agent_Status INTEGER, User_Login_Time INTEGER, Refresh_Token TEXT, Access_Token TEXT, Default_Bizcard INTEGER, User_Current_Call_ID TEXT, Last_Call_Success_Number TEXT, Facebook_ID TEXT, LinkedIn_ID TEXT, Twitter_ID TEXT, Google_Plus_ID TEXT, QQ_ID TEXT, WeChat_ID TEXT, TWeibo_ID TEXT, Domain TEXT)",
     "Create UserInfoTab failed."},
    {"createSipInfoTable",
     "CREATE TABLE IF NOT EXISTS SipInfoTab (ID INTEGER PRIMARY KEY AUTOINCREMENT, UserId INTEGER, User_Name TEXT, Sip_Password TEXT, Sip_Phone TEXT, Sip_Realm TEXT, Sip_Authid TEXT, Sip_User_Name TEXT, Sip_Proxies_Host1 TEXT, Sip_Proxies_Transport1 TEXT, Sip_Proxies_Port1 TEXT, Sip_Proxies_Host2 TEXT, Sip_Proxies_Transport2 TEXT, Sip_Proxies_Port2 TEXT)",
     "Create SipInfoTab failed."},
    {"createMessageTable",
     "CREATE TABLE IF NOT EXISTS MessagesTab (ID INTEGER PRIMARY KEY AUTOINCREMENT, UserId INTEGER, Local_UUID TEXT, Remote_UUID TEXT, Message_Id INTEGER, Message_Type INTEGER, Has_Read INTEGER, Message_State INTEGER, Create_Time INTEGER, Partner_Contact TEXT, Current_Call_ID TEXT, Message_Content TEXT, Attachment_Name TEXT, Sip_Result_Code INTEGER, Sip_Result_Text TEXT)",
     "Create MessagesTab failed."},
    {"createHistoryTable",
     "CREATE TABLE IF NOT EXISTS HistoryTab (ID INTEGER PRIMARY KEY AUTOINCREMENT, UserId INTEGER, History_Type INTEGER, Create_Time INTEGER, Start_Time INTEGER, End_Time INTEGER, Partner_Contact TEXT, Partner_Name TEXT, Call_ID TEXT, Remote_UUID TEXT, Local_UUID TEXT)",
     "Create HistoryTab failed."},
    {"createBizcardTable",
     "CREATE TABLE IF NOT EXISTS BizCardTab (ID INTEGER PRIMARY KEY AUTOINCREMENT, UserId INTEGER, User_ID TEXT, Org_UUID TEXT, UUID TEXT, ABRecrod_ID INTEGER, Type INTEGER, Card_Type TEXT, Company TEXT, Update_Time INTEGER, Display_Name TEXT, First_Name TEXT, Middle_Name TEXT, Last_Name TEXT, Suffix TEXT, Department TEXT, Job_title TEXT, Image TEXT, Head_Image TEXT, QRcode_Image TEXT, Template TEXT, Bizcard_File TEXT, User_BG_File TEXT, Version_ID INTEGER)",
     "Create bizcardTab failed."},
    {"createBizcardContactInfoTable",
     "CREATE TABLE IF NOT EXISTS BizCardContactInfoTab (ID INTEGER PRIMARY KEY AUTOINCREMENT, UserId INTEGER, Bizcard_ID INTEGER, Contact_Type INTEGER, Contact_Type_Name TEXT, Contact_Text TEXT, Prioroty INTEGER default 0)",
     "Create BizcardContactInfo failed."},
    {"createBizcardTemplateTable",
     "CREATE TABLE IF NOT EXISTS BizCardTemplateTab (ID INTEGER PRIMARY KEY AUTOINCREMENT, Template_Id INTEGER UNIQUE ON CONFLICT REPLACE, Template_Type INTEGER, Template_Kind INTEGER, Template_Name TEXT, Template_Json TEXT, Template_Background TEXT, Template_Sample TEXT, Template_Payment TEXT, Update_Time INTEGER)",
     "Create createBizcardTemplateTable failed."},
    {"createSettingTable",
     "CREATE TABLE IF NOT EXISTS SettingTab (ID INTEGER PRIMARY KEY AUTOINCREMENT, UserId INTEGER, Setting_Name TEXT, Setting_Value TEXT)",
     "Create createSettingTable failed."},
    {"createOrgGroupTable",
     "CREATE TABLE IF NOT EXISTS OrgGroupTab (ID INTEGER PRIMARY KEY AUTOINCREMENT, UserId INTEGER, UUID TEXT UNIQUE ON CONFLICT REPLACE, Owner_User_ID TEXT, Org_UUID TEXT, Parent_UUID TEXT, Bizcard_UUID TEXT, Name TEXT, Type TEXT, IsOwner INTEGER, Imagefile TEXT, Update_Time INTEGER)",
     "Create createOrgGroupTable failed."},
    {"createGroupMemberTable",
     "CREATE TABLE IF NOT EXISTS GroupMemberTab (ID INTEGER PRIMARY KEY AUTOINCREMENT, UserId INTEGER, Group_UUID TEXT, User_ID TEXT, Card_UUID TEXT, Display_Name TEXT, Head_Image TEXT, Status INTEGER)",
     "Create createGroupMemberTable failed."},
    {"createMessageSummaryTable",
     "CREATE TABLE IF NOT EXISTS MessageSummaryTab (ID INTEGER PRIMARY KEY AUTOINCREMENT, UserId INTEGER, Local_UUID TEXT, Remote_UUID TEXT, Message_Id INTEGER, Local_Message_ID INTEGER, Message_Type INTEGER, Has_Read INTEGER, Message_State INTEGER, Create_Time INTEGER, Partner_Contact TEXT, Current_Call_ID TEXT, Message_Content TEXT, Attachment_Name TEXT, Local_Name TEXT, Remote_name TEXT, Local_Avatar TEXT, Remote_Avatar TEXT)",
     "Create createMessageSummaryTable failed."},
    {"createConfMessageSummaryTable",
     "CREATE TABLE IF NOT EXISTS ConfMessageSummaryTab (ID INTEGER PRIMARY KEY AUTOINCREMENT, UserId INTEGER, Local_UUID TEXT, Conf_UUID TEXT, Has_Read INTEGER)",
     "Create createConfMessageSummaryTable failed."},
    {"createMessageDraftTable",
     "CREATE TABLE IF NOT EXISTS MessagesDraftTab (ID INTEGER PRIMARY KEY AUTOINCREMENT, UserId INTEGER, Message_Type INTEGER, Partner_Contact TEXT, Message_Content TEXT, Attachment_Name TEXT)",
     "Create createMessageDraftTable failed."},
    {"createGroupMessageTable",
     "CREATE TABLE IF NOT EXISTS GroupMessageTab (ID INTEGER PRIMARY KEY AUTOINCREMENT, UserId INTEGER, Group_UUID TEXT, Sender_User_ID TEXT, Display_Name TEXT, Message_Content TEXT, Attachment_Name TEXT, Message_Type INTEGER, Message_State INTEGER, Local_Message_ID INTEGER, Has_Read INTEGER, Create_Time INTEGER)",
     "Create GroupMessageTab failed."},
    {"createBizCardTagTable",
     "CREATE TABLE IF NOT EXISTS BizCardTagTab (ID INTEGER PRIMARY KEY AUTOINCREMENT, UserId INTEGER, Bizcard_ID INTEGER, Tag TEXT)",
     "Create createBizCardTagTable failed."},
    {"createBizcardShareRecordTable",
     "CREATE TABLE IF NOT EXISTS BizCardShareRecordTab (ID INTEGER PRIMARY KEY AUTOINCREMENT, UserId INTEGER, Bizcard_ID INTEGER, Bizcard_File TEXT, Version_ID INTEGER, Card_Image TEXT, Share_Method TEXT, Authentication INT, To_Name TEXT, To_UserId TEXT, From_Number TEXT, To_Number TEXT, Locked INTEGER, Latitude REAL, Longtitude REAL, Street TEXT, City TEXT, State TEXT, Zipcode TEXT, Country TEXT, Share_Date INTEGER)",
     "Create createBizcardShareRecordTable failed."},
    {"createBizcardReceiveRecordTable",
     "CREATE TABLE IF NOT EXISTS BizCardReceiveRecordTab (ID INTEGER PRIMARY KEY AUTOINCREMENT, UserId INTEGER, Bizcard_File TEXT, Version_ID INTEGER, Card_Image TEXT, Receive_Method TEXT, Authentication INT, From_Name TEXT, From_UserId TEXT, To_Number TEXT, Latitude REAL, Longtitude REAL, Street TEXT, City TEXT, State TEXT, Zipcode TEXT, Country TEXT, Receive_Date INTEGER, Last_Update_Date INTEGER)",
     "Create BizCardReceiveRecordTab failed."},
    {"createUserInfoParamTable",
     "CREATE TABLE IF NOT EXISTS UserInfoParamTab (ID INTEGER PRIMARY KEY AUTOINCREMENT, UserId INTEGER, Param_Type TEXT, Param_Name TEXT, Param_Value TEXT)",
     "Create UserInfoParamTab failed."},
    {"createBizcardSocialFollowTable",
     "CREATE TABLE IF NOT EXISTS BizCardSocialFollowTab (ID INTEGER PRIMARY KEY AUTOINCREMENT, UserId INTEGER, User_ID TEXT, Bizcard_UUID TEXT, Picture_Uri TEXT, Display_Name TEXT, Social_Type TEXT, Social_ID TEXT, Social_URL TEXT)",
     "Create BizCardSocialFollowTab failed."},
    {"createCompanyUserInfoTable",
     "CREATE TABLE IF NOT EXISTS CompanyUserInfoTab (ID INTEGER PRIMARY KEY AUTOINCREMENT, UserId TEXT, Headimage TEXT, Imagedata DATA)",
     "Create CompanyUserInfoTab failed."},
    {"createConferenceInfoTable",
     "CREATE TABLE IF NOT EXISTS ConferenceInfoTab (ID INTEGER PRIMARY KEY AUTOINCREMENT, UserId INTEGER, Conf_Name TEXT, Group_UUID TEXT, Password TEXT, Lum_Userid TEXT, Create_Time INTEGER)",
     "Create ConferenceInfoTab failed."},
    {"createGroupChatTable",
     "CREATE TABLE IF NOT EXISTS GroupChatTab (ID INTEGER PRIMARY KEY AUTOINCREMENT, UserId INTEGER, Conf_Name TEXT, Group_UUID TEXT, Password TEXT, Lum_Userid TEXT, Create_Time INTEGER)",
     "Create GroupChatTab failed."},
    // Received messages of group chats not stored yet, kept until the
    // service has named their group.
    {"createWaitingGroupMessageTable",
     "CREATE TABLE IF NOT EXISTS WaitingGroupMessageTab (ID INTEGER PRIMARY KEY AUTOINCREMENT, UserId INTEGER, Group_UUID TEXT, Remote_Contact TEXT, Local_Contact TEXT, Message_Body TEXT, Time_Stamp INTEGER)",
     "Create WaitingGroupMessageTab failed."},
    {"creatLocalCameraInfoTable",
     "CREATE TABLE IF NOT EXISTS LocalCameraInfoTable (ID INTEGER PRIMARY KEY AUTOINCREMENT, URL TEXT, cameraEnable TEXT, cameraIndex TEXT, onvifCameraURL TEXT)",
     "Create LocalCameraInfoTable failed."},
};

// The names of the tables the file holds (none when they cannot be read:
// every table is then created as if new, which keeps what exists).
std::set<std::string, std::less<>> existingTables(SqlConnection& connection) {
    std::set<std::string, std::less<>> names;
    // The result may include tables SQLite makes for itself, such as sqlite_sequence for
    // AUTOINCREMENT; they match no definition and are ignored. Names are matched by case here
    // although SQLite ignores it, so a table spelled in another case counts as missing; its
    // statement then runs and IF NOT EXISTS turns it into a no-op.
    connection.query("SELECT name FROM sqlite_master WHERE type = 'table'", {}, [&names](const SqlRow& row) {
        names.insert(row.text(0));
        return true;
    });
    return names;
}

// Columns added to tables after stored files were first made: each is
// nullable, goes after the table's first columns (which full-row readers
// take by position) and is added to a file that lacks it.
struct AddedColumn {
    const char* table;
    const char* column;
    const char* type;
};
// The columns are not in kTables' statements, so a new file gets them by the same ALTER as an old
// one and both end with the same order: HistoryTab is created with 11 columns, and Is_Video
// becomes the twelfth, at index 11. A further column of the same table belongs after the entries
// already here, or new and older files would hold them in different positions.
constexpr AddedColumn kAddedColumns[] = {
    // 1 for a call with video; NULL (rows written before) and 0 for a voice call.
    {"HistoryTab", "Is_Video", "INTEGER"},
};

// False also when the table does not exist or the query fails, because no row then sets the
// result; the caller goes on to try the ALTER, which SQLite refuses for an absent table or a
// duplicate column.
bool hasColumn(SqlConnection& connection, const std::string& table, std::string_view column) {
    bool found = false;
    connection.query("SELECT name FROM pragma_table_info(?)", {table}, [&](const SqlRow& row) {
        found = row.text(0) == column;
        // Stopping at the match is needed for the result as well as for speed: each row overwrites
        // found, so a later column would set it back to false.
        return !found;
    });
    return found;
}

// Needs the tables to exist already, so it runs after the create loop. Each column is checked and
// added separately, and one failure does not keep the next from being tried.
void addMissingColumns(SqlConnection& connection) {
    for (const auto& added : kAddedColumns) {
        if (hasColumn(connection, added.table, added.column)) continue;
        // SQLite cannot bind identifiers or types as parameters, so the text is joined together;
        // the parts come only from the constants in kAddedColumns. ADD COLUMN puts the column
        // last, and rows already stored read NULL in it.
        const std::string statement =
            std::string("ALTER TABLE ") + added.table + " ADD COLUMN " + added.column + " " + added.type;
        if (!connection.execSql(statement)) LUM_LOG_ERROR("Add %s to %s failed.", added.column, added.table);
    }
}

// Returns a view into the statement passed in, which must outlive it; the statements in kTables
// are string literals and do.
std::string_view tableNameOf(std::string_view statement) {
    // Drops the 27 characters of the fixed opening without checking them; a shorter statement
    // would make remove_prefix undefined.
    statement.remove_prefix(std::string_view("CREATE TABLE IF NOT EXISTS ").size());
    // For HistoryTab the rest begins "HistoryTab (ID", the first space is at 10, and those 10
    // characters are the name. Without that space the parenthesis and the first column's name
    // would be taken along.
    return statement.substr(0, statement.find(' '));
}

}  // namespace

// The callback runs in the middle of the work, on new and existing files alike. In a new file it
// finds the tables defined up to GroupMemberTab, but not later ones such as MessageSummaryTab, nor
// the columns of kAddedColumns.
void createSchema(SqlConnection& connection, const std::function<void()>& afterGroupMemberTable) {
    // A table the file already holds is left alone without compiling its
    // statement: at a start with an existing store, that is all of them.
    const auto existing = existingTables(connection);
    for (const auto& table : kTables) {
        // The lookup comes first, so execSql is called only for a missing table, and the error is
        // logged only when that call fails.
        if (!existing.contains(tableNameOf(table.statement)) && !connection.execSql(table.statement))
            LUM_LOG_ERROR("%s", table.failureLine);
        // The string_view makes this a comparison of characters; two const char pointers would
        // compare addresses. The test does not depend on the create above, so the callback runs
        // even if that failed, and an empty function is skipped because calling it would throw.
        if (std::string_view(table.operation) == "createGroupMemberTable" && afterGroupMemberTable) {
            afterGroupMemberTable();
        }
    }
    addMissingColumns(connection);
}

// Lists the tables this code defines, in creation order, without opening a file; a given store may
// lack some or hold others. Columns from kAddedColumns add no names, as their tables are listed
// already.
std::vector<std::string> schemaTableNames() {
    std::vector<std::string> names;
    for (const auto& table : kTables) names.emplace_back(tableNameOf(table.statement));
    return names;
}

}  // namespace lumoro
