// Wide (UTF-16) printf. The numeric conversions go through the C library's formatter; text and
// character conversions are done here, since a wide format's %s takes UTF-16 text.
#include "common/str/str_codepage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <sys/types.h>

namespace {

class WideOut {
public:
    WideOut(HxWChar* buf, size_t size) : m_buf(buf), m_size(size) {}
    void Put(HxWChar c)
    {
        if (m_n + 1 < m_size)
            m_buf[m_n] = c;
        else
            m_cut = true;
        ++m_n;
    }
    void Pad(size_t width, size_t used)
    {
        for (; used < width; ++used)
            Put(u' ');
    }
    int Finish(bool failed)
    {
        size_t end = m_n < m_size ? m_n : m_size - 1;
        m_buf[failed ? 0 : end] = 0;
        m_buf[m_size - 1] = 0;
        return failed || m_cut ? -1 : static_cast<int>(m_n);
    }

private:
    HxWChar* m_buf;
    size_t m_size;
    size_t m_n = 0;
    bool m_cut = false;
};

struct Spec {
    std::string flags;
    bool leftAlign = false;
    int width = -1;
    int precision = -1;
    std::string length;  // in C terms: hh h l ll L z j t
    bool wideText = true;
    char conv = 0;
};

bool IsDigit(HxWChar c)
{
    return c >= u'0' && c <= u'9';
}

int Number(const HxWChar*& f)
{
    int n = 0;
    while (IsDigit(*f) && n < 1000000)
        n = n * 10 + (*f++ - u'0');
    return n;
}

// Reads flags, width, precision and length from f (just after the '%'); false on a bad spec.
bool ParseSpec(const HxWChar*& f, va_list& args, Spec& s)
{
    while (*f && std::strchr("-+ #0", static_cast<char>(*f)) && *f < 0x80) {
        if (*f == u'-')
            s.leftAlign = true;
        s.flags += static_cast<char>(*f++);
    }
    if (*f == u'*') {
        ++f;
        s.width = va_arg(args, int);
        if (s.width < 0) {
            s.leftAlign = true;
            s.flags += '-';
            s.width = -s.width;
        }
    } else if (IsDigit(*f)) {
        s.width = Number(f);
    }
    if (*f == u'.') {
        ++f;
        if (*f == u'*') {
            ++f;
            s.precision = va_arg(args, int);
        } else {
            s.precision = Number(f);
        }
    }
    if (f[0] == u'h' && f[1] == u'h') {
        s.length = "hh";
        f += 2;
    } else if (f[0] == u'l' && f[1] == u'l') {
        s.length = "ll";
        f += 2;
    } else if (f[0] == u'I' && f[1] == u'6' && f[2] == u'4') {
        s.length = "ll";
        f += 3;
    } else if (f[0] == u'I' && f[1] == u'3' && f[2] == u'2') {
        f += 3;
    } else if (*f == u'I') {
        s.length = "z";
        ++f;
    } else if (*f == u'w') {
        s.length = "l";
        ++f;
    } else if (*f && std::strchr("hlLzjt", static_cast<char>(*f)) && *f < 0x80) {
        s.length = static_cast<char>(*f++);
    }
    if (!*f || *f >= 0x80)
        return false;
    s.conv = static_cast<char>(*f++);
    if (s.conv == 'S' || s.conv == 'C' || s.length == "h")
        s.wideText = false;
    return true;
}

std::string NarrowSpec(const Spec& s)
{
    std::string spec = "%" + s.flags;
    if (s.width >= 0)
        spec += std::to_string(s.width);
    if (s.precision >= 0)
        spec += "." + std::to_string(s.precision);
    return spec + s.length + s.conv;
}

template <typename T>
bool EmitNumber(WideOut& out, const Spec& s, T value)
{
    const std::string spec = NarrowSpec(s);
    int n = std::snprintf(nullptr, 0, spec.c_str(), value);
    if (n < 0)
        return false;
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(&text[0], text.size(), spec.c_str(), value);
    for (int i = 0; i < n; ++i)
        out.Put(static_cast<unsigned char>(text[static_cast<size_t>(i)]));
    return true;
}

bool EmitSigned(WideOut& out, const Spec& s, va_list& args)
{
    const std::string& l = s.length;
    if (l == "ll")
        return EmitNumber(out, s, va_arg(args, long long));
    if (l == "l")
        return EmitNumber(out, s, va_arg(args, long));
    if (l == "z")
        return EmitNumber(out, s, va_arg(args, ssize_t));
    if (l == "j")
        return EmitNumber(out, s, va_arg(args, intmax_t));
    if (l == "t")
        return EmitNumber(out, s, va_arg(args, ptrdiff_t));
    return EmitNumber(out, s, va_arg(args, int));
}

bool EmitUnsigned(WideOut& out, const Spec& s, va_list& args)
{
    const std::string& l = s.length;
    if (l == "ll")
        return EmitNumber(out, s, va_arg(args, unsigned long long));
    if (l == "l")
        return EmitNumber(out, s, va_arg(args, unsigned long));
    if (l == "z")
        return EmitNumber(out, s, va_arg(args, size_t));
    if (l == "j")
        return EmitNumber(out, s, va_arg(args, uintmax_t));
    if (l == "t")
        return EmitNumber(out, s, va_arg(args, ptrdiff_t));
    return EmitNumber(out, s, va_arg(args, unsigned int));
}

void EmitUnits(WideOut& out, const Spec& s, const HxWChar* text, size_t units)
{
    if (s.precision >= 0 && units > static_cast<size_t>(s.precision))
        units = static_cast<size_t>(s.precision);
    size_t width = s.width > 0 ? static_cast<size_t>(s.width) : 0;
    if (!s.leftAlign)
        out.Pad(width, units);
    for (size_t i = 0; i < units; ++i)
        out.Put(text[i]);
    if (s.leftAlign)
        out.Pad(width, units);
}

bool EmitText(WideOut& out, const Spec& s, va_list& args)
{
    static const HxWChar kNull[] = u"(null)";
    if (s.wideText) {
        const HxWChar* text = va_arg(args, const HxWChar*);
        if (!text)
            text = kNull;
        EmitUnits(out, s, text, Str_LengthW(text));
        return true;
    }
    const char* narrow = va_arg(args, const char*);
    if (!narrow || !*narrow) {
        EmitUnits(out, s, narrow ? kNull + 6 : kNull, narrow ? 0 : 6);
        return true;
    }
    char* wide = nullptr;
    size_t bytes = 0;
    if (hx::str::Convert("UTF-8", hx::str::Utf16Name(), narrow, std::strlen(narrow), 1, &wide, &bytes) != HX_OK)
        return false;
    EmitUnits(out, s, reinterpret_cast<const HxWChar*>(wide), bytes / sizeof(HxWChar));
    std::free(wide);
    return true;
}

bool EmitChar(WideOut& out, const Spec& s, va_list& args)
{
    int value = va_arg(args, int);
    HxWChar c = s.wideText ? static_cast<HxWChar>(value) : static_cast<HxWChar>(static_cast<unsigned char>(value));
    Spec plain = s;
    plain.precision = -1;
    EmitUnits(out, plain, &c, 1);
    return true;
}

bool EmitConversion(WideOut& out, const Spec& s, va_list& args)
{
    switch (s.conv) {
    case 'd':
    case 'i': return EmitSigned(out, s, args);
    case 'u':
    case 'o':
    case 'x':
    case 'X': return EmitUnsigned(out, s, args);
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        if (s.length == "L")
            return EmitNumber(out, s, va_arg(args, long double));
        return EmitNumber(out, s, va_arg(args, double));
    case 'p': {
        Spec p = s;
        p.length.clear();
        return EmitNumber(out, p, va_arg(args, void*));
    }
    case 's':
    case 'S': return EmitText(out, s, args);
    case 'c':
    case 'C': return EmitChar(out, s, args);
    default: return false;  // %n and unknown conversions
    }
}

int FormatWide(HxWChar* buf, size_t size, const HxWChar* format, va_list& args)
{
    WideOut out(buf, size);
    for (const HxWChar* f = format; *f;) {
        if (*f != u'%') {
            out.Put(*f++);
            continue;
        }
        ++f;
        if (*f == u'%') {
            out.Put(*f++);
            continue;
        }
        Spec s;
        if (!ParseSpec(f, args, s) || !EmitConversion(out, s, args))
            return out.Finish(true);
    }
    return out.Finish(false);
}

}  // namespace

extern "C" int Str_FormatW(HxWChar* buf, size_t size, const HxWChar* format, ...)
{
    if (!buf || size == 0)
        return -1;
    if (!format) {
        buf[0] = 0;
        return -1;
    }
    va_list args;
    va_start(args, format);
    int n;
    try {
        n = FormatWide(buf, size, format, args);
    } catch (const std::bad_alloc&) {
        buf[0] = 0;
        n = -1;
    }
    va_end(args);
    return n;
}
