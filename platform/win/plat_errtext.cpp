// The message table: one line of our own for every Windows status code the system meets.
#include "plat_errtext.h"

#include <cstddef>

namespace {
// One row of the table. The text is a string literal, so a pointer to it stays valid for the whole
// run and is not the caller's to free.
struct ErrorText {
    uint32_t code;
    const char* text;
};

// Rows ascend by code for the reader's sake; the lookup does not rely on that order. No code
// appears twice, and a second row for one would never be reached. Some codes, such as 32 and 1326,
// have no constant in plat.h, so the numbers are written out.
const ErrorText kTexts[] = {
    {0, "The call succeeded."},
    {1, "The function is not valid for this object."},
    {2, "No file (or registry value) of that name was found."},
    {3, "No such path was found."},
    {4, "Too many files are open."},
    {5, "Access was refused."},
    {6, "The handle is not valid."},
    {8, "Not enough memory is left for the call."},
    {13, "The data is not valid."},
    {18, "No further files were found."},
    {32, "Another process holds the file open."},
    {50, "The request is not supported."},
    {53, "The network path was not found."},
    {64, "The network name is no longer available."},
    {67, "The network name was not found."},
    {80, "The file already exists."},
    {86, "The network password is wrong."},
    {87, "An argument is not valid."},
    {112, "The disk is full."},
    {121, "The wait for the device timed out."},
    {122, "The buffer is too small for the data."},
    {123, "The file, folder or volume name is not valid."},
    {183, "The file or folder already exists."},
    {193, "The file is not a program that can run here."},
    {234, "More data is available than the buffer holds."},
    {258, "The wait timed out."},
    {267, "The folder name is not valid."},
    {995, "The operation was cancelled."},
    {997, "The operation is still under way."},
    {1060, "No service of that name is installed."},
    {1168, "The element was not found."},
    {1200, "The device name is not valid."},
    {1202, "The device is already connected."},
    {1219, "The server is already connected under another user name."},
    {1222, "No network is present."},
    {1326, "The user name or the password is wrong."},
    {1460, "The operation timed out."},
    {2250, "No such network connection exists."},
};
}  // namespace

// Scans the rows from the top and leaves the thread's last error alone, so it can be called while
// that error is still needed. Code 5 gives "Access was refused."
extern "C" const char* Plat_ErrorText(uint32_t code)
{
    for (const auto& t : kTexts)
        if (t.code == code)
            return t.text;
    // A code without a row, such as 7, ends here; test for null before using the result as a
    // string.
    return nullptr;
}
