#pragma once
// Every schema class: the generated families, the client's local records,
// the service wrappers and the request objects.

#include "schema/Generated.h"
#include "schema/Requests.h"
#include "schema/SVDcAuth.h"
#include "schema/SVUpdateState.h"
#include "schema/TLClassStore.h"
#include "schema/TLVector.h"
#include "schema/TL_ping_delay_disconnect.h"
#include "schema/local/LocalMessages.h"
#include "schema/local/TL_broadcast.h"
#include "schema/local/TL_conversation.h"
#include "schema/local/TL_outDocument.h"
#include "schema/service/RequestWrappers.h"
