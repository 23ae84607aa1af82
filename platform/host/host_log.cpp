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

int32_t isLogEnabled(void* context, uint32_t code, int, const char* file, int line)
{
    auto* log = static_cast<HostLog*>(context);
    if (static_cast<int>(code & 0xFF) > log->level)
        return 1;
    t_pending = PendingMessage{code, file ? file : "", line};
    return 0;
}

// The source file as a short path: from its "src/" or "platform/" folder on, else its name.
const char* shortFile(const char* file)
{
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
    std::string channel = "?";
    {
        std::lock_guard<std::mutex> guard(log->lock);
        uint32_t id = t_pending.code >> 8;
        for (const auto& ch : log->channels)
            if (ch.first == id)
                channel = ch.second;
    }
    std::printf("[%u] %s %s:%d %s\n", t_pending.code & 0xFF, channel.c_str(), shortFile(t_pending.file),
                t_pending.line, text);
    std::fflush(stdout);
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

std::vector<std::pair<uint32_t, std::string>> HostLog_Channels(const HostContext& ctx)
{
    std::lock_guard<std::mutex> guard(ctx.log->lock);
    return ctx.log->channels;
}
