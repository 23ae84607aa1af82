// The text form of registry values and the line-preserving edit of a registry file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PlatRegValue {
    uint32_t type = 0;
    std::vector<uint8_t> data;  // strings include their terminator
};

// Key paths compare lower-cased, with trailing backslashes removed.
std::string PlatReg_NormalKey(const std::string& path);

// "text", "\"text\"", "dword:...", "hex:...", "hex(N):..." -> value; false for a malformed
// dword or hex form.
bool PlatReg_Decode(const std::string& text, PlatRegValue* out);

// The text that PlatReg_Decode turns back into the same type and bytes. A string goes in quotes
// unless it holds a control character, then it is written as hex(N).
std::string PlatReg_Encode(uint32_t type, const uint8_t* data, size_t size);

// Whether a value name survives the "name = value" line form.
bool PlatReg_NameFits(const std::string& name);

// Sets name = encoded in the section of keyPath of the file's text, keeping every other line as
// it was. false when the text has no such section.
bool PlatReg_EditText(std::string& text, const std::string& keyPath, const std::string& name,
                      const std::string& encoded);

// Edits the file under a lock and replaces it in one rename. Returns a Windows status.
uint32_t PlatReg_WriteFile(const std::string& path, const std::string& keyPath,
                           const std::string& name, const std::string& encoded);

// Processor keys: "HARDWARE\DESCRIPTION\System\CentralProcessor\<n>" -> n, else -1.
int PlatReg_CpuKeyIndex(const std::string& normalKey);

// Whether the /proc/cpuinfo text lists processor n.
bool PlatReg_CpuExists(const std::string& cpuinfo, int index);

// The values "~MHZ" and "ProcessorNameString" of processor n, taken from /proc/cpuinfo text.
// false when the text has no processor n or it lacks that value.
bool PlatReg_CpuValue(const std::string& cpuinfo, int index, const std::string& name,
                      PlatRegValue* out);
