// The container round every message: the author's avatar and name over a
// header message, the content area below them, the right area's size from
// the time and the check mark, and a reused cell that never keeps the
// previous author's picture; the unread mark's row, which deletes its mark
// five seconds after it is given it.

#include <gtest/gtest.h>

#include "PhotoChangeItem.h"

#include <chrono>
#include <map>
#include <string>
#include <cmath>
#include <vector>

#include "chat/engine/ChatEngine.h"
#include "chat/engine/ChatManagersLink.h"
#include "chat/engine/UsersManager.h"
#include "chat/ui/messagecells/MessageForwardedView.h"
#include "chat/ui/messagecells/MessageTableCellServiceMessage.h"
#include "chat/ui/messagecells/MessageTableCellTextView.h"
#include "chat/ui/messagecells/MessageTableCellUnreadMarkView.h"
#include "chat/ui/messagelist/MessageTableItemServiceMessage.h"
#include "chat/ui/messagelist/MessageTableItemUnreadMark.h"
#include "chat/ui/messagelist/MessageTableItemText.h"
#include "chat/ui/messagelist/SVMultipleSelectTextView.h"
#include "chat/ui/messagelist/SelectTextManager.h"
#include "directory/model/DirectoryHolder.h"
#include "directory/model/lumDirectoryUser.h"
#include "media/images/SVImageView.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/EventSynthesis.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"
#include "schema/local/LocalMessages.h"
#include "testsupport/TestEnvironment.h"

namespace chatuitest {
namespace {
namespace containertest {

using namespace lumoro;

// How far a colour is from the one given in 0..255 components.
double distance(const plat::Color& c, double r, double g, double b) {
    return std::abs(c.red * 255 - r) + std::abs(c.green * 255 - g) + std::abs(c.blue * 255 - b);
}

TEST(MessageCellContainer, AHeaderRowPlacesAvatarNameAndContentFromTheRowsTop) {
    auto item = std::make_shared<MessageTableItemText>("a message");
    lumMessage record = lumMessage::initTextMessageWithContent("a message");
    record.mFromUserId = std::string("7881000002");
    item->setMessage1(std::make_shared<const lumMessage>(record));
    item->setIsHeaderMessage(true);
    item->makeSizeByWidth(250);
    const double H = item->viewSize().height;
    auto cell = OVView::make<MessageTableCellTextView>(plat::Rect(0, 0, 400, H));
    cell->setItem(item);
    EXPECT_EQ(cell->avatarImageView()->frame().origin, (plat::Point{29, H - 43}));
    EXPECT_FALSE(cell->avatarImageView()->isHidden());
    EXPECT_EQ(cell->textView()->frame().origin, (plat::Point{79, 8}));
    // The name in (29, 128, 204), in its band at (77, H - 24).
    auto snapshot = cell->snapshot();
    ASSERT_TRUE(snapshot);
    bool blue = false;
    for (int y = int(H - 24); y < int(H - 6) && !blue; ++y)
        for (int x = 77; x < 200 && !blue; ++x) blue = distance(snapshot->pixelAt(x, y), 29, 128, 204) < 12;
    EXPECT_TRUE(blue) << "no name in the author's colour";

    // A following message of the run: no avatar, the content 6 up.
    item->setIsHeaderMessage(false);
    item->makeSizeByWidth(250);
    cell->setItem(item);
    EXPECT_TRUE(cell->avatarImageView()->isHidden());
    EXPECT_EQ(cell->textView()->frame().origin, (plat::Point{79, 6}));
}

// The first forwarded message of a run inside a header row: the run's
// header text, the forwarded part with its author's avatar and name, and
// the content 50 points further right.
TEST(MessageCellContainer, AForwardedRunPutsItsPartAtSixtyEightAndTheContentAt129) {
    auto item = std::make_shared<MessageTableItemText>("a forwarded message");
    item->setIsHeaderMessage(true);
    item->setIsForwadedMessage(true);
    item->setIsHeaderForwardedMessage(true);
    item->makeSizeByWidth(250);
    const double H = item->viewSize().height;
    auto cell = OVView::make<MessageTableCellTextView>(plat::Rect(0, 0, 400, H));
    cell->setItem(item);
    EXPECT_EQ(cell->textView()->frame().origin, (plat::Point{129, 8}));
    const auto& part = cell->fwdContainer();
    ASSERT_FALSE(part->isHidden());
    EXPECT_EQ(part->frame().origin, (plat::Point{68, 0}));
    EXPECT_EQ(part->avatar()->frame().origin, (plat::Point{12, H - 36 - 8 - 26 - 28}));
    EXPECT_EQ(part->nameFrame().origin, (plat::Point{59, H - 48 - 28}));
    const plat::Rect header = cell->forwardHeaderTextFrame();
    EXPECT_EQ(header.origin, (plat::Point{80, H - header.height() - 30}));

    // A message that goes on with the run, without the author header.
    item->setIsHeaderMessage(false);
    item->setIsHeaderForwardedMessage(false);
    item->makeSizeByWidth(250);
    const double h = item->viewSize().height;
    cell->setItem(item);
    EXPECT_EQ(cell->textView()->frame().origin, (plat::Point{129, 6}));
    EXPECT_EQ(part->avatar()->frame().origin, (plat::Point{12, h - 36 - 8}));
    EXPECT_EQ(part->nameFrame().origin, (plat::Point{59, h - 24}));
    EXPECT_DOUBLE_EQ(part->barHeight(), h);
    EXPECT_TRUE(cell->forwardHeaderTextFrame().isEmpty());

    item->setIsForwadedMessage(false);
    cell->setItem(item);
    EXPECT_TRUE(part->isHidden());
    EXPECT_EQ(cell->textView()->frame().origin, (plat::Point{79, 6}));
}

TEST(MessageCellContainer, TheRightAreaHoldsTheTimeAndTheCheckMark) {
    const plat::Size area = MessageTableCellContainerView::rightAreaSize({40, 14}, {20, 20});
    EXPECT_EQ(area, (plat::Size{86, 20}));
    EXPECT_EQ(MessageTableCellContainerView::checkMarkX(area.width, 20), 60);
    EXPECT_EQ(MessageTableCellContainerView::rightAreaSize({40, 24}, {20, 20}).height, 24);
}

TEST(MessageCellContainer, AReusedCellShowsThePlaceholderNotTheLastAuthorsPicture) {
    auto first = std::make_shared<MessageTableItemText>("one");
    first->makeSizeByWidth(250);
    auto cell = OVView::make<MessageTableCellTextView>(plat::Rect(0, 0, 400, first->viewSize().height));
    cell->setItem(first);
    auto picture = plat::Image::make({36, 36});
    cell->avatarImageView()->setImage(picture);
    auto second = std::make_shared<MessageTableItemText>("two");
    second->makeSizeByWidth(250);
    cell->setItem(second);
    EXPECT_NE(cell->avatarImageView()->image(), picture);
    EXPECT_EQ(cell->avatarImageView()->image(), MessageTableCellContainerView::avatarPlaceholder());
}

// A directory whose pictures arrive when the test says, to show an answer
// landing after its cell moved on to another author.
class LateAnswerDirectory : public DirectoryHolder {
public:
    std::shared_ptr<lumCompanyDirectory> companyDirectory() const override { return nullptr; }
    void setCompanyDirectory(std::shared_ptr<lumCompanyDirectory>) override {}
    std::shared_ptr<lumDirectoryUser> getUserInfo(const std::string&) override { return nullptr; }
    void getGroupInfo(const std::string&, GroupAnswer) override {}
    plat::ImagePtr getDirectoryImageFromFileOrDownload(const std::string& path, ImageAnswer answer) override {
        waiting[path] = std::move(answer);
        return nullptr;
    }
    void refreshCompanyDirectory(Done) override {}
    void getCompanyDirectory(Done) override {}
    void clear() override {}

    void answer(const std::string& path, const plat::Color& colour) {
        auto picture = plat::Image::make({36, 36});
        picture->fill(colour);
        waiting.at(path)(picture);
    }
    std::map<std::string, ImageAnswer> waiting;
};

MessageTableItemPtr headerTextBy(const std::string& id) {
    auto item = std::make_shared<MessageTableItemText>("from " + id);
    auto user = std::make_shared<lumDirectoryUser>();
    user->lumUserId_ = id;
    user->firstname = id;
    user->headimage_ = "/images/" + id + ".png";
    item->setLumUser(user);
    item->setIsHeaderMessage(true);
    item->makeSizeByWidth(250);
    return item;
}

// The colour in the middle of the avatar's picture.
plat::Color avatarMiddle(const MessageTableCellTextView& cell) {
    const auto& image = cell.avatarImageView()->image();
    if (!image) return {};
    return image->pixelAt(int(image->pixelWidth() / 2), int(image->pixelHeight() / 2));
}

TEST(MessageCellContainer, ALateAvatarOfTheCellsEarlierAuthorIsDropped) {
    LateAnswerDirectory directory;
    DirectoryHolder::install(&directory);
    auto alices = headerTextBy("alice");
    auto cell = OVView::make<MessageTableCellTextView>(plat::Rect(0, 0, 400, alices->viewSize().height));
    cell->setItem(alices);
    EXPECT_EQ(cell->avatarImageView()->image(), MessageTableCellContainerView::avatarPlaceholder());
    auto bobs = headerTextBy("bob");
    cell->setItem(bobs);
    ASSERT_EQ(directory.waiting.size(), 2u);

    directory.answer("/images/alice.png", plat::Color::rgb255(255, 0, 0));
    bool pumped = false;
    plat::dispatchMain([&] { pumped = true; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return pumped; }));
    EXPECT_EQ(cell->avatarImageView()->image(), MessageTableCellContainerView::avatarPlaceholder())
        << "alice's picture landed on bob's row";

    directory.answer("/images/bob.png", plat::Color::rgb255(0, 0, 255));
    EXPECT_TRUE(testsupport::pumpUntil([&] { return distance(avatarMiddle(*cell), 0, 0, 255) < 12; }))
        << "bob's own picture did not come";

    // A row without a directory user shows the placeholder, not bob's picture.
    auto nobodys = std::make_shared<MessageTableItemText>("no user");
    nobodys->setIsHeaderMessage(true);
    nobodys->makeSizeByWidth(250);
    cell->setItem(nobodys);
    EXPECT_EQ(cell->avatarImageView()->image(), MessageTableCellContainerView::avatarPlaceholder());
    DirectoryHolder::install(nullptr);
}

// Texts a peer may send that the cell must draw, select and copy without
// reading past them: 100,000 characters without a break, right-to-left runs,
// UTF-8 of lone surrogates and broken bytes, and ranges past their ends.
TEST(MessageCellContainer, LongRightToLeftAndBrokenTextsDrawSelectAndCopyInsideTheirText) {
    const std::vector<std::string> texts = {
        std::string(100000, 'x'),
        "abc \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 end",
        "lone \xed\xa0\x80 high, lone \xed\xb0\x80 low, broken \xff\xfe\xc3",
        "\xe2\x80\xae reversed \xe2\x80\xac",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        SelectTextManager::clear();
        auto item = std::make_shared<MessageTableItemText>(text);
        item->makeSizeByWidth(250);
        const auto length = int64_t(item->selectableText().size());
        SelectTextManager::addRange({length / 2, 1 << 30}, item);
        const plat::TextRange kept = SelectTextManager::rangeForItem(item);
        EXPECT_LE(kept.location + kept.length, length);
        auto cell = OVView::make<MessageTableCellTextView>(plat::Rect(0, 0, 400, std::min(item->viewSize().height, 4000.0)));
        cell->setItem(item);
        cell->addMarks({SVCTextMark{{length - 1, 500}, std::nullopt, false}, SVCTextMark{{length + 10, 5}, std::nullopt, false}});
        EXPECT_TRUE(cell->snapshot());
        EXPECT_LE(cell->textView()->selectRange().location + cell->textView()->selectRange().length, length);
        EXPECT_LE(SelectTextManager::fullString().size(), text.size() * 3 + 1);
        EXPECT_FALSE(SVMultipleSelectTextView::quoteText().empty());
    }
    SelectTextManager::clear();
}

// A click on a header row's avatar or name opens its author's page: the
// chat user who wrote a chat-store message, or for a service message the
// chat user with the number of the author's directory record; nobody known
// asks for user 0 (the application's "User nil"). In selection mode the
// click picks instead, and a press that leaves the name opens nothing.
TEST(MessageCellContainer, TheAvatarOrNameOfAHeaderRowOpensItsAuthorsPage) {
    std::vector<int32_t> shown;
    ChatEngine::install(nullptr, std::make_shared<ChatManagersLink>([&](int32_t id) { shown.push_back(id); }));
    UsersManager::sharedManager().add({TL_userContact::create(42, "Bob", "Builder", 0, "7881000002", nullptr, nullptr),
                                       TL_userContact::create(7, "Ida", "Ink", 0, "7881000007", nullptr, nullptr)});
    auto serviceTextBy = [](const std::string& number) {
        auto item = headerTextBy(number);
        lumMessage record = lumMessage::initTextMessageWithContent("from " + number);
        record.mFromUserId = number;
        std::static_pointer_cast<MessageTableItemText>(item)->setMessage1(std::make_shared<const lumMessage>(record));
        return item;
    };
    auto chatStoreText = std::make_shared<MessageTableItemText>("");
    chatStoreText->initWithObject(TL_localMessage::create(5, 7, TL_peerChat::create(9), false, true, 1700000000,
                                                          "in the group", TL_messageMediaEmpty::create(), 5, 1005, 2));
    chatStoreText->setLumUser(headerTextBy("7881000007")->lumUser());
    chatStoreText->setIsHeaderMessage(true);
    chatStoreText->makeSizeByWidth(250);
    constexpr int32_t kNewUser = -1;
    struct Case {
        const char* what;
        MessageTableItemPtr item;
        int32_t opened;
    };
    const std::vector<Case> cases = {
        {"a chat-store message", chatStoreText, 7},
        {"a service message by a number the chat model holds", serviceTextBy("7881000002"), 42},
        // The model gains the colleague: a user of their own, whose page opens.
        {"a service message by a number it does not hold", serviceTextBy("7881000099"), kNewUser},
    };
    plat::Window window(plat::Rect{0, 0, 400, 200});
    window.makeKeyAndOrderFront();
    auto cellFor = [&](const MessageTableItemPtr& item) {
        auto cell = OVView::make<MessageTableCellTextView>(plat::Rect(0, 0, 400, item->viewSize().height));
        window.contentView()->addSubview(cell);
        cell->setItem(item);
        return cell;
    };
    auto press = [&](MessageTableCellContainerView& cell, plat::Point down, plat::Point up) {
        plat::synth::mouseDown(window, cell.convertPointToWindow(down));
        plat::synth::mouseUp(window, cell.convertPointToWindow(up));
    };
    auto middleOf = [](const plat::Rect& r) { return plat::Point{r.midX(), r.midY()}; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        auto cell = cellFor(c.item);
        ASSERT_GT(cell->authorNameFrame().width(), 10);
        press(*cell, middleOf(cell->authorNameFrame()), middleOf(cell->authorNameFrame()));
        press(*cell, middleOf(cell->avatarImageView()->frame()), middleOf(cell->avatarImageView()->frame()));
        EXPECT_TRUE(testsupport::pumpUntil([&] { return shown.size() >= 2; }, 5));
        if (c.opened == kNewUser) {
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(shown[0], shown[1]);
            const auto made = UsersManager::sharedManager().find(shown[0]);
            ASSERT_TRUE(made);
            EXPECT_EQ(made->phone, "7881000099");
        } else {
            EXPECT_EQ(shown, (std::vector<int32_t>{c.opened, c.opened}));
        }
        cell->removeFromSuperview();
    }

    // A forwarded message: its part's avatar opens the page of the one who
    // wrote it first, the row's own name the page of the one who passed it on.
    shown.clear();
    auto forwarded = std::make_shared<MessageTableItemText>("");
    forwarded->initWithObject(TL_localMessageForwarded::create(6, 42, 1700000000, 7, TL_peerChat::create(9), false,
                                                               true, 1700000000, "passed on",
                                                               TL_messageMediaEmpty::create(), 6, 1006, 0, 2));
    forwarded->setLumUser(headerTextBy("7881000007")->lumUser());
    forwarded->setIsHeaderMessage(true);
    forwarded->setIsHeaderForwardedMessage(true);
    forwarded->makeSizeByWidth(250);
    auto forwardedCell = cellFor(forwarded);
    const auto& part = forwardedCell->fwdContainer();
    ASSERT_FALSE(part->isHidden());
    const plat::Rect firstAuthor = part->avatar()->frame().offsetBy(part->frame().minX(), part->frame().minY());
    press(*forwardedCell, middleOf(firstAuthor), middleOf(firstAuthor));
    press(*forwardedCell, middleOf(forwardedCell->authorNameFrame()), middleOf(forwardedCell->authorNameFrame()));
    EXPECT_TRUE(testsupport::pumpUntil([&] { return shown.size() >= 2; }, 5));
    EXPECT_EQ(shown, (std::vector<int32_t>{42, 7}));
    forwardedCell->removeFromSuperview();

    // Neither a press that leaves the name nor a click in selection mode
    // opens a page: the next page asked for is the one clicked after them.
    shown.clear();
    auto cell = cellFor(cases[0].item);
    const plat::Rect name = cell->authorNameFrame();
    press(*cell, middleOf(name), {name.maxX() + 60, name.midY()});
    cell->setEditable(true, false);
    press(*cell, middleOf(name), middleOf(name));
    cell->removeFromSuperview();
    auto next = cellFor(cases[1].item);
    press(*next, middleOf(next->authorNameFrame()), middleOf(next->authorNameFrame()));
    EXPECT_TRUE(testsupport::pumpUntil([&] { return !shown.empty(); }, 5));
    EXPECT_EQ(shown, (std::vector<int32_t>{cases[1].opened}));
    UsersManager::sharedManager().drop();
    ChatEngine::install(nullptr, nullptr);
}

}  // namespace containertest
}  // namespace
}  // namespace chatuitest

namespace chatuitest {
namespace {
namespace unreadmarktest {

using namespace lumoro;

TEST(UnreadMarkCell, AGivenMarkIsDeletedFiveSecondsLaterEvenWhenTheCellMovedOn) {
    auto cell = OVView::make<MessageTableCellUnreadMarkView>(plat::Rect(0, 0, 400, 26));
    std::vector<MessageTableItemPtr> deleted;
    cell->setDeleteItem([&](const MessageTableItemPtr& item) { deleted.push_back(item); });
    auto mark = std::make_shared<MessageTableItemUnreadMark>(3);
    const auto given = std::chrono::steady_clock::now();
    cell->setItem(mark);
    EXPECT_EQ(cell->textField()->stringValue(), mark->text());
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !deleted.empty(); }, 15));
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - given).count(), 4.9);
    EXPECT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0], mark);
    cell->setDeleteItem(nullptr);
}

}  // namespace unreadmarktest
}  // namespace
}  // namespace chatuitest

namespace chatuitest {
namespace {
namespace servicecelltest {

using namespace lumoro;

constexpr double kCellWidth = 600;

std::shared_ptr<MessageTableCellServiceMessage> serviceCell(const MessageTableItemPtr& item) {
    auto cell = OVView::make<MessageTableCellServiceMessage>(plat::Rect(0, 0, kCellWidth, item->viewSize().height));
    cell->setItem(item);
    return cell;
}

TEST(ServiceMessageCell, ATextWithoutPhotoIsCentredEightPointsUp) {
    auto item = std::make_shared<MessageTableItemServiceMessage>();
    item->setBlockSize({180, 17});
    auto cell = serviceCell(item);
    EXPECT_EQ(cell->textField()->frame(), (plat::Rect{{210, 8}, {180, 17}}));
    EXPECT_TRUE(cell->photoImageView()->isHidden());
    // The field stays centred when the row widens.
    EXPECT_EQ(cell->textField()->autoresizingMask(), plat::Autoresizing::MinXMargin | plat::Autoresizing::MaxXMargin);
}

TEST(ServiceMessageCell, APhotoChangeShowsThePhotoUnderTheText) {
    auto item = chatuitest::photoChangeItem();
    ASSERT_TRUE(item);
    ASSERT_EQ(item->photoSize(), plat::Size(250, 188));
    auto cell = serviceCell(item);
    EXPECT_FALSE(cell->photoImageView()->isHidden());
    EXPECT_EQ(cell->photoImageView()->frame(), (plat::Rect{{175, 5}, {250, 188}}));
    EXPECT_EQ(cell->photoImageView()->object(), item->imageObject());
    EXPECT_EQ(cell->textField()->frame().minY(), 201);
    EXPECT_EQ(cell->textField()->frame().minX(), std::round((kCellWidth - item->blockSize().width) / 2));

    // The cell reused for a text without a photo hides the photo.
    auto plain = std::make_shared<MessageTableItemServiceMessage>();
    plain->setBlockSize({180, 17});
    cell->setItem(plain);
    EXPECT_TRUE(cell->photoImageView()->isHidden());
    EXPECT_EQ(cell->textField()->frame().origin, (plat::Point{210, 8}));
}

TEST(ServiceMessageCell, ADateRowPutsItsTextAtSeventyFourEight) {
    auto item = std::make_shared<MessageTableItemServiceMessage>();
    item->initWithDate(1500000000);
    auto cell = serviceCell(item);
    EXPECT_EQ(cell->textField()->frame(), (plat::Rect{{74, 8}, item->blockSize()}));
    EXPECT_EQ(cell->textField()->attributedStringValue().text(), item->messageAttributedString().text());
    EXPECT_TRUE(cell->photoImageView()->isHidden());
}

}  // namespace servicecelltest
}  // namespace
}  // namespace chatuitest
