/* Stands in for the picker in `tools/windows.sh installer`, which checks the
 * installer without a Qt for Windows: started (from the Start menu's
 * shortcut), it writes the path it runs from and its working folder to
 * %LOCALAPPDATA%\ccp-standin.txt and ends. */
#include <windows.h>

#include <stdio.h>

int main(void) {
    char exe[MAX_PATH], cwd[MAX_PATH], out[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("LOCALAPPDATA", out, MAX_PATH);
    if (n == 0 || n > MAX_PATH - 20 || !GetModuleFileNameA(NULL, exe, MAX_PATH) ||
        !GetCurrentDirectoryA(MAX_PATH, cwd))
        return 1;
    lstrcatA(out, "\\ccp-standin.txt");
    FILE* f = fopen(out, "w");
    if (!f)
        return 1;
    fprintf(f, "%s\n%s\n", exe, cwd);
    return fclose(f) == 0 ? 0 : 1;
}
