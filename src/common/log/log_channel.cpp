// The log bridge to the host's service table.
#include "common/log/log_channel.h"

#include <cstdarg>

LogChannel g_logHalvexa = {nullptr, 0, "Halvexa"};

void LogChannel_Init(LogChannel* channel, const HostServiceTable* table)
{
    // The context goes to the host unchanged, even when it is null; the result is the host's.
    if (table->RegisterLogModule)
        table->RegisterLogModule(table->loggerContext, HALVEXA_LOG_MODULE_KIND, channel->name, &channel->moduleId);
    channel->table = table;
}

static void channelWrite(const LogChannel* channel, const char* format, va_list args)
{
    const HostServiceTable* t = channel->table;
    if (!t || !t->loggerContext || !t->WriteLog)
        return;
    t->WriteLog(t->loggerContext, format, args);
}

void LogChannel_Log(const LogChannel* channel, int level, const char* file, int line, const char* format, ...)
{
    const HostServiceTable* t = channel->table;
    if (!t || !t->loggerContext || !t->IsLogEnabled)
        return;
    uint32_t code = (channel->moduleId << 8) | static_cast<uint32_t>(level);
    if (t->IsLogEnabled(t->loggerContext, code, 0, file, line) != 0)
        return;
    va_list args;
    va_start(args, format);
    channelWrite(channel, format, args);
    va_end(args);
}
