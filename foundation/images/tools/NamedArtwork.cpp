// Draws the application's named images: one simple vector face per name,
// written as "<name>.png" (1x) and "<name>@2x.png" (2x) into the folder given
// on the command line. Faces of one control share their shape and glyph;
// the states other than normal are drawn darker, so each face is distinct.

#include <QGuiApplication>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/images/NamedImages.h"
#include "platform/ui/GraphicsContext.h"

namespace {

using plat::Color;

// Sizes are in points, and the same face serves both scales. The colour channels are fractions
// from 0 to 1, which the darkening factors and the brightness test in draw() rely on.
struct Face {
    double side = 24;
    double height = 0;  // 0: square
    bool round = false;
    Color fill = Color::rgb255(0x2F, 0x99, 0xC9);
    std::string glyph;
};

bool contains(std::string_view name, std::string_view part) { return name.find(part) != std::string_view::npos; }
bool endsWith(std::string_view name, std::string_view end) {
    return name.size() >= end.size() && name.substr(name.size() - end.size()) == end;
}

// Compares endings only, and with exact case. A true answer makes faceFor darken the fill, unless
// the name has returned early with a fixed colour.
bool isAlternateState(std::string_view name) {
    for (std::string_view suffix : {"_pressed", "_selected", "Active", "Hover", "Highlighted", "Highlighted2", "Higlighted",
                                    "_mute", "Sld", "_close"})
        if (endsWith(name, suffix)) return true;
    return false;
}

struct Rule {
    std::string_view part;
    std::string_view glyph;
};

// First matching keyword gives the glyph; order matters (specific first).
const std::vector<Rule>& glyphRules() {
    // The search is by substring, so a keyword contained in a longer one must come after it:
    // "unchecked" stands before "checked", or an unchecked box would get the tick. The table is
    // built once, on the first call.
    static const std::vector<Rule> rules = {
        {"Contact_Icon", "\u263A"}, {"meetingkey", "\u2605"}, {"multiendcall", "\u260E"}, {"default_photo", "\u263A"},
        {"remove", "\u2715"}, {"NewConference", "+"}, {"keypad_asterisk", "*"}, {"keypad_pound_sign", "#"},
        {"reject", "\u2715"}, {"end_call", "\u260E"},
        {"call_end", "\u260E"}, {"beginRecordScreen", "\u25CF"}, {"endRecordScreen", "\u25A0"},
        {"speakerScreen", "\u25A3"}, {"videocall", "\u25B6"}, {"video", "\u25B6"}, {"camera_control_00", "\u25B2"},
        {"camera_control_01", "\u25BC"}, {"camera_control_02", "\u25C0"}, {"camera_control_03", "\u25B6"},
        {"camera_control_04", "\u25CF"}, {"control_open", "\u25C9"}, {"control_close", "\u25CB"},
        {"camera", "\u25D9"}, {"voice", "\u260E"}, {"answer", "\u260E"}, {"call", "\u260E"}, {"dial", "\u2637"},
        {"hold", "\u2016"}, {"mic", "\u2669"}, {"microphone", "\u2669"}, {"mute", "\u2205"}, {"deaf", "\u2298"},
        {"speaker", "\u266A"}, {"desktop", "\u25AD"}, {"mainordesktop", "\u25AD"}, {"remote", "\u2316"},
        {"layout", "\u25A6"}, {"detail", "i"}, {"login", "\u2192"}, {"add_child", "+"}, {"delete", "\u2715"},
        {"lock", "\u2302"}, {"invite", "\u2709"}, {"add", "+"}, {"actions", "\u22EF"}, {"ScrollDown", "\u25BC"},
        {"Dropdown", "\u25BE"}, {"emojiContainer1", "\u263A"}, {"emojiContainer2", "\u273F"},
        {"emojiContainer3", "\u2615"}, {"emojiContainer4", "\u26BD"}, {"emojiContainer5", "\u2708"},
        {"emojiContainer6", "\u2605"}, {"emojiContainer7", "\u2691"}, {"AttachFile", "\u25A4"},
        {"AttachLocation", "\u25CE"}, {"AttachPhotoVideo", "\u25A3"}, {"AttachTakePhoto", "\u25D9"},
        {"Attach", "+"}, {"smile", "\u263A"}, {"VoiceMic", "\u2669"}, {"CancelDownload", "\u2715"},
        {"FileCancel", "\u2715"}, {"MessageCancel", "\u2715"}, {"FileDownload", "\u2193"},
        {"MessageDownload", "\u2193"}, {"Download", "\u2193"}, {"unchecked", "\u25CB"}, {"checked", "\u2714"},
        {"GIFPlay", "GIF"}, {"MessageFile", "\u25A4"}, {"MapPin", "\u25CE"}, {"typing", "\u2026"},
        {"UnpinPhoto", "\u2715"}, {"Pause", "\u2016"}, {"Upload", "\u2191"}, {"Play", "\u25B6"},
        {"secret", "\u2731"}, {"addContact", "+"}, {"chat", "\u2709"}, {"Error", "!"}, {"compose", "\u270E"},
        {"group", "\u2687"}, {"kick", "\u2715"}, {"muted", "\u2298"}, {"noDialogs", "\u2205"},
        {"noResults", "\u2205"}, {"boxBack", "\u2039"}, {"clear", "\u2715"}, {"ClosePopup", "\u2715"},
        {"search", "\u2315"}, {"AddShared", "+"}, {"selectPopup", "\u25BE"}, {"select", "\u25BE"},
        {"setting", "\u2699"}, {"Notifications", "!"}, {"AppIcon", "L"}, {"logo", "L"}, {"dakar", "\u2600"},
    };
    return rules;
}

// Builds the face in layers: keypad shape, glyph, size, colour by keyword, then exact names that
// override these. Later assignments win, so the order of the blocks matters. Names with fully
// fixed looks return before the darkening step at the end.
Face faceFor(std::string_view name) {
    Face face;
    if (name.substr(0, 7) == "keypad_") {
        face.side = 60;
        face.round = true;
        face.fill = Color::rgb255(0xE8, 0xEC, 0xF0);
        std::string_view key = name.substr(7);
        // Keeps the text up to the next underscore: "keypad_5_pressed" gives "5" and
        // "keypad_pound_sign" gives "pound", which becomes "#" below. Without a further underscore
        // the whole remainder is kept.
        face.glyph = std::string(key.substr(0, key.find('_')));
        if (face.glyph == "asterisk") face.glyph = "*";
        if (face.glyph == "pound") face.glyph = "#";
    }
    for (const Rule& rule : glyphRules()) {
        // A glyph already set ends the search, so the first matching rule wins and keypad names
        // skip the table.
        if (!face.glyph.empty()) break;
        if (contains(name, rule.part)) face.glyph = rule.glyph;
    }
    // With no matching rule, the first character of the name serves as its glyph.
    if (face.glyph.empty()) face.glyph = std::string(name.substr(0, 1));
    if (contains(name, "bg_") || contains(name, "btn_voip") || contains(name, "incoming")) {
        face.side = 56;
        face.round = true;
    }
    // The red group is tested before the green one because names can match both: "end_call"
    // contains "end" and "call" and has to come out red. Matching ignores word boundaries, so
    // "end" is also found inside "Sending".
    if (contains(name, "reject") || contains(name, "end") || contains(name, "delete") || contains(name, "Error") ||
        contains(name, "kick") || contains(name, "remove"))
        face.fill = Color::rgb255(0xE0, 0x4B, 0x4B);
    else if (contains(name, "voice") || contains(name, "answer") || contains(name, "call") || contains(name, "login"))
        face.fill = Color::rgb255(0x3C, 0xB3, 0x71);
    else if (contains(name, "secret"))
        face.fill = Color::rgb255(0x4C, 0xAF, 0x50);
    // These names are compared whole, so a longer name that merely contains "logo" keeps the size
    // and colour chosen above.
    if (name == "AppIcon" || name == "logo" || name == "logoAbout" || name == "dakar" || name == "SorvantaNotifications") {
        face.side = name == "AppIcon" ? 128 : 64;
        face.fill = Color::rgb255(0x2D, 0x57, 0x75);
    }
    if (name == "noDialogs" || name == "noResults") face.side = 96;
    // Replaces whatever the keyword tests chose: all three are 60-point discs, amber for the
    // meeting key and light grey for the two portraits.
    if (name == "Contact_Icon1" || name == "meetingkey_icon" || name == "icon_chat_list_default_photo") {
        face.side = 60;
        face.round = true;
        face.fill = name == "meetingkey_icon" ? Color::rgb255(0xF0, 0xA0, 0x30) : Color::rgb255(0xC8, 0xD0, 0xD8);
    }
    if (name == "PlayButtonBig") face.side = 64;
    // The main window's toolbar: 32-point buttons and 12-point status dots.
    if (name == "TabIconContacts") face.glyph = "\u263A";
    if (name == "SwitchCamera_pressed") face.glyph = "\u21C4";
    // The glyph table's "camera" is lower case and does not match "Camera", so without this line
    // the glyph would be the letter "l". The "meetingKey" name below needs its own line for the
    // same reason.
    if (name == "localCamera_pressed") face.glyph = "\u25D9";
    if (name == "dailpad_pressed") face.glyph = "\u2637";
    if (name == "meetingKey_pressed") face.glyph = "\u2605";
    // The ending covers both camera buttons. Names here that end in "_pressed" still go on to the
    // darkening step.
    if (name == "TabIconContacts" || endsWith(name, "Camera_pressed") || name == "dailpad_pressed" ||
        name == "meetingKey_pressed")
        face.side = 32;
    if (endsWith(name, "status") && (name == "availablestatus" || name == "onbreakstatus" || name == "loggedoutstatus")) {
        face.side = 12;
        face.round = true;
        // A space rather than an empty text: the dot shows no sign, and draw() still gets a glyph
        // to lay out.
        face.glyph = " ";
        face.fill = name == "availablestatus" ? Color::rgb255(0x3C, 0xB3, 0x71)
                    : name == "onbreakstatus" ? Color::rgb255(0xF0, 0xA0, 0x30)
                                              : Color::rgb255(0xE0, 0x4B, 0x4B);
        // Returning here keeps the dot's exact colour, past the steps that follow.
        return face;
    }
    // The directory rows: 12-point presence dots, the picker's 20-point check
    // button and the contacts list's add-contact sign.
    if (name == "icon_mobile_online" || name == "icon_hardphone_online" || name == "icon_offline") {
        face.side = 12;
        face.round = true;
        face.glyph = " ";
        face.fill = name == "icon_mobile_online"      ? Color::rgb255(0x3C, 0xB3, 0x71)
                    : name == "icon_hardphone_online" ? Color::rgb255(0x2F, 0x99, 0xC9)
                                                      : Color::rgb255(0xB0, 0xB4, 0xB8);
        return face;
    }
    // "ComposeCheckActive" ends in "Active", so it must return before the darkening step, which
    // would otherwise multiply its blue by 0.7.
    if (name == "ComposeCheck" || name == "ComposeCheckActive") {
        face.side = 20;
        face.round = true;
        face.glyph = name == "ComposeCheckActive" ? "\u2714" : " ";
        face.fill = name == "ComposeCheckActive" ? Color::rgb255(0x1D, 0x80, 0xCC) : Color::rgb255(0xDE, 0xDE, 0xDE);
        return face;
    }
    if (name == "broadcastSendingGray") {
        // Beside the time of a message sent to a broadcast list.
        face.side = 14;
        face.round = true;
        face.glyph = "\u21C9";
        // The name contains "end", so the fill was red until this point; the grey replaces it.
        face.fill = Color::rgb255(0x9B, 0x9B, 0x9B);
        return face;
    }
    if (name == "ContactsAddContact") {
        face.side = 24;
        face.round = true;
        // No glyph rule matches this name's capital "Add", so the sign is set here. The fill stays
        // the default blue.
        face.glyph = "+";
        return face;
    }
    if (name == "login_next") face.side = 16;
    // The default blue (47, 153, 201) becomes about (33, 107, 141). The alpha is set to 1.
    if (isAlternateState(name)) face.fill = {face.fill.red * 0.7, face.fill.green * 0.7, face.fill.blue * 0.7, 1};
    // Applied on top of the step above, so red and green end at 0.56 of the original and blue at
    // 0.7. That keeps this state distinct from the plain "Highlighted" one.
    if (endsWith(name, "Highlighted2")) face.fill = {face.fill.red * 0.8, face.fill.green * 0.8, face.fill.blue, 1};
    return face;
}

// Draws in points on a square of face.side; the height field is not used here, so faces with their
// own height go through drawSpecial instead.
void draw(const Face& face, plat::Image& image) {
    plat::GraphicsContext context(image);
    // Leaves a one-point margin: a 24-point face fills a 22-point shape, with a corner radius of
    // 4.8 when it is not round.
    plat::Rect bounds(1, 1, face.side - 2, face.side - 2);
    if (face.round) context.fillEllipse(bounds, face.fill);
    else context.fillRoundedRect(bounds, face.side / 5, face.fill);
    // The sum of the channels runs from 0 to 3. The keypad grey gives about 2.78 and gets dark
    // text; its darkened state gives about 1.94 and gets white, as does the default blue at 1.57.
    bool light = face.fill.red + face.fill.green + face.fill.blue > 2.2;
    plat::TextAttributes text;
    // The size counts UTF-8 bytes, not characters. A symbol such as the star takes three bytes and
    // keeps the large font, 13.2 points on a 24-point face.
    double fontSize = face.side * (face.glyph.size() > 3 ? 0.3 : 0.55);
    text.font = plat::Font::named("Helvetica", fontSize);
    text.color = light ? Color::rgb255(0x2D, 0x57, 0x75) : Color::white(1);
    text.alignment = plat::TextAlignment::Center;
    double lineHeight = text.font.lineHeight();
    // A box exactly one line high, placed in the middle, centres the text vertically; the
    // alignment centres it across.
    context.drawText(face.glyph, plat::Rect(0, (face.side - lineHeight) / 2, face.side, lineHeight), text);
}

// The search field's magnifier: a grey ring and handle on a clear ground,
// small enough to sit left of the field's placeholder.
void drawMagnifier(const Face& face, plat::Image& image) {
    plat::GraphicsContext context(image);
    const Color grey = Color::rgb255(150, 150, 150);
    const double side = face.side;
    // At 13 points the disc starts at (1, 4.68) and is 8.06 wide, which leaves room for the handle
    // that ends at (12, 1).
    plat::Rect ring(1, side * 0.36, side * 0.62, side * 0.62);
    context.fillEllipse(ring, grey);
    // A second, light grey disc covers the middle and leaves a ring 1.5 points wide. The middle is
    // therefore filled, not transparent.
    context.fillEllipse(ring.insetBy(1.5, 1.5), Color::rgb255(244, 244, 244));
    context.strokeLine({ring.maxX() - 1.5, ring.minY() + 1.5}, {side - 1, 1}, grey, 2);
}

// The login panel's background: a deep blue evening sky with a few soft
// lights, dark enough everywhere for the white titles drawn over it.
void drawLoginBackground(const Face& face, plat::Image& image) {
    plat::GraphicsContext context(image);
    const plat::Rect all(0, 0, face.side, face.height);
    context.fillLinearGradient(all, Color::rgb255(0x1C, 0x3D, 0x5E), Color::rgb255(0x0E, 0x22, 0x38), 90);
    struct Light {
        double x, y, radius, alpha;
    };
    for (const Light& light : {Light{90, 230, 70, 0.10}, Light{250, 260, 110, 0.07}, Light{420, 210, 80, 0.09},
                               Light{330, 120, 60, 0.05}, Light{60, 60, 50, 0.05}}) {
        // Stacked discs, faint each, brighten towards the centre.
        constexpr int kRings = 10;
        // For a radius of 70 the discs shrink from 70 to 7 in steps of 7. Each has a tenth of the
        // light's alpha, so only the centre, under all ten, comes near the full value: about 0.096
        // for 0.10.
        for (int ring = 0; ring < kRings; ++ring) {
            const double r = light.radius * (1.0 - double(ring) / kRings);
            context.fillEllipse({light.x - r, light.y - r, 2 * r, 2 * r},
                                Color{0.55, 0.75, 0.95, light.alpha / kRings});
        }
    }
}

// A name added here also needs its size in specialFace and its own branch in drawSpecial, which
// paints the login background for everything but "searchIcon".
bool isSpecial(std::string_view name) { return name == "searchIcon" || name == "bg_login"; }

// Only the size matters for these names, since their drawing functions choose their own colours.
// The search icon leaves the height at 0 and so becomes a 13-point square.
Face specialFace(std::string_view name) {
    Face face;
    if (name == "searchIcon") face.side = 13;
    if (name == "bg_login") {
        face.side = 500;
        // The positions of the lights in drawLoginBackground are fixed points on this 500 by 300
        // area, so a new size means moving them too.
        face.height = 300;
    }
    return face;
}

void drawSpecial(std::string_view name, const Face& face, plat::Image& image) {
    if (name == "searchIcon") drawMagnifier(face, image);
    else drawLoginBackground(face, image);
}

}  // namespace

// Exit codes: 2 for a missing folder argument, 1 when an image cannot be written, 0 when all are
// done.
int main(int argc, char** argv) {
    // Names after the folder draw only those (images the shell loads by
    // name outside the named-image list).
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <resources/images folder> [name...]\n", argv[0]);
        return 2;
    }
    std::vector<std::string_view> names(lumoro::namedImageNames().begin(), lumoro::namedImageNames().end());
    // Names from the command line replace the whole list. They need not be in it, because faceFor
    // gives any name a face.
    if (argc > 2) names.assign(argv + 2, argv + argc);
    // Qt requires the application object before fonts are used, so it is made ahead of the first
    // drawing and lives until main returns.
    QGuiApplication app(argc, argv);
    const std::filesystem::path folder = argv[1];
    // Creates missing parents as well; a folder that already exists is no error.
    std::filesystem::create_directories(folder);
    int written = 0;
    for (std::string_view name : names) {
        const bool special = isSpecial(name);
        Face face = special ? specialFace(name) : faceFor(name);
        for (double scale : {1.0, 2.0}) {
            // A height of 0 stands for a square. The size stays in points at both scales, so the
            // drawing functions need not know which one they serve.
            plat::Image image({face.side, face.height > 0 ? face.height : face.side}, scale);
            if (special) drawSpecial(name, face, image);
            else draw(face, image);
            std::string file = std::string(name) + (scale == 2.0 ? "@2x.png" : ".png");
            // The first failed write ends the run, and the images written before it stay in the
            // folder.
            if (!image.writePNG(folder / file)) {
                std::fprintf(stderr, "cannot write %s\n", file.c_str());
                return 1;
            }
            // Counts files, not names: ten names give 20.
            ++written;
        }
    }
    std::printf("%d images written to %s\n", written, folder.c_str());
    return 0;
}
