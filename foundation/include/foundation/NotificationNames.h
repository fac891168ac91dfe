#pragma once
// The event names of the bus and the keys of their user info, shared by
// posters and observers. A constant's identifier is its text, except
// PROTOCOL_UPDATED. A few names are written as literal texts at their posters
// and observers ("ONUNREADCHANGED", "ChangeDialogSelection",
// "MODALVIEW_VISIBLE_CHANGE" and the control interface's "httpServer..."
// commands) and have no constant here.

namespace lumoro {

// Calls, sign-in state and screens.
inline constexpr char CALL_STATE_CHANGE[] = "CALL_STATE_CHANGE";
inline constexpr char CALL_STATE_CONFIRMED[] = "CALL_STATE_CONFIRMED";
inline constexpr char CALL_STATE_DISCONNECTED[] = "CALL_STATE_DISCONNECTED";
// The far side put a call on hold or took it off (the record's "remoteholdstate").
inline constexpr char CALL_HOLD_CHANGE[] = "CALL_HOLD_CHANGE";
// This side held a call for another one taken (answered or resumed): the record's "holdstate".
inline constexpr char CALL_HELD_FOR_ANOTHER[] = "CALL_HELD_FOR_ANOTHER";
// The far side asks a call to be transferred (a REFER): "callid", "number" (the target's).
inline constexpr char CALL_TRANSFER_ASKED[] = "CALL_TRANSFER_ASKED";
// How the far side gets on with a transfer of a call this side asked:
// "callid", "code" (a SIP status), "reason", "final" (true once it is decided).
inline constexpr char CALL_TRANSFER_PROGRESS[] = "CALL_TRANSFER_PROGRESS";
inline constexpr char MESSAGE_RECEIVE_EVENT[] = "MESSAGE_RECEIVE_EVENT";
inline constexpr char WHATSUP_UPDATE[] = "WHATSUP_UPDATE";
// The store takes received messages again after refusing them (the
// messages the service kept meanwhile are fetched then).
inline constexpr char RECEIVED_MESSAGES_TAKEN[] = "RECEIVED_MESSAGES_TAKEN";
inline constexpr char LOGOUT_EVENT[] = "LOGOUT_EVENT";
inline constexpr char USER_ONLINE_CHANGED[] = "USER_ONLINE_CHANGED";
inline constexpr char DIALOG_TO_TOP[] = "DIALOG_TO_TOP";
inline constexpr char DIALOG_BADGE_UNREADCOUNT_CHANGED[] = "DIALOG_BADGE_UNREADCOUNT_CHANGED";
inline constexpr char CONTACTS_RELOAD[] = "CONTACTS_RELOAD";
// The company directory held was replaced by one read from the service (a
// colleague's new names come this way; the service sends no word of them).
inline constexpr char COMPANY_DIRECTORY_CHANGED[] = "COMPANY_DIRECTORY_CHANGED";
// The signed-in user's photo was uploaded; the object is her account id.
inline constexpr char OWN_PICTURE_CHANGED[] = "OWN_PICTURE_CHANGED";
inline constexpr char CONFERENCE_STATUS[] = "CONFERENCE_STATUS";
inline constexpr char CONFERENCE_DELETE[] = "CONFERENCE_DELETE";
inline constexpr char APP_RUN[] = "APP_RUN";

// Chat model.
inline constexpr char DIALOG_UPDATE[] = "DIALOG_UPDATE";
inline constexpr char DIALOG_MOVE_POSITION[] = "DIALOG_MOVE_POSITION";
inline constexpr char DIALOG_DELETE[] = "DIALOG_DELETE";
inline constexpr char DIALOGS_NEED_FULL_RESORT[] = "DIALOGS_NEED_FULL_RESORT";
inline constexpr char MESSAGE_READ_EVENT[] = "MESSAGE_READ_EVENT";
inline constexpr char MESSAGE_DELETE_EVENT[] = "MESSAGE_DELETE_EVENT";
inline constexpr char MESSAGE_FLUSH_HISTORY[] = "MESSAGE_FLUSH_HISTORY";
inline constexpr char MESSAGE_CHANGED_DSTATE[] = "MESSAGE_CHANGED_DSTATE";
inline constexpr char DELETE_MESSAGE[] = "DELETE_MESSAGE";
inline constexpr char MEDIA_RECEIVE[] = "MEDIA_RECEIVE";
inline constexpr char MESSAGE_UPDATE_TOP_MESSAGE[] = "MESSAGE_UPDATE_TOP_MESSAGE";
inline constexpr char MESSAGE_LIST_UPDATE_TOP[] = "MESSAGE_LIST_UPDATE_TOP";
inline constexpr char USER_STATUS[] = "USER_STATUS";
inline constexpr char USER_UPDATE_NAME[] = "USER_UPDATE_NAME";
inline constexpr char USER_UPDATE_PHOTO[] = "USER_UPDATE_PHOTO";
inline constexpr char USER_BLOCK[] = "USER_BLOCK";
inline constexpr char USER_TYPING[] = "USER_TYPING";
inline constexpr char USER_CHANGE_TYPE[] = "USER_CHANGE_TYPE";
inline constexpr char CHAT_STATUS[] = "CHAT_STATUS";
inline constexpr char CHAT_UPDATE_PHOTO[] = "CHAT_UPDATE_PHOTO";
inline constexpr char CHAT_UPDATE_TITLE[] = "CHAT_UPDATE_TITLE";
inline constexpr char CHAT_UPDATE_TYPE[] = "CHAT_UPDATE_TYPE";
inline constexpr char CHAT_UPDATE_PARTICIPANTS[] = "CHAT_UPDATE_PARTICIPANTS";
inline constexpr char BROADCAST_STATUS[] = "BROADCAST_STATUS";
inline constexpr char BROADCAST_UPDATE_TITLE[] = "BROADCAST_UPDATE_TITLE";
inline constexpr char CONTACTS_MODIFIED[] = "CONTACTS_MODIFIED";
inline constexpr char PUSHNOTIFICATION_UPDATE[] = "PUSHNOTIFICATION_UPDATE";
inline constexpr char PROTOCOL_UPDATED[] = "protocol_updated";

// User-info keys.
inline constexpr char KEY_DIALOG[] = "dialog";
inline constexpr char KEY_DIALOGS[] = "dialogs";
inline constexpr char KEY_POSITION[] = "position";
inline constexpr char KEY_MESSAGE[] = "message";
inline constexpr char KEY_MESSAGE_ID_LIST[] = "message_id_list";
inline constexpr char KEY_MESSAGE_LIST[] = "message_list";
inline constexpr char KEY_PREVIEW_OBJECT[] = "preview_object";
inline constexpr char KEY_PREVIOUS[] = "previous";
inline constexpr char KEY_PEER_ID[] = "peer_id";
inline constexpr char KEY_CONFERENCE[] = "conference";
inline constexpr char KEY_USER[] = "user";
inline constexpr char KEY_USER_ID[] = "user_id";
inline constexpr char KEY_CHAT[] = "chat";
inline constexpr char KEY_CHAT_ID[] = "chat_id";
inline constexpr char KEY_BROADCAST[] = "broadcast";
inline constexpr char KEY_PARTICIPANTS[] = "participants";
inline constexpr char KEY_CONTACTS[] = "contacts";
inline constexpr char KEY_SHORT_UPDATE[] = "short_update";
inline constexpr char KEY_IS_MUTE[] = "is_mute";

}  // namespace lumoro
