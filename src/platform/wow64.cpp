/*
 * Asks Windows whether this process runs under WOW64 through IsWow64Process, looked up in kernel32
 * at run time; any failure along the way gives false.
 */
#include "platform/wow64.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

bool isWow64Process()
{
#ifdef Q_OS_WIN
    // Looked up at run time: older kernels do not export the function.
    using IsWow64ProcessFunction = BOOL(WINAPI *)(HANDLE, PBOOL);
    HMODULE kernel = GetModuleHandleW(L"kernel32");
    if (!kernel)
        return false;
    auto isWow64 = reinterpret_cast<IsWow64ProcessFunction>(
        reinterpret_cast<void *>(GetProcAddress(kernel, "IsWow64Process")));
    if (!isWow64)
        return false;
    BOOL result = FALSE;
    // A failed call counts as not WOW64, not as an error.
    if (!isWow64(GetCurrentProcess(), &result))
        return false;
    return result != FALSE;
#else
    return false;
#endif
}
