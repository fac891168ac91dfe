#pragma once
// The chat database's tables and indexes, in creation order. Texts are
// declared TEXT (a STRING column has numeric affinity and turns "007" into 7).

#include <array>

namespace lumoro::chat_schema {

inline constexpr std::array<const char*, 25> kStatements = {
    "create table if not exists messages (n_id INTEGER PRIMARY KEY,message_text TEXT, unread integer, n_out "
    "integer, from_id integer, peer_id integer, date integer, serialized blob, random_id, destruct_time, "
    "filter_mask integer, fake_id integer, dstate integer)",
    // By peer and date: a page of one conversation reads its rows in order
    // instead of sorting all of the conversation's rows.
    "CREATE INDEX if not exists peer_id_index ON messages(peer_id, date)",
    "CREATE INDEX if not exists date_id_index ON messages(date)",
    "CREATE INDEX if not exists filter_mask_index ON messages(filter_mask)",
    "CREATE INDEX if not exists n_id_index ON messages(n_id)",
    "CREATE INDEX if not exists message_text_index ON messages(message_text COLLATE NOCASE)",
    "create table if not exists dialogs (peer_id INTEGER PRIMARY KEY, top_message integer, unread_count unsigned "
    "integer,last_message_date integer, type integer, notify_settings blob, last_marked_message integer, "
    "top_message_fake integer, dstate integer,sync_message_id integer,last_marked_date "
    "integer,last_real_message_date integer)",
    "create table if not exists chats (n_id INTEGER PRIMARY KEY, serialized blob)",
    "create table if not exists update_state (seq integer, pts integer, date integer, qts integer)",
    "CREATE TABLE IF NOT EXISTS users (n_id INTEGER PRIMARY KEY, type TINYINT, first_name TEXT, last_name TEXT, "
    "phone TEXT, access_hash BIGINT, lastseen INTEGER, lastseen_update INTEGER, photo BLOB)",
    "create table if not exists contacts (user_id INTEGER PRIMARY KEY,mutual integer)",
    "CREATE INDEX if not exists user_id_index ON contacts(user_id)",
    "create table if not exists sessions (session blob)",
    "create table if not exists chats_full_new (n_id INTEGER PRIMARY KEY, last_update_time integer, serialized "
    "blob)",
    "create table if not exists imported_contacts (user_id integer primary key,client_id)",
    "create table if not exists dc_options (dc_id integer primary key, ip_address TEXT, port integer)",
    "create table if not exists encrypted_chats (chat_id integer primary key,serialized blob)",
    "create table if not exists media (message_id integer primary key, peer_id integer, serialized blob,date "
    "integer)",
    "CREATE INDEX if not exists mid_id_index ON media(message_id)",
    "create table if not exists self_destruction (id integer primary key autoincrement, chat_id integer, max_id "
    "integer, ttl integer)",
    "create table if not exists user_profile_photos (id integer primary key autoincrement, user_id integer, "
    "serialized blob,date integer)",
    "create table if not exists blocked_users (user_id integer primary key, date integer)",
    "create table if not exists tasks (task_id integer primary key, params blob, extender blob)",
    "create table if not exists files (hash TEXT PRIMARY KEY, serialized blob)",
    "create table if not exists broadcasts (n_id integer PRIMARY KEY, serialized blob, title TEXT, date integer)",
};

}  // namespace lumoro::chat_schema
