// Cached head images of directory users (`CompanyUserInfoTab`) and the
// cameras of this machine (`LocalCameraInfoTable`); neither is scoped by account.

#include "platform/core/Log.h"
#include "store/sqlBase.h"

namespace lumoro {

// Replaces the cached image of one directory user. False covers two cases: the cache already held
// this image name, or the write did not succeed, so callers can't read it as an error.
bool sqlBase::saveUserHeadImageTosql(const std::optional<Blob>& image, const std::string& imageName,
                                     const std::string& userId) {
    std::optional<std::string> storedName;
    connection_.query("SELECT Headimage, Imagedata FROM CompanyUserInfoTab WHERE UserId = ? LIMIT 1", {userId},
                      [&](const SqlRow& row) {
                          storedName = row.text(0);
                          return false;
                      });
    // Only the name is compared, never the bytes, so a changed picture needs a new name to be
    // stored. A user without a row has no storedName and goes on to the insert.
    if (storedName && *storedName == imageName) return false;  // the cached image is current

    // Held over both the delete and the insert, so no other holder of the lock sees the user
    // without a row in between.
    auto guard = connection_.lock();
    bool deleted = connection_.execSql("DELETE FROM CompanyUserInfoTab WHERE UserId = ?", {userId});
    // With no image the call only removes the cached row.
    if (!image) return deleted;
    // Success means the new image is stored, not only that the old one went.
    int64_t rowId = connection_.insert("INSERT INTO CompanyUserInfoTab (UserId, Headimage, Imagedata) VALUES (?, ?, ?)",
                                       {userId, imageName, *image});
    return deleted && rowId > 0;
}

// Goes through all rows in ID order and overwrites the result each time, so the newest row wins if
// a user has several. Without a row the result is absent. userId is the directory user's text id,
// not the numeric account id.
std::optional<Blob> sqlBase::getUserHeadImage(const std::string& userId) {
    std::optional<Blob> image;
    connection_.query("SELECT Imagedata FROM CompanyUserInfoTab WHERE UserId = ? ORDER BY ID", {userId},
                      [&](const SqlRow& row) {
                          image = row.blob(0);
                          return true;
                      });
    return image;
}

// The enable flag and the index are stored as text, just as they are read back. The URL is not
// checked for an existing row.
int32_t sqlBase::insertCamera(const std::string& url, const std::string& enable, const std::string& index,
                              const std::string& onvifUrl) {
    LUM_LOG_INFO("insertNewCamera");
    return static_cast<int32_t>(connection_.insert(
        "INSERT INTO LocalCameraInfoTable (URL, cameraEnable, cameraIndex, onvifCameraURL) VALUES (?, ?, ?, ?)",
        {url, enable, index, onvifUrl}));
}

// Returns a list of at most one camera, the one with the lowest ID for this URL; an empty list
// means the URL is unknown.
std::vector<plat::Value> sqlBase::findCamera(const std::string& url) {
    LUM_LOG_INFO("findCamera");
    std::vector<plat::Value> cameras;
    connection_.query(
        "SELECT cameraEnable, cameraIndex, onvifCameraURL FROM LocalCameraInfoTable WHERE URL = ? ORDER BY ID LIMIT 1",
        {url}, [&](const SqlRow& row) {
            cameras.push_back({{"cameraEnable", row.text(0)}, {"cameraIndex", row.text(1)}, {"onvifCameraURL", row.text(2)}});
            return false;
        });
    return cameras;
}

// Changes every row with this URL, including any that findCamera does not return.
bool sqlBase::updateCamera(const std::string& url, const std::string& enable) {
    LUM_LOG_INFO("updateCamera");
    return connection_.execSql("UPDATE LocalCameraInfoTable SET cameraEnable = ? WHERE URL = ?", {enable, url});
}

// Lists all cameras, enabled or not, in the order they were added. The ONVIF address is left out;
// findCamera supplies it.
std::vector<plat::Value> sqlBase::getCameraEnableStatus() {
    LUM_LOG_INFO("getCameraEnableStatus");
    std::vector<plat::Value> cameras;
    connection_.query("SELECT URL, cameraEnable, cameraIndex FROM LocalCameraInfoTable ORDER BY ID", {},
                      [&](const SqlRow& row) {
                          cameras.push_back({{"URL", row.text(0)}, {"cameraEnable", row.text(1)}, {"cameraIndex", row.text(2)}});
                          return true;
                      });
    return cameras;
}

// Removes every row with this URL, so one call is enough even if it was added twice.
bool sqlBase::deleteCamera(const std::string& url) {
    LUM_LOG_INFO("deleteCamera");
    return connection_.execSql("DELETE FROM LocalCameraInfoTable WHERE URL = ?", {url});
}

}  // namespace lumoro
