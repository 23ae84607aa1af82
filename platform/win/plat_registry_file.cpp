// Text form of registry values and the edit of a registry file that keeps its other lines.
#include "plat_registry_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "plat.h"
#include "plat_conf.h"
#include "plat_file.h"
#include "plat_registry.h"

static bool startsWithNoCase(const std::string& s, const char* prefix)
{
    size_t n = std::strlen(prefix);
    return s.size() >= n && PlatConf_Lower(s.substr(0, n)) == prefix;
}

std::string PlatReg_NormalKey(const std::string& path)
{
    std::string k = PlatConf_Lower(PlatConf_Trim(path));
    while (!k.empty() && k.back() == '\\')
        k.pop_back();
    return k;
}

static int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// "01,02,ff" -> bytes; blanks around the commas and one trailing comma are allowed.
static bool decodeBytes(const std::string& text, std::vector<uint8_t>* out)
{
    out->clear();
    std::string t = PlatConf_Trim(text);
    if (t.empty())
        return true;
    size_t pos = 0;
    while (pos <= t.size()) {
        size_t comma = t.find(',', pos);
        std::string item = PlatConf_Trim(t.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
        if (item.empty() && comma == std::string::npos && !out->empty())
            break;  // trailing comma
        if (item.empty() || item.size() > 2)
            return false;
        int value = 0;
        for (char c : item) {
            int d = hexDigit(c);
            if (d < 0)
                return false;
            value = value * 16 + d;
        }
        out->push_back(static_cast<uint8_t>(value));
        if (comma == std::string::npos)
            break;
        pos = comma + 1;
    }
    return true;
}

static bool decodeDword(const std::string& digits, PlatRegValue* out)
{
    std::string t = PlatConf_Trim(digits);
    if (t.empty() || t.size() > 8)
        return false;
    uint32_t v = 0;
    for (char c : t) {
        int d = hexDigit(c);
        if (d < 0)
            return false;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    out->type = PLAT_REG_DWORD;
    out->data = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                 static_cast<uint8_t>(v >> 24)};
    return true;
}

bool PlatReg_Decode(const std::string& text, PlatRegValue* out)
{
    if (startsWithNoCase(text, "dword:"))
        return decodeDword(text.substr(6), out);
    if (startsWithNoCase(text, "hex:")) {
        out->type = PLAT_REG_BINARY;
        return decodeBytes(text.substr(4), &out->data);
    }
    if (startsWithNoCase(text, "hex(")) {
        size_t close = text.find("):");
        if (close == std::string::npos || close == 4 || close > 12)
            return false;
        uint32_t type = 0;
        for (size_t i = 4; i < close; ++i) {
            int d = hexDigit(text[i]);
            if (d < 0)
                return false;
            type = type * 16 + static_cast<uint32_t>(d);
        }
        out->type = type;
        return decodeBytes(text.substr(close + 2), &out->data);
    }
    std::string s = text;
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        s = s.substr(1, s.size() - 2);
    out->type = PLAT_REG_SZ;
    out->data.assign(s.begin(), s.end());
    out->data.push_back(0);
    return true;
}

static std::string hexBytes(const uint8_t* data, size_t size)
{
    std::string out;
    char b[4];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(b, sizeof b, "%02x", data[i]);
        if (i)
            out += ',';
        out += b;
    }
    return out;
}

std::string PlatReg_Encode(uint32_t type, const uint8_t* data, size_t size)
{
    if (type == PLAT_REG_DWORD && size == 4) {
        uint32_t v = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                     static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
        char b[24];
        std::snprintf(b, sizeof b, "dword:%08x", v);
        return b;
    }
    if (type == PLAT_REG_SZ) {
        size_t len = size;
        if (len > 0 && data[len - 1] == 0)
            --len;
        bool plain = true;
        for (size_t i = 0; i < len && plain; ++i)
            plain = data[i] >= 0x20 && data[i] != 0x7f;
        if (plain)
            return "\"" + std::string(reinterpret_cast<const char*>(data), len) + "\"";
    }
    if (type == PLAT_REG_BINARY)
        return "hex:" + hexBytes(data, size);
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "hex(%x):", type);
    return prefix + hexBytes(data, size);
}

bool PlatReg_NameFits(const std::string& name)
{
    if (name.empty() || name != PlatConf_Trim(name) || name[0] == '[' || name[0] == '#' || name[0] == ';')
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '=')
            return false;
    return true;
}

bool PlatReg_EditText(std::string& text, const std::string& keyPath, const std::string& name,
                      const std::string& encoded)
{
    const std::string want = PlatReg_NormalKey(keyPath);
    const std::string wantName = PlatConf_Lower(name);
    const std::string line = name + " = " + encoded + "\n";
    bool inTarget = false;
    size_t insertAt = std::string::npos;  // end of the target section's last entry (or header)
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        size_t end = nl == std::string::npos ? text.size() : nl + 1;
        std::string t = PlatConf_Trim(text.substr(pos, end - pos));
        if (!t.empty() && t.front() == '[' && t.back() == ']') {
            bool match = PlatReg_NormalKey(t.substr(1, t.size() - 2)) == want;
            if (match && insertAt == std::string::npos)
                insertAt = end;
            inTarget = match;
        } else if (inTarget && !t.empty() && t[0] != '#' && t[0] != ';' && t.find('=') != std::string::npos) {
            if (PlatConf_Lower(PlatConf_Trim(t.substr(0, t.find('=')))) == wantName) {
                text.replace(pos, end - pos, line);
                return true;
            }
            insertAt = end;
        }
        pos = end;
    }
    if (insertAt == std::string::npos)
        return false;
    if (insertAt > 0 && text[insertAt - 1] != '\n') {
        text.insert(insertAt, "\n");
        ++insertAt;
    }
    text.insert(insertAt, line);
    return true;
}

static bool readAll(int fd, std::string* out)
{
    char buf[8192];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out->append(buf, static_cast<size_t>(n));
    }
}

// Readers take the file by name and never see a half-written one: the new text replaces it
// whole. Writers of every process take the folder's lock, so that no edit is lost between the
// read and the rename.
static uint32_t replaceLocked(const std::string& path, const std::string& keyPath, const std::string& name,
                              const std::string& encoded)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? PLAT_ERROR_FILE_NOT_FOUND : PLAT_ERROR_ACCESS_DENIED;
    std::string text;
    bool ok = readAll(fd, &text);
    close(fd);
    if (!ok)
        return PLAT_ERROR_ACCESS_DENIED;
    if (!PlatReg_EditText(text, keyPath, name, encoded))
        return PLAT_ERROR_FILE_NOT_FOUND;
    if (Plat_ReplaceFile(path.c_str(), text.data(), text.size(), 0600) != PLAT_ERROR_SUCCESS)
        return PLAT_ERROR_ACCESS_DENIED;
    return PLAT_ERROR_SUCCESS;
}

uint32_t PlatReg_WriteFile(const std::string& path, const std::string& keyPath, const std::string& name,
                           const std::string& encoded)
{
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    int dir = open(Plat_EtcDir(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return PLAT_ERROR_ACCESS_DENIED;
    uint32_t rc = PLAT_ERROR_ACCESS_DENIED;
    if (flock(dir, LOCK_EX) == 0) {
        rc = replaceLocked(path, keyPath, name, encoded);
        flock(dir, LOCK_UN);
    }
    close(dir);
    return rc;
}

int PlatReg_CpuKeyIndex(const std::string& normalKey)
{
    static const std::string prefix = "hardware\\description\\system\\centralprocessor\\";
    if (normalKey.compare(0, prefix.size(), prefix) != 0 || normalKey.size() == prefix.size() ||
        normalKey.size() > prefix.size() + 4)
        return -1;
    int n = 0;
    for (size_t i = prefix.size(); i < normalKey.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(normalKey[i])))
            return -1;
        n = n * 10 + (normalKey[i] - '0');
    }
    return n;
}

// The "key : value" lines of the block of processor n.
static bool cpuField(const std::string& cpuinfo, int index, const std::string& field, std::string* value)
{
    int current = -1;
    size_t pos = 0;
    while (pos < cpuinfo.size()) {
        size_t nl = cpuinfo.find('\n', pos);
        std::string line = cpuinfo.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? cpuinfo.size() : nl + 1;
        size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string key = PlatConf_Trim(line.substr(0, colon));
        std::string val = PlatConf_Trim(line.substr(colon + 1));
        if (key == "processor") {
            current = !val.empty() && std::isdigit(static_cast<unsigned char>(val[0])) ? std::atoi(val.c_str()) : -1;
            if (field == "processor" && current == index)
                return true;
            continue;
        }
        if (current == index && key == field) {
            *value = val;
            return true;
        }
    }
    return false;
}

bool PlatReg_CpuExists(const std::string& cpuinfo, int index)
{
    std::string unused;
    return index >= 0 && cpuField(cpuinfo, index, "processor", &unused);
}

bool PlatReg_CpuValue(const std::string& cpuinfo, int index, const std::string& name, PlatRegValue* out)
{
    std::string v;
    std::string lower = PlatConf_Lower(name);
    if (lower == "processornamestring") {
        if (!cpuField(cpuinfo, index, "model name", &v))
            return false;
        out->type = PLAT_REG_SZ;
        out->data.assign(v.begin(), v.end());
        out->data.push_back(0);
        return true;
    }
    if (lower == "~mhz") {
        if (!cpuField(cpuinfo, index, "cpu MHz", &v))
            return false;
        char* end = nullptr;
        double mhz = std::strtod(v.c_str(), &end);
        if (end == v.c_str() || mhz < 0 || mhz > 4294967295.0)
            return false;
        uint32_t m = static_cast<uint32_t>(mhz + 0.5);
        out->type = PLAT_REG_DWORD;
        out->data = {static_cast<uint8_t>(m), static_cast<uint8_t>(m >> 8), static_cast<uint8_t>(m >> 16),
                     static_cast<uint8_t>(m >> 24)};
        return true;
    }
    return false;
}
