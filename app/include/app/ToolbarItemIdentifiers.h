#pragma once
// The identifiers of the main window's toolbar items, compared as texts.
// "My Save Toolbar Item" is the signed-in user's button; it saves nothing.

namespace lumoro {

inline constexpr const char* SaveToolbarItemIdentifier = "My Save Toolbar Item";
inline constexpr const char* UserInfoToolBarItemIdentifier = "My UserInfo Toolbar Item";
inline constexpr const char* UserStatusBarItemIdentifier = "My UserStatus Toolbar Item";
inline constexpr const char* SwitchLocalCameraItemIdentifier = "My SwitchCamera Toolbar Item";
inline constexpr const char* showLocalCameraItemIdentifier = "My LocalCamera Toolbar Item";
inline constexpr const char* DailpadToolbarItemIdentifier = "My Dailpad Toolbar Item";
inline constexpr const char* MeetingKeyToolBarItemIdentifier = "My MeetingKey Toolbar Item";
inline constexpr const char* SearchToolbarItemIdentifier = "My Search Toolbar Item";

inline constexpr const char* kMainWindowToolbarIdentifier = "MainWindowToolbar";

}  // namespace lumoro
