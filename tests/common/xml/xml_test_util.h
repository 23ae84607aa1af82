// Helpers of the XML tests: feeding a reader in chunks, and a compact dump of a configuration
// record so that whole results compare as one string.
#pragma once

#include <halvexa/keyvalue_doc.h>
#include <halvexa/xml_reader.h>

#include <string>
#include <utility>
#include <vector>

namespace xmltest {

using Reports = std::vector<std::pair<uint32_t, std::string>>;

void Collect(void* context, uint32_t code, const char* name);

// Feeds text in chunks of `chunk` bytes (0: all at once), then a final call without data.
HxResult Feed(XmlReader* r, const std::string& text, size_t chunk = 0);

// "P[k=v]...S[n:M(name|f1,f2)...]..." of a configuration root record.
std::string Dump(const XmlKvRoot* root);

// Parses text with the configuration schema; rc and dump of the result.
struct Parsed {
    HxResult rc;
    std::string dump;
    Reports reports;
};
Parsed ParseConfig(const std::string& text, size_t chunk = 0, const char* ns = nullptr);

}  // namespace xmltest

namespace xmltest {
// Runs xmllint on text; "" when it is well-formed, else xmllint's complaint.
std::string Lint(const std::string& text);
}  // namespace xmltest
