// Message and database texts from outside: split them as the modem manager does, convert them
// between code pages and run the Big5-aware replace over them.
#include <halvexa/str.h>

#include <cstdlib>
#include <string>

namespace {

void SplitAll(const std::string& text, uint32_t maxChars)
{
    char out[281];
    const char* p = text.c_str();
    const char* stop = p + text.size();
    while (*p) {
        const char* end = nullptr;
        if (Str_Utf8Prefix(p, static_cast<size_t>(stop - p) + 1, maxChars, out, sizeof out, &end) != HX_OK)
            return;
        if (end <= p || end > stop)
            std::abort();  // every successful part moves forward and stays in the text
        p = end;
    }
}

void ConvertBothWays(const std::string& text, uint32_t from, uint32_t to)
{
    char* out = nullptr;
    size_t length = 0;
    if (Str_ConvertCodePage(from, text.data(), text.size(), to, &out, &length) == HX_OK) {
        char* back = nullptr;
        size_t backLength = 0;
        Str_ConvertCodePage(to, out, length ? length : 1, from, &back, &backLength);
        Str_Free(&back);
    }
    Str_Free(&out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const uint32_t kCodePages[] = {65001, 950, 936, 1252, 20127, 54936, 1200};
    const uint8_t mode = data[0];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    SplitAll(text, 1 + mode % 80);
    if (!text.empty())
        ConvertBothWays(text, kCodePages[mode % 7], kCodePages[(mode / 7) % 7]);
    std::string c(text.c_str());
    std::string out(c.size() * 3 + 1, '\0');
    Str_ReplaceBig5(c.c_str(), "\\", "\\\\", &out[0], out.size());
    int found = 0;
    Str_HasSeparator(c.c_str(), '\\', &found);
    return 0;
}
