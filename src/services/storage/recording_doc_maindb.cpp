// The exports of the recording document: the station behind them is the main database's tables
// of recording paths, channels and cameras.
#include <halvexa/maindb.h>
#include <halvexa/maindb_camera.h>
#include <halvexa/maindb_channelinfo.h>
#include <halvexa/maindb_recordpath.h>
#include <halvexa/recording_doc.h>

#include <memory>

#include "services/storage/recording_doc_station.h"

namespace recdoc {

namespace {

class MainDBStation : public Station {
public:
    explicit MainDBStation(MainDB* db) : db_(db) {}
    ~MainDBStation() override { CloseChannels(); }

    HxResult AvailableChannelCount(int64_t& count) override
    {
        return MainDB_GetAvailableChannelCount(db_, &count);
    }

    HxResult RecordPaths(std::vector<std::string>& paths) override
    {
        auto record = std::make_unique<RecordPathRecord>();
        MainDBCursor* cursor = nullptr;
        HxResult rc = MainDB_GetRecordPathList(db_, &cursor, record.get());
        while (rc == HX_OK) {
            paths.emplace_back(record->Path);
            rc = MainDB_GetRecordPathNext(cursor, record.get());
        }
        if (cursor)
            MainDB_CloseCursor(&cursor);
        return rc;
    }

    HxResult FirstChannel(Channel& channel) override
    {
        CloseChannels();
        HxResult rc = MainDB_GetChannelList(db_, &channels_, &channel_);
        return Hand(rc, channel);
    }

    HxResult NextChannel(Channel& channel) override
    {
        return Hand(MainDB_GetChannelNext(channels_, &channel_), channel);
    }

    HxResult CloseChannels() override
    {
        return channels_ ? MainDB_CloseCursor(&channels_) : HX_OK;
    }

    HxResult CameraOf(const std::string& alias, Camera& camera) override
    {
        auto record = std::make_unique<CameraRecord>();
        HxResult rc = MainDB_GetCameraByChannelName(db_, nullptr, alias.c_str(), record.get());
        if (rc != HX_OK)
            return rc;
        camera.camName = record->CamName;
        camera.camIP = record->CamIP;
        camera.mac = record->MAC;
        camera.channel = record->Channel;
        return HX_OK;
    }

private:
    HxResult Hand(HxResult rc, Channel& channel)
    {
        if (rc == HX_OK) {
            channel.alias = channel_.Alias;
            channel.locName = channel_.LocName;
        }
        return rc;
    }

    MainDB* db_;
    MainDBCursor* channels_ = nullptr;
    ChannelInfoRecord channel_{};
};

}  // namespace

}  // namespace recdoc

extern "C" {

HxResult WriteDownRecCamMapping(void* db)
{
    recdoc::MainDBStation station(static_cast<MainDB*>(db));
    return recdoc::WriteDocuments(station);
}

HxResult SyncRecordingDocument(void* db, const char* folder)
{
    if (!folder)
        return HX_E_INVALIDARG;
    recdoc::MainDBStation station(static_cast<MainDB*>(db));
    return recdoc::SyncFolder(station, folder);
}

}  // extern "C"
