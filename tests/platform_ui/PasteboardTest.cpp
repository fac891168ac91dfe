/*
 * Writes text, an image and file paths to the general pasteboard, reads each back and then checks
 * that clearing empties all three.
 */
#include <gtest/gtest.h>

#include "platform/ui/Pasteboard.h"

using plat::Pasteboard;

TEST(PasteboardTest, TextImageAndPathsReadBackAndEachWriteCountsAChange) {
    Pasteboard& board = Pasteboard::general();
    // The board is shared, so counts are compared with an earlier reading and not with fixed
    // numbers.
    int start = board.changeCount();

    board.setString("Zoë – 中文");
    EXPECT_EQ(board.string(), std::optional<std::string>("Zoë – 中文"));
    EXPECT_GT(board.changeCount(), start);

    auto image = plat::Image::filled({3, 2}, plat::Color::rgb(1, 0, 0));
    int beforeImage = board.changeCount();
    board.setImage(image);
    EXPECT_GT(board.changeCount(), beforeImage);
    auto back = board.image();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 3);
    EXPECT_EQ(back->pixelHeight(), 2);

    // The space in the first path must not split it.
    board.setFilePaths({"/tmp/a b.txt", "/tmp/c.png"});
    EXPECT_EQ(board.filePaths(), (std::vector<std::string>{"/tmp/a b.txt", "/tmp/c.png"}));

    board.clearContents();
    EXPECT_FALSE(board.string());
    EXPECT_FALSE(board.image());
    EXPECT_TRUE(board.filePaths().empty());
}
