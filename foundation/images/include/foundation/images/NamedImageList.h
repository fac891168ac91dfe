#pragma once
// Every named image of the application bundle, once, in the groups of the
// screens that use them. X(name) is expanded into the accessors, their
// definitions and the table the tests and the artwork generator walk.

#define LUMORO_NAMED_IMAGES(X) \
    /* Dial pad keys */ \
    X(keypad_0) \
    X(keypad_1) \
    X(keypad_2) \
    X(keypad_3) \
    X(keypad_4) \
    X(keypad_5) \
    X(keypad_6) \
    X(keypad_7) \
    X(keypad_8) \
    X(keypad_9) \
    X(keypad_asterisk) \
    X(keypad_pound_sign) \
    X(keypad_0_pressed) \
    X(keypad_1_pressed) \
    X(keypad_2_pressed) \
    X(keypad_3_pressed) \
    X(keypad_4_pressed) \
    X(keypad_5_pressed) \
    X(keypad_6_pressed) \
    X(keypad_7_pressed) \
    X(keypad_8_pressed) \
    X(keypad_9_pressed) \
    X(keypad_asterisk_pressed) \
    X(keypad_pound_sign_pressed) \
    /* Incoming-call prompt */ \
    X(bg_btn_incoming_reject_nor) \
    X(bg_btn_incoming_reject_pressed) \
    X(bg_btn_incoming_voice_nor) \
    X(bg_btn_incoming_voice_pressed) \
    X(bg_btn_incoming_video_nor) \
    X(bg_btn_incoming_video_pressed) \
    /* Call control buttons */ \
    X(btn_voip_dial_nor) \
    X(btn_voip_dial_selected) \
    X(btn_voip_hold_nor) \
    X(btn_voip_hold_selected) \
    X(btn_voip_mute_nor) \
    X(btn_voip_mute_selected) \
    X(btn_voip_speaker_nor) \
    X(btn_voip_speaker_selected) \
    X(btn_voip_desktop_nor) \
    X(btn_voip_desktop_selected) \
    X(btn_voip_camera_nor) \
    X(btn_voip_camera_selected) \
    X(btn_voip_videocall_nor) \
    X(btn_voip_videocall_pressed) \
    X(btn_voip_layout_nor) \
    X(btn_voip_layout_pressed) \
    X(btn_voip_speakerScreen_nor) \
    X(btn_voip_speakerScreen_pressed) \
    X(btn_voip_detail_nor) \
    X(btn_voip_beginRecordScreen_nor) \
    X(btn_voip_beginRecordScreen_pressed) \
    X(btn_voip_endRecordScreen_nor) \
    X(btn_voip_endRecordScreen_pressed) \
    /* Call button backgrounds */ \
    X(bg_button_call_nor) \
    X(bg_button_call_pressed) \
    X(bg_button_login_nor) \
    X(bg_button_login_pressed) \
    X(bg_btn_video_end_call_nor) \
    X(bg_btn_video_end_call_pressed) \
    X(bg_voice_call_end_nor) \
    X(bg_voice_call_end_selected) \
    X(bg_voice_call_answer_nor) \
    X(bg_voice_call_answer_selected) \
    X(bg_voip_add_child_call_nor) \
    X(bg_voip_add_child_call_pressed) \
    /* In-call icons */ \
    X(icon_voip_control_remote_nor) \
    X(icon_voip_control_remote_pressed) \
    X(icon_voip_control_mainordesktop_nor) \
    X(icon_voip_control_mainordesktop_pressed) \
    X(icon_mic_normal) \
    X(icon_mic_mute) \
    X(icon_mic_unmute_nor) \
    X(icon_mic_mute_nor) \
    X(microphone_setting) \
    X(btn_voip_multiendcall_nor) \
    X(Contact_Icon1) \
    X(meetingkey_icon) \
    X(speaker_setting) \
    X(video_setting) \
    /* Conference member actions */ \
    X(icon_conference_member_deaf_nor) \
    X(icon_conference_member_deaf_pressed) \
    X(icon_conference_member_delete_nor) \
    X(icon_conference_member_delete_pressed) \
    X(icon_conference_member_lock_nor) \
    X(icon_conference_member_lock_pressed) \
    X(icon_conference_member_mute_nor) \
    X(icon_conference_member_mute_pressed) \
    X(icon_conference_member_invite_nor) \
    X(icon_conference_member_invite_pressed) \
    X(icon_conference_member_add_nor) \
    X(icon_conference_member_add_pressed) \
    X(icon_conference_member_video_nor) \
    X(icon_conference_member_video_pressed) \
    X(icon_remove_nor) \
    /* Conference controls */ \
    X(icon_conference_call_nor) \
    X(icon_conference_call_pressed) \
    X(icon_conference_end_call_nor) \
    X(icon_conference_end_call_pressed) \
    X(icon_conference_video_nor) \
    X(icon_conference_video_pressed) \
    /* Camera control pad */ \
    X(icon_remote_camera_control_00_nor) \
    X(icon_remote_camera_control_00_pressed) \
    X(icon_remote_camera_control_01_nor) \
    X(icon_remote_camera_control_01_pressed) \
    X(icon_remote_camera_control_02_nor) \
    X(icon_remote_camera_control_02_pressed) \
    X(icon_remote_camera_control_03_nor) \
    X(icon_remote_camera_control_03_pressed) \
    X(icon_remote_camera_control_04_nor) \
    X(icon_remote_camera_control_04_pressed) \
    X(icon_remote_camera_control_open) \
    X(icon_remote_camera_control_close) \
    /* Conversation header */ \
    X(actions) \
    X(actionsActive) \
    X(actionsHover) \
    X(ScrollDownArrow) \
    X(HeaderDropdownArrow) \
    /* Emoji picker tabs */ \
    X(emojiContainer1) \
    X(emojiContainer1Highlighted) \
    X(emojiContainer2) \
    X(emojiContainer2Highlighted) \
    X(emojiContainer3) \
    X(emojiContainer3Highlighted) \
    X(emojiContainer4) \
    X(emojiContainer4Highlighted) \
    X(emojiContainer5) \
    X(emojiContainer5Highlighted) \
    X(emojiContainer6) \
    X(emojiContainer6Highlighted) \
    X(emojiContainer7) \
    X(emojiContainer7Highlighted) \
    /* Composer bar */ \
    X(AttachFile) \
    X(AttachFileHighlighted) \
    X(AttachHighlighted) \
    X(AttachLocation) \
    X(AttachLocationHighlighted) \
    X(AttachPhotoVideo) \
    X(AttachPhotoVideoHighlighted) \
    X(AttachTakePhoto) \
    X(AttachTakePhotoHighlighted) \
    X(BottomAttach) \
    X(smile) \
    X(smileActive) \
    X(smileHover) \
    X(VoiceMic) \
    X(VoiceMicHighlighted) \
    X(VoiceMicHighlighted2) \
    /* Message cells */ \
    X(CancelDownload) \
    X(checked) \
    X(Download) \
    X(GIFPlay) \
    X(iconCancelDownload) \
    X(MessageFile) \
    X(MessageFileCancel) \
    X(MessageFileDownload) \
    X(MessageMapPin) \
    X(typingGIF) \
    X(unchecked) \
    X(uncheckedHover) \
    X(UnpinPhoto) \
    X(VideoPlay) \
    X(VoiceMessageCancel) \
    X(VoiceMessageDownload) \
    X(VoiceMessagePause) \
    X(VoiceMessagePlay) \
    X(VoiceMessageUpload) \
    X(PlayButtonBig) \
    /* Secret-chat marks */ \
    X(secret) \
    X(secretBlack) \
    X(secretGray) \
    X(secretHiglighted) \
    /* Dialog list, search and compose */ \
    X(addContact) \
    X(chat) \
    X(chatHighlighted) \
    X(ChatMessageError) \
    X(broadcastSendingGray) \
    X(compose) \
    X(composeActive) \
    X(composeHover) \
    X(group) \
    X(kick) \
    X(muted) \
    X(mutedSld) \
    X(noDialogs) \
    X(noResults) \
    X(DialogSelectedSendError) \
    X(ComposeMenuNewConference) \
    /* Kit controls */ \
    X(boxBack) \
    X(clearr) \
    X(clearActive) \
    X(clearHover) \
    X(ClosePopupDialog) \
    X(searchIcon) \
    /* Contacts and pickers */ \
    X(AddSharedContact) \
    X(AddSharedContactHighlighted) \
    X(select) \
    X(selectPopup) \
    X(icon_chat_list_default_photo) \
    /* Sign-in forms */ \
    X(login_next) \
    /* Application marks */ \
    X(AppIcon) \
    X(logo) \
    X(logoAbout) \
    X(SorvantaNotifications) \
    X(dakar)
