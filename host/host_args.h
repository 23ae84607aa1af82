// The host's argument layer. A command declares its options and operands, each bound to a
// variable of its own; main parses them before the station is prepared or the library loaded.
// Every value is checked (numbers against their range, files and folders that must exist, the
// command's own checks), unknown, repeated and extra arguments are refused, and a refusal names
// the argument and says why. The caller exits 2 after a refusal.
#pragma once

#include <string>
#include <vector>

// A check of one value: "" when it is good, else why not ("not an IPv4 address").
using HostValueCheck = std::string (*)(const std::string& value);

class HostArgs {
public:
    explicit HostArgs(const char* command) : m_command(command) {}

    // --option TEXT, checked by check when one is given.
    HostArgs& Text(const char* option, std::string* value, HostValueCheck check = nullptr);
    // --option N, a whole number in low..high.
    HostArgs& Number(const char* option, long low, long high, long* value);
    // --option FILE, a regular file that exists.
    HostArgs& File(const char* option, std::string* value);
    // --option FILE, repeatable; each one a regular file that exists.
    HostArgs& Files(const char* option, std::vector<std::string>* values);
    // --option without a value.
    HostArgs& Flag(const char* option, bool* value);
    // An option that is never taken, refused with why.
    HostArgs& Refused(const char* option, const char* why);
    // The option declared last must be given.
    HostArgs& Required();
    // The next operand; optional ones come after the required ones.
    HostArgs& Operand(const char* name, std::string* value, bool required = true, HostValueCheck check = nullptr);
    // Every further operand, at least least of them.
    HostArgs& Operands(const char* name, std::vector<std::string>* values, size_t least);
    // A check across the parsed values, run last: "" or the refusal text (which names the argument).
    HostArgs& Check(std::string (*check)());

    // argv holds the arguments after the command's name. False after a refusal (printed).
    bool Parse(int argc, char** argv);
    // True when --help or -h stands among the arguments where an option may stand.
    bool AsksHelp(int argc, char** argv);

private:
    enum class Kind { Text, Number, File, Files, Flag, Refused };
    struct Option {
        const char* name;
        Kind kind;
        void* target;
        HostValueCheck check = nullptr;
        long low = 0, high = 0;
        const char* why = nullptr;
        bool required = false;
        bool seen = false;
    };
    struct Slot {
        const char* name;
        std::string* value;
        bool required;
        HostValueCheck check;
    };
    bool Refuse(const std::string& text) const;
    Option* Find(const std::string& name);
    bool Take(Option& o, const char* value);
    bool TakeOperand(const std::string& value, size_t* next);

    const char* m_command;
    std::vector<Option> m_options;
    std::vector<Slot> m_operands;
    const char* m_restName = nullptr;
    std::vector<std::string>* m_rest = nullptr;
    size_t m_restLeast = 0;
    std::vector<std::string (*)()> m_checks;
};

// A mistake in what the caller gave: "halvexa-host COMMAND: TEXT" and where the help is, on
// standard error; returns 2, the exit code of a refusal.
int Host_Refuse(const char* command, const std::string& text);
// A whole number in low..high, the whole text and nothing else.
bool Host_ParseNumber(const char* text, long low, long high, long* value);
// "" for a folder that exists, else why not.
std::string Host_CheckFolder(const std::string& path);
