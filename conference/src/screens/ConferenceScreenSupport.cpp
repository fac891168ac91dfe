/*
 * Gives the conference screens their shared pieces: buttons and labels, the texts of invites and
 * notices, dialling strings, and the confirmed deletion of a conference. Invites and notices share
 * one envelope that adds sender and time, and the finished text then goes to the telephony
 * service. Functions that need the store, the API or telephony fetch them from the current
 * conference context at the time of the call.
 */
#include "ConferenceScreenSupport.h"

#include <chrono>

#include "../records/ConferenceJson.h"
#include "conference/ConferenceContext.h"
#include "conference/ConferenceSettings.h"
#include "foundation/LocalizedStringTable.h"
#include "service/lumRestfulAPI.h"
#include "platform/core/Log.h"
#include "store/lumMessage.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"

namespace lumoro::conference_screens {
namespace {

int64_t nowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The content is a JSON text placed in the envelope as a string, not as a nested object, so a
// receiver has to parse twice: first the message, then its msg_content.
std::string messageText(int32_t type, const std::string& content) {
    plat::Value message{{"msg_type", type},
                        {"msg_content", content},
                        {"fromuserid", ownNumber()},
                        {"create_time", nowMilliseconds()}};
    // A text that is not UTF-8 goes with the replacement character rather than failing.
    return plat::writeJson(plat::Value{{"message", message}});
}

}  // namespace

std::shared_ptr<OVImageButton> imageButton(plat::Rect frame, plat::ImagePtr normal, plat::ImagePtr others,
                                           std::function<void()> action) {
    auto button = std::make_shared<OVImageButton>(frame);
    setImages(*button, std::move(normal), std::move(others));
    // Without an action no handler is added, so the button never calls an empty function.
    if (action) button->addPressHandler([action = std::move(action)](OVImageButton&) { action(); });
    return button;
}

// One image serves hover, pressed and both selected states. It is copied for each of them and must
// not be moved inside the loop, or the later states would get a null picture.
void setImages(OVImageButton& button, plat::ImagePtr normal, plat::ImagePtr others) {
    using State = OVImageButton::State;
    button.setBackgroundImage(std::move(normal), State::Normal);
    for (State state : {State::Hover, State::Pressed, State::Selected, State::SelectedHover})
        button.setBackgroundImage(others, state);
    button.setNeedsDisplay(true);
}

std::shared_ptr<OVTextField> plainLabel() {
    auto label = OVTextField::defaultTextField();
    label->setBezeled(false);
    return label;
}

std::string ownNumber() {
    const ConferenceContext& context = ConferenceContext::current();
    return context.store->mCallId().value_or("");
}

// Encodes the conference without its member list, since encodeToDictionary() does not write one.
std::string inviteText(const lumConference& conference) {
    std::string content =
        plat::writeJson(conference.encodeToDictionary());
    return messageText(kInviteType, content);
}

std::string noticeText(const std::string& groupUuid, const std::string& value) {
    plat::Value content{{"value", value}, {"name", "presencechange"}, {"member", ownNumber()}, {"groupuuid", groupUuid}};
    return messageText(kNoticeType, plat::writeJson(content));
}

void sendToMember(const std::string& memberId, const std::string& text, int32_t storedType) {
    phoneCallCenter* telephony = &ConferenceContext::telephonyService();
    // A member without an account id is skipped silently.
    if (!telephony || memberId.empty()) return;
    telephony->sendMsgToPhone(memberId, "", memberId, text, storedType, lumMessage::initWithContentString(text));
}

// The host's access code or the guests' follows the number after "#": "5550100" with code "42"
// gives "5550100#42". Missing parts count as empty, but the "#" stays.
std::string conferenceNumber(const lumConference& conference, bool isHost) {
    const auto& code = isHost ? conference.hostAccess : conference.guestAccess;
    return conference.dialInNumber.value_or("") + "#" + code.value_or("");
}

// Drops the first character of the dial-in number, whatever it is, and appends "x" and the guest
// code. "15550100" with code "42" gives "5550100x42", and an account root other than the
// production one turns that into "005550100x42".
std::string dialOutDestination(const lumConference& conference, const std::string& accountRoot) {
    std::string dialIn = conference.dialInNumber.value_or("");
    if (!dialIn.empty()) dialIn.erase(0, 1);
    std::string destination = dialIn + "x" + conference.guestAccess.value_or("");
    if (accountRoot != conference_settings::productionAccountRoot()) destination = "00" + destination;
    return destination;
}

// Removes blanks, hyphens, round brackets and no-break spaces, so "(555) 010-0" becomes "5550100".
// Other characters, such as a leading "+", are kept.
std::string RemoveSpecialCharacter(const std::string& text) {
    static const std::string kNoBreakSpace = "\xC2\xA0";
    std::string kept;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, kNoBreakSpace.size(), kNoBreakSpace) == 0) {
            // The no-break space takes two bytes in UTF-8: this step skips the first and the
            // loop's own increment the second.
            ++i;
            continue;
        }
        char c = text[i];
        if (c == ' ' || c == '-' || c == '(' || c == ')') continue;
        kept += c;
    }
    return kept;
}

// Accepts either place for the status, for callers that handle both reply shapes.
bool replyOk(const plat::Value& reply) {
    return conference_json::statusOk(reply) || conference_json::responseStatusOk(reply);
}

std::string logText(const plat::Value& reply) {
    return plat::writeJson(reply);
}

// Nothing is sent unless the user agrees. The two requests then go out together, neither waiting
// for the other, so their callbacks may come in either order and one can fail while the other
// succeeds. webDeleteArrived and callEnded are called without a test and must be set;
// afterRequests may be empty.
void confirmConferenceDeletion(ConferenceShell& shell, ConferenceDeletion deletion) {
    shell.confirm(LocalizedStringTable::lookup("Conference.Confirm.DeleteConference"),
                  LocalizedStringTable::lookup("Conference.Confirm.DeleteConferenceDescription"),
                  [deletion = std::move(deletion)](bool ok) {
                      // The conference is asked for only after the answer, because it may be gone
                      // by the time the user has decided; null ends the matter.
                      const lumConference* conference = ok ? deletion.conference() : nullptr;
                      if (!conference) return;
                      lumRestfulAPI& api = *ConferenceContext::current().api;
                      api.webDeleteConference(conference->groupUuid.value_or(""), conference->password.value_or(""),
                                              conference->lumUserID.value_or(""),
                                              [arrived = deletion.webDeleteArrived](
                                                  const plat::Value& reply, const std::optional<RestError>& error) {
                                                  arrived(reply, bool(error));
                                              });
                      api.endConference(conference->serverConfName.value_or(""),
                                        [ended = deletion.callEnded](const plat::Value& reply,
                                                                     const std::optional<RestError>& error) {
                                            LUM_LOG_INFO("%s,%s", logText(reply).c_str(),
                                                         error ? error->message.c_str() : "(null)");
                                            // Runs whether or not the request failed; the error is
                                            // only logged.
                                            ended();
                                        });
                      // Runs once both requests have been issued, not when they have been
                      // answered.
                      if (deletion.afterRequests) deletion.afterRequests();
                  });
}

}  // namespace lumoro::conference_screens
