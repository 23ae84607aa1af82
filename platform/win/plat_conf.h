// Reader of the stand-ins' settings files in HALVEXA_ETC: "[section]" lines, "key = value" lines,
// and "#" or ";" comment lines. Keys and sections compare without regard to case, as Windows
// compares registry keys and share names. A file is read again only when it changes.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

struct PlatConfEntry {
    std::string key;  // as written
    std::string value;
};

struct PlatConf {
    // Lower-cased section name -> its entries in file order; entries before any section are in "".
    std::map<std::string, std::vector<PlatConfEntry>> sections;

    const std::vector<PlatConfEntry>* Section(const std::string& name) const;
    const std::string* Find(const std::string& section, const std::string& key) const;
};

// The parsed file $HALVEXA_ETC/<name>; an empty PlatConf when the file does not exist.
std::shared_ptr<const PlatConf> PlatConf_Get(const std::string& name);

std::string PlatConf_Lower(std::string s);
// s without the blanks, tabs and line ends at either end.
std::string PlatConf_Trim(const std::string& s);
