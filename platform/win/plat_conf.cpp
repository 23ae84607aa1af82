/*
 * Parses settings files into sections of key and value pairs and keeps the results in a
 * process-wide cache keyed by full path. PlatConf_Get compares the file's current stat data with
 * that stored beside the cached parse, and parses again when they differ. Callers share ownership
 * of a read-only result, so a reload replaces the cache's pointer while earlier holders keep the
 * old settings.
 */
#include "plat_conf.h"

#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <mutex>

#include "plat.h"

std::string PlatConf_Lower(std::string s)
{
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string PlatConf_Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

const std::vector<PlatConfEntry>* PlatConf::Section(const std::string& name) const
{
    auto it = sections.find(PlatConf_Lower(name));
    return it == sections.end() ? nullptr : &it->second;
}

const std::string* PlatConf::Find(const std::string& section, const std::string& key) const
{
    const auto* entries = Section(section);
    if (!entries)
        return nullptr;
    // Entries keep their key as written, so both sides are lowered here. The first match in file
    // order wins over a later duplicate.
    std::string k = PlatConf_Lower(key);
    for (const auto& e : *entries)
        if (PlatConf_Lower(e.key) == k)
            return &e.value;
    return nullptr;
}

static std::shared_ptr<PlatConf> parse(std::istream& in)
{
    auto conf = std::make_shared<PlatConf>();
    std::string section;
    std::string line;
    while (std::getline(in, line)) {
        std::string t = PlatConf_Trim(line);
        if (t.empty() || t[0] == '#' || t[0] == ';')
            continue;
        // First and last character must differ, so t holds at least two and size() - 2 cannot
        // wrap.
        if (t.front() == '[' && t.back() == ']') {
            section = PlatConf_Lower(PlatConf_Trim(t.substr(1, t.size() - 2)));
            // Creates the section even if no entry follows, so Section gives an empty list, not
            // null; a repeated header adds to the same list.
            conf->sections[section];
            continue;
        }
        // Only the first "=" splits: "a = b=c" gives key "a" and value "b=c".
        size_t eq = t.find('=');
        if (eq == std::string::npos)
            continue;
        conf->sections[section].push_back({PlatConf_Trim(t.substr(0, eq)), PlatConf_Trim(t.substr(eq + 1))});
    }
    return conf;
}

namespace {
struct CacheEntry {
    std::string path;
    struct timespec mtime {};
    off_t size = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    std::shared_ptr<const PlatConf> conf;
};
}  // namespace

std::shared_ptr<const PlatConf> PlatConf_Get(const std::string& name)
{
    static std::mutex lock;
    static std::map<std::string, CacheEntry> cache;

    std::string path = std::string(Plat_EtcDir()) + "/" + name;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return std::make_shared<PlatConf>();

    std::lock_guard<std::mutex> guard(lock);
    CacheEntry& entry = cache[path];
    // A file replaced through a rename is a new inode even when its size and (coarse) time match.
    if (entry.conf && entry.size == st.st_size && entry.mtime.tv_sec == st.st_mtim.tv_sec &&
        entry.mtime.tv_nsec == st.st_mtim.tv_nsec && entry.dev == st.st_dev && entry.ino == st.st_ino)
        return entry.conf;
    std::ifstream in(path);
    entry.conf = parse(in);
    entry.mtime = st.st_mtim;
    entry.size = st.st_size;
    entry.dev = st.st_dev;
    entry.ino = st.st_ino;
    return entry.conf;
}
