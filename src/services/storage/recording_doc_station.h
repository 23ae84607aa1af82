// What the recording document needs of a station's database: its available-channel count, its
// recording paths, a walk over its channels in ChannelID order and each channel's camera. The
// exports bind it to the main database's tables; tests bind it to stations that fail on purpose.
#ifndef HALVEXA_CORE_RECORDING_DOC_STATION_H
#define HALVEXA_CORE_RECORDING_DOC_STATION_H

#include <halvexa/result.h>

#include <cstdint>
#include <string>
#include <vector>

namespace recdoc {

struct Channel {
    std::string alias;
    std::string locName;
};

struct Camera {
    std::string camName;
    std::string camIP;
    std::string mac;
    uint16_t channel = 0;
};

// Each call returns the database layer's code: HX_OK, HX_S_NO_ROW when there is no (further) row,
// or a failure.
class Station {
public:
    virtual ~Station() = default;
    virtual HxResult AvailableChannelCount(int64_t& count) = 0;
    // Every recording path of the station in the database's order; the code of the walk's last
    // step (HX_S_NO_ROW after the last row) or of a failed step.
    virtual HxResult RecordPaths(std::vector<std::string>& paths) = 0;
    // The channel walk: first, next until HX_S_NO_ROW, then close.
    virtual HxResult FirstChannel(Channel& channel) = 0;
    virtual HxResult NextChannel(Channel& channel) = 0;
    virtual HxResult CloseChannels() = 0;
    // The camera of a channel alias; HX_S_NO_ROW leaves camera empty.
    virtual HxResult CameraOf(const std::string& alias, Camera& camera) = 0;
};

// The two operations on a station.
HxResult WriteDocuments(Station& station);
HxResult SyncFolder(Station& station, const std::string& folder);

}  // namespace recdoc

#endif
