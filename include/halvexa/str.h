/* String helpers: bounded copies and formatting that always terminate the destination, code-page
   conversion through UTF-16, a UTF-8 prefix cutter for splitting message texts, and small search
   and byte helpers.

   Code pages are Windows code page numbers: 0 is the charset of the locale the environment names
   (LC_ALL, LC_CTYPE, LANG), 65001 is UTF-8, 1200/1201 UTF-16LE/BE, and every other number n is
   the converter "CPn" (936, 950, 1252, ...) or its usual name (20127 ASCII, 28591 ISO-8859-1,
   54936 GB18030, ...). A byte that is not valid in the source code page becomes U+FFFD; a
   character that the target code page lacks becomes "?" (U+FFFD for Unicode targets).

   Wide text is UTF-16 in host byte order; sizes and lengths of wide text count 16-bit units. */
#ifndef HALVEXA_STR_H
#define HALVEXA_STR_H

#include <stdarg.h>

#include <halvexa/result.h>

HALVEXA_BEGIN_C

#ifdef __cplusplus
typedef char16_t HxWChar;
#else
typedef uint16_t HxWChar;
#endif

#define STR_CP_DEFAULT 0u
#define STR_CP_UTF8 65001u

#define HX_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

/* Copying and formatting. Each writes a terminator into the last element of the destination, so
   at most size - 1 characters survive, and zero-fill what the copy leaves of the bytes they
   write. 0, or HX_E_INVALIDARG for a null pointer or a size of 0 (a null source leaves an empty
   destination). */
HALVEXA_API HxResult Str_Copy(char* dst, const char* src, size_t size);
/* As Str_Copy, copying at most count characters: it writes min(size, count + 1) elements. */
HALVEXA_API HxResult Str_CopyN(char* dst, const char* src, size_t size, size_t count);
/* printf into size bytes, always terminated: the character count, or -1 when the text was cut or
   could not be formatted. */
HALVEXA_API int Str_Format(char* buf, size_t size, const char* format, ...) HX_PRINTF(3, 4);
HALVEXA_API int Str_FormatV(char* buf, size_t size, const char* format, va_list args) HX_PRINTF(3, 0);
/* printf without a bound, for fixed formats whose longest output buf holds: the count, or -1. */
HALVEXA_API int Str_Sprintf(char* buf, const char* format, ...) HX_PRINTF(2, 3);

HALVEXA_API HxResult Str_CopyW(HxWChar* dst, const HxWChar* src, size_t size);
HALVEXA_API HxResult Str_CopyNW(HxWChar* dst, const HxWChar* src, size_t size, size_t count);
/* Wide printf: %s, %ls and %ws take wide text, %hs and %S narrow UTF-8 text; %c and %lc a wide
   character, %hc and %C a narrow one; the numeric conversions are those of printf. %n is refused.
   Result as Str_Format. */
HALVEXA_API int Str_FormatW(HxWChar* buf, size_t size, const HxWChar* format, ...);
/* Number of units before the terminator. */
HALVEXA_API size_t Str_LengthW(const HxWChar* text);

/* Code pages. Results are heap buffers, freed with Str_Free. */
/* Converts length bytes of text from one code page to another through UTF-16. 0 with the
   terminated result and its length in bytes; HX_E_INVALIDARG for a null pointer, a length of 0
   or equal code pages; -1 when a code page is unknown (nothing is left allocated); HX_E_NOMEM. */
HALVEXA_API HxResult Str_ConvertCodePage(uint32_t fromCodePage, const char* text, size_t length,
                                         uint32_t toCodePage, char** result, size_t* resultLength);
/* length bytes of text to UTF-16; the length of the result in units. */
HALVEXA_API HxResult Str_ToWide(const char* text, size_t length, uint32_t codePage, HxWChar** result,
                                size_t* resultLength);
/* Terminated UTF-16 text to a code page; the length of the result in bytes. */
HALVEXA_API HxResult Str_FromWide(const HxWChar* text, uint32_t codePage, char** result, size_t* resultLength);
/* Frees *p when set and nulls it; 0. */
HALVEXA_API HxResult Str_Free(void* p);

/* Tests and searches. */
/* 1 when no byte of text is above 127 (an empty text too), else 0 (a null text too). */
HALVEXA_API int Str_IsAscii(const char* text);
/* Whether ch occurs in the first 512 characters of text other than as the second byte of a
   double-byte character (directly after a byte of 128 or more): *found is 1 or 0. 0, or
   HX_E_INVALIDARG for a null pointer. */
HALVEXA_API HxResult Str_HasSeparator(const char* text, char ch, int* found);
/* Searches in the first length characters of text (a negative length: all of it). Null when
   there is no occurrence. The substring searches ignore ASCII case. */
HALVEXA_API char* Str_FindChar(const char* text, int32_t length, char ch);
HALVEXA_API char* Str_FindLastChar(const char* text, int32_t length, char ch);
HALVEXA_API char* Str_FindNoCase(const char* text, int32_t length, const char* pattern);
HALVEXA_API char* Str_FindLastNoCase(const char* text, int32_t length, const char* pattern);
HALVEXA_API HxWChar* Str_FindCharW(const HxWChar* text, int32_t length, HxWChar ch);
HALVEXA_API HxWChar* Str_FindLastCharW(const HxWChar* text, int32_t length, HxWChar ch);
HALVEXA_API HxWChar* Str_FindNoCaseW(const HxWChar* text, int32_t length, const HxWChar* pattern);
HALVEXA_API HxWChar* Str_FindLastNoCaseW(const HxWChar* text, int32_t length, const HxWChar* pattern);

/* Other helpers. */
/* 0..15 for "0"-"9", "a"-"f", "A"-"F"; -1 otherwise. */
HALVEXA_API int32_t Str_HexDigit(char ch);
/* Hexadecimal text to a number, up to the first character that is not a digit (low 32 bits kept). */
HALVEXA_API uint32_t Str_HexToNumber(const char* text);
/* Removes one trailing line feed; returns text. */
HALVEXA_API char* Str_TrimNewline(char* text);
/* 1 when a does not order after b, shorter texts first and equal lengths by unsigned bytes. */
HALVEXA_API int Str_NotGreater(const char* a, const char* b);
/* Writes text into out with every occurrence of pattern replaced, except matches that would begin
   on the second byte of a Big5 double-byte character. 0; HX_E_INVALIDARG for a null pointer, an
   empty pattern or an output size of 0; -1 (and an empty output) when the result does not fit. */
HALVEXA_API HxResult Str_ReplaceBig5(const char* text, const char* pattern, const char* replacement, char* out,
                                     size_t outSize);
/* Folds length bytes into outSize (1..1024) bytes by exclusive-or of consecutive slices of
   outSize bytes, the last one padded with zeros. 0, or HX_E_INVALIDARG. */
HALVEXA_API HxResult Str_XorFold(const void* data, size_t length, void* out, size_t outSize);
/* Fills size bytes with one random letter, then puts random bytes at random positions. */
HALVEXA_API HxResult Str_FillRandom(void* buf, size_t size);

/* UTF-8 prefix: the end of the first maxChars characters of text, whose length counts its
   terminator. Stores the end through *end and a terminated copy of the prefix in out. 0;
   HX_E_INVALIDARG for a null text, out or end, or a zero maxChars or outSize; -1 when no end is
   found (also when not even one character fits the length) or the prefix needs outSize bytes or
   more. Called again from *end it walks a text part by part. */
HALVEXA_API HxResult Str_Utf8Prefix(const char* text, size_t length, uint32_t maxChars, char* out, size_t outSize,
                                    const char** end);

HALVEXA_END_C

#endif
