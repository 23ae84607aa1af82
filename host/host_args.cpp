// The host's argument layer: declarations, the parse and the refusals.
#include "host_args.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::string checkFile(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? "no such file" : std::strerror(errno);
    return S_ISREG(st.st_mode) ? "" : "not a regular file";
}

}  // namespace

bool Host_ParseNumber(const char* text, long low, long high, long* value)
{
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || v < low || v > high)
        return false;
    *value = v;
    return true;
}

std::string Host_CheckFolder(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? "no such folder" : std::strerror(errno);
    return S_ISDIR(st.st_mode) ? "" : "not a folder";
}

HostArgs& HostArgs::Text(const char* option, std::string* value, HostValueCheck check)
{
    m_options.push_back({option, Kind::Text, value});
    m_options.back().check = check;
    return *this;
}

HostArgs& HostArgs::Number(const char* option, long low, long high, long* value)
{
    m_options.push_back({option, Kind::Number, value});
    m_options.back().low = low;
    m_options.back().high = high;
    return *this;
}

HostArgs& HostArgs::File(const char* option, std::string* value)
{
    m_options.push_back({option, Kind::File, value});
    return *this;
}

HostArgs& HostArgs::Files(const char* option, std::vector<std::string>* values)
{
    m_options.push_back({option, Kind::Files, values});
    return *this;
}

HostArgs& HostArgs::Flag(const char* option, bool* value)
{
    m_options.push_back({option, Kind::Flag, value});
    return *this;
}

HostArgs& HostArgs::Refused(const char* option, const char* why)
{
    m_options.push_back({option, Kind::Refused, nullptr});
    m_options.back().why = why;
    return *this;
}

HostArgs& HostArgs::Required()
{
    m_options.back().required = true;
    return *this;
}

HostArgs& HostArgs::Operand(const char* name, std::string* value, bool required, HostValueCheck check)
{
    m_operands.push_back({name, value, required, check});
    return *this;
}

HostArgs& HostArgs::Operands(const char* name, std::vector<std::string>* values, size_t least)
{
    m_restName = name;
    m_rest = values;
    m_restLeast = least;
    return *this;
}

HostArgs& HostArgs::Check(std::string (*check)())
{
    m_checks.push_back(check);
    return *this;
}

int Host_Refuse(const char* command, const std::string& text)
{
    std::fflush(stdout);
    std::fprintf(stderr, "halvexa-host %s: %s\nsee 'halvexa-host %s --help'\n", command, text.c_str(), command);
    return 2;
}

bool HostArgs::Refuse(const std::string& text) const
{
    Host_Refuse(m_command, text);
    return false;
}

HostArgs::Option* HostArgs::Find(const std::string& name)
{
    for (auto& candidate : m_options)
        if (name == candidate.name)
            return &candidate;
    return nullptr;
}

bool HostArgs::AsksHelp(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--")
            return false;
        if (a == "--help" || a == "-h")
            return true;
        Option* o = Find(a);
        if (o && o->kind != Kind::Flag && o->kind != Kind::Refused)
            ++i;  // its value, which may be any text
    }
    return false;
}

bool HostArgs::Take(Option& o, const char* value)
{
    const std::string shown = std::string(o.name) + " " + (*value ? value : "''");
    switch (o.kind) {
    case Kind::Text: {
        std::string why = o.check ? o.check(value) : "";
        if (!why.empty())
            return Refuse(shown + ": " + why);
        *static_cast<std::string*>(o.target) = value;
        return true;
    }
    case Kind::Number:
        if (!Host_ParseNumber(value, o.low, o.high, static_cast<long*>(o.target)))
            return Refuse(shown + ": not a whole number in " + std::to_string(o.low) + ".." + std::to_string(o.high));
        return true;
    case Kind::File:
    case Kind::Files: {
        std::string why = checkFile(value);
        if (!why.empty())
            return Refuse(shown + ": " + why);
        if (o.kind == Kind::File)
            *static_cast<std::string*>(o.target) = value;
        else
            static_cast<std::vector<std::string>*>(o.target)->push_back(value);
        return true;
    }
    case Kind::Flag:
    case Kind::Refused:
        break;
    }
    return false;
}

bool HostArgs::TakeOperand(const std::string& value, size_t* next)
{
    if (*next < m_operands.size()) {
        const Slot& s = m_operands[(*next)++];
        std::string why = s.check ? s.check(value) : "";
        if (!why.empty())
            return Refuse(std::string(s.name) + " " + value + ": " + why);
        *s.value = value;
        return true;
    }
    if (!m_rest)
        return Refuse("unexpected argument " + value);
    m_rest->push_back(value);
    return true;
}

bool HostArgs::Parse(int argc, char** argv)
{
    size_t next = 0;
    bool optionsEnd = false;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (optionsEnd || a.size() < 2 || a[0] != '-') {
            if (!TakeOperand(a, &next))
                return false;
            continue;
        }
        if (a == "--") {
            optionsEnd = true;
            continue;
        }
        Option* o = Find(a);
        if (!o)
            return Refuse("unknown option " + a);
        if (o->kind == Kind::Refused)
            return Refuse(a + ": " + o->why);
        if (o->seen && o->kind != Kind::Files)
            return Refuse(a + " given twice");
        o->seen = true;
        if (o->kind == Kind::Flag) {
            *static_cast<bool*>(o->target) = true;
            continue;
        }
        if (i + 1 >= argc)
            return Refuse(a + " needs a value");
        if (!Take(*o, argv[++i]))
            return false;
    }
    for (const auto& o : m_options)
        if (o.required && !o.seen)
            return Refuse(std::string(o.name) + " is required");
    for (size_t s = next; s < m_operands.size(); ++s)
        if (m_operands[s].required)
            return Refuse(std::string(m_operands[s].name) + " is required");
    if (m_rest && m_rest->size() < m_restLeast)
        return Refuse(std::string(m_restName) + " is required");
    for (auto check : m_checks) {
        std::string why = check();
        if (!why.empty())
            return Refuse(why);
    }
    return true;
}
