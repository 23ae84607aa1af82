// Writing the station's documents into its recording paths, and moving location folders after
// a document read back from one of them.
#include <halvexa/location.h>

#include <map>

#include "services/storage/recording_doc.h"
#include "services/storage/recording_doc_station.h"

namespace recdoc {

namespace {

// The text of one document: header and one line per channel whose camera is found. A failed
// step of the walk ends it with that step's code.
HxResult BuildText(Station& station, std::string& text)
{
    text = std::string(kHeader) + "\r\n";
    Channel channel;
    HxResult rc = station.FirstChannel(channel);
    while (rc == HX_OK) {
        Camera camera;
        if (station.CameraOf(channel.alias, camera) == HX_OK) {
            std::string name = DropChars(camera.camName, 2);
            text += FormatLine(Row{DropChars(channel.locName, 3) + "-" + name, name, camera.camIP, camera.mac,
                                   std::to_string(camera.channel)});
        }
        rc = station.NextChannel(channel);
    }
    HxResult closed = station.CloseChannels();
    if (HX_FAILED(rc))
        return rc;
    return closed;
}

// camera key -> LocName of the station's channels, the first channel keeping a key.
HxResult BuildDatabaseMap(Station& station, std::map<std::string, std::string>& map)
{
    Channel channel;
    HxResult rc = station.FirstChannel(channel);
    while (rc == HX_OK) {
        Camera camera;
        HxResult found = station.CameraOf(channel.alias, camera);
        if (HX_FAILED(found)) {
            rc = found;
            break;
        }
        if (found != HX_OK)
            camera = Camera{};
        map.emplace(CameraKey(camera.mac, camera.camIP, std::to_string(camera.channel)), channel.locName);
        rc = station.NextChannel(channel);
    }
    HxResult closed = station.CloseChannels();
    if (HX_FAILED(rc))
        return rc;
    return HX_FAILED(closed) ? closed : HX_OK;
}

}  // namespace

HxResult WriteDocuments(Station& station)
{
    int64_t count = 0;
    HxResult rc = station.AvailableChannelCount(count);
    if (rc != HX_OK)
        return rc;
    if (count == 0)
        return HX_OK;
    std::vector<std::string> paths;
    rc = station.RecordPaths(paths);
    if (HX_FAILED(rc))
        return rc;
    for (const auto& recordPath : paths) {
        std::string path = DocumentPath(recordPath);
        if (path.empty())
            continue;  // no document name fits this path
        std::string text;
        rc = BuildText(station, text);
        if (HX_FAILED(rc))
            return rc;  // the previous document stays rather than one missing channels
        if (WriteDocument(path, text) != HX_OK)
            return HX_E_FILE_NOTWRITABLE;
    }
    return rc;
}

HxResult SyncFolder(Station& station, const std::string& folder)
{
    std::map<std::string, std::string> database;
    HxResult rc = BuildDatabaseMap(station, database);
    if (rc != HX_OK)
        return rc;
    std::vector<Row> rows;
    if (ReadDocument(folder, rows) != HX_OK)
        return HX_E_FAIL;
    std::map<std::string, std::string> renames;
    for (const auto& row : rows) {
        auto it = database.find(CameraKey(row.mac, row.ip, row.channel));
        if (it == database.end())
            continue;
        renames.emplace(MakeLocationKey(row.recDir), it->second);
        database.erase(it);  // each channel is matched by one row at most
    }
    std::list<std::string> messages;
    return RenameLocationFolder(folder, renames, messages);
}

}  // namespace recdoc
