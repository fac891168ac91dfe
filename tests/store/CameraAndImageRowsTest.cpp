// Cached head images, cameras and the two text utilities.

#include <gtest/gtest.h>

#include "StoreFixture.h"

namespace storetest {
namespace {

using CameraAndImageRowsTest = StoreTest;

TEST_F(CameraAndImageRowsTest, HeadImagesReplaceAndReportTheRealOutcome) {
    lumoro::Blob first{1, 2, 3};
    EXPECT_TRUE(store->saveUserHeadImageTosql(first, "a.png", "77"));
    EXPECT_FALSE(store->saveUserHeadImageTosql(lumoro::Blob{9}, "a.png", "77"));
    EXPECT_EQ(store->getUserHeadImage("77"), first);
    EXPECT_TRUE(store->saveUserHeadImageTosql(std::nullopt, "b.png", "77"));
    EXPECT_FALSE(store->getUserHeadImage("77"));

    // A refused insert is a failure, not a success.
    store->connection().execSql(
        "CREATE TRIGGER refuse_images BEFORE INSERT ON CompanyUserInfoTab BEGIN SELECT RAISE(ABORT, 'full'); END");
    EXPECT_FALSE(store->saveUserHeadImageTosql(first, "c.png", "78"));
}

TEST_F(CameraAndImageRowsTest, CamerasAreFoundUpdatedAndReallyDeleted) {
    EXPECT_TRUE(store->findCamera("rtsp://cam1").empty());
    EXPECT_GT(store->insertCamera("rtsp://cam1", "1", "0", ""), 0);
    EXPECT_GT(store->insertCamera("rtsp://cam1", "0", "5", "x"), 0);
    EXPECT_GT(store->insertCamera("rtsp://cam2", "1", "1", ""), 0);
    auto found = store->findCamera("rtsp://cam1");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["cameraIndex"], "0");
    EXPECT_TRUE(store->updateCamera("rtsp://cam1", "0"));
    auto all = store->getCameraEnableStatus();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]["URL"], "rtsp://cam1");
    EXPECT_EQ(all[0]["cameraEnable"], "0");
    EXPECT_TRUE(store->deleteCamera("rtsp://cam1"));
    all = store->getCameraEnableStatus();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]["URL"], "rtsp://cam2");
}

TEST_F(CameraAndImageRowsTest, TextUtilities) {
    auto parts = lumoro::sqlBase::stringToDictionary("lumoro_id=12&group_uuid=ab&message=hi&extra=1");
    ASSERT_TRUE(parts);
    EXPECT_EQ((*parts)["lumoro_id"], "12");
    EXPECT_EQ((*parts)["group_uuid"], "ab");
    EXPECT_EQ((*parts)["message"], "hi");
    EXPECT_FALSE(lumoro::sqlBase::stringToDictionary("lumoro_id=12"));
    EXPECT_FALSE(lumoro::sqlBase::stringToDictionary("a&b&c"));
    auto text = lumoro::sqlBase::DataTOjsonString(plat::Value::object());
    ASSERT_TRUE(text);
    EXPECT_EQ(plat::readJson(*text).value(), plat::Value::object());
}

}  // namespace
}  // namespace storetest
