#pragma once
// The account page's rows are the profile pages' button rows.
#include "directory/ui/UserInfoShortButtonView.h"
#include "uikit/controls/OVTextButton.h"
