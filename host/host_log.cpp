// The host's log slots: a registration that hands out module ids, a filter by level, and a
// writer that prints one line per message.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "host.h"

struct HostLog {
    std::mutex lock;
    std::vector<std::pair<uint32_t, std::string>> channels;
    int level = 4;
    // The watch: the channel it is for, up to which level, and whom it tells.
    std::string watchChannel;
    int watchLevel = 0;
    HostLogWatch watch = nullptr;
    void* watchContext = nullptr;
};

namespace {
// What the filter was last asked on this thread; the write that follows belongs to it.
struct PendingMessage {
    uint32_t code = 0;
    const char* file = "";
    int line = 0;
};
thread_local PendingMessage t_pending;

int registerModule(void* context, int kind, const char* name, uint32_t* moduleId)
{
    auto* log = static_cast<HostLog*>(context);
    if (!log || kind != HALVEXA_LOG_MODULE_KIND || !name || !moduleId)
        return -1;
    std::lock_guard<std::mutex> guard(log->lock);
    for (const auto& ch : log->channels)
        if (ch.second == name) {
            *moduleId = ch.first;
            return 0;
        }
    uint32_t id = static_cast<uint32_t>(log->channels.size()) + 1;
    log->channels.emplace_back(id, name);
    *moduleId = id;
    return 0;
}

// The channel's name, "?" for an id no channel has; the log's lock is held.
std::string channelOf(const HostLog& log, uint32_t id)
{
    for (const auto& ch : log.channels)
        if (ch.first == id)
            return ch.second;
    return "?";
}

// Whether the watch wants this message; the log's lock is held.
bool watches(const HostLog& log, uint32_t code)
{
    return log.watch && static_cast<int>(code & 0xFF) <= log.watchLevel && channelOf(log, code >> 8) == log.watchChannel;
}

int32_t isLogEnabled(void* context, uint32_t code, int, const char* file, int line)
{
    auto* log = static_cast<HostLog*>(context);
    if (static_cast<int>(code & 0xFF) > log->level) {
        std::lock_guard<std::mutex> guard(log->lock);
        if (!watches(*log, code))
            return 1;
    }
    t_pending = PendingMessage{code, file ? file : "", line};
    return 0;
}

// The source file as a short path: from its "src/" or "platform/" folder on, else its name. A
// relative path is short already.
const char* shortFile(const char* file)
{
    if (file[0] != '/')
        return file;
    for (const char* marker : {"/src/", "/platform/"}) {
        const char* at = std::strstr(file, marker);
        if (at)
            return at + 1;
    }
    const char* slash = std::strrchr(file, '/');
    return slash ? slash + 1 : file;
}

void writeLog(void* context, const char* format, va_list args)
{
    auto* log = static_cast<HostLog*>(context);
    char text[4096];
    vsnprintf(text, sizeof text, format, args);
    const int level = static_cast<int>(t_pending.code & 0xFF);
    std::string channel;
    HostLogWatch watch = nullptr;
    void* watchContext = nullptr;
    {
        std::lock_guard<std::mutex> guard(log->lock);
        channel = channelOf(*log, t_pending.code >> 8);
        if (watches(*log, t_pending.code)) {
            watch = log->watch;
            watchContext = log->watchContext;
        }
    }
    if (level <= log->level) {
        std::printf("[%d] %s %s:%d %s\n", level, channel.c_str(), shortFile(t_pending.file), t_pending.line, text);
        std::fflush(stdout);
    }
    if (watch)
        watch(watchContext, channel.c_str(), text);
}
}  // namespace

void HostLog_Setup(HostContext& ctx)
{
    static HostLog& log = *new HostLog;  // kept until the process ends, like the table
    log.level = ctx.logLevel;
    ctx.log = &log;
    std::memset(&ctx.table, 0, sizeof ctx.table);
    ctx.table.loggerContext = &log;
    ctx.table.RegisterLogModule = registerModule;
    ctx.table.IsLogEnabled = isLogEnabled;
    ctx.table.WriteLog = writeLog;
}

void HostLog_Watch(HostContext& ctx, const char* channel, int level, HostLogWatch watch, void* context)
{
    std::lock_guard<std::mutex> guard(ctx.log->lock);
    ctx.log->watchChannel = channel ? channel : "";
    ctx.log->watchLevel = level;
    ctx.log->watch = watch;
    ctx.log->watchContext = context;
}

std::vector<std::pair<uint32_t, std::string>> HostLog_Channels(const HostContext& ctx)
{
    std::lock_guard<std::mutex> guard(ctx.log->lock);
    return ctx.log->channels;
}
