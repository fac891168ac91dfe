// The card record's other forms: the card dictionary written and read back,
// the v1.4 answer of the card service, the vCard text and the contact
// dictionary's small questions.

#include <gtest/gtest.h>

#include "store/lumBizcardRecord.h"

namespace {

using lumoro::lumBizcardRecord;

// Several tests rely on these exact values: one phone with priority 1, one link, and a note area
// of 10,20,30,40. The image field stays unset, which differs from an empty text when the
// dictionary is written.
lumBizcardRecord fullCard() {
    lumBizcardRecord card;
    card.uuid = "ab12";
    card.lumUserId = "7881000002";
    card.type = 1;
    card.cardType = "personal";
    card.company = "Card Co";
    card.updateTime = 1700000000;
    card.displayName = "Ann Bee";
    card.firstname = "Ann";
    card.middlename = "C";
    card.lastname = "Bee";
    card.suffix = "Jr.";
    card.department = "Sales";
    card.jobTitle = "Boss";
    card.headImage = "head.jpg";
    card.qrcodeImage = "qr.jpg";
    card.templateFile = "classic";
    card.bizcardFile = "bizcard_ab12_3.json";
    card.userBGFile = "bg.jpg";
    card.versionid = 3;
    card.contactInfo = {{"Phone", {{{"phoneNumber", "1"}, {"phoneLabel", "work"}, {"priority", 1}}}},
                        {"Email", {{{"emailAddress", "ann@card.example"}}}},
                        {"Uri", {{{"uriAddress", "https://a.example"}, {"uriLabel", "web"}}}},
                        {"Note", {{{"noteParams", "10,20,30,40"}}}}};
    return card;
}

TEST(BizcardRecordFormsTest, WritingThenReadingKeepsEveryKeyedField) {
    lumBizcardRecord card = fullCard();
    const plat::Value dictionary = card.getDictionary(false);
    // The exact size catches a key that is added or dropped without this test being updated.
    EXPECT_EQ(dictionary.size(), 21u);
    // The dictionary goes through JSON text and back, so the check covers what survives
    // serialising and not just the value in memory.
    lumBizcardRecord back = lumBizcardRecord::initWithBizcardJsonDictionary(*plat::readJson(plat::writeJson(dictionary)));
    // Pointers to members let one loop compare all these text fields; a new text field has to be
    // added to this list to be covered. The image field is checked apart, since it starts unset
    // and comes back as empty text.
    for (auto field : {&lumBizcardRecord::uuid, &lumBizcardRecord::lumUserId, &lumBizcardRecord::cardType,
                       &lumBizcardRecord::company, &lumBizcardRecord::displayName, &lumBizcardRecord::firstname,
                       &lumBizcardRecord::middlename, &lumBizcardRecord::lastname, &lumBizcardRecord::suffix,
                       &lumBizcardRecord::department, &lumBizcardRecord::jobTitle, &lumBizcardRecord::headImage,
                       &lumBizcardRecord::qrcodeImage, &lumBizcardRecord::templateFile,
                       &lumBizcardRecord::bizcardFile, &lumBizcardRecord::userBGFile})
        EXPECT_EQ(back.*field, card.*field);
    EXPECT_EQ(back.image, "") << "a missing text comes back empty";
    EXPECT_EQ(back.type, 1);
    EXPECT_EQ(back.versionid, 3);
    EXPECT_EQ(back.updateTime, 1700000000);
    EXPECT_EQ(back.contactInfo, card.contactInfo);
}

TEST(BizcardRecordFormsTest, AnonymousDropsOnlyPhonesAndMailsAndAPictureShortensTheUuid) {
    lumBizcardRecord card = fullCard();
    // The filter works on the dictionary's copy of the contact data; the record still has its
    // phones and mails afterwards.
    const plat::Value anonymous = card.getDictionary(true);
    EXPECT_FALSE(anonymous["contactinfo"].contains("Phone"));
    EXPECT_FALSE(anonymous["contactinfo"].contains("Email"));
    EXPECT_TRUE(anonymous["contactinfo"].contains("Uri"));
    EXPECT_TRUE(anonymous["contactinfo"].contains("Note"));
    EXPECT_TRUE(card.contactInfo.contains("Phone")) << "the record keeps its own";

    card.uuid = "bizcard_ab12";
    EXPECT_EQ(card.getDictionary(false)["uuid"], "bizcard_ab12");
    // Setting the image, even to empty text, is what counts as having a picture. From then on
    // getDictionary strips the "bizcard_" prefix, and it also changes the record's own uuid, so
    // the call is not a pure read.
    card.image = "";
    EXPECT_EQ(card.getDictionary(false)["uuid"], "ab12");
    EXPECT_EQ(card.uuid, "ab12");
    lumBizcardRecord bare;
    // A card without contact data writes an empty object, not null.
    EXPECT_EQ(bare.getDictionary(false)["contactinfo"], plat::Value::object());
}

TEST(BizcardRecordFormsTest, TheV14AnswerNamesTheCardFiles) {
    // The file names are built from uuid and version: "ab12" and "3" give bizcard_ab12_3 with
    // .json for the card and .jpg for the picture. A null avatar leaves headImage unset.
    const lumBizcardRecord card = lumBizcardRecord::initWithV14BizcardInfoDictionary(
        {{"uuid", "ab12"}, {"version", "3"}, {"avatar", nullptr}, {"displayname", "Ann"}, {"userid", "7"}});
    EXPECT_EQ(card.bizcardFile, "bizcard_ab12_3.json");
    EXPECT_EQ(card.image, "bizcard_ab12_3.jpg");
    EXPECT_FALSE(card.headImage);
    EXPECT_EQ(card.displayName, "Ann");
    // The version may arrive as text and is turned into a number; when it is missing the result is
    // 0.
    EXPECT_EQ(lumBizcardRecord::initWithBizcardJsonDictionary({{"version", "3"}}).versionid, 3);
    EXPECT_EQ(lumBizcardRecord::initWithBizcardJsonDictionary(plat::Value::object()).versionid, 0);
}

TEST(BizcardRecordFormsTest, VCardsAreExactAndTheirValuesEscaped) {
    lumBizcardRecord named;
    named.displayName = "Ann Bee";
    // The N line takes last and first name only, so a card with just a display name still writes
    // the line with both parts empty.
    EXPECT_EQ(named.vCardRepresentation(), "BEGIN:VCARD\nVERSION:3.0\nN:;\nFN:Ann Bee\nEND:VCARD");

    lumBizcardRecord web;
    web.displayName = "W";
    // The itemN prefix ties each link to its label, so the number has to rise with every link,
    // starting at 1.
    web.contactInfo = {{"Uri", {{{"uriAddress", "https://a"}, {"uriLabel", "one"}},
                                {{"uriAddress", "https://b"}, {"uriLabel", "two"}}}}};
    EXPECT_EQ(web.vCardRepresentation(),
              "BEGIN:VCARD\nVERSION:3.0\nN:;\nFN:W\nitem1.URL;type=pref:https://a\nitem1.X-ABLabel:one\n"
              "item2.URL;type=pref:https://b\nitem2.X-ABLabel:two\nEND:VCARD");

    // A raw line break in a value would begin a new vCard line. Breaks are therefore written as
    // backslash and n, with CR LF becoming a single one, and semicolons, commas and backslashes
    // get a backslash in front. The phone label is a parameter, not a value, so its separators are
    // removed: "work;PREF:evil" becomes "workPREFevil".
    lumBizcardRecord hostile;
    hostile.firstname = "Ann\nEND:VCARD";
    hostile.lastname = "B;C,D\\";
    hostile.displayName = "x\r\nTEL:1";
    hostile.contactInfo = {{"Phone", {{{"phoneNumber", "1\n2"}, {"phoneLabel", "work;PREF:evil"}}}}};
    EXPECT_EQ(hostile.vCardRepresentation(),
              "BEGIN:VCARD\nVERSION:3.0\nN:B\\;C\\,D\\\\;Ann\\nEND:VCARD\nFN:x\\nTEL:1\n"
              "TEL;workPREFevil;VOICE:1\\n2\nEND:VCARD");

    lumBizcardRecord full = fullCard();
    full.contactInfo["Address"] = {{{"street", "1 Main"}, {"city", "C"}, {"state", "S"}, {"zip", "9"}, {"country", "X"}}};
    const std::string text = full.vCardRepresentation();
    // The expected text starts and ends with a line break, so whole lines are matched in their
    // order. An address without a type is written as WORK, and =0D=0A is the quoted-printable form
    // of the CR LF between the label's lines.
    EXPECT_NE(text.find("\nORG:Card Co\nTITLE:Boss\nTEL;work;VOICE:1\nEMAIL;PREF;INTERNET:ann@card.example\n"
                        "ADR;WORK:;;1 Main;C;S;9;X\nLABEL;WORK;ENCODING=QUOTED-PRINTABLE:1 Main=0D=0AC, S 9=0D=0AX\n"),
              std::string::npos)
        << text;
}

TEST(BizcardRecordFormsTest, CountsPrioritiesAndAreas) {
    lumBizcardRecord card = fullCard();
    EXPECT_EQ(card.phoneCount(), 1u);
    EXPECT_EQ(card.urlCount(), 1u);
    EXPECT_EQ(card.followCount(), 0u);
    EXPECT_EQ(card.getContactNoteRect(), (lumBizcardRecord::Rect{10, 20, 30, 40}));
    EXPECT_EQ(card.getContactPictureRect(), lumBizcardRecord::Rect{});
    // An area needs four numbers; three parts, or parts that are not numbers, give the default
    // Rect, just as a missing picture entry does.
    EXPECT_EQ(lumBizcardRecord::getRectFromContactParam("10,20,30"), lumBizcardRecord::Rect{});
    EXPECT_EQ(lumBizcardRecord::getRectFromContactParam("a,b,c,d"), lumBizcardRecord::Rect{});
    // Both priority calls change the record's own contact data; the second finds the phone by its
    // number, "1".
    card.unsetPhonePriority();
    EXPECT_EQ(card.contactInfo["Phone"][0]["priority"], 0);
    card.setPhonePriority("1", 1);
    EXPECT_EQ(card.contactInfo["Phone"][0]["priority"], 1);
    lumBizcardRecord empty;
    EXPECT_EQ(empty.phoneCount(), 0u);
    // Without contact data the count is 0, but getPhones returns no value at all.
    EXPECT_FALSE(empty.getPhones());
}

TEST(BizcardRecordFormsTest, ContactItemsGroupIntoTheContactDictionary) {
    // The fourth number tells what an item is: here 0 goes with phones, 3 with a street and 5 with
    // a city. Each phone becomes an entry of its own, in the order given.
    const std::vector<lumoro::lumBizcardContactInfo> items = {
        {0, 0, 0, 0, "work", "1", 1}, {0, 0, 0, 3, "street", "1 Main", 0}, {0, 0, 0, 5, "city", "C", 0},
        {0, 0, 0, 0, "home", "2", 0}, {0, 0, 0, 5, "city", "D", 0}};
    const plat::Value contact = lumBizcardRecord::contactDictionaryFromItems(items);
    EXPECT_EQ(contact["Phone"].size(), 2u);
    EXPECT_EQ(contact["Phone"][1]["phoneLabel"], "home");
    // Address parts are merged into one entry even with a phone between them, and a later part
    // with the same label replaces the earlier one, so city "D" wins over "C". The type "work" is
    // added by the grouping; no address item carries it.
    EXPECT_EQ(contact["Address"], plat::Value::array({{{"street", "1 Main"}, {"city", "D"}, {"type", "work"}}}));
    EXPECT_EQ(lumBizcardRecord::contactDictionaryFromItems({}), plat::Value::object());
}

}  // namespace
