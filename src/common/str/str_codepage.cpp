// Code-page conversion through UTF-16 with iconv.
#include "common/str/str_codepage.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace hx::str {
namespace {

struct NamedCodePage {
    uint32_t number;
    const char* name;
};

// Code pages whose iconv name is not "CP" and the number.
const NamedCodePage kNamed[] = {
    {65001, "UTF-8"},        {65000, "UTF-7"},        {1200, "UTF-16LE"},     {1201, "UTF-16BE"},
    {12000, "UTF-32LE"},     {12001, "UTF-32BE"},     {20127, "ASCII"},       {20866, "KOI8-R"},
    {21866, "KOI8-U"},       {20932, "EUC-JP"},       {51932, "EUC-JP"},      {51936, "EUC-CN"},
    {51949, "EUC-KR"},       {54936, "GB18030"},      {50220, "ISO-2022-JP"}, {50225, "ISO-2022-KR"},
    {10000, "MACINTOSH"},    {28591, "ISO-8859-1"},   {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},
    {28594, "ISO-8859-4"},   {28595, "ISO-8859-5"},   {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},
    {28598, "ISO-8859-8"},   {28599, "ISO-8859-9"},   {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"},
};

bool IsUnicodeTarget(const std::string& name)
{
    return name.rfind("UTF-", 0) == 0;
}

// The charset of the locale that the environment names, read without touching the process's own
// locale; the current locale's when the environment names none that is installed.
std::string LocaleCharset()
{
    locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    std::string name;
    if (loc) {
        name = nl_langinfo_l(CODESET, loc);
        freelocale(loc);
    } else {
        name = nl_langinfo(CODESET);
    }
    return name;
}

class Output {
public:
    ~Output() { std::free(m_buf); }
    bool Reserve(size_t more)
    {
        if (m_cap - m_used >= more)
            return true;
        size_t cap = m_cap ? m_cap : 64;
        while (cap - m_used < more)
            cap *= 2;
        // Four zero bytes after the capacity terminate narrow and wide results alike.
        char* grown = static_cast<char*>(ZeroAlloc(cap + 4));
        if (!grown)
            return false;
        if (m_used)
            std::memcpy(grown, m_buf, m_used);
        std::free(m_buf);
        m_buf = grown;
        m_cap = cap;
        return true;
    }
    char* End() { return m_buf + m_used; }
    size_t Room() const { return m_cap - m_used; }
    void Advance(size_t n) { m_used += n; }
    char* Release(size_t* used)
    {
        *used = m_used;
        char* b = m_buf;
        m_buf = nullptr;
        return b;
    }

private:
    char* m_buf = nullptr;
    size_t m_cap = 0;
    size_t m_used = 0;
};

class Iconv {
public:
    Iconv(const std::string& to, const std::string& from) : m_cd(iconv_open(to.c_str(), from.c_str())) {}
    ~Iconv()
    {
        if (Ok())
            iconv_close(m_cd);
    }
    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// Runs cd over the input (null: flush the shift state) into out, growing it. Returns 0 when the
// input is used up, EILSEQ/EINVAL when it stops at a bad sequence, ENOMEM.
int Pump(iconv_t cd, char** in, size_t* inLeft, Output& out)
{
    for (;;) {
        char* o = out.End();
        size_t room = out.Room();
        size_t r = iconv(cd, in, inLeft, &o, &room);
        out.Advance(static_cast<size_t>(o - out.End()));
        if (r != static_cast<size_t>(-1))
            return 0;
        if (errno != E2BIG)
            return errno;
        if (!out.Reserve(out.Room() + 64))
            return ENOMEM;
    }
}

bool Append(Output& out, const std::string& bytes)
{
    if (!out.Reserve(bytes.size()))
        return false;
    std::memcpy(out.End(), bytes.data(), bytes.size());
    out.Advance(bytes.size());
    return true;
}

// Length of the bad unit at in: a UTF-16 surrogate pair counts as one character.
size_t BadUnit(const char* in, size_t left, size_t inUnit)
{
    if (inUnit != 2 || left < 4)
        return left < inUnit ? left : inUnit;
    uint16_t hi, lo;
    std::memcpy(&hi, in, 2);
    std::memcpy(&lo, in + 2, 2);
    bool pair = hi >= 0xD800 && hi <= 0xDBFF && lo >= 0xDC00 && lo <= 0xDFFF;
    return pair ? 4 : 2;
}

// The replacement character in the target encoding: U+FFFD for Unicode targets, else "?".
std::string Replacement(const std::string& to)
{
    const char* from = IsUnicodeTarget(to) ? "\xEF\xBF\xBD" : "?";
    Iconv cd(to, "UTF-8");
    if (!cd.Ok())
        return {};
    Output out;
    char* in = const_cast<char*>(from);
    size_t left = std::strlen(from);
    if (!out.Reserve(16) || Pump(cd.Get(), &in, &left, out) != 0 || Pump(cd.Get(), nullptr, nullptr, out) != 0)
        return {};
    size_t used = 0;
    char* b = out.Release(&used);
    std::string r(b, used);
    std::free(b);
    return r;
}

}  // namespace

const char* Utf16Name()
{
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return "UTF-16BE";
#else
    return "UTF-16LE";
#endif
}

std::string CodePageName(uint32_t codePage)
{
    if (codePage == STR_CP_DEFAULT)
        return LocaleCharset();
    for (const auto& c : kNamed)
        if (c.number == codePage)
            return c.name;
    return "CP" + std::to_string(codePage);
}

HxResult Convert(const std::string& from, const std::string& to, const char* text, size_t length, size_t inUnit,
                 char** result, size_t* resultBytes)
{
    if (from.empty() || to.empty())
        return HX_E_FAIL;
    Iconv cd(to, from);
    if (!cd.Ok())
        return HX_E_FAIL;
    std::string replacement;  // made on the first bad character: most texts have none
    bool haveReplacement = false;
    Output out;
    if (!out.Reserve(length * 2 + 16))
        return HX_E_NOMEM;
    char* in = const_cast<char*>(text);
    size_t left = length;
    while (left > 0) {
        int err = Pump(cd.Get(), &in, &left, out);
        if (err == ENOMEM)
            return HX_E_NOMEM;
        if (err == 0)
            break;
        if (err != EILSEQ && err != EINVAL)
            return HX_E_FAIL;
        size_t skip = BadUnit(in, left, inUnit);
        in += skip;
        left -= skip;
        if (!haveReplacement) {
            replacement = Replacement(to);
            haveReplacement = true;
        }
        if (!Append(out, replacement))
            return HX_E_NOMEM;
    }
    int err = Pump(cd.Get(), nullptr, nullptr, out);
    if (err == ENOMEM)
        return HX_E_NOMEM;
    *result = out.Release(resultBytes);
    return HX_OK;
}

}  // namespace hx::str

using namespace hx::str;

extern "C" {

HxResult Str_ToWide(const char* text, size_t length, uint32_t codePage, HxWChar** result, size_t* resultLength)
{
    if (!text || length == 0 || !result || !resultLength)
        return HX_E_INVALIDARG;
    *result = nullptr;
    *resultLength = 0;
    char* wide = nullptr;
    size_t bytes = 0;
    HxResult rc = Convert(CodePageName(codePage), Utf16Name(), text, length, 1, &wide, &bytes);
    if (rc != HX_OK)
        return rc;
    *result = reinterpret_cast<HxWChar*>(wide);
    *resultLength = bytes / sizeof(HxWChar);
    return HX_OK;
}

HxResult Str_FromWide(const HxWChar* text, uint32_t codePage, char** result, size_t* resultLength)
{
    if (!text || !result || !resultLength)
        return HX_E_INVALIDARG;
    *result = nullptr;
    *resultLength = 0;
    return Convert(Utf16Name(), CodePageName(codePage), reinterpret_cast<const char*>(text),
                   Str_LengthW(text) * sizeof(HxWChar), 2, result, resultLength);
}

HxResult Str_ConvertCodePage(uint32_t fromCodePage, const char* text, size_t length, uint32_t toCodePage,
                             char** result, size_t* resultLength)
{
    if (!text || length == 0 || !result || !resultLength || fromCodePage == toCodePage)
        return HX_E_INVALIDARG;
    *result = nullptr;
    *resultLength = 0;
    HxWChar* wide = nullptr;
    size_t units = 0;
    HxResult rc = Str_ToWide(text, length, fromCodePage, &wide, &units);
    if (rc != HX_OK)
        return rc;
    rc = Convert(Utf16Name(), CodePageName(toCodePage), reinterpret_cast<const char*>(wide), units * sizeof(HxWChar), 2,
                 result, resultLength);
    std::free(wide);
    return rc;
}

HxResult Str_Free(void* p)
{
    auto** pp = static_cast<void**>(p);
    if (pp && *pp) {
        std::free(*pp);
        *pp = nullptr;
    }
    return HX_OK;
}

}  // extern "C"
